#include "issuing/rules/PointCompletion.h"

#include "text/DisplayLanguage.h"

std::string PointCompletionProblem(const CCVPubKeyHolder& key, const std::optional<DomainParameters>& parameters)
{
    return key.FitsDomainParameters(parameters) ? std::string() : Translate("the public point does not lie on the issuer's curve");
}
