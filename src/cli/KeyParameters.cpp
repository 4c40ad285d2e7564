/*
 * Passes EC domain parameters down a chain: what KnownDomainParameters takes from one key,
 * CompleteKey puts into a key that holds only a point.
 */
#include "cli/KeyParameters.h"

std::optional<DomainParameters> KnownDomainParameters(const CCVPubKeyHolder& key)
{
    if (!IsEcdsaAlgorithm(key.GetAlgorithm()) || key.IsPointOnly() || !key.GetKeyBytes())
        return std::nullopt;
    return key.GetDomainParameters();
}

bool CompleteKey(CCVPubKeyHolder& key, const std::optional<DomainParameters>& parameters)
{
    if (!IsEcdsaAlgorithm(key.GetAlgorithm()) || !key.IsPointOnly())
        return true;
    if (!parameters)
        return false;
    key.SetDomainParameters(*parameters);
    return true;
}
