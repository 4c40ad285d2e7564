#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "bytes/ByteString.h"
#include "keys/Catalogue.h"

// The issuer's key files and the signing operation. Every signature is verified before
// it is handed out. Errors are ExceptionTmpl<CKeyHolderErrorCodes>; Crypto++ exceptions
// for undecodable keys pass through.
class CCVSignKeyHolder {
public:
    explicit CCVSignKeyHolder(std::ostream& trace);

    void SetAlgorithm(SignatureAlgorithm algorithm) { m_algorithm = algorithm; }
    SignatureAlgorithm GetAlgorithm() const { return m_algorithm; }
    bool LoadPrivateKeyFile(const std::string& path);
    bool LoadPublicKeyFile(const std::string& path);
    // The same keys from their DER bytes, as key generation gives them before any file.
    void SetPrivateKey(const ByteString& der) { m_privateKey = der; }
    void SetPublicKey(const ByteString& der) { m_publicKey = der; }

    ByteString Sign(const ByteString& message) const;

private:
    SignatureAlgorithm m_algorithm = SignatureAlgorithm::None;
    // Given like every codec object's trace; signing writes no trace text.
    [[maybe_unused]] std::ostream& m_trace;
    std::optional<ByteString> m_privateKey;
    std::optional<ByteString> m_publicKey;
};
