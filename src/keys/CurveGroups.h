#pragma once

#include <optional>

#include <cryptopp/eccrypto.h>

#include "keys/Catalogue.h"

// Elliptic curve group parameters prepared once per curve and process, with the table of
// precomputed multiples of the base point that makes signing and verifying several times
// faster. A copy of a prepared group carries its table along.
using EcGroup = CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP>;

// Points kept per table: Crypto++'s default, which about halves the cost of a multiplication.
constexpr unsigned PrecomputationStorage = 16;

// The prepared group equal to parameters, its encoding included.
EcGroup PreparedGroup(const EcGroup& parameters);

// Curves 1 to 13, whose parameters come through their SEC 2 identifiers; the others are
// built from the catalogue's values.
bool IsSec2Curve(CurveId curve);

// The prepared group of a catalogue curve for new keys, encoding its parameters explicitly.
// A curve built from the catalogue's values (rather than through its SEC 2 identifier) is
// validated at level 3 the first time it is asked for: nothing when that fails.
std::optional<EcGroup> GroupForKeyGeneration(CryptoPP::RandomNumberGenerator& random, CurveId curve);
