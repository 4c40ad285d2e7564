#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cryptopp/eccrypto.h>
#include <cryptopp/filters.h>

#include "keys/CVPubKeyHolder.h"
#include "keys/CVSignKeyHolder.h"
#include "keys/CurveArithmetic.h"
#include "keys/Digest.h"
#include "keys/IntegerBytes.h"
#include "keys/KeyGeneration.h"
#include "keys/PrivateKeyFile.h"
#include "KeyTestSupport.h"

// The curve arithmetic of CurveArithmetic runs in variable time and may see public values
// only. In test builds it reports every multiple it is given; these tests show that key
// generation gives it nothing, and that key file checks and signatures give it neither the
// private exponent nor the nonce, while a verification does use it.

namespace {

using CryptoPP::Integer;
using keytest::SharedKeys;

const ByteString Message = ByteString::FromHex("7F4E 05 5F29 01 00 42");

// The multiples that reach the arithmetic during its life.
class WatchedArithmetic {
public:
    WatchedArithmetic()
    {
        CurveArithmetic::SetObserver([this](const Integer& u1, const Integer& u2) {
            m_multiples.push_back(u1);
            m_multiples.push_back(u2);
        });
    }
    ~WatchedArithmetic() { CurveArithmetic::SetObserver(nullptr); }
    WatchedArithmetic(const WatchedArithmetic&) = delete;
    WatchedArithmetic& operator=(const WatchedArithmetic&) = delete;

    std::size_t Sums() const { return m_multiples.size() / 2; }
    // Whether value or its negative modulo the order reached the arithmetic.
    bool Saw(const Integer& value, const Integer& order) const
    {
        for (const Integer& multiple : m_multiples)
            if (multiple % order == value % order || (multiple + value) % order == 0)
                return true;
        return false;
    }

private:
    std::vector<Integer> m_multiples;
};

CryptoPP::DL_PrivateKey_EC<CryptoPP::ECP> PrivateKey(const keytest::KeyPairFiles& files)
{
    const ByteString der = ReadBytes(files.privateKey);
    CryptoPP::StringSource source(der.data(), der.size(), true);
    CryptoPP::DL_PrivateKey_EC<CryptoPP::ECP> key;
    key.Load(source);
    return key;
}

// The nonce of an ECDSA signature r || s by the private exponent d: k = s^-1 (e + r d) mod n,
// with e the hash cut to the order's length as ECDSA takes it.
Integer NonceOf(SignatureAlgorithm algorithm, const ByteString& signature, const Integer& d, const Integer& n)
{
    const std::size_t half = signature.size() / 2;
    const Integer r = IntegerFromBytes(signature.data(), half);
    const Integer s = IntegerFromBytes(signature.data() + half, half);
    const ByteString digest = DigestFor(algorithm, Message);
    Integer e = IntegerFromBytes(digest.data(), digest.size());
    const unsigned digestBits = 8 * static_cast<unsigned>(digest.size());
    if (digestBits > n.BitCount())
        e >>= digestBits - n.BitCount();
    return s.InverseMod(n) * (e + r * d) % n;
}

TEST(PrivateValues, KeyGenerationGivesTheCurveArithmeticNothing)
{
    RandomGenerator& random = SharedKeys::Instance().Random();
    for (CurveId curve = 1; curve <= LastCurveId; ++curve) {
        const WatchedArithmetic watched;
        ASSERT_TRUE(NewEcKeyPair(random, curve)) << StandardCurveName(curve);
        EXPECT_EQ(watched.Sums(), 0u) << StandardCurveName(curve);
    }
    const WatchedArithmetic watched;
    NewRsaKeyPair(random, 1024);
    EXPECT_EQ(watched.Sums(), 0u) << "RSA";
}

struct EcCase {
    SignatureAlgorithm algorithm;
    CurveId curve;
};

class PrivateValuesOnACurve : public ::testing::TestWithParam<EcCase> {};

// A key file checked against its public key (with its curve, and as a bare point), and a
// signature made with a key file and no public key file: the arithmetic checks the results,
// and never sees the private exponent or the nonce.
TEST_P(PrivateValuesOnACurve, KeyFileChecksAndSignaturesKeepTheSecretsAway)
{
    const EcCase c = GetParam();
    const keytest::KeyPairFiles& files = SharedKeys::Instance().Ec(c.curve);
    const auto key = PrivateKey(files);
    const Integer& d = key.GetPrivateExponent();
    const Integer& n = key.GetGroupParameters().GetSubgroupOrder();
    std::ostringstream trace;
    CCVPubKeyHolder publicKey(trace);
    publicKey.SetAlgorithm(c.algorithm);
    ASSERT_TRUE(publicKey.LoadPublicKeyFile(files.publicKey));
    CCVPubKeyHolder bareKey(trace);
    bareKey.SetAlgorithm(c.algorithm);
    bareKey.SetPublicPoint(publicKey.GetPublicPoint());

    for (const CCVPubKeyHolder* checked : {&publicKey, &bareKey}) {
        const WatchedArithmetic watched;
        EXPECT_TRUE(SignsFor(files.privateKey, *checked));
        EXPECT_FALSE(watched.Saw(d, n));
    }

    const WatchedArithmetic watched;
    const ByteString signature = keytest::SignerFor(trace, c.algorithm, files).Sign(Message);
    const Integer k = NonceOf(c.algorithm, signature, d, n);
    // The nonce is the right one: k G has r as its x coordinate, modulo n.
    const auto& group = key.GetGroupParameters();
    ASSERT_EQ(group.ExponentiateBase(k).x % n, IntegerFromBytes(signature.data(), signature.size() / 2));
    EXPECT_GT(watched.Sums(), 0u) << "the fresh signature is checked";
    EXPECT_FALSE(watched.Saw(d, n));
    EXPECT_FALSE(watched.Saw(k, n));
}

INSTANTIATE_TEST_SUITE_P(Curves, PrivateValuesOnACurve,
                         ::testing::Values(EcCase{SignatureAlgorithm::EcdsaSha1, 5},
                                           EcCase{SignatureAlgorithm::EcdsaSha224, 18},
                                           EcCase{SignatureAlgorithm::EcdsaSha256, 20},
                                           EcCase{SignatureAlgorithm::EcdsaSha256, 28},
                                           EcCase{SignatureAlgorithm::EcdsaSha384, 24},
                                           EcCase{SignatureAlgorithm::EcdsaSha512, 13}));

// An RSA key file check and signature use no curve arithmetic at all; a verification of an EC
// signature does.
TEST(PrivateValues, RsaChecksUseNoCurveArithmeticAndEcVerificationDoes)
{
    std::ostringstream trace;
    const keytest::KeyPairFiles& rsa = SharedKeys::Instance().Rsa(1024);
    CCVPubKeyHolder rsaKey(trace);
    rsaKey.SetAlgorithm(SignatureAlgorithm::RsaPssSha256);
    ASSERT_TRUE(rsaKey.LoadPublicKeyFile(rsa.publicKey));
    {
        const WatchedArithmetic watched;
        EXPECT_TRUE(SignsFor(rsa.privateKey, rsaKey));
        keytest::SignerFor(trace, SignatureAlgorithm::RsaPssSha256, rsa).Sign(Message);
        EXPECT_EQ(watched.Sums(), 0u);
    }

    const keytest::KeyPairFiles& ec = SharedKeys::Instance().Ec(20);
    const ByteString signature = keytest::SignerFor(trace, SignatureAlgorithm::EcdsaSha256, ec).Sign(Message);
    CCVPubKeyHolder ecKey(trace);
    ecKey.SetAlgorithm(SignatureAlgorithm::EcdsaSha256);
    ASSERT_TRUE(ecKey.LoadPublicKeyFile(ec.publicKey));
    const WatchedArithmetic watched;
    EXPECT_TRUE(ecKey.Verify(Message, signature));
    EXPECT_EQ(watched.Sums(), 1u);
}

} // namespace
