/*
 * Finds reasons to refuse a certificate request: a key that does not match the trust point's, or a
 * holder reference that an issuer already bears. Each function returns the reason as part of a
 * sentence, or nothing when it finds none.
 */
#include "issuing/RequestChecks.h"

#include <algorithm>

#include "issuing/DisplayText.h"

std::optional<std::string> RequestKeyFault(const CCVPubKeyHolder& requestKey, SignatureAlgorithm trustPointAlgorithm,
                                           const std::optional<DomainParameters>& trustPointCurve)
{
    const SignatureAlgorithm algorithm = requestKey.GetAlgorithm();
    if (algorithm != trustPointAlgorithm)
        return "the request's key uses " + AlgorithmName(algorithm) + ", the trust point's key " +
            AlgorithmName(trustPointAlgorithm);
    // A key given only as its point names no curve to compare, so the point itself is tried on the
    // trust point's curve.
    if (IsEcdsaAlgorithm(algorithm) && requestKey.IsPointOnly() && trustPointCurve &&
        !requestKey.FitsDomainParameters(trustPointCurve))
        return "the request's key does not lie on the trust point's curve " + CurveDescription(*trustPointCurve);
    const std::optional<DomainParameters> requestCurve = requestKey.KnownDomainParameters();
    // A curve unknown on either side cannot be compared and counts as no fault.
    if (!IsEcdsaAlgorithm(algorithm) || !requestCurve || !trustPointCurve || SameCurve(*requestCurve, *trustPointCurve))
        return std::nullopt;
    return "the request's key lies on " + CurveDescription(*requestCurve) + ", the trust point's key on " +
        CurveDescription(*trustPointCurve);
}

std::optional<std::string> HolderTakenFault(const std::string& holderReference,
                                            const std::vector<std::string>& issuers)
{
    if (std::find(issuers.begin(), issuers.end(), holderReference) == issuers.end())
        return std::nullopt;
    return "the holder reference " + EscapeText(holderReference) + " is that of an issuer in this hierarchy";
}
