#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bytes/ByteString.h"
#include "errors/Fault.h"
#include "keys/Catalogue.h"
#include "keys/TokenKeys.h"

class CCVCert;
class CCVSignKeyHolder;
class Issuer;
class Platform;
class ProvenKeys;
struct PrivateKeyPublicPart;

// The keys of one issuing operation: private key files, or keys on PKCS#11 tokens named by
// PKCS#11 URIs and reached through the module; each token's PIN is asked once through the
// platform. A token's refusal raises CTokenException.
class KeyStore {
public:
    KeyStore(Platform& platform, const std::string& pkcs11Module);

    // Whether the key reference (a settings value or a path field) names a key on a token.
    static bool IsTokenKey(const std::string& reference);
    // The URI of a new key, normalized: uriOrToken is a whole PKCS#11 URI, or a token label
    // whose new key takes the holder reference as its label; empty (key files) when it is
    // empty. A URI with a PIN raises CTokenException 10.
    static std::string NewKeyUri(const std::string& uriOrToken, const std::string& holderReference);
    // A key reference as the settings and the register keep it: a PKCS#11 URI in its
    // normalized form (NormalizedPkcs11Uri), a file path as it is. A URI with a PIN raises
    // CTokenException 10.
    static std::string StoredReference(const std::string& reference);
    // A short text for a key reference: the file name of a file, "token T: key K" for a URI.
    static std::string KeyName(const std::string& reference);

    // The holder signs with the referenced key: the private key file is loaded, or the key
    // on the token opened.
    void LoadSigningKey(CCVSignKeyHolder& holder, const std::string& reference, SignatureAlgorithm algorithm);
    // Why the referenced key cannot sign for the certificate in the file (KeyOwnershipFault
    // of a file; a token's refusal as its message); nothing when it can.
    Fault OwnershipFault(const std::string& reference, SignatureAlgorithm algorithm, const std::string& certificateFile);
    // The same for a certificate decoded already.
    Fault OwnershipFault(const std::string& reference, SignatureAlgorithm algorithm, const CCVCert& certificate);
    // The same for the issuer's private key and the certificate it holds decoded: after the
    // key's own fault, its certificate's fault when that cannot be had; only the key is
    // checked when its certificate is not known. proven: the key files that operations run
    // together with this one proved already (see ProvenKeys), or nullptr.
    Fault OwnershipFault(const Issuer& issuer, ProvenKeys* proven);
    // A new key pair on the token the URI names: its SubjectPublicKeyInfo DER. The key is
    // noted as one this operation made.
    ByteString Generate(const std::string& uri, SignatureAlgorithm algorithm, const std::string& keySize);
    // Removes the keys Generate made, for an operation that does not complete. Nothing when
    // every one is gone (or none was made); otherwise a text naming each key left on its
    // token, by URI, with the token's reason and how to remove it.
    Fault RemoveNewKeys();

private:
    // Why the key on the token cannot sign for a certificate: the token's refusal, no public
    // key from the token, or what compare finds in the public key the token gives.
    Fault TokenKeyFault(const std::string& reference, SignatureAlgorithm algorithm,
                        const std::function<Fault(const PrivateKeyPublicPart&)>& compare);

    TokenKeys m_tokens;
    std::vector<std::string> m_newKeys;
};
