/*
 * Decides whether a private key belongs to a certificate by comparing the public values of both,
 * without a trial signature. The comparisons end in PartFault, which turns SameKey's answer into a
 * translated reason. When the certificate file cannot be read there is nothing to compare:
 * KeyOwnershipFault then tests the private key file alone, and PublicPartFault reports nothing.
 */
#include "issuing/KeyOwnership.h"

#include <exception>

#include "bytes/NullStream.h"
#include "bytes/WholeFile.h"
#include "codec/CVCert.h"
#include "errors/DisplayLanguage.h"
#include "keys/DomainParameters.h"
#include "keys/PrivateKeyFile.h"

namespace {

bool SameKey(const PrivateKeyPublicPart& part, const CCVPubKeyHolder& key)
{
    const SignatureAlgorithm algorithm = key.GetAlgorithm();
    // The algorithm family is tested first, so GetRsaKey is asked only of an RSA key and the point
    // only of an ECDSA key.
    if (part.rsa)
        return IsRsaAlgorithm(algorithm) && key.GetRsaKey().n == part.rsaKey.n && key.GetRsaKey().e == part.rsaKey.e;
    if (!IsEcdsaAlgorithm(algorithm) || !(key.GetPublicPoint() == part.point))
        return false;
    // A certificate may carry its point without domain parameters; the equal point then decides
    // alone. When they are known, the curves must match as well.
    const std::optional<DomainParameters> domain = key.KnownDomainParameters();
    return !domain || SameCurve(*domain, part.domain);
}

std::optional<std::string> PartFault(const PrivateKeyPublicPart& part, const std::string& keyName,
                                     const CCVCert& certificate)
{
    // An exception during the comparison counts as a mismatch: the empty handler falls through to
    // the reason below.
    try {
        if (SameKey(part, certificate.PublicKey()))
            return std::nullopt;
    } catch (const std::exception&) {
    }
    return TranslateFilled("the key %1 does not belong to %2", {keyName, certificate.GetCHR()});
}

// Decodes the certificate in the file; false when it cannot be read or decoded.
bool ReadCertificate(const std::string& certificateFile, CCVCert& certificate)
{
    ByteString bytes;
    if (certificateFile.empty() || !ReadWholeFile(certificateFile, bytes))
        return false;
    try {
        certificate.Decode(bytes);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace

std::optional<std::string> PrivateKeyFault(const std::string& privateKeyFile)
{
    if (privateKeyFile.empty())
        return Translate("no private key file is known");
    // The public part is read only to prove that the file can be parsed, and is then dropped.
    if (!ReadPrivateKeyPublicPart(privateKeyFile))
        return TranslateFilled("the file %1 is no readable RSA or EC private key", {privateKeyFile});
    return std::nullopt;
}

std::optional<std::string> KeyOwnershipFault(const std::string& privateKeyFile, const CCVCert& certificate)
{
    const std::optional<PrivateKeyPublicPart> part = ReadPrivateKeyPublicPart(privateKeyFile);
    // Without a public part there is nothing to compare, so PrivateKeyFault supplies the reason:
    // an empty path or an unreadable key.
    if (!part)
        return PrivateKeyFault(privateKeyFile);
    return PartFault(*part, privateKeyFile, certificate);
}

std::optional<std::string> KeyOwnershipFault(const std::string& privateKeyFile, const std::string& certificateFile)
{
    NullStream trace;
    CCVCert certificate(trace);
    return ReadCertificate(certificateFile, certificate) ? KeyOwnershipFault(privateKeyFile, certificate)
                                                        : PrivateKeyFault(privateKeyFile);
}

std::optional<std::string> PublicPartFault(const PrivateKeyPublicPart& part, const std::string& keyName,
                                           const std::string& certificateFile)
{
    NullStream trace;
    CCVCert certificate(trace);
    // The caller already holds the key's public part, so no test of the key file remains to fall
    // back on.
    if (!ReadCertificate(certificateFile, certificate))
        return std::nullopt;
    return PartFault(part, keyName, certificate);
}
