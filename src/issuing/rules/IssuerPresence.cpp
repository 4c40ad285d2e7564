#include "issuing/rules/IssuerPresence.h"

#include "issuing/display/DisplayText.h"
#include "text/DisplayLanguage.h"

std::optional<std::string> MissingIssuerFault(IssueKind kind, const std::string& car,
                                              const std::string& issuerCertificateFile)
{
    if (kind == IssueKind::CVCA || !issuerCertificateFile.empty())
        return std::nullopt;
    if (kind == IssueKind::IS)
        return TranslateFilled("there is no certificate of the DV %1 here, only a key: a certificate signed with it would never verify; import the DV certificate that the key belongs to, or issue a DV certificate",
                               {EscapeText(car)});
    return TranslateFilled("there is no certificate of the trust point %1 here, only a key: a certificate signed with it would never verify; import the CVCA certificate that the key belongs to, or generate a trust point",
                           {EscapeText(car)});
}
