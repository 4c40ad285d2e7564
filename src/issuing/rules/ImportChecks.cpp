/*
 * Decides whether a certificate from outside may be taken over, each check giving a reason to show
 * or nothing when it passes. RoleFault and TerminalTypeFault look only at the holder's
 * authorization, while TrustPointFault and IssuerSignatureFault also test the signature through
 * VerifiesWith. That test may complete the keys of both certificates with domain parameters, which
 * is why they are passed as non-const.
 */
#include "issuing/rules/ImportChecks.h"

#include <algorithm>

#include "text/DisplayLanguage.h"
#include "issuing/display/DisplayText.h"
#include "issuing/rules/Issuer.h"

namespace {

// Whether the certificate's signature verifies with the issuer's key. Point-only keys take
// the issuer's domain parameters, or hierarchyCurve when its certificate does not carry them.
bool VerifiesWith(CCVCert& certificate, CCVCert& issuer, const std::optional<DomainParameters>& hierarchyCurve)
{
    // The issuer's own parameters take precedence; hierarchyCurve only fills the gap.
    std::optional<DomainParameters> curve = issuer.PublicKey().KnownDomainParameters();
    if (!curve)
        curve = hierarchyCurve;
    // Both keys are completed before Verify, and the chain stops at the first step that fails, so
    // a key that cannot be completed counts as a signature that does not verify.
    return issuer.PublicKey().CompleteDomainParameters(curve) &&
           certificate.PublicKey().CompleteDomainParameters(curve) && certificate.Verify(issuer);
}

} // namespace

std::optional<std::string> RoleFault(const CCVCert& certificate, const std::vector<std::uint8_t>& roles,
                                     const std::string& pageRole)
{
    const std::uint8_t role = certificate.HolderAuth().GetRole();
    if (std::find(roles.begin(), roles.end(), role) != roles.end())
        return std::nullopt;
    // The terminal type only helps to word the role here; whether it fits the hierarchy is left to
    // TerminalTypeFault.
    return TranslateFilled("the certificate of %1 has the role %2, not %3",
                           {EscapeText(certificate.GetCHR()),
                            ShownRoleName(role, certificate.HolderAuth().GetTerminalType()),
                            pageRole});
}

std::optional<std::string> TerminalTypeFault(const CCVCert& certificate, TerminalType type)
{
    const TerminalType own = certificate.HolderAuth().GetTerminalType();
    if (own == type)
        return std::nullopt;
    return TranslateFilled("the certificate of %1 is of the terminal type %2, not %3 as the hierarchy",
                           {EscapeText(certificate.GetCHR()), InfoOf(own).shortName, InfoOf(type).shortName});
}

std::optional<std::string> TrustPointFault(CCVCert& certificate, Issuer& trustPoint,
                                           const std::optional<DomainParameters>& trustPointCurve)
{
    // Equal references mark a self-signed certificate. This branch returns either way without
    // consulting trustPoint, so a new root can be taken over when no trust point is known.
    if (certificate.GetCAR() == certificate.GetCHR()) {
        // No fallback curve is given: a self-signed certificate has to carry its own parameters if
        // its key needs them.
        if (VerifiesWith(certificate, certificate, std::nullopt))
            return std::nullopt;
        return TranslateFilled("the certificate of %1 does not verify with its own key",
                               {EscapeText(certificate.GetCHR())});
    }
    const std::string car = EscapeText(certificate.GetCAR());
    // These two tests make the dereference below valid: an Issuer with a named file and no fault
    // holds a decoded certificate.
    if (!trustPoint.Known())
        return TranslateFilled("the link certificate continues %1, whose certificate is not known here", {car});
    if (const std::optional<std::string>& fault = trustPoint.CertificateFault())
        return TranslateFilled("the link certificate continues %1, but %2", {car, *fault});
    CCVCert& current = *trustPoint.Certificate();
    // Compared before the signature, so that a link to another trust point is reported with both
    // names and not as a failed verification.
    if (current.GetCHR() != certificate.GetCAR())
        return TranslateFilled("the link certificate continues %1, not the current trust point %2",
                               {car, EscapeText(current.GetCHR())});
    if (!VerifiesWith(certificate, current, trustPointCurve))
        return TranslateFilled("the link certificate does not verify with the trust point %1",
                               {EscapeText(current.GetCHR())});
    return std::nullopt;
}

std::optional<std::string> IssuerSignatureFault(CCVCert& certificate, Issuer& issuer,
                                                const std::optional<DomainParameters>& hierarchyCurve)
{
    CCVCert* issuerCertificate = issuer.Certificate();
    // CertificateFault tells the two cases of a null certificate apart: a named file that could
    // not be had gives its reason, while an issuer without a named file gives nothing and the
    // import passes unverified.
    if (issuerCertificate == nullptr)
        return issuer.CertificateFault();
    if (VerifiesWith(certificate, *issuerCertificate, hierarchyCurve))
        return std::nullopt;
    return TranslateFilled("the certificate of %1 does not verify with its issuer %2",
                           {EscapeText(certificate.GetCHR()), EscapeText(issuerCertificate->GetCHR())});
}
