#include "issuing/rules/KeyOwnership.h"

#include <exception>

#include "files/FileLimits.h"
#include "bytes/NullStream.h"
#include "files/WholeFile.h"
#include "codec/CVCert.h"
#include "text/DisplayLanguage.h"
#include "errors/FailureText.h"
#include "keys/DomainParameters.h"
#include "keys/PrivateKeyFile.h"

namespace {

bool SameKey(const PrivateKeyPublicPart& part, const CCVPubKeyHolder& key)
{
    const SignatureAlgorithm algorithm = key.GetAlgorithm();
    if (part.rsa)
        return IsRsaAlgorithm(algorithm) && key.GetRsaKey().n == part.rsaKey.n && key.GetRsaKey().e == part.rsaKey.e;
    if (!IsEcdsaAlgorithm(algorithm) || !(key.GetPublicPoint() == part.point))
        return false;
    const std::optional<DomainParameters> domain = key.KnownDomainParameters();
    return !domain || SameCurve(*domain, part.domain);
}

std::optional<std::string> NotTheKey(const std::string& keyName, const CCVCert& certificate)
{
    return TranslateFilled("the key %1 does not belong to %2", {keyName, certificate.GetCHR()});
}

// Runs the comparison; a certificate key that cannot take part (a broken key, a key that
// cannot sign with the certificate's algorithm) is a fault with its reason.
template <typename Compare>
std::optional<std::string> Fault(Compare compare, const std::string& keyName, const CCVCert& certificate)
{
    try {
        return compare() ? std::nullopt : NotTheKey(keyName, certificate);
    } catch (const std::exception& failure) {
        return NotTheKey(keyName, certificate).value() + ": " + FailureText(failure);
    }
}

// The certificate in the file, or why it cannot be read or decoded.
std::optional<std::string> ReadCertificate(const std::string& certificateFile, CCVCert& certificate)
{
    ByteString bytes;
    std::string reason;
    if (!ReadWholeFile(certificateFile, FileLimit::Certificate, bytes, reason))
        return TranslateFilled("the certificate cannot be read: %1", {reason});
    try {
        certificate.Decode(bytes);
    } catch (const std::exception& failure) {
        return TranslateFilled("the certificate %1 cannot be decoded: %2", {certificateFile, FailureText(failure)});
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> PrivateKeyFault(const std::string& privateKeyFile)
{
    if (privateKeyFile.empty())
        return Translate("no private key file is known");
    if (const std::optional<std::string> over = OverLimit(privateKeyFile, FileLimit::Key))
        return TranslateFilled("the private key file cannot be read: %1", {*over});
    if (!ReadPrivateKeyKind(privateKeyFile))
        return TranslateFilled("the file %1 is no readable RSA or EC private key", {privateKeyFile});
    return std::nullopt;
}

std::optional<std::string> KeyOwnershipFault(const std::string& privateKeyFile, const CCVCert& certificate)
{
    if (std::optional<std::string> fault = PrivateKeyFault(privateKeyFile))
        return fault;
    return Fault([&] { return SignsFor(privateKeyFile, certificate.PublicKey()); }, privateKeyFile, certificate);
}

std::optional<std::string> KeyOwnershipFault(const std::string& privateKeyFile, const std::string& certificateFile)
{
    if (std::optional<std::string> fault = PrivateKeyFault(privateKeyFile))
        return fault;
    if (certificateFile.empty())
        return std::nullopt;
    NullStream trace;
    CCVCert certificate(trace);
    if (std::optional<std::string> fault = ReadCertificate(certificateFile, certificate))
        return fault;
    return KeyOwnershipFault(privateKeyFile, certificate);
}

std::optional<std::string> PublicPartFault(const PrivateKeyPublicPart& part, const std::string& keyName,
                                           const std::string& certificateFile)
{
    if (certificateFile.empty())
        return std::nullopt;
    NullStream trace;
    CCVCert certificate(trace);
    if (std::optional<std::string> fault = ReadCertificate(certificateFile, certificate))
        return fault;
    return PublicPartFault(part, keyName, certificate);
}

std::optional<std::string> PublicPartFault(const PrivateKeyPublicPart& part, const std::string& keyName,
                                           const CCVCert& certificate)
{
    return Fault([&] { return SameKey(part, certificate.PublicKey()); }, keyName, certificate);
}
