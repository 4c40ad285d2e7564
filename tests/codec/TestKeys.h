#pragma once

// Shared by the certificate, request and interoperability tests: key pairs generated into
// a temporary directory, and certificates built and signed with them.

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/DataObjectTags.h"
#include "support/TemporaryDirectory.h"
#include "bytes/ByteString.h"
#include "codec/CVCert.h"
#include "codec/CVHolderAuth.h"
#include "bytes/DataObject.h"
#include "errors/BaseException.h"
#include "keys/Catalogue.h"
#include "keys/KeyGeneration.h"
#include "keys/RandomGenerator.h"

namespace testkeys {

constexpr std::int64_t Day = 24 * 60 * 60;

inline CurveId CurveByStandardName(const std::string& name)
{
    for (CurveId id = 1; id <= 27; ++id)
        if (StandardCurveName(id) == name)
            return id;
    throw std::invalid_argument("no catalogue curve " + name);
}

struct KeyFiles {
    std::string privateKey;
    std::string publicKey;
};

// A new key pair "<name>.pkcs8" / "<name>.pub" in dir: RSA with rsaBits for the RSA codes,
// otherwise on the named curve.
inline KeyFiles MakeKey(RandomGenerator& random, const TemporaryDirectory& dir, const std::string& name,
                        SignatureAlgorithm algorithm, const std::string& curve = "brainpoolP256r1",
                        int rsaBits = 1024)
{
    KeyFiles files{dir / name + ".pkcs8", dir / name + ".pub"};
    const bool made = IsRsaAlgorithm(algorithm)
        ? GenerateRsaKeyPair(random, files.privateKey, files.publicKey, rsaBits)
        : GenerateEcKeyPair(random, files.privateKey, files.publicKey, CurveByStandardName(curve));
    if (!made)
        throw std::runtime_error("key generation failed for " + name);
    return files;
}

// What a page fills in before it encodes a certificate.
struct CertificateFields {
    std::string car;
    std::string chr;
    std::uint8_t role = RoleInspectionSystem;
    SignatureAlgorithm algorithm = SignatureAlgorithm::None;
    bool withDomainParameters = false;
    std::int64_t effective = std::time(nullptr) - Day;
    std::int64_t expiration = std::time(nullptr) + 365 * Day;
};

// Fills cert from fields, the holder's public key file and the issuer's private key file.
inline void Prepare(CCVCert& cert, const CertificateFields& fields, const KeyFiles& holder, const KeyFiles& issuer)
{
    cert.SetCAR(fields.car);
    cert.SetCHR(fields.chr);
    cert.HolderAuth().SetRole(fields.role);
    cert.EffectiveDate().SetDate(fields.effective);
    cert.ExpirationDate().SetDate(fields.expiration);
    cert.PublicKey().SetAlgorithm(fields.algorithm);
    cert.PublicKey().SetWithDomainParameters(fields.withDomainParameters);
    if (!cert.PublicKey().LoadPublicKeyFile(holder.publicKey))
        throw std::runtime_error("cannot load " + holder.publicKey);
    cert.SigningKey().SetAlgorithm(fields.algorithm);
    if (!cert.SigningKey().LoadPrivateKeyFile(issuer.privateKey))
        throw std::runtime_error("cannot load " + issuer.privateKey);
}

// The complete, signed certificate.
inline ByteString Issue(const CertificateFields& fields, const KeyFiles& holder, const KeyFiles& issuer)
{
    std::ostringstream trace;
    CCVCert cert(trace);
    Prepare(cert, fields, holder, issuer);
    return cert.Encode();
}

inline ByteString Hex(const std::string& hex)
{
    return ByteString::FromHex(hex);
}

inline ByteString Tlv(std::uint16_t tag, const ByteString& value)
{
    return EncodeDataObject(tag, value);
}

// An uncompressed point 0x04, x, y of 32 bytes each; decoders that do not check the curve
// take it as an EC public key.
inline ByteString Point()
{
    ByteString point{0x04};
    for (int i = 1; i <= 64; ++i)
        point.Append(static_cast<std::uint8_t>(i));
    return point;
}

// What a call raised: module, code, parameters and the English message.
struct Failure {
    std::string module;
    int code = 0;
    std::vector<std::string> parameters;
    std::string english;
};

template <typename Call>
Failure FailureOf(Call&& call)
{
    try {
        call();
    } catch (const halvern::BaseException& e) {
        return {e.GetModuleName(), e.GetCode(), e.GetParameters(), e.GetMessage(1)};
    }
    return {"(nothing raised)", 0, {}, {}};
}

// The size of the first strict prefix of whole whose decoding does not fail with the
// certificate module's code 11; whole.size() when every prefix does.
template <typename Decoder>
std::size_t FirstTruncationNotRefused(const ByteString& whole)
{
    for (std::size_t size = 0; size < whole.size(); ++size) {
        std::ostringstream trace;
        Decoder decoder(trace);
        const Failure failure = FailureOf([&] { decoder.Decode(whole.Sub(0, size)); });
        if (failure.module != "CCVCert" || failure.code != 11)
            return size;
    }
    return whole.size();
}

// The last line written to a trace stream.
inline std::string LastLine(const std::ostringstream& trace)
{
    std::string text = trace.str();
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
}

} // namespace testkeys
