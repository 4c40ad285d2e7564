/*
 * Refuses to issue a certificate whose issuer is known only by its key. It tests just whether a
 * file is named, not whether that file exists or decodes.
 */
#include "issuing/rules/IssuerPresence.h"

#include "issuing/display/DisplayText.h"
#include "text/DisplayLanguage.h"

Fault MissingIssuerFault(IssueKind kind, const std::string& car, const std::string& issuerCertificateFile)
{
    if (kind == IssueKind::CVCA || !issuerCertificateFile.empty())
        return {};
    if (kind == IssueKind::IS)
        return Fault(TranslateFilled("there is no certificate of the DV %1 here, only a key: a certificate signed with it would never verify; import the DV certificate that the key belongs to, or issue a DV certificate",
                               {EscapeText(car)}));
    // DV and link certificates both come here, since the trust point signs both.
    return Fault(TranslateFilled("there is no certificate of the trust point %1 here, only a key: a certificate signed with it would never verify; import the CVCA certificate that the key belongs to, or generate a trust point",
                           {EscapeText(car)}));
}
