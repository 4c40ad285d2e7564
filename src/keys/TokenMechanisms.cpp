/*
 * Maps a signature algorithm to the token mechanism that carries it out and to the function that
 * turns a message into the bytes for that mechanism. The templates take the hash as a type, so a
 * row's hash length and its input function cannot drift apart. FindTokenMechanism searches the
 * constant table and gives out a pointer into it, which the caller does not own.
 */
#include "keys/TokenMechanisms.h"

#include <algorithm>
#include <array>

#include <cryptopp/pkcspad.h>
#include <cryptopp/sha.h>

namespace {

using CryptoPP::SHA1;
using CryptoPP::SHA224;
using CryptoPP::SHA256;
using CryptoPP::SHA384;
using CryptoPP::SHA512;

template <typename Hash>
ByteString Digest(const ByteString& message)
{
    ByteString digest;
    // CalculateDigest writes DIGESTSIZE bytes straight into the buffer, so it has to be that long
    // first: 20 for SHA-1, 64 for SHA-512.
    digest.Resize(Hash::DIGESTSIZE);
    Hash().CalculateDigest(digest.data(), message.data(), message.size());
    return digest;
}

// The DER DigestInfo of PKCS #1 v1.5: the hash's algorithm identifier, then the hash.
template <typename Hash>
ByteString DigestInfo(const ByteString& message)
{
    using Decoration = CryptoPP::PKCS_DigestDecoration<Hash>;
    // The decoration ends just before the hash octets, so appending the hash completes the DER:
    // for SHA-256 19 + 32 = 51 bytes.
    ByteString info(Decoration::decoration, Decoration::length);
    for (const std::uint8_t byte : Digest<Hash>(message))
        info.Append(byte);
    return info;
}

struct Entry {
    SignatureAlgorithm algorithm;
    TokenMechanism mechanism;
};

constexpr CK_MECHANISM_TYPE NoHash = CKM_VENDOR_DEFINED;

template <typename Hash>
constexpr TokenMechanism Ecdsa()
{
    return {false, CKM_ECDSA, "CKM_ECDSA", NoHash, 0, Hash::DIGESTSIZE, Digest<Hash>};
}

template <typename Hash>
constexpr TokenMechanism RsaV15()
{
    // hashBytes is the bare hash length although the input is longer: for SHA-1 20 against 15 + 20
    // = 35 bytes.
    return {true, CKM_RSA_PKCS, "CKM_RSA_PKCS", NoHash, 0, Hash::DIGESTSIZE, DigestInfo<Hash>};
}

template <typename Hash>
constexpr TokenMechanism RsaPss(CK_MECHANISM_TYPE hash, CK_RSA_PKCS_MGF_TYPE mgf)
{
    // hash and mgf must name the same function as Hash, since the token is told the one and
    // receives the output of the other.
    return {true, CKM_RSA_PKCS_PSS, "CKM_RSA_PKCS_PSS", hash, mgf, Hash::DIGESTSIZE, Digest<Hash>};
}

const std::array<Entry, 11> Mechanisms = {{
    {SignatureAlgorithm::RsaV15Sha1, RsaV15<SHA1>()},
    {SignatureAlgorithm::RsaV15Sha256, RsaV15<SHA256>()},
    {SignatureAlgorithm::RsaV15Sha512, RsaV15<SHA512>()},
    {SignatureAlgorithm::RsaPssSha1, RsaPss<SHA1>(CKM_SHA_1, CKG_MGF1_SHA1)},
    {SignatureAlgorithm::RsaPssSha256, RsaPss<SHA256>(CKM_SHA256, CKG_MGF1_SHA256)},
    {SignatureAlgorithm::RsaPssSha512, RsaPss<SHA512>(CKM_SHA512, CKG_MGF1_SHA512)},
    {SignatureAlgorithm::EcdsaSha1, Ecdsa<SHA1>()},
    {SignatureAlgorithm::EcdsaSha224, Ecdsa<SHA224>()},
    {SignatureAlgorithm::EcdsaSha256, Ecdsa<SHA256>()},
    {SignatureAlgorithm::EcdsaSha384, Ecdsa<SHA384>()},
    {SignatureAlgorithm::EcdsaSha512, Ecdsa<SHA512>()},
}};

} // namespace

const TokenMechanism* FindTokenMechanism(SignatureAlgorithm algorithm)
{
    const auto found = std::find_if(Mechanisms.begin(), Mechanisms.end(),
                                    [algorithm](const Entry& entry) { return entry.algorithm == algorithm; });
    return found == Mechanisms.end() ? nullptr : &found->mechanism;
}
