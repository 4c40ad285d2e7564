#pragma once

#include <optional>

#include <cryptopp/eccrypto.h>

#include "keys/Catalogue.h"

// Elliptic curve group parameters. They carry no table of multiples of the base point:
// building Crypto++'s costs more than the one or two signatures a process makes with it
// save, and checks use the tables of CurveArithmetic.
using EcGroup = CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP>;

// exponent x the group's base point, in the Jacobian coordinates of CurveArithmetic where it
// handles the curve: Crypto++'s own adds affine points, with an inversion per addition.
CryptoPP::ECPPoint BaseMultiple(const EcGroup& group, const CryptoPP::Integer& exponent);

// The group of a catalogue curve for new keys, encoding its parameters explicitly;
// nothing outside the catalogue.
std::optional<EcGroup> GroupForKeyGeneration(CurveId curve);
