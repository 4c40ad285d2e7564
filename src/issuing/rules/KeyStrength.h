#pragma once

#include <optional>
#include <string>

#include "keys/Catalogue.h"

// The smallest keys a new trust point should have today (BSI TR-02102-1, since 2023).
constexpr int MinTrustPointEcBits = 250;
constexpr int MinTrustPointRsaBits = 3000;

// The warning for a new trust point key of that many bits below today's minimum for its
// algorithm's family; nothing when it is at least that large. A warning only: the key may
// still be made.
std::optional<std::string> WeakTrustPointKeyWarning(SignatureAlgorithm algorithm, int bits);
