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

// The prepared group of a catalogue curve for new keys, encoding its parameters explicitly;
// nothing outside the catalogue.
std::optional<EcGroup> GroupForKeyGeneration(CurveId curve);
