#include "issuing/rules/HierarchyCurve.h"

#include "bytes/NullStream.h"
#include "files/FileLimits.h"
#include "files/WholeFile.h"
#include "codec/CVCert.h"
#include "keys/Catalogue.h"

namespace {

std::optional<DomainParameters> CertificateCurve(const std::string& certificateFile)
{
    ByteString bytes;
    if (certificateFile.empty() || !ReadWholeFile(certificateFile, FileLimit::Certificate, bytes))
        return std::nullopt;
    try {
        NullStream trace;
        CCVCert certificate(trace);
        certificate.Decode(bytes);
        if (!IsEcdsaAlgorithm(certificate.PublicKey().GetAlgorithm()))
            return std::nullopt;
        return certificate.PublicKey().KnownDomainParameters();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

DomainParameters HierarchyCurve(const std::string& keySize, const std::string& trustPointCertificateFile)
{
    const CurveId named = CurveIdFromName(keySize);
    if (CurveNameFromId(named) == keySize)
        return GetCurveParameters(named);
    return CertificateCurve(trustPointCertificateFile).value_or(GetCurveParameters(named));
}

std::optional<DomainParameters> EcHierarchyCurve(const CvcaState& trustPoint)
{
    if (!IsEcdsaAlgorithm(AlgorithmFromIndex(trustPoint.Algorithm)))
        return std::nullopt;
    return HierarchyCurve(trustPoint.KeySize, trustPoint.CertificateFile);
}
