#include <sstream>

#include <cryptopp/cryptlib.h>

#include <gtest/gtest.h>

#include "errors/ExceptionTmpl.h"
#include "files/WholeFile.h"
#include "keys/CVPubKeyHolder.h"
#include "keys/CVSignKeyHolder.h"
#include "keys/DomainParameters.h"
#include "KeyTestSupport.h"

using keytest::SharedKeys;
using keytest::SignerFor;

namespace {

const ByteString Message = ByteString::FromHex("7F4E 05 5F29 01 00 42");

struct SchemeCase {
    SignatureAlgorithm algorithm;
    int rsaBits; // 0: an EC key on the curve
    CurveId curve;
    std::size_t signatureLength;
};

class SignAndVerify : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(SignAndVerify, SignatureHasSchemeLengthAndVerifies)
{
    const SchemeCase c = GetParam();
    const keytest::KeyPairFiles& files =
        c.rsaBits != 0 ? SharedKeys::Instance().Rsa(c.rsaBits) : SharedKeys::Instance().Ec(c.curve);
    std::ostringstream trace;
    const ByteString signature = keytest::SignerFor(trace, c.algorithm, files).Sign(Message);
    EXPECT_EQ(signature.size(), c.signatureLength);
    keytest::ExpectVerifiesOnlyMessage(c.algorithm, files, Message, signature);
}

// PSS with SHA-512 needs 2 x 64 + 2 bytes of modulus: 1280 bits at least.
INSTANTIATE_TEST_SUITE_P(AllSchemes, SignAndVerify,
                         ::testing::Values(SchemeCase{SignatureAlgorithm::RsaV15Sha1, 1024, 0, 128},
                                           SchemeCase{SignatureAlgorithm::RsaV15Sha256, 1024, 0, 128},
                                           SchemeCase{SignatureAlgorithm::RsaV15Sha512, 1024, 0, 128},
                                           SchemeCase{SignatureAlgorithm::RsaPssSha1, 1024, 0, 128},
                                           SchemeCase{SignatureAlgorithm::RsaPssSha256, 1024, 0, 128},
                                           SchemeCase{SignatureAlgorithm::RsaPssSha512, 1280, 0, 160},
                                           SchemeCase{SignatureAlgorithm::EcdsaSha1, 0, 18, 56},
                                           SchemeCase{SignatureAlgorithm::EcdsaSha224, 0, 18, 56},
                                           SchemeCase{SignatureAlgorithm::EcdsaSha256, 0, 20, 64},
                                           SchemeCase{SignatureAlgorithm::EcdsaSha384, 0, 12, 96},
                                           SchemeCase{SignatureAlgorithm::EcdsaSha512, 0, 26, 128},
                                           SchemeCase{SignatureAlgorithm::EcdsaSha512, 0, 13, 132}));

} // namespace

namespace {

using halvern::CKeyHolderException;

template <typename Call>
CKeyHolderException CaughtKeyHolderError(Call call)
{
    try {
        call();
    } catch (const CKeyHolderException& e) {
        return e;
    }
    ADD_FAILURE() << "no CKeyHolder exception";
    return HALVERN_ERROR(CKeyHolderException, 0);
}

TEST(SignKeyHolder, HashLongerThanCurveIsRefused)
{
    std::ostringstream trace;
    const auto& p224 = SharedKeys::Instance().Ec(18);
    const CKeyHolderException sha256 =
        CaughtKeyHolderError([&] { SignerFor(trace, SignatureAlgorithm::EcdsaSha256, p224).Sign(Message); });
    EXPECT_EQ(sha256.GetCode(), 12);
    EXPECT_EQ(sha256.GetParameters(), (std::vector<std::string>{"SHA256", "224"}));
    EXPECT_EQ(sha256.GetMessage(1), "Key length and HASH algorithm doesn't match. HASH:SHA256 Key length:224bits");
    EXPECT_EQ(SignerFor(trace, SignatureAlgorithm::EcdsaSha224, p224).Sign(Message).size(), 56u);
    EXPECT_EQ(SignerFor(trace, SignatureAlgorithm::EcdsaSha1, p224).Sign(Message).size(), 56u);

    const CKeyHolderException sha224 =
        CaughtKeyHolderError([&] {
            SignerFor(trace, SignatureAlgorithm::EcdsaSha224, SharedKeys::Instance().Ec(8)).Sign(Message);
        });
    EXPECT_EQ(sha224.GetCode(), 12);
    EXPECT_EQ(sha224.GetParameters(), (std::vector<std::string>{"SHA224", "192"}));
    // SHA-1 on a curve of a 161-bit order (secp160k1); secp521r1's order has 521 bits.
    EXPECT_EQ(SignerFor(trace, SignatureAlgorithm::EcdsaSha1, SharedKeys::Instance().Ec(6)).Sign(Message).size(),
              42u);
    EXPECT_EQ(SignerFor(trace, SignatureAlgorithm::EcdsaSha256, SharedKeys::Instance().Ec(13)).Sign(Message).size(),
              132u);

    const struct {
        SignatureAlgorithm algorithm;
        CurveId curve;
        std::vector<std::string> parameters;
    } longer[] = {
        {SignatureAlgorithm::EcdsaSha384, 28, {"SHA384", "256"}},
        {SignatureAlgorithm::EcdsaSha512, 24, {"SHA512", "384"}},
    };
    for (const auto& c : longer) {
        const CKeyHolderException refused = CaughtKeyHolderError(
            [&] { SignerFor(trace, c.algorithm, SharedKeys::Instance().Ec(c.curve)).Sign(Message); });
        EXPECT_EQ(refused.GetCode(), 12);
        EXPECT_EQ(refused.GetParameters(), c.parameters);
    }
}

// Signing refuses exactly what the key size lists refuse (CanSign), with code 12 naming the
// hash and the key's deciding length: on every catalogue curve with every ECDSA hash (SHA-1
// on the 112- and 128-bit curves included), and with RSA keys too short for the padding.
TEST(SignKeyHolder, SigningRefusesExactlyWhatCanSignRefuses)
{
    std::ostringstream trace;
    const SignatureAlgorithm ecdsa[] = {SignatureAlgorithm::EcdsaSha1, SignatureAlgorithm::EcdsaSha224,
                                        SignatureAlgorithm::EcdsaSha256, SignatureAlgorithm::EcdsaSha384,
                                        SignatureAlgorithm::EcdsaSha512};
    for (CurveId curve = 1; curve <= LastCurveId; ++curve) {
        const CryptoPP::Integer order = GetCurveParameters(curve).r;
        for (const SignatureAlgorithm algorithm : ecdsa) {
            SCOPED_TRACE(StandardCurveName(curve) + " " + AlgorithmName(algorithm));
            const CCVSignKeyHolder signer = SignerFor(trace, algorithm, SharedKeys::Instance().Ec(curve));
            if (CanSignOn(algorithm, order)) {
                EXPECT_FALSE(signer.Sign(Message).empty());
                continue;
            }
            const CKeyHolderException refused = CaughtKeyHolderError([&] { signer.Sign(Message); });
            EXPECT_EQ(refused.GetCode(), 12);
            EXPECT_EQ(refused.GetParameters().at(1), std::to_string(order.BitCount()));
        }
    }
    const SignatureAlgorithm rsa[] = {SignatureAlgorithm::RsaV15Sha1, SignatureAlgorithm::RsaV15Sha256,
                                      SignatureAlgorithm::RsaV15Sha512, SignatureAlgorithm::RsaPssSha1,
                                      SignatureAlgorithm::RsaPssSha256, SignatureAlgorithm::RsaPssSha512};
    for (const int bits : {1024, 1280}) {
        for (const SignatureAlgorithm algorithm : rsa) {
            SCOPED_TRACE(std::to_string(bits) + " " + AlgorithmName(algorithm));
            const CCVSignKeyHolder signer = SignerFor(trace, algorithm, SharedKeys::Instance().Rsa(bits));
            if (CanSign(algorithm, std::to_string(bits))) {
                EXPECT_EQ(signer.Sign(Message).size(), static_cast<std::size_t>(bits / 8));
                continue;
            }
            const CKeyHolderException refused = CaughtKeyHolderError([&] { signer.Sign(Message); });
            EXPECT_EQ(refused.GetCode(), 12);
            EXPECT_EQ(refused.GetParameters(), (std::vector<std::string>{"SHA512", std::to_string(bits)}));
        }
    }
}

TEST(SignKeyHolder, EcdsaSignaturesKeepTheirLengthWithSmallRorS)
{
    std::ostringstream trace;
    const CCVSignKeyHolder signer = SignerFor(trace, SignatureAlgorithm::EcdsaSha256, SharedKeys::Instance().Ec(20));
    // About one signature in 128 has r or s below 2^248; 4000 tries miss that only about once in e^31 runs.
    bool leadingZero = false;
    for (int i = 0; i < 4000 && !leadingZero; ++i) {
        const ByteString signature = signer.Sign(Message);
        ASSERT_EQ(signature.size(), 64u);
        leadingZero = signature[0] == 0 || signature[32] == 0;
    }
    EXPECT_TRUE(leadingZero) << "no signature with a leading zero byte in r or s";
}

// A key that checks many signatures switches to its tables of multiples after a few checks;
// before and after, it accepts each signature over its own message only.
TEST(SignKeyHolder, ManyChecksWithOneKeyStayExact)
{
    const struct {
        SignatureAlgorithm algorithm;
        CurveId curve;
    } cases[] = {{SignatureAlgorithm::EcdsaSha256, 20}, {SignatureAlgorithm::EcdsaSha256, 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(StandardCurveName(c.curve));
        std::ostringstream trace;
        const keytest::KeyPairFiles& files = SharedKeys::Instance().Ec(c.curve);
        const CCVSignKeyHolder signer = SignerFor(trace, c.algorithm, files);
        for (std::uint8_t i = 0; i < 40; ++i) {
            ByteString message = Message;
            message.Append(i);
            keytest::ExpectVerifiesOnlyMessage(c.algorithm, files, message, signer.Sign(message));
        }
    }
}

TEST(SignKeyHolder, PssIsRandomizedPkcs1IsNot)
{
    std::ostringstream trace;
    const auto& rsa = SharedKeys::Instance().Rsa(1024);
    for (const SignatureAlgorithm pss : {SignatureAlgorithm::RsaPssSha1, SignatureAlgorithm::RsaPssSha256}) {
        const CCVSignKeyHolder signer = SignerFor(trace, pss, rsa);
        EXPECT_NE(signer.Sign(Message), signer.Sign(Message));
    }
    for (const SignatureAlgorithm pkcs1 : {SignatureAlgorithm::RsaV15Sha1, SignatureAlgorithm::RsaV15Sha256}) {
        const CCVSignKeyHolder signer = SignerFor(trace, pkcs1, rsa);
        EXPECT_EQ(signer.Sign(Message), signer.Sign(Message));
    }
}

TEST(SignKeyHolder, PublicKeyFileOfTheSamePairConfirmsTheSignature)
{
    std::ostringstream trace;
    for (const SignatureAlgorithm algorithm : {SignatureAlgorithm::RsaV15Sha256, SignatureAlgorithm::EcdsaSha224}) {
        const auto& files = algorithm == SignatureAlgorithm::RsaV15Sha256 ? SharedKeys::Instance().Rsa(1024)
                                                                          : SharedKeys::Instance().Ec(18);
        CCVSignKeyHolder signer = SignerFor(trace, algorithm, files);
        ASSERT_TRUE(signer.LoadPublicKeyFile(files.publicKey));
        EXPECT_FALSE(signer.Sign(Message).empty());
    }
}

TEST(SignKeyHolder, PublicKeyOfAnotherPairFailsWithCode11)
{
    std::ostringstream trace;
    const struct {
        SignatureAlgorithm algorithm;
        keytest::KeyPairFiles own, other;
    } cases[] = {
        {SignatureAlgorithm::RsaV15Sha1, SharedKeys::Instance().Rsa(1024), SharedKeys::Instance().Rsa(1024, 1)},
        {SignatureAlgorithm::RsaPssSha256, SharedKeys::Instance().Rsa(1024), SharedKeys::Instance().Rsa(1024, 1)},
        {SignatureAlgorithm::EcdsaSha1, SharedKeys::Instance().Ec(18), SharedKeys::Instance().Ec(18, 1)},
        // Another curve: the signature has the wrong length for the other key.
        {SignatureAlgorithm::EcdsaSha1, SharedKeys::Instance().Ec(18), SharedKeys::Instance().Ec(20)},
    };
    for (const auto& c : cases) {
        CCVSignKeyHolder signer = SignerFor(trace, c.algorithm, c.own);
        ASSERT_TRUE(signer.LoadPublicKeyFile(c.other.publicKey));
        EXPECT_EQ(CaughtKeyHolderError([&] { signer.Sign(Message); }).GetCode(), 11) << AlgorithmName(c.algorithm);
    }
}

TEST(SignKeyHolder, MissingPrivateKeyFailsWithCode10)
{
    std::ostringstream trace;
    CCVSignKeyHolder signer(trace);
    signer.SetAlgorithm(SignatureAlgorithm::RsaV15Sha1);
    const CKeyHolderException none = CaughtKeyHolderError([&] { signer.Sign(Message); });
    EXPECT_EQ(none.GetCode(), 10);
    EXPECT_EQ(none.GetMessage(1), "The private key was not loaded.");

    ASSERT_TRUE(signer.LoadPrivateKeyFile(SharedKeys::Instance().Rsa(1024).privateKey));
    EXPECT_FALSE(signer.LoadPrivateKeyFile("/nonexistent/kestrum/key.pkcs8"));
    EXPECT_EQ(CaughtKeyHolderError([&] { signer.Sign(Message); }).GetCode(), 10);
    // Without a private key even an unknown algorithm is an error.
    signer.SetAlgorithm(SignatureAlgorithm::None);
    EXPECT_EQ(CaughtKeyHolderError([&] { signer.Sign(Message); }).GetCode(), 10);

    // A key forgotten once its signature is made signs no more.
    signer.SetAlgorithm(SignatureAlgorithm::RsaV15Sha1);
    ASSERT_TRUE(signer.LoadPrivateKeyFile(SharedKeys::Instance().Rsa(1024).privateKey));
    EXPECT_EQ(signer.Sign(Message).size(), 128u);
    signer.ForgetPrivateKey();
    EXPECT_EQ(CaughtKeyHolderError([&] { signer.Sign(Message); }).GetCode(), 10);
}

TEST(SignKeyHolder, UnknownAlgorithmGivesEmptySignature)
{
    std::ostringstream trace;
    for (const SignatureAlgorithm algorithm :
         {SignatureAlgorithm::None, static_cast<SignatureAlgorithm>(12), static_cast<SignatureAlgorithm>(-1)})
        EXPECT_TRUE(SignerFor(trace, algorithm, SharedKeys::Instance().Rsa(1024)).Sign(Message).empty());
}

// Key bytes that are no key of the algorithm's family leave Sign as Crypto++ exceptions.
TEST(SignKeyHolder, UnusableKeyFilesRaiseCryptoppExceptions)
{
    TemporaryDirectory dir;
    const auto& rsa = SharedKeys::Instance().Rsa(1024);
    const auto& ec = SharedKeys::Instance().Ec(18);
    const ByteString rsaPrivate = ReadBytes(rsa.privateKey);
    const std::string truncated = dir / "truncated.pkcs8";
    ASSERT_TRUE(WriteWholeFile(rsaPrivate.Sub(0, rsaPrivate.size() - 10), truncated));
    const std::string empty = dir / "empty.pkcs8";
    ASSERT_TRUE(WriteWholeFile(ByteString(), empty));
    const std::string text = dir / "text.pkcs8";
    ASSERT_TRUE(WriteWholeFile(ByteString(std::string("-----BEGIN PRIVATE KEY-----\n")), text));

    const struct {
        const char* name;
        SignatureAlgorithm algorithm;
        std::string privateKey;
        std::string publicKey;
    } cases[] = {
        {"EC key for RSA", SignatureAlgorithm::RsaV15Sha1, ec.privateKey, ""},
        {"RSA key for ECDSA", SignatureAlgorithm::EcdsaSha224, rsa.privateKey, ""},
        {"truncated", SignatureAlgorithm::RsaPssSha1, truncated, ""},
        {"empty", SignatureAlgorithm::RsaV15Sha256, empty, ""},
        {"text", SignatureAlgorithm::EcdsaSha256, text, ""},
        {"public key file as private key", SignatureAlgorithm::RsaV15Sha1, rsa.publicKey, ""},
        {"EC public key for RSA", SignatureAlgorithm::RsaV15Sha1, rsa.privateKey, ec.publicKey},
        {"private key as public key", SignatureAlgorithm::EcdsaSha1, ec.privateKey, ec.privateKey},
    };
    std::ostringstream trace;
    for (const auto& c : cases) {
        CCVSignKeyHolder signer(trace);
        signer.SetAlgorithm(c.algorithm);
        ASSERT_TRUE(signer.LoadPrivateKeyFile(c.privateKey));
        if (!c.publicKey.empty()) {
            ASSERT_TRUE(signer.LoadPublicKeyFile(c.publicKey));
        }
        EXPECT_THROW(signer.Sign(Message), CryptoPP::Exception) << c.name;
    }
}

} // namespace
