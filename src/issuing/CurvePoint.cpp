/*
 * Turns the key's own fit test into a reason that can be shown.
 */
#include "issuing/CurvePoint.h"

std::string PointCompletionProblem(const CCVPubKeyHolder& key, const std::optional<DomainParameters>& parameters)
{
    return key.FitsDomainParameters(parameters) ? std::string() : "the public point does not lie on the issuer's curve";
}
