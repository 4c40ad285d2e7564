#include "issuing/KeyOwnership.h"

#include <exception>

#include "bytes/NullStream.h"
#include "bytes/WholeFile.h"
#include "codec/CVCert.h"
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

} // namespace

std::optional<std::string> PrivateKeyFault(const std::string& privateKeyFile)
{
    if (privateKeyFile.empty())
        return std::string("no private key file is known");
    if (!ReadPrivateKeyPublicPart(privateKeyFile))
        return "the file " + privateKeyFile + " is no readable RSA or EC private key";
    return std::nullopt;
}

std::optional<std::string> KeyOwnershipFault(const std::string& privateKeyFile, const CCVCert& certificate)
{
    const std::optional<PrivateKeyPublicPart> part = ReadPrivateKeyPublicPart(privateKeyFile);
    if (!part)
        return PrivateKeyFault(privateKeyFile);
    try {
        if (SameKey(*part, certificate.PublicKey()))
            return std::nullopt;
    } catch (const std::exception&) {
    }
    return "the key " + privateKeyFile + " does not belong to " + certificate.GetCHR();
}

std::optional<std::string> KeyOwnershipFault(const std::string& privateKeyFile, const std::string& certificateFile)
{
    ByteString bytes;
    if (certificateFile.empty() || !ReadWholeFile(certificateFile, bytes))
        return PrivateKeyFault(privateKeyFile);
    NullStream trace;
    CCVCert certificate(trace);
    try {
        certificate.Decode(bytes);
    } catch (const std::exception&) {
        return PrivateKeyFault(privateKeyFile);
    }
    return KeyOwnershipFault(privateKeyFile, certificate);
}
