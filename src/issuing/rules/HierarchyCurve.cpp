/*
 * Chooses the elliptic curve for a hierarchy's keys from a key size text and, unless that text is
 * exactly a catalogue name, from the trust point's certificate. Both HierarchyCurve overloads end
 * in CurveFor, whose template argument selects the CertificateCurve overload to ask: one takes a
 * decoded certificate, the other reads and decodes the file first. EcHierarchyCurve goes through
 * the issuer, so that a certificate it already holds is not read again.
 */
#include "issuing/rules/HierarchyCurve.h"

#include "bytes/NullStream.h"
#include "files/FileLimits.h"
#include "files/WholeFile.h"
#include "codec/CVCert.h"
#include "issuing/rules/Issuer.h"
#include "keys/Catalogue.h"

namespace {

std::optional<DomainParameters> CertificateCurve(const CCVCert* certificate)
{
    if (certificate == nullptr || !IsEcdsaAlgorithm(certificate->PublicKey().GetAlgorithm()))
        return std::nullopt;
    return certificate->PublicKey().KnownDomainParameters();
}

std::optional<DomainParameters> CertificateCurve(const std::string& certificateFile)
{
    // A file that cannot be read or decoded gives no curve instead of an error, so CurveFor then
    // settles for the catalogue curve.
    ByteString bytes;
    if (certificateFile.empty() || !ReadWholeFile(certificateFile, FileLimit::Certificate, bytes))
        return std::nullopt;
    try {
        NullStream trace;
        CCVCert certificate(trace);
        certificate.Decode(bytes);
        return CertificateCurve(&certificate);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A key size text that names a catalogue curve gives that curve; any other the one the
// trust point's certificate carries, or else the one stored settings always meant by it.
template <typename TrustPoint>
DomainParameters CurveFor(const std::string& keySize, const TrustPoint& trustPoint)
{
    const CurveId named = CurveIdFromName(keySize);
    // CurveIdFromName yields an id even for a text that is no catalogue name; turning the id back
    // into its name and comparing tells an exact name from such a fallback.
    if (CurveNameFromId(named) == keySize)
        return GetCurveParameters(named);
    return CertificateCurve(trustPoint).value_or(GetCurveParameters(named));
}

} // namespace

DomainParameters HierarchyCurve(const std::string& keySize, const std::string& trustPointCertificateFile)
{
    return CurveFor(keySize, trustPointCertificateFile);
}

DomainParameters HierarchyCurve(const std::string& keySize, const CCVCert* trustPoint)
{
    return CurveFor(keySize, trustPoint);
}

std::optional<DomainParameters> EcHierarchyCurve(const CvcaState& trustPoint, const Issuer& issuer)
{
    if (!IsEcdsaAlgorithm(AlgorithmFromIndex(trustPoint.Algorithm)))
        return std::nullopt;
    return issuer.HierarchyCurve(trustPoint.KeySize, trustPoint.CertificateFile);
}
