/*
 * Generates RSA and EC key pairs and checks what comes out by parsing the DER again with Crypto++,
 * by comparing raw bytes and by reading file modes. Tests that only read a pair take it from
 * SharedKeys, which generates it on the first request and then hands out the same files. Tests
 * about replacing, refusing, failing or permissions write into a TemporaryDirectory of their own,
 * so the shared files stay as they were. The helpers at the top throw or return a value that
 * matches nothing when a file is unusable, which makes the calling test fail.
 */
#include <sstream>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cryptopp/eccrypto.h>
#include <cryptopp/filters.h>
#include <cryptopp/files.h>
#include <cryptopp/oids.h>
#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>

#include "keys/CVPubKeyHolder.h"
#include "keys/DomainParameters.h"
#include "KeyTestSupport.h"
#include "support/ScopedUmask.h"

namespace {

using CryptoPP::ECP;
using keytest::SharedKeys;

// Key is a Crypto++ key class whose Load reads its standard container: SubjectPublicKeyInfo for
// public keys, PKCS#8 for private ones. A wrong structure or a file that can't be opened throws.
// Load stops at the end of the structure, so bytes after it go unnoticed here; tests that care
// about them compare the whole file.
template <typename Key>
Key LoadKey(const std::string& path)
{
    Key key;
    CryptoPP::FileSource source(path.c_str(), true);
    key.Load(source);
    return key;
}

// The mask drops the file type and keeps the permission, set-id and sticky bits. The -1 for a
// failed stat equals no mode, so a missing file fails the comparison in the caller.
int ModeOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 07777);
}

// Whether the DER holds the encoding of a named-curve identifier 1.3.132.0.n or
// 1.3.36.3.3.2.8.1.1.n (the Brainpool arc).
bool HoldsNamedCurveIdentifier(const ByteString& der)
{
    // Both patterns stop before the last arc, so every n matches: 06 is the tag, 05 the length, 2B
    // is 1.3 (40 * 1 + 3), 81 04 is 132 (1 * 128 + 4) and 00 is 0. The explicit lengths 6 and 10
    // matter because the first pattern ends in a zero byte, at which a plain C string would stop.
    const std::string text = der.ToText();
    return text.find(std::string("\x06\x05\x2B\x81\x04\x00", 6)) != std::string::npos
        || text.find(std::string("\x06\x09\x2B\x24\x03\x03\x02\x08\x01\x01", 10)) != std::string::npos;
}

TEST(KeyGeneration, RsaKeyFilesHoldMatchingPairWithExponent17)
{
    const keytest::KeyPairFiles& files = SharedKeys::Instance().Rsa(1024);
    const auto publicKey = LoadKey<CryptoPP::RSAFunction>(files.publicKey);
    const auto privateKey = LoadKey<CryptoPP::InvertibleRSAFunction>(files.privateKey);
    EXPECT_EQ(publicKey.GetModulus().BitCount(), 1024u);
    EXPECT_EQ(publicKey.GetPublicExponent(), CryptoPP::Integer(17));
    EXPECT_EQ(privateKey.GetModulus(), publicKey.GetModulus());
    EXPECT_EQ(privateKey.GetPublicExponent(), CryptoPP::Integer(17));
    CryptoPP::AutoSeededRandomPool random;
    // Level 2 also tests the two factors for primality, beyond the arithmetic relations between
    // the parts of the key.
    EXPECT_TRUE(privateKey.Validate(random, 2));
}

// The catalogue's values are constants that key generation takes without checking them:
// each curve passes Crypto++'s full validation (prime field and order, the base point of
// that order on the curve).
TEST(KeyGeneration, EveryCatalogueCurvePassesFullValidation)
{
    CryptoPP::AutoSeededRandomPool random;
    for (CurveId curve = 1; curve <= LastCurveId; ++curve) {
        SCOPED_TRACE(StandardCurveName(curve));
        const DomainParameters values = GetCurveParameters(curve);
        // The group is built from the bare numbers and not from an identifier, so it is the
        // catalogue's own values that get validated.
        const CryptoPP::DL_GroupParameters_EC<ECP> group(ECP(values.p, values.a, values.b),
                                                         ECP::Point(values.Gx, values.Gy), values.r, values.f);
        EXPECT_TRUE(group.Validate(random, 3));
    }
}

// Every catalogue curve: explicit parameters in both files, the catalogue's values, and the
// public key derived from the private key.
TEST(KeyGeneration, EcKeyFilesOnEveryCatalogueCurve)
{
    CryptoPP::AutoSeededRandomPool random;
    for (CurveId curve = 1; curve <= LastCurveId; ++curve) {
        SCOPED_TRACE(StandardCurveName(curve));
        const keytest::KeyPairFiles& files = SharedKeys::Instance().Ec(curve);
        EXPECT_FALSE(HoldsNamedCurveIdentifier(ReadBytes(files.privateKey)));
        EXPECT_FALSE(HoldsNamedCurveIdentifier(ReadBytes(files.publicKey)));

        const auto privateKey = LoadKey<CryptoPP::DL_PrivateKey_EC<ECP>>(files.privateKey);
        const auto publicKey = LoadKey<CryptoPP::DL_PublicKey_EC<ECP>>(files.publicKey);
        EXPECT_TRUE(privateKey.Validate(random, 1));
        // Multiplies the base point by the private exponent and compares the result with the point
        // in the other file, which ties the two files together.
        CryptoPP::DL_PublicKey_EC<ECP> derived;
        privateKey.MakePublicKey(derived);
        EXPECT_EQ(derived.GetPublicElement().x, publicKey.GetPublicElement().x);
        EXPECT_EQ(derived.GetPublicElement().y, publicKey.GetPublicElement().y);

        std::ostringstream trace;
        CCVPubKeyHolder holder(trace);
        holder.SetAlgorithm(SignatureAlgorithm::EcdsaSha1);
        ASSERT_TRUE(holder.LoadPublicKeyFile(files.publicKey));
        // The id has to come back from the numbers alone. This would also fail if two ids carried
        // the same values, since identification could return only one of them.
        EXPECT_EQ(IdentifyCurve(holder.GetDomainParameters()), curve);
    }
}

// The PrivateKeyInfo around the key: version 0, the algorithm, the key as an octet string.
struct PrivateKeyInfo {
    CryptoPP::OID algorithm;
    // True when the algorithm identifier has an ASN.1 NULL after its OID, as RSA keys do; an EC
    // key has its curve there.
    bool nullParameters = false;
    std::string privateKey;
};

// Walks the structure from the outside in, each decoder taking its bytes from the one around it.
// Any deviation in tags, lengths or version throws a BER decoding error, while surplus data after
// the key is reported through the two expectations near the end.
PrivateKeyInfo ReadPrivateKeyInfo(const std::string& path)
{
    PrivateKeyInfo result;
    CryptoPP::FileSource source(path.c_str(), true);
    CryptoPP::BERSequenceDecoder info(source);
    CryptoPP::word32 version = 1;
    // The bounds 0 and 0 are the smallest and largest value allowed, so any other version throws.
    CryptoPP::BERDecodeUnsigned<CryptoPP::word32>(info, version, CryptoPP::INTEGER, 0, 0);
    CryptoPP::BERSequenceDecoder algorithm(info);
    result.algorithm.BERDecode(algorithm);
    // Peeking leaves the byte in place, and it has to happen before the parameters are skipped.
    // The skip is needed in turn because MessageEnd throws when content is left over.
    result.nullParameters = algorithm.PeekByte() == CryptoPP::TAG_NULL;
    algorithm.SkipAll();
    algorithm.MessageEnd();
    CryptoPP::StringSink key(result.privateKey);
    CryptoPP::BERDecodeOctetString(info, key);
    // No optional attributes may follow the key, and below, no byte may follow the whole structure
    // in the file.
    EXPECT_TRUE(info.EndReached());
    info.MessageEnd();
    EXPECT_EQ(source.MaxRetrievable(), 0u);
    return result;
}

TEST(KeyGeneration, PrivateKeyFilesHoldPlainPkcs8)
{
    const PrivateKeyInfo rsa = ReadPrivateKeyInfo(SharedKeys::Instance().Rsa(1024).privateKey);
    EXPECT_EQ(rsa.algorithm, CryptoPP::OID(1) + 2 + 840 + 113549 + 1 + 1 + 1);
    EXPECT_TRUE(rsa.nullParameters);
    CryptoPP::StringSource rsaKey(rsa.privateKey, true);
    CryptoPP::BERSequenceDecoder rsaSequence(rsaKey);
    CryptoPP::word32 rsaVersion = 1;
    CryptoPP::BERDecodeUnsigned<CryptoPP::word32>(rsaSequence, rsaVersion, CryptoPP::INTEGER, 0, 0);
    // A two-prime RSAPrivateKey has eight integers after its version: modulus, both exponents,
    // both primes, the two reduced exponents and the coefficient.
    for (int i = 0; i < 8; ++i) {
        CryptoPP::Integer value;
        value.BERDecode(rsaSequence);
    }
    EXPECT_TRUE(rsaSequence.EndReached());

    // ECPrivateKey: version 1 and the private value as long as the order, nothing else.
    for (const CurveId curve : {2, 13, 18}) {
        SCOPED_TRACE(StandardCurveName(curve));
        const PrivateKeyInfo ec = ReadPrivateKeyInfo(SharedKeys::Instance().Ec(curve).privateKey);
        EXPECT_EQ(ec.algorithm, CryptoPP::ASN1::id_ecPublicKey());
        CryptoPP::StringSource ecKey(ec.privateKey, true);
        CryptoPP::BERSequenceDecoder ecSequence(ecKey);
        CryptoPP::word32 ecVersion = 0;
        CryptoPP::BERDecodeUnsigned<CryptoPP::word32>(ecSequence, ecVersion, CryptoPP::INTEGER, 1, 1);
        std::string value;
        CryptoPP::StringSink valueSink(value);
        CryptoPP::BERDecodeOctetString(ecSequence, valueSink);
        // The length is that of the order, not of the number: a private value with leading zero
        // bytes must keep them.
        EXPECT_EQ(value.size(), GetCurveParameters(curve).r.ByteCount());
        EXPECT_TRUE(ecSequence.EndReached());
    }
}

TEST(KeyGeneration, CurveOutsideCatalogueWritesNoFile)
{
    TemporaryDirectory dir;
    RandomGenerator random;
    // The ids just below and just above the valid range 1 to LastCurveId, and a negative one. The
    // refusal is a false result, not an exception.
    for (const CurveId curve : {0, LastCurveId + 1, -1}) {
        EXPECT_FALSE(GenerateEcKeyPair(random, dir / "k.pkcs8", dir / "k.pub", curve));
        EXPECT_FALSE(std::filesystem::exists(dir / "k.pkcs8"));
        EXPECT_FALSE(std::filesystem::exists(dir / "k.pub"));
    }
}

// A curve outside the catalogue, given by its parameters: OpenSSL's prime239v1 (X9.62).
DomainParameters Prime239v1()
{
    // Crypto++ reads a number string as hexadecimal when it ends in "h".
    const auto hex = [](const char* digits) { return CryptoPP::Integer((std::string(digits) + "h").c_str()); };
    // The order is p, a, b, Gx, Gy, r, f. Here a is p - 3, as the endings ffff and fffc show, and
    // the cofactor is one.
    return {hex("7fffffffffffffffffffffff7fffffffffff8000000000007fffffffffff"),
            hex("7fffffffffffffffffffffff7fffffffffff8000000000007ffffffffffc"),
            hex("6b016c3bdcf18941d0d654921475ca71a9db2fb27d1d37796185c2942c0a"),
            hex("0ffa963cdca8816ccc33b8642bedf905c3d358573d3f27fbbd3b3cb9aaaf"),
            hex("7debe8e4e90a5dae6e4054ca530ba04654b36818ce226b39fccb7b02f1ae"),
            hex("7fffffffffffffffffffffff7fffff9e5e9a9f5d9071fbd1522688909d0b"),
            CryptoPP::Integer::One()};
}

TEST(KeyGeneration, KeyPairsOnExplicitParametersLieOnThatCurveOrAreRefused)
{
    RandomGenerator random;
    const DomainParameters curve = Prime239v1();
    const std::optional<KeyPairDer> pair = NewEcKeyPair(random, curve);
    ASSERT_TRUE(pair);
    CryptoPP::DL_PublicKey_EC<ECP> publicKey;
    CryptoPP::StringSource source(pair->publicKey, true);
    publicKey.Load(source);
    // Order and b are compared with the input to show that the key really carries the given curve.
    EXPECT_EQ(publicKey.GetGroupParameters().GetSubgroupOrder(), curve.r);
    EXPECT_EQ(publicKey.GetGroupParameters().GetCurve().GetB(), curve.b);
    EXPECT_TRUE(publicKey.Validate(random.Pool(), 3));

    // Parameters that fail validation make no key: a base point off the curve, a composite order.
    DomainParameters offCurve = curve;
    // For a given x only Gy and p - Gy lie on the curve, and Gy + 1 is neither. Below, the order
    // is an odd prime, so adding 1 makes it even and thus composite.
    offCurve.Gy += 1;
    DomainParameters compositeOrder = curve;
    compositeOrder.r += 1;
    for (const DomainParameters& broken : {offCurve, compositeOrder})
        EXPECT_FALSE(NewEcKeyPair(random, broken));
}

TEST(KeyGeneration, GeneratingAgainReplacesBothFiles)
{
    TemporaryDirectory dir;
    RandomGenerator random;
    const std::string privatePath = dir / "k.pkcs8";
    const std::string publicPath = dir / "k.pub";
    // The EC pair comes first because its public file is longer than the RSA one that replaces it;
    // the size comparison below confirms that. The second RSA run then replaces files of its own
    // kind.
    ASSERT_TRUE(GenerateEcKeyPair(random, privatePath, publicPath, 27));
    const ByteString firstPublic = ReadBytes(publicPath);
    ASSERT_TRUE(GenerateRsaKeyPair(random, privatePath, publicPath, 1024));
    ASSERT_TRUE(GenerateRsaKeyPair(random, privatePath, publicPath, 1024));
    const ByteString privateBytes = ReadBytes(privatePath);
    EXPECT_LT(ReadBytes(publicPath).size(), firstPublic.size());

    // No byte of the longer files before is left behind.
    const auto privateKey = LoadKey<CryptoPP::InvertibleRSAFunction>(privatePath);
    const auto publicKey = LoadKey<CryptoPP::RSAFunction>(publicPath);
    // Encoding the loaded keys again gives exactly the bytes that belong to them, so a leftover
    // tail would make the file longer than its encoding.
    std::string privateDer, publicDer;
    CryptoPP::StringSink privateSink(privateDer), publicSink(publicDer);
    privateKey.DEREncode(privateSink);
    publicKey.DEREncode(publicSink);
    EXPECT_EQ(privateBytes.ToText(), privateDer);
    EXPECT_EQ(ReadBytes(publicPath).ToText(), publicDer);
    EXPECT_EQ(privateKey.GetModulus(), publicKey.GetModulus());
}

TEST(KeyGeneration, MissingDirectoryRaisesCryptoppFileError)
{
    TemporaryDirectory dir;
    RandomGenerator random;
    // The parent directory doesn't exist, so opening a file there fails whatever the key type.
    const std::string missing = dir / "missing/k";
    EXPECT_THROW(GenerateRsaKeyPair(random, missing + ".pkcs8", dir / "k.pub", 1024), CryptoPP::FileSink::OpenErr);
    EXPECT_THROW(GenerateEcKeyPair(random, missing + ".pkcs8", dir / "k.pub", 11), CryptoPP::FileSink::OpenErr);
    EXPECT_THROW(GenerateEcKeyPair(random, missing + ".pkcs8", dir / "k.pub", 18), CryptoPP::FileSink::OpenErr);
    // Here the private key path is usable and only the public one fails, which must raise the same
    // error.
    EXPECT_THROW(GenerateEcKeyPair(random, dir / "k.pkcs8", missing + ".pub", 18), CryptoPP::FileSink::OpenErr);
}

TEST(KeyGeneration, ModulusSizeBelowCryptoppMinimumRaises)
{
    TemporaryDirectory dir;
    RandomGenerator random;
    // A negative size, and one that is positive but still too small for Crypto++ to generate.
    EXPECT_THROW(GenerateRsaKeyPair(random, dir / "k.pkcs8", dir / "k.pub", -1), CryptoPP::Exception);
    EXPECT_THROW(GenerateRsaKeyPair(random, dir / "k.pkcs8", dir / "k.pub", 8), CryptoPP::Exception);
}

// Private key files are the owner's alone, also when an existing file is replaced and
// whatever the umask allows; public key files keep the usual permissions.
TEST(KeyGeneration, PrivateKeyFilesAreOwnerOnly)
{
    TemporaryDirectory dir;
    RandomGenerator random;
    // With a umask of 0 every requested bit gets through, so a mode of 0600 can only come from the
    // generation itself.
    const ScopedUmask umask(0);
    const struct {
        const char* name;
        bool rsa;
        CurveId curve;
    } cases[] = {{"rsa", true, 0}, {"sec2", false, 8}, {"brainpool", false, 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The / binds tighter than the +, so the suffix is appended to the finished path.
        const std::string privatePath = dir / std::string(c.name) + ".pkcs8";
        const std::string publicPath = dir / std::string(c.name) + ".pub";
        // Round 0 creates the files. Round 1 replaces them after the private one was opened up to
        // 0666, and checking that mode first shows that the later 0600 is not just left from round
        // 0.
        for (int round = 0; round < 2; ++round) {
            if (round == 1) {
                ASSERT_EQ(::chmod(privatePath.c_str(), 0666), 0);
                ASSERT_EQ(ModeOf(privatePath), 0666);
            }
            if (c.rsa)
                ASSERT_TRUE(GenerateRsaKeyPair(random, privatePath, publicPath, 1024));
            else
                ASSERT_TRUE(GenerateEcKeyPair(random, privatePath, publicPath, c.curve));
            EXPECT_EQ(ModeOf(privatePath), 0600) << "round " << round;
            EXPECT_EQ(ModeOf(publicPath), 0666) << "round " << round;
        }
    }
}

TEST(KeyGeneration, PublicKeyFilesFollowTheUmask)
{
    TemporaryDirectory dir;
    RandomGenerator random;
    // The public file's 0666 loses the bits of 022 and becomes 0644; 0600 has none of those bits
    // and stays as it is.
    const ScopedUmask umask(022);
    ASSERT_TRUE(GenerateEcKeyPair(random, dir / "k.pkcs8", dir / "k.pub", 14));
    EXPECT_EQ(ModeOf(dir / "k.pkcs8"), 0600);
    EXPECT_EQ(ModeOf(dir / "k.pub"), 0644);
}

} // namespace
