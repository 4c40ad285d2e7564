#pragma once

#include <string>

#include "config/IssuingState.h"

// The holder references of the current trust point and the current DV, which every
// certificate they sign names as CAR byte for byte: the text as issued or imported, or,
// for settings written before that text was kept, the reference composed from its parts.
std::string CvcaHolderReference(const CvcaState& cvca);
std::string DvHolderReference(const DvState& dv);

// Whether a trust point or a DV exists: one was issued or imported (its certificate or
// its private key is known).
bool HasTrustPoint(const CvcaState& cvca);
bool HasDv(const DvState& dv);

// What the pages show in place of the values of an issuer that does not exist yet.
extern const char* const NoTrustPointNote;
extern const char* const NoDvNote;
