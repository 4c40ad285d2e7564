#pragma once

#include <string>
#include <vector>

// The signature algorithms and the curves of the catalogue: constant data and
// pure functions that never fail. Names and codes only; the curves' parameters as numbers
// are in keys/DomainParameters.h.

// 0: no or an unknown algorithm; 1 to 7: the algorithms of the catalogue.
using SignatureAlgorithm = int;
// 0: no catalogue curve; 1 to LastCurveId: the catalogue curves (1 to 27 as they always
// were, 28 NIST P-256).
using CurveId = int;
constexpr CurveId LastCurveId = 28;

// Selection index (position in the sorted list of display names) <-> algorithm code.
SignatureAlgorithm AlgorithmFromIndex(int index);
std::string AlgorithmNameFromIndex(int index);
int IndexFromAlgorithm(SignatureAlgorithm algorithm); // -1 for codes outside 1 to 7
std::string AlgorithmName(SignatureAlgorithm algorithm); // display name, "Unknown" outside 1 to 7
bool IsRsaAlgorithm(SignatureAlgorithm algorithm);     // codes 1 to 4
bool IsEcdsaAlgorithm(SignatureAlgorithm algorithm);   // codes 5 to 7
bool IsEcdsaIndex(int index);                          // selection indices 0 to 2
// The dotted object identifier, e.g. "0.4.0.127.0.7.2.2.2.1.1"; empty outside 1 to 7.
std::string AlgorithmOid(SignatureAlgorithm algorithm);

// The key size choices of the two families, in the order the pages fill their lists.
const std::vector<std::string>& RsaKeySizes();
const std::vector<std::string>& OfferedCurveNames();
// The leading decimal digits of a key size text; 0 when there are none.
int RsaKeyBits(const std::string& keySizeText);

CurveId CurveIdFromName(const std::string& name);
std::string CurveNameFromId(CurveId id);
// The standard name of a catalogue curve ("brainpoolP256r1"); empty outside the catalogue.
std::string StandardCurveName(CurveId id);
