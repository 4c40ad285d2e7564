#include "issuing/RightsRule.h"

#include <exception>

#include "bytes/NullStream.h"
#include "bytes/WholeFile.h"
#include "codec/CVCert.h"

std::vector<std::string> RightsNotHeld(const CCVHolderAuth& subject, const CCVHolderAuth& issuer)
{
    std::vector<std::string> findings;
    if (subject.GetAccessDG3() && !issuer.GetAccessDG3())
        findings.push_back("the right to read data group 3 is not held by the issuer");
    if (subject.GetAccessDG4() && !issuer.GetAccessDG4())
        findings.push_back("the right to read data group 4 is not held by the issuer");
    return findings;
}

std::optional<std::string> RightsBeyondIssuerFault(bool accessDG3, bool accessDG4,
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
        return std::nullopt;
    }
    CCVHolderAuth subject(trace);
    subject.SetAccessDG3(accessDG3);
    subject.SetAccessDG4(accessDG4);
    const std::vector<std::string> findings = RightsNotHeld(subject, issuer.HolderAuth());
    if (findings.empty())
        return std::nullopt;
    return findings.front() + " (" + issuer.GetCHR() + ")";
}
