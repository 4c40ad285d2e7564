#pragma once

#include <cryptopp/integer.h>

#include "keys/Catalogue.h"

// The parameters of a prime-field curve as numbers: prime, coefficients, base point, order
// and cofactor.
struct DomainParameters {
    CryptoPP::Integer p, a, b, Gx, Gy, r, f;
};

// The catalogue curve with exactly these parameters; 0 when there is none.
CurveId IdentifyCurve(const DomainParameters& parameters);
// The parameters of a catalogue curve; all zero outside the catalogue.
DomainParameters GetCurveParameters(CurveId id);
