#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "bytes/ByteString.h"
#include "keys/Catalogue.h"

class TokenSession;

// The public side of a key on a token, read from the token.
struct TokenPublicKey {
    ByteString info;            // X.509 SubjectPublicKeyInfo DER, EC parameters explicit
    bool rsa = false;
    std::size_t orderBytes = 0; // EC: the byte length of the base point order
};

// A private key on a token that the session may use: it signs there and never leaves it.
// Failures raise CTokenException.
class TokenKey {
public:
    TokenKey(std::shared_ptr<TokenSession> session, unsigned long handle, std::string name, TokenPublicKey publicKey);

    // The signature of the algorithm over the message, as a CV certificate carries it
    // (ECDSA: r and s, each padded to the order length). Raises 17 for a key that may not
    // sign, 18 for a mechanism the token does not offer, 21 for an algorithm of the other
    // key family.
    ByteString Sign(SignatureAlgorithm algorithm, const ByteString& message) const;
    const TokenPublicKey& PublicKey() const { return m_publicKey; }
    // The object's label on the token.
    const std::string& Name() const { return m_name; }

private:
    std::shared_ptr<TokenSession> m_session;
    unsigned long m_handle;
    std::string m_name;
    TokenPublicKey m_publicKey;
};
