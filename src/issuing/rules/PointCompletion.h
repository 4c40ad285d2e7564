#pragma once

#include <optional>
#include <string>

#include "keys/CVPubKeyHolder.h"
#include "keys/DomainParameters.h"
#include "errors/Fault.h"

// The finding when parameters cannot complete a key (a bare EC point off their curve);
// nothing when they can, and when there are none or the key needs none.
Fault PointCompletionProblem(const CCVPubKeyHolder& key, const std::optional<DomainParameters>& parameters);
