#pragma once

#include <optional>
#include <string>
#include <vector>

#include "keys/CVPubKeyHolder.h"
#include "keys/Catalogue.h"
#include "keys/DomainParameters.h"
#include "errors/Fault.h"

// Why a received request's key cannot be certified under the trust point: it must use the
// trust point's algorithm and the trust point's curve (a bare point must lie on it).
// Nothing when it may.
Fault RequestKeyFault(const CCVPubKeyHolder& requestKey, SignatureAlgorithm trustPointAlgorithm,
                      const std::optional<DomainParameters>& trustPointCurve);

// Why a request may not take this holder reference: it is that of an issuer above it.
// Nothing when it is another.
Fault HolderTakenFault(const std::string& holderReference, const std::vector<std::string>& issuers);
