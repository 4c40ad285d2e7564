#pragma once

#include <string>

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
// One curve: the same field, coefficients, base point and order (a certificate may leave
// the cofactor out).
bool SameCurve(const DomainParameters& left, const DomainParameters& right);
// Whether a key on a curve with this base point order signs with the algorithm: the order
// is at least as long as the algorithm's hash.
bool CanSignOn(SignatureAlgorithm algorithm, const CryptoPP::Integer& order);
// The curve's catalogue name, or "an unknown curve of <bits> bits".
std::string CurveDescription(const DomainParameters& parameters);
