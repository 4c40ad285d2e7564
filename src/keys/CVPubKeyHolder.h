#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include <cryptopp/ecp.h>
#include <cryptopp/integer.h>

#include "bytes/ByteString.h"
#include "keys/DomainParameters.h"

struct RsaPublicKey {
    CryptoPP::Integer n, e;
};

// The public key of a certificate body (data object 0x7F49): held as the DER of an X.509
// SubjectPublicKeyInfo, or, for an EC key without domain parameters, as its public point.
// Errors are ExceptionTmpl<CKeyHolderErrorCodes>.
class CCVPubKeyHolder {
public:
    explicit CCVPubKeyHolder(std::ostream& trace);

    void SetAlgorithm(SignatureAlgorithm algorithm) { m_algorithm = algorithm; }
    SignatureAlgorithm GetAlgorithm() const { return m_algorithm; }
    void SetWithDomainParameters(bool with) { m_withDomainParameters = with; }
    bool GetWithDomainParameters() const { return m_withDomainParameters; }
    bool IsPointOnly() const { return m_pointOnly; }
    // The SubjectPublicKeyInfo DER held, if any.
    const std::optional<ByteString>& GetKeyBytes() const { return m_keyBytes; }

    bool LoadPublicKeyFile(const std::string& path);
    // The same from the SubjectPublicKeyInfo DER, as key generation gives it.
    void SetKeyBytes(const ByteString& der);
    ByteString Encode() const;
    void Decode(const ByteString& content);

    DomainParameters GetDomainParameters() const;
    void SetDomainParameters(const DomainParameters& parameters);
    // Certificates below the trust point carry their EC key as a bare point; checking a
    // signature made with such a key needs the domain parameters of a key higher up.
    // The domain parameters of an EC key that carries them; nothing for RSA, point-only and
    // empty keys.
    std::optional<DomainParameters> KnownDomainParameters() const;
    // Whether parameters can complete this key: false only for a bare EC point that does not
    // lie on their curve (y^2 = x^3 + ax + b over its prime field).
    bool FitsDomainParameters(const std::optional<DomainParameters>& parameters) const;
    // True when the key can verify: RSA, EC with domain parameters, or a point-only EC key
    // that the given parameters complete.
    bool CompleteDomainParameters(const std::optional<DomainParameters>& parameters);
    CryptoPP::ECPPoint GetPublicPoint() const;
    void SetPublicPoint(const CryptoPP::ECPPoint& point);
    RsaPublicKey GetRsaKey() const;
    void SetRsaKey(const RsaPublicKey& key);
    // The key's size: the bit length of an RSA modulus or of the prime of an EC key's curve.
    // A point-only key knows no curve: the width its coordinates were written with, which is
    // the field's byte length, in bits (DomainParametersUnknown for a point set directly).
    int GetKeyBits() const;

    bool Verify(const ByteString& message, const ByteString& signature) const;

private:
    const ByteString& RequireKeyBytes() const; // PublicKeyNotLoaded when none are held
    RsaPublicKey ReadRsaKey(std::ostream* trace) const;
    void DecodeRsaKey(ByteString& buffer);
    void DecodeEcKey(ByteString& buffer);

    SignatureAlgorithm m_algorithm = SignatureAlgorithm::None;
    std::ostream& m_trace;
    std::optional<ByteString> m_keyBytes;
    CryptoPP::ECPPoint m_publicPoint;
    // The coordinate length a decoded point was written with; 0 for a point set directly.
    std::size_t m_pointFieldLength = 0;
    bool m_withDomainParameters = false;
    bool m_pointOnly = false;
};
