#pragma once

#include <string>

#include "config/IssuingState.h"

// The holder references of the current trust point and the current DV, which every
// certificate they sign names as CAR byte for byte: the text as issued or imported, or,
// for settings written before that text was kept, the reference composed from its parts.
std::string CvcaHolderReference(const CvcaState& cvca);
std::string DvHolderReference(const DvState& dv);
