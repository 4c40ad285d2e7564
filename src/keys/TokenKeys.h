#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "keys/Catalogue.h"
#include "keys/Pin.h"
#include "keys/TokenKey.h"

class Pkcs11Module;

// The PIN of the token with that label; nothing (or an empty PIN) when the operator gives none.
using PinQuestion = std::function<std::optional<Pin>(const std::string& token)>;

// The p11-kit proxy module, through which every module registered on the system is reachable.
extern const char* const DefaultPkcs11Module;

// Keys on PKCS#11 tokens, named by PKCS#11 URIs, reached through one module. Each token is
// opened and logged in once, on first use, with the PIN the question gives. Failures raise
// CTokenException.
class TokenKeys {
public:
    TokenKeys(std::string modulePath, PinQuestion askPin);
    ~TokenKeys();
    TokenKeys(const TokenKeys&) = delete;
    TokenKeys& operator=(const TokenKeys&) = delete;

    // The private key the URI names, for signing with the algorithm: raises 16 when there is
    // none, 17 when it may not sign, 21 when it is of the other key family, 24 when an EC
    // key has no public key object beside it (the token keeps its public point there).
    std::shared_ptr<const TokenKey> Open(const std::string& uri, SignatureAlgorithm algorithm);
    // A new key pair for the algorithm with the size text (curve name or RSA size) under
    // the URI's object label (and id: the label's bytes when the URI has none). The private
    // key is sensitive, not extractable and may sign only (no decryption, unwrapping,
    // derivation or signature with recovery); the public key may verify only. Raises 18 when
    // the token offers no generation or signing mechanism for it, 19 when it cannot make such
    // a key, 20 when a key with that label exists. A key pair that is made but cannot be
    // opened is removed again.
    std::shared_ptr<const TokenKey> Generate(const std::string& uri, SignatureAlgorithm algorithm,
                                             const std::string& keySize);
    // Destroys the private and public key objects the URI names (by label and id); raises
    // 22 when the token refuses.
    void Remove(const std::string& uri);

private:
    std::shared_ptr<TokenSession> Session(const std::string& token);

    std::string m_modulePath;
    PinQuestion m_askPin;
    std::shared_ptr<Pkcs11Module> m_module;
    std::map<std::string, std::shared_ptr<TokenSession>> m_sessions;
};
