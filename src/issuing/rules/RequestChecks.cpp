/*
 * Tests a received request's key against the trust point's algorithm and curve, and its holder
 * reference against a list of issuers. An empty Fault means no objection.
 */
#include "issuing/rules/RequestChecks.h"

#include <algorithm>

#include "text/DisplayLanguage.h"
#include "issuing/display/DisplayText.h"

Fault RequestKeyFault(const CCVPubKeyHolder& requestKey, SignatureAlgorithm trustPointAlgorithm,
                      const std::optional<DomainParameters>& trustPointCurve)
{
    const SignatureAlgorithm algorithm = requestKey.GetAlgorithm();
    if (algorithm != trustPointAlgorithm)
        return Fault(TranslateFilled("the request's key uses %1, the trust point's key %2",
                                     {AlgorithmName(algorithm), AlgorithmName(trustPointAlgorithm)}));
    // A bare point names no curve, so it can only be tried in the equation of the trust point's
    // curve. KnownDomainParameters then gives nothing for it, and the comparison of curves below
    // is passed over.
    if (IsEcdsaAlgorithm(algorithm) && requestKey.IsPointOnly() && trustPointCurve &&
        !requestKey.FitsDomainParameters(trustPointCurve))
        return Fault(TranslateFilled("the request's key does not lie on the trust point's curve %1",
                                     {CurveDescription(*trustPointCurve)}));
    const std::optional<DomainParameters> requestCurve = requestKey.KnownDomainParameters();
    // A curve unknown on either side is no fault, since there is nothing to compare.
    if (!IsEcdsaAlgorithm(algorithm) || !requestCurve || !trustPointCurve || SameCurve(*requestCurve, *trustPointCurve))
        return {};
    return Fault(TranslateFilled("the request's key lies on %1, the trust point's key on %2",
                                 {CurveDescription(*requestCurve), CurveDescription(*trustPointCurve)}));
}

Fault HolderTakenFault(const std::string& holderReference, const std::vector<std::string>& issuers)
{
    if (std::find(issuers.begin(), issuers.end(), holderReference) == issuers.end())
        return {};
    return Fault(TranslateFilled("the holder reference %1 is that of an issuer in this hierarchy",
                                 {EscapeText(holderReference)}));
}
