/*
 * Tests a certificate against a page's roles, the terminal type of the hierarchy and the current
 * trust point. Each function returns nothing when its test passes and otherwise a sentence for
 * display, with the holder references escaped.
 */
#include "issuing/ImportChecks.h"

#include <algorithm>
#include <exception>

#include "bytes/NullStream.h"
#include "bytes/WholeFile.h"
#include "issuing/DisplayText.h"

std::optional<std::string> RoleFault(const CCVCert& certificate, const std::vector<std::uint8_t>& roles,
                                     const std::string& pageRole)
{
    const std::uint8_t role = certificate.HolderAuth().GetRole();
    if (std::find(roles.begin(), roles.end(), role) != roles.end())
        return std::nullopt;
    return "the certificate of " + EscapeText(certificate.GetCHR()) + " has the role " +
        RoleName(role, certificate.HolderAuth().GetTerminalType()) + ", not " + pageRole;
}

std::optional<std::string> TerminalTypeFault(const CCVCert& certificate, TerminalType type)
{
    const TerminalType own = certificate.HolderAuth().GetTerminalType();
    if (own == type)
        return std::nullopt;
    return "the certificate of " + EscapeText(certificate.GetCHR()) + " is of the terminal type " +
        InfoOf(own).shortName + ", not " + InfoOf(type).shortName + " as the hierarchy";
}

std::optional<std::string> TrustPointFault(CCVCert& certificate, const std::string& trustPointCertificateFile,
                                           const std::optional<DomainParameters>& trustPointCurve)
{
    // A self-signed certificate continues no other trust point, so there is nothing to compare.
    if (certificate.GetCAR() == certificate.GetCHR())
        return std::nullopt;
    const std::string continues = "the link certificate continues " + EscapeText(certificate.GetCAR());
    ByteString bytes;
    if (trustPointCertificateFile.empty() || !ReadWholeFile(trustPointCertificateFile, bytes))
        return continues + ", whose certificate is not known here";
    NullStream trace;
    CCVCert trustPoint(trace);
    try {
        trustPoint.Decode(bytes);
    } catch (const std::exception&) {
        return continues + ", whose certificate " + trustPointCertificateFile + " cannot be read";
    }
    // The name is compared before the signature, so that a link from another CVCA is reported as
    // such and not as a failed verification.
    if (trustPoint.GetCHR() != certificate.GetCAR())
        return continues + ", not the current trust point " + EscapeText(trustPoint.GetCHR());
    std::optional<DomainParameters> curve = trustPoint.PublicKey().KnownDomainParameters();
    // Parameters in the trust point certificate come first; the caller's curve serves only when
    // its key has none.
    if (!curve)
        curve = trustPointCurve;
    // Both keys are completed with the same curve, and || stops at the first failure, so Verify
    // runs only when both are complete.
    if (!trustPoint.PublicKey().CompleteDomainParameters(curve) ||
        !certificate.PublicKey().CompleteDomainParameters(curve) || !certificate.Verify(trustPoint))
        return "the link certificate does not verify with the trust point " + EscapeText(trustPoint.GetCHR());
    return std::nullopt;
}
