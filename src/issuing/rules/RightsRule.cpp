#include "issuing/rules/RightsRule.h"

#include "bytes/NullStream.h"
#include "codec/CVCert.h"
#include "codec/TerminalRights.h"
#include "text/DisplayLanguage.h"
#include "issuing/rules/Issuer.h"

namespace {

// The findings of an inspection system's rights to read data groups 3 and 4 keep their
// words; every other right is named by its option.
struct RightFinding {
    TerminalType type;
    int bit;
    const char* text;
};

const RightFinding RightFindings[] = {
    {TerminalType::InspectionSystem, 0, "the right to read data group 3 is not held by the issuer"},
    {TerminalType::InspectionSystem, 1, "the right to read data group 4 is not held by the issuer"},
};

std::string RightNotHeld(const TerminalRight& right)
{
    for (const RightFinding& finding : RightFindings) {
        if (finding.type == right.type && finding.bit == right.bit)
            return Translate(finding.text);
    }
    return TranslateFilled("the right %1 (%2) is not held by the issuer", {right.option, Translate(right.text)});
}

} // namespace

std::vector<std::string> RightsNotHeld(const CCVHolderAuth& subject, const CCVHolderAuth& issuer)
{
    const TerminalType type = subject.GetTerminalType();
    if (type != issuer.GetTerminalType())
        return {TranslateFilled("the terminal type %1 is not the issuer's %2",
                                {InfoOf(type).shortName, InfoOf(issuer.GetTerminalType()).shortName})};
    std::vector<std::string> findings;
    const RightBits beyond = subject.GetRights() & ~issuer.GetRights();
    for (const TerminalRight& right : RightsOf(type)) {
        if (beyond & RightBit(right.bit))
            findings.push_back(RightNotHeld(right));
    }
    return findings;
}

namespace {

// The findings of the subject under the issuer's certificate, joined and followed by the
// issuer's holder reference; or why that certificate cannot be had. Nothing without
// findings, or when the issuer's certificate is not known.
std::optional<std::string> FindingsUnder(const CCVHolderAuth& subject, const Issuer& issuer)
{
    const CCVCert* certificate = issuer.Certificate();
    if (certificate == nullptr)
        return issuer.CertificateFault();
    const std::vector<std::string> findings = RightsNotHeld(subject, certificate->HolderAuth());
    if (findings.empty())
        return std::nullopt;
    std::string text;
    for (const std::string& finding : findings)
        text += (text.empty() ? "" : "; ") + finding;
    return text + " (" + certificate->GetCHR() + ")";
}

} // namespace

std::optional<std::string> RightsBeyondIssuerFault(TerminalType type, RightBits rights, const Issuer& issuer)
{
    NullStream trace;
    CCVHolderAuth subject(trace);
    subject.SetTerminalType(type);
    subject.SetRights(rights);
    return FindingsUnder(subject, issuer);
}

std::optional<std::string> ImportedRightsFault(const CCVCert& certificate, const Issuer& issuer)
{
    return FindingsUnder(certificate.HolderAuth(), issuer);
}
