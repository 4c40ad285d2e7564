#pragma once

#include <optional>
#include <string>
#include <vector>

// The signature algorithms and the curves of the catalogue: constant data and
// pure functions that never fail. Names and codes only; the curves' parameters as numbers
// are in keys/DomainParameters.h.

// The code of a signature algorithm, as the key holders keep it. None: no or an unknown
// algorithm.
enum class SignatureAlgorithm {
    None = 0,
    RsaV15Sha1 = 1,
    RsaV15Sha256 = 2,
    RsaPssSha1 = 3,
    RsaPssSha256 = 4,
    EcdsaSha1 = 5,
    EcdsaSha224 = 6,
    EcdsaSha256 = 7,
    EcdsaSha384 = 8,
    EcdsaSha512 = 9,
    RsaV15Sha512 = 10,
    RsaPssSha512 = 11,
};

// The position of an algorithm in the pages' list: the seven first algorithms sorted
// alphabetically by display name, the later ones appended, so that stored positions keep
// their meaning. What the pages' algorithm lists report and the settings keep. It is not the code; a
// position outside the list names no algorithm.
struct AlgorithmIndex {
    int position = -1;
};
inline bool operator==(AlgorithmIndex left, AlgorithmIndex right)
{
    return left.position == right.position;
}
inline bool operator!=(AlgorithmIndex left, AlgorithmIndex right)
{
    return !(left == right);
}

using CurveId = int;
constexpr CurveId LastCurveId = 28;

// The one conversion between the list's positions and the codes: None for a position
// outside the list, nothing for a code outside the catalogue.
SignatureAlgorithm AlgorithmFromIndex(AlgorithmIndex index);
std::optional<AlgorithmIndex> IndexFromAlgorithm(SignatureAlgorithm algorithm);
// The number of algorithms, the length of the list.
int AlgorithmCount();
std::string AlgorithmNameFromIndex(AlgorithmIndex index); // "Unknown" outside the list
std::string AlgorithmName(SignatureAlgorithm algorithm);   // "Unknown" outside the catalogue
bool IsRsaAlgorithm(SignatureAlgorithm algorithm);
bool IsEcdsaAlgorithm(SignatureAlgorithm algorithm);
bool IsEcdsaIndex(AlgorithmIndex index);
// The dotted object identifier, e.g. "0.4.0.127.0.7.2.2.2.1.1"; empty outside the catalogue.
std::string AlgorithmOid(SignatureAlgorithm algorithm);

// The key size choices of the two families, in the order the pages fill their lists.
const std::vector<std::string>& RsaKeySizes();
const std::vector<std::string>& OfferedCurveNames();
// The leading decimal digits of a key size text; 0 when there are none.
int RsaKeyBits(const std::string& keySizeText);

// The length of the algorithm's hash in bits (SHA-1 160 ... SHA-512 512); 0 outside the
// catalogue.
int HashBits(SignatureAlgorithm algorithm);
// Whether a key of the size text, read as key generation reads it, signs with the
// algorithm: an ECDSA curve's base point order is at least as long as the hash; an RSA
// modulus holds the padding (PSS: the hash twice and two bytes).
bool CanSign(SignatureAlgorithm algorithm, const std::string& keySizeText);
// The same rule for a key whose deciding length is keyBits: the base point order of an EC
// key, the modulus of an RSA key, in bits. Signing refuses exactly what this refuses.
bool CanSignWithKeyBits(SignatureAlgorithm algorithm, int keyBits);
// The key sizes of the algorithm's family that can sign with it, in list order.
std::vector<std::string> KeySizesFor(SignatureAlgorithm algorithm);

CurveId CurveIdFromName(const std::string& name);
std::string CurveNameFromId(CurveId id);
// The standard name of a catalogue curve ("brainpoolP256r1"); empty outside the catalogue.
std::string StandardCurveName(CurveId id);
