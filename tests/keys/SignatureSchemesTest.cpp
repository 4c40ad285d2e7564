/*
 * Checks the RSA verifiers that FindSignatureScheme supplies against signatures made by Crypto++.
 * A table pairs each algorithm with a signing function, and Verifies is the single way into the
 * code under test: it encodes the public half of the key, loads a verifier from it and hands over
 * message and signature. One test runs the whole table over three public exponents, the other
 * feeds in a signature number that was not reduced modulo the modulus.
 */
#include <string>

#include <gtest/gtest.h>

#include <cryptopp/osrng.h>
#include <cryptopp/pssr.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

#include "keys/DerEncoding.h"
#include "keys/SignatureSchemes.h"

namespace {

using CryptoPP::Integer;

struct RsaCase {
    SignatureAlgorithm algorithm;
    std::string (*sign)(const CryptoPP::InvertibleRSAFunction& key, const std::string& message);
};

// Each instantiation is a plain function of the type RsaCase::sign holds, so padding and hash are
// fixed at compile time and the table can be walked in a loop.
template <typename Standard, typename Hash>
std::string SignWith(const CryptoPP::InvertibleRSAFunction& key, const std::string& message)
{
    CryptoPP::AutoSeededRandomPool rng;
    const typename CryptoPP::RSASS<Standard, Hash>::Signer signer(key);
    // The buffer starts at the largest possible length and is then cut to the length SignMessage
    // returns, so no filler zeros reach the verifier.
    std::string signature(signer.MaxSignatureLength(), '\0');
    signature.resize(signer.SignMessage(rng, reinterpret_cast<const CryptoPP::byte*>(message.data()), message.size(),
                                        reinterpret_cast<CryptoPP::byte*>(&signature[0])));
    return signature;
}

const RsaCase RsaCases[] = {
    {SignatureAlgorithm::RsaV15Sha1, SignWith<CryptoPP::PKCS1v15, CryptoPP::SHA1>},
    {SignatureAlgorithm::RsaV15Sha256, SignWith<CryptoPP::PKCS1v15, CryptoPP::SHA256>},
    {SignatureAlgorithm::RsaV15Sha512, SignWith<CryptoPP::PKCS1v15, CryptoPP::SHA512>},
    {SignatureAlgorithm::RsaPssSha1, SignWith<CryptoPP::PSS, CryptoPP::SHA1>},
    {SignatureAlgorithm::RsaPssSha256, SignWith<CryptoPP::PSS, CryptoPP::SHA256>},
    {SignatureAlgorithm::RsaPssSha512, SignWith<CryptoPP::PSS, CryptoPP::SHA512>},
};

CryptoPP::InvertibleRSAFunction NewRsaKey(unsigned bits, long exponent)
{
    CryptoPP::AutoSeededRandomPool rng;
    CryptoPP::InvertibleRSAFunction key;
    key.Initialize(rng, bits, Integer(exponent));
    return key;
}

ByteString PublicKeyInfo(const CryptoPP::InvertibleRSAFunction& key)
{
    // Copying into RSAFunction keeps only the modulus and public exponent, so the DER holds a
    // public key and not the private one.
    return ByteString(DerOf(CryptoPP::RSAFunction(key)));
}

bool Verifies(SignatureAlgorithm algorithm, const CryptoPP::InvertibleRSAFunction& key, const std::string& message,
              const std::string& signature)
{
    const auto verifier = FindSignatureScheme(algorithm)->loadVerifier(PublicKeyInfo(key));
    return VerifySignature(*verifier, ByteString(message), ByteString(signature));
}

} // namespace

// Every RSA scheme accepts Crypto++'s own signatures and refuses a changed message or
// signature, with a short and a long public exponent.
TEST(SignatureSchemes, RsaChecksAgreeWithCryptopp)
{
    const std::string message = "7F4E certificate body";
    for (const long exponent : {3L, 65537L, 0x7FFFFFFFL}) {
        // PSS with SHA-512 needs 64 bytes of hash, 64 of salt and 2 more, 130 in all; a 1024-bit
        // key offers only 128, 1536 bits give 192.
        const CryptoPP::InvertibleRSAFunction key = NewRsaKey(1536, exponent);
        for (const RsaCase& rsa : RsaCases) {
            const std::string signature = rsa.sign(key, message);
            std::string changed = signature;
            changed[changed.size() / 2] ^= 0x01;
            EXPECT_TRUE(Verifies(rsa.algorithm, key, message, signature)) << exponent;
            EXPECT_FALSE(Verifies(rsa.algorithm, key, message + ".", signature)) << exponent;
            EXPECT_FALSE(Verifies(rsa.algorithm, key, message, changed)) << exponent;
        }
    }
}

// A signature plus the modulus is the same number modulo the modulus; it is refused, as
// other tools refuse it.
TEST(SignatureSchemes, RsaSignatureAtOrAboveTheModulusIsRefused)
{
    // A modulus well below 2^1024 leaves room for signature + modulus in 128 bytes.
    CryptoPP::InvertibleRSAFunction key = NewRsaKey(1024, 65537);
    // Below three quarters of 2^1024, at least a quarter of the range stays free above the
    // modulus, so roughly one signature in three or more can be raised and still fit.
    while (key.GetModulus() >= Integer::Power2(1023) + Integer::Power2(1022))
        key = NewRsaKey(1024, 65537);
    const Integer& modulus = key.GetModulus();
    const RsaCase& rsa = RsaCases[1];
    for (int attempt = 0;; ++attempt) {
        ASSERT_LT(attempt, 200) << "no signature small enough";
        // PKCS #1 v1.5 signatures are deterministic, so only a new message gives a new number to
        // try.
        const std::string message = "message " + std::to_string(attempt);
        const std::string signature = rsa.sign(key, message);
        const Integer raised = Integer(reinterpret_cast<const CryptoPP::byte*>(signature.data()), signature.size()) + modulus;
        if (raised.ByteCount() > signature.size())
            continue;
        std::string raisedBytes(signature.size(), '\0');
        // Encoding to the signature's own length means the refusal cannot come from a wrong size.
        raised.Encode(reinterpret_cast<CryptoPP::byte*>(&raisedBytes[0]), raisedBytes.size());
        EXPECT_TRUE(Verifies(rsa.algorithm, key, message, signature));
        EXPECT_FALSE(Verifies(rsa.algorithm, key, message, raisedBytes));
        break;
    }
}
