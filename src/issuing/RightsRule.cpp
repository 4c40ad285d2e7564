/*
 * Compares the rights of a certificate holder with those of its issuer and words each excess as a
 * finding. RightsNotHeld works on two decoded authorizations; RightsBeyondIssuerFault builds both
 * from a planned type and mask and the issuer's certificate file, then reports the first finding
 * only.
 */
#include "issuing/RightsRule.h"

#include <exception>

#include "bytes/NullStream.h"
#include "bytes/WholeFile.h"
#include "codec/CVCert.h"
#include "codec/TerminalRights.h"
#include "errors/DisplayLanguage.h"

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
    // The same bit stands for different rights in different terminal types, so masks are compared
    // only within one type.
    if (type != issuer.GetTerminalType())
        return {TranslateFilled("the terminal type %1 is not the issuer's %2",
                                {InfoOf(type).shortName, InfoOf(issuer.GetTerminalType()).shortName})};
    std::vector<std::string> findings;
    // A subject with bits 0 and 1 under an issuer with bit 0 leaves bit 1, which for an inspection
    // system gives the finding on data group 4.
    const RightBits beyond = subject.GetRights() & ~issuer.GetRights();
    for (const TerminalRight& right : RightsOf(type)) {
        if (beyond & RightBit(right.bit))
            findings.push_back(RightNotHeld(right));
    }
    return findings;
}

std::optional<std::string> RightsBeyondIssuerFault(TerminalType type, RightBits rights,
                                                   const std::string& issuerCertificateFile)
{
    ByteString bytes;
    if (issuerCertificateFile.empty() || !ReadWholeFile(issuerCertificateFile, bytes))
        return std::nullopt;
    NullStream trace;
    CCVCert issuer(trace);
    try {
        issuer.Decode(bytes);
    } catch (const std::exception&) {
        // A file that does not decode counts as an issuer not known, just like an empty path or an
        // unreadable file: no fault is reported.
        return std::nullopt;
    }
    CCVHolderAuth subject(trace);
    subject.SetTerminalType(type);
    subject.SetRights(rights);
    const std::vector<std::string> findings = RightsNotHeld(subject, issuer.HolderAuth());
    if (findings.empty())
        return std::nullopt;
    // The issuer's holder reference is appended to show whose rights were exceeded.
    return findings.front() + " (" + issuer.GetCHR() + ")";
}
