#include "issuing/CurvePoint.h"

namespace {

bool LiesOnCurve(const CryptoPP::ECPPoint& point, const DomainParameters& curve)
{
    const auto inField = [&curve](const CryptoPP::Integer& value) { return !value.IsNegative() && value < curve.p; };
    if (point.identity || !inField(point.x) || !inField(point.y))
        return false;
    const CryptoPP::Integer& x = point.x;
    return (point.y * point.y - (x * x * x + curve.a * x + curve.b)) % curve.p == 0;
}

} // namespace

std::string PointCompletionProblem(const CCVPubKeyHolder& key, const std::optional<DomainParameters>& parameters)
{
    if (!IsEcdsaAlgorithm(key.GetAlgorithm()) || !key.IsPointOnly() || !parameters ||
        LiesOnCurve(key.GetPublicPoint(), *parameters))
        return {};
    return "the public point does not lie on the issuer's curve";
}
