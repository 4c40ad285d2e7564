/*
 * Turns the key's yes-or-no curve test into a translated finding; the key itself is neither
 * completed nor changed.
 */
#include "issuing/rules/PointCompletion.h"

#include "text/DisplayLanguage.h"

Fault PointCompletionProblem(const CCVPubKeyHolder& key, const std::optional<DomainParameters>& parameters)
{
    return key.FitsDomainParameters(parameters) ? Fault()
                                                : Fault(Translate("the public point does not lie on the issuer's curve"));
}
