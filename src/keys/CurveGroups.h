#pragma once

#include <optional>

#include <cryptopp/eccrypto.h>

#include "keys/Catalogue.h"

// Elliptic curve group parameters. They carry no table of multiples of the base point:
// building Crypto++'s costs more than the one or two signatures a process makes with it
// save. Private exponents are multiplied by Crypto++'s own ExponentiateBase only.
using EcGroup = CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP>;

// The group of a catalogue curve for new keys, encoding its parameters explicitly;
// nothing outside the catalogue.
std::optional<EcGroup> GroupForKeyGeneration(CurveId curve);
