#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "bytes/ByteString.h"
#include "bytes/SecretBytes.h"
#include "keys/Catalogue.h"

struct SignatureScheme;
class TokenKey;

// The issuer's key files, or its key on a token, and the signing operation. Every signature
// is verified before it is handed out. Errors are ExceptionTmpl<CKeyHolderErrorCodes>; Crypto++ exceptions
// for undecodable keys pass through.
class CCVSignKeyHolder {
public:
    explicit CCVSignKeyHolder(std::ostream& trace);

    void SetAlgorithm(SignatureAlgorithm algorithm) { m_algorithm = algorithm; }
    SignatureAlgorithm GetAlgorithm() const { return m_algorithm; }
    bool LoadPrivateKeyFile(const std::string& path);
    bool LoadPublicKeyFile(const std::string& path);
    // The same keys from their DER bytes, as key generation gives them before any file.
    void SetPrivateKey(SecretBytes der) { m_privateKey = std::move(der); }
    void SetPublicKey(const ByteString& der) { m_publicKey = der; }
    // Signs with a key on a token instead of a private key file.
    void UseTokenKey(std::shared_ptr<const TokenKey> key) { m_tokenKey = std::move(key); }

    ByteString Sign(const ByteString& message) const;
    // Wipes the private key bytes once the signatures are made: a later Sign raises PrivateKeyNotLoaded.
    void ForgetPrivateKey() { m_privateKey.reset(); }

private:
    ByteString SignWithFile(const SignatureScheme& scheme, const ByteString& message) const;
    ByteString SignOnToken(const SignatureScheme& scheme, const ByteString& message) const;

    SignatureAlgorithm m_algorithm = SignatureAlgorithm::None;
    // Given like every codec object's trace; signing writes no trace text.
    [[maybe_unused]] std::ostream& m_trace;
    // Held in a wiping buffer; read into a Crypto++ key only for the time of one signature.
    std::optional<SecretBytes> m_privateKey;
    std::optional<ByteString> m_publicKey;
    std::shared_ptr<const TokenKey> m_tokenKey;
};
