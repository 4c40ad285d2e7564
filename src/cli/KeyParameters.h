#pragma once

#include <optional>

#include "keys/CVPubKeyHolder.h"

// Certificates below the trust point carry their EC key as a bare point; checking a
// signature made with such a key needs the domain parameters of a key higher up.

// The domain parameters of an EC key that carries them; nothing for RSA and point-only keys.
std::optional<DomainParameters> KnownDomainParameters(const CCVPubKeyHolder& key);
// True when the key can verify: RSA, EC with parameters, or a point-only EC key that the
// given parameters complete.
bool CompleteKey(CCVPubKeyHolder& key, const std::optional<DomainParameters>& parameters);
