#pragma once

#include <optional>
#include <string>

#include "keys/CVPubKeyHolder.h"
#include "keys/DomainParameters.h"

// Why parameters cannot complete a key: it is a bare EC point that does not lie on their
// curve (y^2 = x^3 + ax + b over its prime field). Empty when they can, and when there are
// none or the key needs none.
std::string PointCompletionProblem(const CCVPubKeyHolder& key, const std::optional<DomainParameters>& parameters);
