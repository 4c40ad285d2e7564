#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <cryptopp/eccrypto.h>
#include <cryptopp/oids.h>
#include <cryptopp/osrng.h>
#include <cryptopp/pssr.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

#include "keys/CVPubKeyHolder.h"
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

namespace {

// A curve over a 607-bit prime, beyond the 576 bits the project's arithmetic takes:
// y^2 = x^3 + x over p = 396 q - 1 with q a 598-bit prime; the curve has p + 1 points, and
// G = 396 P for a point P has order q. Made for this test alone; signatures on it are
// checked by Crypto++'s own arithmetic.
const char* const BigPrime =
    "43272ea3e1de25acd411ff9dc1b8496b5de13c5c1ba80b7cc7aa475701976c13bbf20c6cb4f44c53"
    "2c06b952b8c481d866ed0da02ea0fd33a6cd17b2f8133d2dba6ee118355534dabe821b23";
const char* const BigOrder =
    "2b697dd3f6dd2fa0dbd7eb10a69b56403cb0a3244598983bfa9c9fe57fbc64e5f8350a9e31bf8bd8"
    "ad44fe44fde90e1f4a4babb7b6b5a64597ca673d64e5a641c383277ed77ce6b19cc5e3";
const char* const BigGx =
    "3013b0b52c44560b12545989c590b0324cc565b11e89ddde258ee50fa32fe203eec74e91c0816682"
    "d478181056517b01a505740348f08561a7062cb5a36ea87441ff84179cb028409099a3fc";
const char* const BigGy =
    "4959f2011959c555d0333d7ade938b64a32d2ba79536183f7ad8c69864f0fc9c9edc75cdcf94e18d"
    "3a6a15a70f9cfd2e373b08b722fdd39b78ed19ec85f6bd930dd11e30c219c0f69af0acf";

Integer HexInteger(const char* hex)
{
    return Integer((std::string(hex) + "h").c_str());
}

CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP> BigGroup()
{
    const CryptoPP::ECP curve(HexInteger(BigPrime), Integer::One(), Integer::Zero());
    const CryptoPP::ECPPoint G(HexInteger(BigGx), HexInteger(BigGy));
    CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP> group(curve, G, HexInteger(BigOrder), Integer(396));
    group.SetEncodeAsOID(false);
    return group;
}

TEST(SignatureSchemes, CurvesBeyondTheArithmeticAreCheckedByCryptopp)
{
    const CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP> group = BigGroup();
    const CryptoPP::ECP& curve = group.GetCurve();
    const CryptoPP::ECPPoint& G = group.GetSubgroupGenerator();
    ASSERT_TRUE(curve.VerifyPoint(G));
    ASSERT_TRUE(curve.ScalarMultiply(G, HexInteger(BigOrder)).identity);

    CryptoPP::AutoSeededRandomPool rng;
    CryptoPP::ECDSA<CryptoPP::ECP, CryptoPP::SHA256>::PrivateKey privateKey;
    privateKey.Initialize(rng, group);
    CryptoPP::ECDSA<CryptoPP::ECP, CryptoPP::SHA256>::PublicKey publicKey;
    privateKey.MakePublicKey(publicKey);
    const CryptoPP::ECDSA<CryptoPP::ECP, CryptoPP::SHA256>::Signer signer(privateKey);
    const std::string message = "7F4E 05 5F29 01 00 42";
    std::string signature(signer.MaxSignatureLength(), '\0');
    signature.resize(signer.SignMessage(rng, reinterpret_cast<const CryptoPP::byte*>(message.data()), message.size(),
                                        reinterpret_cast<CryptoPP::byte*>(&signature[0])));

    const auto verifier =
        FindSignatureScheme(SignatureAlgorithm::EcdsaSha256)->loadVerifier(ByteString(DerOf(publicKey)));
    EXPECT_TRUE(VerifySignature(*verifier, ByteString(message), ByteString(signature)));
    EXPECT_FALSE(VerifySignature(*verifier, ByteString(message + "."), ByteString(signature)));
    // A public key holder with its cached verifier, also once that would make its tables.
    std::ostringstream trace;
    CCVPubKeyHolder holder(trace);
    holder.SetAlgorithm(SignatureAlgorithm::EcdsaSha256);
    holder.SetKeyBytes(ByteString(DerOf(publicKey)));
    EXPECT_EQ(holder.GetKeyBits(), 607);
    for (int check = 0; check < 20; ++check)
        EXPECT_TRUE(holder.Verify(ByteString(message), ByteString(signature)));
}

// A signature over message by a new ECDSA SHA-256 key of the group, with the key's
// SubjectPublicKeyInfo.
struct SignedMessage {
    ByteString publicKeyInfo;
    ByteString signature;
};
SignedMessage SignWithNewKey(const CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP>& group, const ByteString& message)
{
    using Ecdsa = CryptoPP::ECDSA<CryptoPP::ECP, CryptoPP::SHA256>;
    CryptoPP::AutoSeededRandomPool rng;
    Ecdsa::PrivateKey privateKey;
    privateKey.Initialize(rng, group);
    Ecdsa::PublicKey publicKey;
    privateKey.MakePublicKey(publicKey);
    const Ecdsa::Signer signer(privateKey);
    std::string signature(signer.MaxSignatureLength(), '\0');
    signature.resize(
        signer.SignMessage(rng, message.data(), message.size(), reinterpret_cast<CryptoPP::byte*>(&signature[0])));
    return {ByteString(DerOf(publicKey)), ByteString(signature)};
}

// The verifier cache is one per process and is reached from every thread that checks a
// signature: threads checking the same keys at once, while other keys push them out of the
// cache, while the keys make their tables of multiples, and on a curve that Crypto++'s own
// arithmetic checks, all get the right verdicts.
TEST(SignatureSchemes, CachedVerifiersServeSeveralThreads)
{
    const ByteString message("7F4E certificate body");
    std::vector<SignedMessage> keys;
    const CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP> groups[] = {
        BigGroup(), CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP>(CryptoPP::ASN1::secp256r1())};
    for (int made = 0; made < 40; ++made)
        keys.push_back(SignWithNewKey(groups[made < 2 ? 0 : 1], message));

    std::atomic<int> wrongVerdicts{0};
    const auto check = [&](std::size_t start, std::size_t count) {
        for (int round = 0; round < 20; ++round) {
            for (std::size_t i = 0; i < count; ++i) {
                const SignedMessage& key = keys[(start + i) % keys.size()];
                const auto verifier = CachedVerifier(SignatureAlgorithm::EcdsaSha256, key.publicKeyInfo);
                if (!VerifySignature(*verifier, message, key.signature))
                    ++wrongVerdicts;
                if (VerifySignature(*verifier, ByteString("7F4E certificate bodY"), key.signature))
                    ++wrongVerdicts;
            }
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t thread = 0; thread < 4; ++thread)
        threads.emplace_back(check, thread * 2, thread % 2 == 0 ? std::size_t{4} : keys.size());
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrongVerdicts.load(), 0);
}

// A verdict given again is the one on the same key, message and signature: a signature
// checked before is not taken for another message or another signature, nor for another key.
TEST(SignatureSchemes, AVerdictGivenAgainIsTheOneOnTheSameSignature)
{
    const CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP> group(CryptoPP::ASN1::brainpoolP256r1());
    const ByteString message("7F4E certificate body");
    const SignedMessage signedMessages[] = {SignWithNewKey(group, message), SignWithNewKey(group, message)};
    const ByteString keys[] = {signedMessages[0].publicKeyInfo, signedMessages[1].publicKeyInfo};
    const ByteString signatures[] = {signedMessages[0].signature, signedMessages[1].signature};
    ByteString altered = signatures[0];
    altered[altered.size() - 1] ^= 1;
    struct Case {
        const ByteString& key;
        ByteString message;
        const ByteString& signature;
        bool verified;
    };
    const Case cases[] = {
        {keys[0], message, signatures[0], true},
        {keys[0], ByteString("7F4E certificate bodY"), signatures[0], false},
        {keys[0], message, altered, false},
        {keys[1], message, signatures[0], false},
        {keys[1], message, signatures[1], true},
    };
    for (int round = 0; round < 2; ++round)
        for (const Case& check : cases)
            EXPECT_EQ(VerifyWithCachedKey(SignatureAlgorithm::EcdsaSha256, check.key, check.message, check.signature),
                      check.verified)
                << "round " << round << ", case " << (&check - cases);
}

} // namespace
