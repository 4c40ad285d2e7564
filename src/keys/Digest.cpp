/*
 * Hashes data with the Crypto++ function whose output length in bits matches what HashBits gives
 * for the signature algorithm, found by a search through a small table.
 */
#include "keys/Digest.h"

#include <cryptopp/sha.h>

namespace {

template <typename Hash>
ByteString Compute(const ByteString& data)
{
    Hash hash;
    ByteString digest;
    digest.Resize(Hash::DIGESTSIZE);
    hash.CalculateDigest(digest.data(), data.data(), data.size());
    return digest;
}

struct HashRow {
    int bits;
    ByteString (*compute)(const ByteString& data);
};

const HashRow Hashes[] = {
    {160, Compute<CryptoPP::SHA1>},   {224, Compute<CryptoPP::SHA224>}, {256, Compute<CryptoPP::SHA256>},
    {384, Compute<CryptoPP::SHA384>}, {512, Compute<CryptoPP::SHA512>},
};

} // namespace

ByteString DigestFor(SignatureAlgorithm algorithm, const ByteString& data)
{
    const int bits = HashBits(algorithm);
    for (const HashRow& row : Hashes) {
        if (row.bits == bits)
            return row.compute(data);
    }
    // No row has this bit count: the caller gets an empty ByteString, not an exception.
    return {};
}
