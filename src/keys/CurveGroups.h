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

// exponent x the group's base point, in the Jacobian coordinates of CurveArithmetic where it
// handles the curve: Crypto++'s own adds affine points, with an inversion per addition.
CryptoPP::ECPPoint BaseMultiple(const EcGroup& group, const CryptoPP::Integer& exponent);

// The prepared group equal to parameters, its encoding included.
EcGroup PreparedGroup(const EcGroup& parameters);

// The prepared group of a catalogue curve for new keys, encoding its parameters explicitly;
// nothing outside the catalogue.
std::optional<EcGroup> GroupForKeyGeneration(CurveId curve);
