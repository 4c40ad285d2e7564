/*
 * Exercises the public key holder from several sides: decoding and encoding its data objects,
 * loading key files, completing bare EC points and verifying signatures. A holder gets its key
 * from decoded content, a key file, an RSA key or an EC point, and writes diagnostics to the
 * stream it was built with, so a test can check both the error code and the trace text. An EC key
 * is either complete, with key bytes that include the curve, or a bare point that needs domain
 * parameters before it can verify. Much of the checking is done by round trips, in which the
 * output of Encode is decoded by a second holder and compared with the first.
 */
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include <cryptopp/cryptlib.h>
#include <cryptopp/ecp.h>
#include <cryptopp/rsa.h>

#include "support/DataObjectTags.h"
#include "bytes/DataObject.h"
#include "errors/ExceptionTmpl.h"
#include "files/WholeFile.h"
#include "keys/CVPubKeyHolder.h"
#include "keys/CVSignKeyHolder.h"
#include "keys/DerEncoding.h"
#include "keys/DomainParameters.h"
#include "KeyTestSupport.h"

namespace {

using keytest::SharedKeys;

// Writes a number big-endian at a fixed width, with zero bytes in front. With length 32, a
// coordinate of 31 bytes comes out as 00 followed by its 31 bytes. A value wider than length would
// lose its high bytes, so callers pass at least the number's own size.
ByteString UnsignedOf(const CryptoPP::Integer& value, std::size_t length)
{
    ByteString bytes;
    bytes.Resize(length);
    value.Encode(bytes.data(), bytes.size());
    return bytes;
}

// An object with tag 06 and length 0A, ten bytes: the eight-byte id-TA prefix and a two-byte
// ending that selects the algorithm. Key objects are appended as text without a space, giving "01
// 0181 01 05", so the hex reader has to pair digits regardless of where spaces fall.
const std::string RsaSha1Oid = "06 0A 04 00 7F 00 07 02 02 02 01 01";
const std::string EcdsaSha1Oid = "06 0A 04 00 7F 00 07 02 02 02 02 01";
const ByteString Message = ByteString::FromHex("7F4E 03 5F29 01 00");

// What is left of a caught exception, together with the trace as it stood when the exception was
// caught. The exception's message text is not kept, so tests that check the message catch the
// exception themselves.
struct Failure {
    std::string module;
    // Stays 0 when nothing was thrown. No test here expects 0, so a comparison of the code fails
    // as well in that case.
    int code = 0;
    std::vector<std::string> parameters;
    std::string trace;
};

// Runs the call and turns a halvern exception into a Failure. The trace must be the stream the
// tested holder writes to. It is copied whole and not cleared, so when one holder fails several
// times, later results also contain the earlier text. Exceptions of other types, such as those of
// Crypto++, pass through.
template <typename Call>
Failure FailureOf(Call call, const std::ostringstream& trace)
{
    try {
        call();
    } catch (const halvern::BaseException& e) {
        return {e.GetModuleName(), e.GetCode(), e.GetParameters(), trace.str()};
    }
    // Reached when the call returns normally. The failure is recorded without ending the test, and
    // the caller goes on with an empty Failure.
    ADD_FAILURE() << "no exception";
    return {};
}

// A holder filled from one of the shared public key files.
struct LoadedHolder {
    // Must stay declared before the holder: members are built in declaration order and destroyed
    // in reverse, so the stream exists for as long as the holder that refers to it.
    std::ostringstream trace;
    CCVPubKeyHolder holder{trace};

    LoadedHolder(SignatureAlgorithm algorithm, const keytest::KeyPairFiles& files, bool withDomainParameters = false)
    {
        holder.SetAlgorithm(algorithm);
        holder.SetWithDomainParameters(withDomainParameters);
        // Success here says that the file could be read, not that it holds a usable key: empty
        // files and keys of the wrong family load as well and fail later, when the key is needed.
        // The check is an EXPECT because the ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(holder.LoadPublicKeyFile(files.publicKey));
    }
};

// The content of a brainpoolP256r1 public key with domain parameters, as hex.
std::string EcContentWithParameters()
{
    LoadedHolder loaded(SignatureAlgorithm::EcdsaSha1, SharedKeys::Instance().Ec(20), true);
    return loaded.holder.Encode().ToHex();
}

// The value of the first data object with the tag.
ByteString ValueOf(ByteString content, std::uint16_t wanted)
{
    while (!content.empty()) {
        std::uint16_t tag = 0;
        std::uint32_t length = 0;
        ByteString value;
        ReadDataObject(content, tag, length, value);
        if (tag == wanted)
            return value;
    }
    ADD_FAILURE() << "no tag " << wanted;
    return {};
}

// One malformed input and the failure it must cause. The exception's module, code and parameters
// have to match exactly.
struct DecodeErrorCase {
    const char* name;
    std::string hex;
    const char* module;
    int code;
    std::vector<std::string> parameters;
    // Searched for within the trace rather than compared with it. An empty text is found in any
    // trace, so such a case makes no demand on the trace.
    const char* trace;
};

TEST(PubKeyHolderDecode, MalformedContentFailsWithItsCode)
{
    const std::string withParameters = EcContentWithParameters();
    // Both positions are offsets into hex text without spaces, two characters to a byte. The
    // cofactor object 870101 comes last, so the last match is its start, and cutting there removes
    // the whole object.
    const std::size_t cofactorAt = withParameters.rfind("8701");
    // Start of the base point object: tag 84 and length 41, which is 65 bytes, the 04 marker and
    // two coordinates of 32 bytes. Cutting here keeps the identifier and the objects 81 to 83, so
    // another base point can be put in their place after them.
    const std::size_t pointAt = withParameters.find("8441");
    // The code depends on how far decoding gets. An identifier that announces ten bytes but has
    // three ends in 11. After a complete RSA key, one extra byte gives 19 with parameter "1", an
    // extra object 90 00 gives 19 with "2". The point value 04 01 02 03 has three coordinate bytes
    // after its marker, which cannot be split in two, hence 18. A wrong tag gives 15 and names the
    // expected tag as its parameter, not the one found.
    const DecodeErrorCase cases[] = {
        {"empty", "", "CCVCert", 11, {}, ""},
        {"wrong first tag", "07 0A 04 00 7F 00 07 02 02 02 01 01", "CKeyHolder", 15, {"0x06"}, "0x06 OID Tag not found\n"},
        {"id-TA alone", "06 08 04 00 7F 00 07 02 02 02", "CKeyHolder", 17, {},
         "Error: Defined signature algorithm is invalid\n"},
        {"not under id-TA", "06 0A 04 00 7F 00 07 02 02 03 01 01", "CKeyHolder", 16, {"PublicKey"},
         "public key type oid (id-TA) doesn't match\n"},
        {"identifier shorter than id-TA", "06 03 04 00 7F", "CKeyHolder", 16, {"PublicKey"},
         "public key type oid (id-TA) doesn't match\n"},
        {"unknown ending", "06 0A 04 00 7F 00 07 02 02 02 01 07", "CKeyHolder", 17, {}, ""},
        {"unknown ECDSA ending", "06 0A 04 00 7F 00 07 02 02 02 02 06", "CKeyHolder", 17, {}, ""},
        {"ending too long", "06 0B 04 00 7F 00 07 02 02 02 01 01 00", "CKeyHolder", 17, {}, ""},
        {"identifier truncated", "06 0A 04 00 7F", "CCVCert", 11, {}, ""},
        {"RSA exponent missing", RsaSha1Oid + "81 01 05", "CCVCert", 11, {}, "RSA key present\n"},
        {"RSA exponent first", RsaSha1Oid + "82 01 03 81 01 05", "CKeyHolder", 15, {"0x81"},
         "RSA key present\nError: Tag 0x81 not found. Found tag 0x82\n"},
        {"RSA modulus twice", RsaSha1Oid + "81 01 05 81 01 03", "CKeyHolder", 15, {"0x82"},
         "Error: Tag 0x82 not found. Found tag 0x81\n"},
        {"RSA byte left", RsaSha1Oid + "81 01 05 82 01 03 00", "CKeyHolder", 19, {"1"}, "Error: 1 bytes left in buffer\n"},
        {"RSA object left", RsaSha1Oid + "81 01 05 82 01 03 90 00", "CKeyHolder", 19, {"2"},
         "Error: 2 bytes left in buffer\n"},
        {"EC order in place of point", EcdsaSha1Oid + "85 01 01", "CKeyHolder", 15, {"0x86"},
         "ECDSA key present\nError: Tag 0x86 not found. Found tag 0x85\n"},
        {"EC two-byte tag", EcdsaSha1Oid + "7F 21 00", "CKeyHolder", 15, {"0x86"},
         "Error: Tag 0x86 not found. Found tag 0x7f21\n"},
        {"EC nothing after identifier", EcdsaSha1Oid, "CCVCert", 11, {}, "ECDSA key present\n"},
        {"point compressed", EcdsaSha1Oid + "86 03 02 01 02", "CKeyHolder", 15, {"0x04 (uncompressed curve point)"},
         "Only public point present\nError: Tag 0x04 not found. Elliptic point G not uncompressed\n"},
        {"point empty", EcdsaSha1Oid + "86 00", "CKeyHolder", 15, {"0x04 (uncompressed curve point)"}, ""},
        {"point odd", EcdsaSha1Oid + "86 04 04 01 02 03", "CKeyHolder", 18, {}, "Error: The point length is odd\n"},
        {"point-only byte left", EcdsaSha1Oid + "86 03 04 01 02 05 00", "CKeyHolder", 19, {"2"}, ""},
        {"base point odd", withParameters.substr(0, pointAt) + "84 04 04 01 02 03", "CKeyHolder", 18, {},
         "Domain parameters  present\nError: The point length is odd\n"},
        {"byte after cofactor", withParameters + "00", "CKeyHolder", 19, {"1"}, ""},
        {"object after cofactor", withParameters + "05 00", "CKeyHolder", 19, {"2"}, ""},
        {"cofactor missing", withParameters.substr(0, cofactorAt), "CCVCert", 11, {}, ""},
        {"cofactor tag wrong", withParameters.substr(0, cofactorAt) + "88 01 01", "CKeyHolder", 15, {"0x87"},
         "Error: Tag 0x87 not found. Found tag 0x88\n"},
    };
    for (const DecodeErrorCase& c : cases) {
        // A new stream and holder for each case, so that neither text nor key data from an earlier
        // case can satisfy a later one.
        std::ostringstream trace;
        CCVPubKeyHolder holder(trace);
        const Failure failure = FailureOf([&] { holder.Decode(ByteString::FromHex(c.hex)); }, trace);
        EXPECT_EQ(failure.module, c.module) << c.name;
        EXPECT_EQ(failure.code, c.code) << c.name;
        EXPECT_EQ(failure.parameters, c.parameters) << c.name;
        EXPECT_NE(failure.trace.find(c.trace), std::string::npos) << c.name << ": " << failure.trace;
    }
}

// Catches the derived exception type directly, because the message with the byte count filled in
// is available from the exception but not from a Failure.
TEST(PubKeyHolderDecode, OneByteLeftIsNamedInTheMessage)
{
    std::ostringstream trace;
    CCVPubKeyHolder holder(trace);
    try {
        holder.Decode(ByteString::FromHex(EcContentWithParameters() + "00"));
        FAIL();
    } catch (const halvern::CKeyHolderException& e) {
        EXPECT_EQ(e.GetCode(), 19);
        EXPECT_EQ(e.GetMessage(1), "The buffer isn't empty, 1 byte(s) still available.");
    }
    EXPECT_NE(trace.str().find("Error: 1 bytes left in buffer\n"), std::string::npos);
}

// Decoding sets no minimum size for a modulus. The modulus 5 is 101 in binary, so the key size is
// 3 bits, and encoding gives back exactly the bytes that were read.
TEST(PubKeyHolderDecode, SmallRsaKeyIsTakenAsItStands)
{
    const ByteString content = ByteString::FromHex(RsaSha1Oid + "81 01 05 82 01 03");
    std::ostringstream trace;
    CCVPubKeyHolder holder(trace);
    holder.Decode(content);
    EXPECT_EQ(holder.GetAlgorithm(), SignatureAlgorithm::RsaV15Sha1);
    EXPECT_EQ(trace.str(), "RSA key present\n");
    const RsaPublicKey key = holder.GetRsaKey();
    EXPECT_EQ(key.n, CryptoPP::Integer(5));
    EXPECT_EQ(key.e, CryptoPP::Integer(3));
    EXPECT_EQ(holder.Encode(), content);
    EXPECT_EQ(holder.GetKeyBits(), 3);
}

// The key info written while decoding is the one Crypto++ writes for the same numbers, also
// for elements with leading zero bytes, a set top bit or the value zero.
TEST(PubKeyHolderDecode, RsaKeyInfoIsCryptoppsDer)
{
    // In DER an integer is written in the fewest bytes, with a 00 in front when the top bit is
    // set. So 80 becomes 00 80, 00 00 C3 51 07 becomes 00 C3 51 07, 7F and the bytes after it stay
    // as they are, and zero keeps a single 00 byte.
    const struct {
        const char* modulus;
        const char* exponent;
    } cases[] = {
        {"05", "03"},
        {"80", "01 00 01"},
        {"00 00 C3 51 07", "00 03"},
        {"7F FF FF FF FF FF FF FF FF", "81"},
        {"00", "00"},
    };
    for (const auto& c : cases) {
        const ByteString modulus = ByteString::FromHex(c.modulus);
        const ByteString exponent = ByteString::FromHex(c.exponent);
        std::ostringstream trace;
        CCVPubKeyHolder holder(trace);
        holder.Decode(ByteString::FromHex(RsaSha1Oid) + EncodeDataObject(0x81, modulus) + EncodeDataObject(0x82, exponent));
        CryptoPP::RSAFunction key;
        // Building the Integer discards leading zero bytes, so the reference encoding depends on
        // the numbers alone and not on how wide the elements were written.
        key.Initialize(CryptoPP::Integer(modulus.data(), modulus.size()), CryptoPP::Integer(exponent.data(), exponent.size()));
        // GetKeyBytes returns an optional. If decoding had stored no key bytes, the comparison
        // would be unequal and the test would fail.
        EXPECT_EQ(holder.GetKeyBytes(), ByteString(DerOf(key))) << c.modulus;
    }
}

TEST(PubKeyHolderDecode, EveryAlgorithmEndingSetsItsCode)
{
    const struct {
        SignatureAlgorithm code;
        const char* ending;
    } endings[] = {
        {SignatureAlgorithm::RsaV15Sha1, "01 01"},   {SignatureAlgorithm::RsaV15Sha256, "01 02"},
        {SignatureAlgorithm::RsaPssSha1, "01 03"},   {SignatureAlgorithm::RsaPssSha256, "01 04"},
        {SignatureAlgorithm::EcdsaSha1, "02 01"},    {SignatureAlgorithm::EcdsaSha224, "02 02"},
        {SignatureAlgorithm::EcdsaSha256, "02 03"},   {SignatureAlgorithm::EcdsaSha384, "02 04"},
        {SignatureAlgorithm::EcdsaSha512, "02 05"},   {SignatureAlgorithm::RsaV15Sha512, "01 05"},
        {SignatureAlgorithm::RsaPssSha512, "01 06"},
    };
    for (const auto& [code, ending] : endings) {
        // Looks at the second character of the ending: "01 05" has '1' and is RSA, "02 05" has '2'
        // and is ECDSA. This decides which key objects follow the identifier, since a holder
        // rejects objects of the other family.
        const bool rsa = ending[1] == '1';
        std::ostringstream trace;
        CCVPubKeyHolder holder(trace);
        holder.Decode(ByteString::FromHex(std::string("06 0A 04 00 7F 00 07 02 02 02") + ending
                                          + (rsa ? "81 01 05 82 01 03" : "86 03 04 01 02")));
        EXPECT_EQ(holder.GetAlgorithm(), code);
        // A point without domain parameters leaves an EC holder point-only, while an RSA holder
        // does not report that state.
        EXPECT_EQ(holder.IsPointOnly(), !rsa);
    }
}

// Encode after Decode reproduces the content of real keys, with and without parameters.
TEST(PubKeyHolderDecode, RealKeysRoundTrip)
{
    // Covers both families, curves of different sizes and both settings of the parameter flag. The
    // flag has to be recovered from the content itself, since the decoding holder is not told
    // about it.
    const struct {
        SignatureAlgorithm algorithm;
        keytest::KeyPairFiles files;
        bool withDomainParameters;
    } cases[] = {
        {SignatureAlgorithm::RsaV15Sha256, SharedKeys::Instance().Rsa(1024), false},
        {SignatureAlgorithm::EcdsaSha256, SharedKeys::Instance().Ec(20), true},
        {SignatureAlgorithm::EcdsaSha256, SharedKeys::Instance().Ec(20), false},
        {SignatureAlgorithm::EcdsaSha224, SharedKeys::Instance().Ec(11), true},
        {SignatureAlgorithm::EcdsaSha1, SharedKeys::Instance().Ec(2), true},
        {SignatureAlgorithm::EcdsaSha256, SharedKeys::Instance().Ec(27), true},
        {SignatureAlgorithm::EcdsaSha384, SharedKeys::Instance().Ec(12), true},
        {SignatureAlgorithm::EcdsaSha512, SharedKeys::Instance().Ec(13), false},
        {SignatureAlgorithm::RsaPssSha512, SharedKeys::Instance().Rsa(1280), false},
    };
    for (const auto& c : cases) {
        LoadedHolder source(c.algorithm, c.files, c.withDomainParameters);
        const ByteString content = source.holder.Encode();
        std::ostringstream trace;
        CCVPubKeyHolder decoded(trace);
        decoded.Decode(content);
        EXPECT_EQ(decoded.GetAlgorithm(), c.algorithm);
        EXPECT_EQ(decoded.GetWithDomainParameters(), c.withDomainParameters);
        EXPECT_EQ(decoded.Encode(), content);
        // A bare point knows its field's size only to the byte it is written with.
        const int bits = source.holder.GetKeyBits();
        // Rounds up to whole bytes for a bare point. For the 521-bit curve, (521 + 7) / 8 is 66
        // and 66 * 8 gives 528, while a key that carries its parameters still reports 521.
        EXPECT_EQ(decoded.GetKeyBits(), decoded.IsPointOnly() ? (bits + 7) / 8 * 8 : bits);
        if (c.withDomainParameters) {
            // Compared as a whole, so an additional diagnostic would fail the test too. The two
            // spaces before "present" belong to the text.
            EXPECT_EQ(trace.str(), "ECDSA key present\nDomain parameters  present\n");
            EXPECT_EQ(IdentifyCurve(decoded.GetDomainParameters()), IdentifyCurve(source.holder.GetDomainParameters()));
        }
    }
}

TEST(PubKeyHolderEncode, EcWithAndWithoutDomainParameters)
{
    LoadedHolder loaded(SignatureAlgorithm::EcdsaSha256, SharedKeys::Instance().Ec(20), true);
    const ByteString content = loaded.holder.Encode();
    // Besides the set of tags this fixes their order, which Decode relies on as it expects a
    // particular tag at each step. The public point 86 stands between the order 85 and the
    // cofactor 87, not at the end.
    EXPECT_EQ(TagsOf(content), (std::vector<std::uint16_t>{0x06, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87}));
    EXPECT_EQ(ValueOf(content, 0x06), ByteString::FromHex("04 00 7F 00 07 02 02 02 02 03"));
    EXPECT_EQ(ValueOf(content, 0x87), ByteString{0x01});
    const DomainParameters expected = GetCurveParameters(20);
    EXPECT_EQ(CryptoPP::Integer(ValueOf(content, 0x81).data(), ValueOf(content, 0x81).size()), expected.p);
    EXPECT_EQ(CryptoPP::Integer(ValueOf(content, 0x85).data(), ValueOf(content, 0x85).size()), expected.r);

    // The flag affects what is written, not what the holder knows: the same key now encodes as
    // just the identifier and the point.
    loaded.holder.SetWithDomainParameters(false);
    EXPECT_EQ(TagsOf(loaded.holder.Encode()), (std::vector<std::uint16_t>{0x06, 0x86}));
}

TEST(PubKeyHolderEncode, ZeroCoefficientOfKoblitzCurveHasNoValueBytes)
{
    LoadedHolder loaded(SignatureAlgorithm::EcdsaSha256, SharedKeys::Instance().Ec(11), true);
    const ByteString content = loaded.holder.Encode();
    // The coefficient a of this curve is zero. Its object is still written, as tag 82 with length
    // 0, because Decode needs the tag in its place; reading the empty value gives zero again.
    EXPECT_TRUE(ValueOf(content, 0x82).empty());
    std::ostringstream trace;
    CCVPubKeyHolder decoded(trace);
    decoded.Decode(content);
    EXPECT_TRUE(decoded.GetDomainParameters().a.IsZero());
    EXPECT_EQ(IdentifyCurve(decoded.GetDomainParameters()), 11);
}

TEST(PubKeyHolderEncode, PointCoordinatesArePaddedToTheLongerOne)
{
    // 62 hex digits make 31 bytes of 77, one byte less than the 32 of y32. The temporary byte
    // string lives until the end of the full expression, which is long enough for the Integer to
    // copy its bytes.
    const CryptoPP::Integer x31(ByteString::FromHex(std::string(62, '7')).data(), 31);
    const CryptoPP::Integer y32(ByteString::FromHex(std::string(64, '9')).data(), 32);
    const CryptoPP::Integer y31(ByteString::FromHex(std::string(62, '9')).data(), 31);
    std::ostringstream trace;
    CCVPubKeyHolder holder(trace);
    holder.SetAlgorithm(SignatureAlgorithm::EcdsaSha256);

    holder.SetPublicPoint(CryptoPP::ECPPoint(x31, y32));
    ByteString point = ValueOf(holder.Encode(), 0x86);
    // Without a known field the longer coordinate sets the width: 1 marker byte and twice 32 bytes
    // are 65. The shorter x therefore starts with a 00 at index 1, and its first 77 is at index 2.
    ASSERT_EQ(point.size(), 65u);
    EXPECT_EQ(point[0], 0x04);
    EXPECT_EQ(point[1], 0x00);
    EXPECT_EQ(point[2], 0x77);
    // A point set directly knows no field, so no key size.
    EXPECT_EQ(FailureOf([&] { holder.GetKeyBits(); }, trace).code, 14);

    holder.SetPublicPoint(CryptoPP::ECPPoint(x31, y31));
    point = ValueOf(holder.Encode(), 0x86);
    // With both coordinates at 31 bytes there is nothing to pad to, so the length is 1 + 31 + 31 =
    // 63.
    EXPECT_EQ(point.size(), 63u);
    EXPECT_EQ(point[1], 0x77);
}

// About one key in 65,536 has both coordinates below 2^248 on a 256-bit curve; peers expect
// each coordinate at the field length all the same.
TEST(PubKeyHolderEncode, PointCoordinatesArePaddedToTheFieldLength)
{
    const DomainParameters curve = GetCurveParameters(CurveIdFromName("Brainpool P256R1"));
    const CryptoPP::ECP group(curve.p, curve.a, curve.b);
    // 39178 G is the first multiple of G on brainpoolP256r1 with x and y of 31 bytes.
    const CryptoPP::ECPPoint point = group.ScalarMultiply(CryptoPP::ECPPoint(curve.Gx, curve.Gy), 39178);
    ASSERT_EQ(point.x.ByteCount(), 31u);
    ASSERT_EQ(point.y.ByteCount(), 31u);

    std::ostringstream trace;
    CCVPubKeyHolder holder(trace);
    holder.SetAlgorithm(SignatureAlgorithm::EcdsaSha256);
    // The point has to be set before the parameters, which then complete it to a full key. Set in
    // the other order, the point would replace the key and leave a bare point with no field length
    // to pad to.
    holder.SetPublicPoint(point);
    holder.SetDomainParameters(curve);
    for (const bool withDomainParameters : {false, true}) {
        holder.SetWithDomainParameters(withDomainParameters);
        const ByteString content = holder.Encode();
        const ByteString written = ValueOf(content, 0x86);
        // Going by the longer coordinate would give 63 bytes here, so 65 shows that the field
        // length was used. It has to hold whether or not the parameters are written along with the
        // point.
        ASSERT_EQ(written.size(), 65u) << withDomainParameters;
        EXPECT_EQ(written.Sub(1, 32), UnsignedOf(point.x, 32));
        EXPECT_EQ(written.Sub(33), UnsignedOf(point.y, 32));

        // Read back as a point only, the point keeps its length when it is written again.
        CCVPubKeyHolder decoded(trace);
        // Built from the identifier and the point alone, so that the second holder has no field to
        // consult even in the round that wrote the parameters. It has to remember the width of 32
        // bytes it read, since both numbers would fit into 31.
        decoded.Decode(EncodeDataObject(0x06, ValueOf(content, 0x06)) + EncodeDataObject(0x86, written));
        EXPECT_EQ(ValueOf(decoded.Encode(), 0x86), written);
    }
}

// A key's size is its curve's field size or its modulus length, never the length of one of
// its numbers: about one key in 256 has an x coordinate with a leading zero byte.
TEST(PubKeyHolderKeys, KeySizeIsTheFieldSizeOrTheModulusLength)
{
    const DomainParameters brainpool = GetCurveParameters(CurveIdFromName("Brainpool P256R1"));
    const CryptoPP::ECP group(brainpool.p, brainpool.a, brainpool.b);
    // 39178 G on brainpoolP256r1 has x and y of 31 bytes.
    const CryptoPP::ECPPoint shortPoint =
        group.ScalarMultiply(CryptoPP::ECPPoint(brainpool.Gx, brainpool.Gy), 39178);
    ASSERT_EQ(shortPoint.x.ByteCount(), 31u);
    std::ostringstream trace;
    CCVPubKeyHolder shortKey(trace);
    shortKey.SetAlgorithm(SignatureAlgorithm::EcdsaSha256);
    shortKey.SetPublicPoint(shortPoint);
    shortKey.SetDomainParameters(brainpool);

    const LoadedHolder secp112r1(SignatureAlgorithm::EcdsaSha1, SharedKeys::Instance().Ec(1));
    const LoadedHolder secp521r1(SignatureAlgorithm::EcdsaSha512, SharedKeys::Instance().Ec(13));
    const LoadedHolder rsa(SignatureAlgorithm::RsaV15Sha256, SharedKeys::Instance().Rsa(1280));
    const struct {
        const char* name;
        // A reference, so the holders and their trace streams must outlive the table. That is why
        // they are named variables above and not temporaries.
        const CCVPubKeyHolder& holder;
        int bits;
    } cases[] = {
        {"brainpoolP256r1, x with a leading zero byte", shortKey, 256},
        {"secp112r1", secp112r1.holder, 112},
        {"secp521r1", secp521r1.holder, 521},
        {"RSA 1280", rsa.holder, 1280},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.holder.GetKeyBits(), c.bits) << c.name;
        // Written with and without domain parameters and read back: a bare point is as wide
        // as its field.
        for (const bool withDomainParameters : {true, false}) {
            // Works on a copy because the flag is changed, while the holder in the table is const
            // and is used again in the next round.
            CCVPubKeyHolder written = c.holder;
            written.SetWithDomainParameters(withDomainParameters);
            CCVPubKeyHolder decoded(trace);
            decoded.Decode(written.Encode());
            // With parameters, or with a size that is a multiple of 8, nothing is lost: 112, 256
            // and 1280 come back unchanged. The 521-bit curve without parameters comes back as
            // 528. The flag makes no difference to the RSA key.
            const int expected = withDomainParameters || c.bits % 8 == 0 ? c.bits : (c.bits + 7) / 8 * 8;
            EXPECT_EQ(decoded.GetKeyBits(), expected) << c.name << ", domain parameters " << withDomainParameters;
        }
    }
}

TEST(PubKeyHolderEncode, MissingKeyOrParameters)
{
    std::ostringstream trace;
    CCVPubKeyHolder holder(trace);
    // With no algorithm set, Encode writes the bare id-TA prefix of eight bytes instead of
    // failing. Decode refuses this content with code 17, so it does not survive a round trip.
    EXPECT_EQ(holder.Encode(), ByteString::FromHex("06 08 04 00 7F 00 07 02 02 02"));
    for (const SignatureAlgorithm algorithm : {SignatureAlgorithm::RsaV15Sha1, SignatureAlgorithm::RsaPssSha256,
                                               SignatureAlgorithm::EcdsaSha1, SignatureAlgorithm::EcdsaSha256}) {
        holder.SetAlgorithm(algorithm);
        // Code 9 stands for a key that is absent, in contrast to 13 for key bytes that are present
        // but cannot be used.
        EXPECT_EQ(FailureOf([&] { holder.Encode(); }, trace).code, 9) << AlgorithmName(algorithm);
        EXPECT_EQ(FailureOf([&] { holder.GetKeyBits(); }, trace).code, 9) << AlgorithmName(algorithm);
    }
    holder.SetAlgorithm(SignatureAlgorithm::None);
    EXPECT_EQ(holder.GetKeyBits(), 0);

    holder.SetAlgorithm(SignatureAlgorithm::EcdsaSha1);
    // The point is taken without a check that it lies on a curve, as the holder knows none at this
    // moment.
    holder.SetPublicPoint(CryptoPP::ECPPoint(CryptoPP::Integer(1), CryptoPP::Integer(2)));
    holder.SetWithDomainParameters(true);
    // Asking for parameters the holder does not have is an error with code 14; they are not
    // silently left out. Once the flag is cleared, the same point encodes normally, one byte for
    // each coordinate.
    EXPECT_EQ(FailureOf([&] { holder.Encode(); }, trace).code, 14);
    holder.SetWithDomainParameters(false);
    EXPECT_EQ(holder.Encode(), ByteString::FromHex(EcdsaSha1Oid + "86 03 04 01 02"));
}

TEST(PubKeyHolderFile, MissingAndEmptyFiles)
{
    TemporaryDirectory dir;
    std::ostringstream trace;
    CCVPubKeyHolder holder(trace);
    holder.SetAlgorithm(SignatureAlgorithm::RsaV15Sha1);
    EXPECT_FALSE(holder.LoadPublicKeyFile(dir / "missing.pub"));
    EXPECT_FALSE(holder.GetKeyBytes().has_value());

    ASSERT_TRUE(WriteWholeFile(ByteString(), dir / "empty.pub"));
    // An empty file is a successful load with unusable content. The error appears at the first use
    // that needs the key, here Encode, so the result of loading alone doesn't tell whether there
    // is a key.
    EXPECT_TRUE(holder.LoadPublicKeyFile(dir / "empty.pub"));
    const Failure failure = FailureOf([&] { holder.Encode(); }, trace);
    EXPECT_EQ(failure.code, 13);
    ASSERT_EQ(failure.parameters.size(), 1u);
    EXPECT_FALSE(failure.parameters[0].empty());
}

// Key bytes of the wrong family or not a key at all: code 13, never a result.
TEST(PubKeyHolderFile, ForeignKeyBytesFailWithCode13)
{
    TemporaryDirectory dir;
    const std::string truncated = dir / "truncated.pub";
    const ByteString ecPublic = ReadBytes(SharedKeys::Instance().Ec(18).publicKey);
    // One byte short at the end, so the outer DER length no longer agrees with the data.
    ASSERT_TRUE(WriteWholeFile(ecPublic.Sub(0, ecPublic.size() - 1), truncated));
    const struct {
        const char* name;
        SignatureAlgorithm algorithm;
        std::string file;
    } cases[] = {
        {"EC key as RSA", SignatureAlgorithm::RsaV15Sha1, SharedKeys::Instance().Ec(18).publicKey},
        {"RSA key as EC", SignatureAlgorithm::EcdsaSha1, SharedKeys::Instance().Rsa(1024).publicKey},
        {"private key file", SignatureAlgorithm::RsaV15Sha256, SharedKeys::Instance().Rsa(1024).privateKey},
        {"truncated", SignatureAlgorithm::EcdsaSha224, truncated},
    };
    for (const auto& c : cases) {
        // LoadedHolder reads nothing but the publicKey member, so the file under test goes there
        // even when it is a private key file.
        LoadedHolder loaded(c.algorithm, {"", c.file});
        std::ostringstream& trace = loaded.trace;
        EXPECT_EQ(FailureOf([&] { loaded.holder.Encode(); }, trace).code, 13) << c.name;
        EXPECT_EQ(FailureOf([&] { loaded.holder.GetKeyBits(); }, trace).code, 13) << c.name;
        // Bytes that are no usable key must raise an error and not return false, which would look
        // like an ordinary signature mismatch. The two signature bytes are arbitrary.
        EXPECT_EQ(FailureOf([&] { loaded.holder.Verify(Message, ByteString{1, 2}); }, trace).code, 13) << c.name;
    }
    LoadedHolder rsaAsEc(SignatureAlgorithm::EcdsaSha1, SharedKeys::Instance().Rsa(1024));
    EXPECT_EQ(FailureOf([&] { rsaAsEc.holder.GetDomainParameters(); }, rsaAsEc.trace).code, 13);
    // The public point of undecodable key bytes reaches the caller as Crypto++'s exception.
    EXPECT_THROW(rsaAsEc.holder.GetPublicPoint(), CryptoPP::Exception);
    LoadedHolder ecAsRsa(SignatureAlgorithm::RsaV15Sha1, SharedKeys::Instance().Ec(18));
    const Failure rsaKey = FailureOf([&] { ecAsRsa.holder.GetRsaKey(); }, ecAsRsa.trace);
    EXPECT_EQ(rsaKey.code, 13);
    // The holder has just been loaded and has written nothing yet, so its trace consists of
    // exactly the exception's first parameter and a line end.
    EXPECT_EQ(rsaKey.trace, rsaKey.parameters.at(0) + "\n");
}

TEST(PubKeyHolderKeys, RsaKeyMovesBetweenHolders)
{
    LoadedHolder source(SignatureAlgorithm::RsaV15Sha1, SharedKeys::Instance().Rsa(1024));
    EXPECT_EQ(source.holder.GetKeyBits(), 1024);
    std::ostringstream trace;
    CCVPubKeyHolder target(trace);
    target.SetAlgorithm(SignatureAlgorithm::RsaV15Sha1);
    target.SetRsaKey(source.holder.GetRsaKey());
    // Two empty optionals would be equal too. Encode on the next line rules that out, since it
    // fails with code 9 when there is no key.
    EXPECT_EQ(target.GetKeyBytes(), source.holder.GetKeyBytes());
    EXPECT_EQ(target.Encode(), source.holder.Encode());
    EXPECT_EQ(target.GetRsaKey().e, CryptoPP::Integer(17));
}

// A DV or IS key travels without domain parameters: the point alone cannot verify until the
// CVCA's curve completes it.
TEST(PubKeyHolderKeys, PointOnlyKeyNeedsDomainParametersToVerify)
{
    const keytest::KeyPairFiles& files = SharedKeys::Instance().Ec(18);
    std::ostringstream signTrace;
    const ByteString signature = keytest::SignerFor(signTrace, SignatureAlgorithm::EcdsaSha224, files).Sign(Message);

    // Loaded with the parameter flag off, so the content passed on below holds just the identifier
    // and the point.
    LoadedHolder source(SignatureAlgorithm::EcdsaSha224, files);
    std::ostringstream trace;
    CCVPubKeyHolder holder(trace);
    holder.Decode(source.holder.Encode());
    EXPECT_TRUE(holder.IsPointOnly());
    EXPECT_FALSE(holder.GetKeyBytes().has_value());
    EXPECT_EQ(trace.str(), "ECDSA key present\nOnly public point present\n");
    EXPECT_EQ(holder.GetPublicPoint().x, source.holder.GetPublicPoint().x);
    EXPECT_EQ(holder.GetKeyBits(), source.holder.GetKeyBits());

    const Failure verify = FailureOf([&] { holder.Verify(Message, signature); }, trace);
    EXPECT_EQ(verify.code, 14);
    // Uses a search because the stream still holds the two lines written while decoding.
    EXPECT_NE(verify.trace.find("Domain parameter not present\n"), std::string::npos);
    const Failure parameters = FailureOf([&] { holder.GetDomainParameters(); }, trace);
    EXPECT_EQ(parameters.code, 14);
    EXPECT_NE(parameters.trace.find("this object doesn't know the domain param\n"), std::string::npos);

    // Joins the decoded point with its curve into a full key, after which the same signature that
    // caused code 14 verifies.
    holder.SetDomainParameters(GetCurveParameters(18));
    EXPECT_FALSE(holder.IsPointOnly());
    // Completing the key leaves the flag alone, so Encode would still write the point without the
    // parameters it now knows.
    EXPECT_FALSE(holder.GetWithDomainParameters());
    EXPECT_TRUE(holder.Verify(Message, signature));
    EXPECT_EQ(IdentifyCurve(holder.GetDomainParameters()), 18);

    // SetDomainParameters refuses a key that is already complete with code 20, even for the same
    // curve. CompleteDomainParameters is the call that accepts such a key.
    const Failure again = FailureOf([&] { holder.SetDomainParameters(GetCurveParameters(18)); }, trace);
    EXPECT_EQ(again.code, 20);
    EXPECT_NE(again.trace.find("Domain param already known\n"), std::string::npos);
}

// Key completion, as a chain check does it: the parameters a key carries, and a point-only
// key completed with those of a key higher up.
TEST(PubKeyHolderKeys, KnownDomainParametersOnlyOfEcKeysThatCarryThem)
{
    LoadedHolder ec(SignatureAlgorithm::EcdsaSha256, SharedKeys::Instance().Ec(20), true);
    const std::optional<DomainParameters> known = ec.holder.KnownDomainParameters();
    ASSERT_TRUE(known);
    EXPECT_EQ(IdentifyCurve(*known), 20);

    std::ostringstream trace;
    CCVPubKeyHolder pointOnly(trace);
    // The temporary holder and its stream live until the end of the full expression, so they are
    // still there while Encode runs and its result is decoded.
    pointOnly.Decode(LoadedHolder(SignatureAlgorithm::EcdsaSha256, SharedKeys::Instance().Ec(20)).holder.Encode());
    EXPECT_FALSE(pointOnly.KnownDomainParameters());
    EXPECT_FALSE(LoadedHolder(SignatureAlgorithm::RsaV15Sha1, SharedKeys::Instance().Rsa(1024)).holder.KnownDomainParameters());
    CCVPubKeyHolder empty(trace);
    empty.SetAlgorithm(SignatureAlgorithm::EcdsaSha256);
    EXPECT_FALSE(empty.KnownDomainParameters());
}

TEST(PubKeyHolderKeys, CompleteDomainParametersMakesAPointOnlyKeyVerify)
{
    const keytest::KeyPairFiles& files = SharedKeys::Instance().Ec(18);
    std::ostringstream signTrace;
    const ByteString signature = keytest::SignerFor(signTrace, SignatureAlgorithm::EcdsaSha224, files).Sign(Message);
    std::ostringstream trace;
    CCVPubKeyHolder holder(trace);
    holder.Decode(LoadedHolder(SignatureAlgorithm::EcdsaSha224, files).holder.Encode());

    // Without parameters it stays a bare point.
    EXPECT_FALSE(holder.CompleteDomainParameters(std::nullopt));
    EXPECT_TRUE(holder.IsPointOnly());

    EXPECT_TRUE(holder.CompleteDomainParameters(GetCurveParameters(18)));
    EXPECT_FALSE(holder.IsPointOnly());
    EXPECT_TRUE(holder.Verify(Message, signature));
    // A complete key keeps its own: other parameters are not applied.
    EXPECT_TRUE(holder.CompleteDomainParameters(GetCurveParameters(20)));
    EXPECT_EQ(IdentifyCurve(holder.GetDomainParameters()), 18);
}

TEST(PubKeyHolderKeys, RsaKeysNeedNoCompletion)
{
    LoadedHolder rsa(SignatureAlgorithm::RsaV15Sha1, SharedKeys::Instance().Rsa(1024));
    EXPECT_TRUE(rsa.holder.CompleteDomainParameters(std::nullopt));
    // The parameters are ignored for RSA and the answer is true, whereas SetDomainParameters on an
    // RSA key fails with code 21.
    EXPECT_TRUE(rsa.holder.CompleteDomainParameters(GetCurveParameters(18)));
    EXPECT_EQ(rsa.holder.GetRsaKey().e, CryptoPP::Integer(17));
}

TEST(PubKeyHolderKeys, UnusableDomainParametersFailWithCode13)
{
    std::ostringstream trace;
    CCVPubKeyHolder holder(trace);
    holder.SetAlgorithm(SignatureAlgorithm::EcdsaSha1);
    holder.SetPublicPoint(CryptoPP::ECPPoint(CryptoPP::Integer(1), CryptoPP::Integer(2)));
    const Failure failure = FailureOf([&] { holder.SetDomainParameters(DomainParameters{}); }, trace);
    EXPECT_EQ(failure.code, 13);
    ASSERT_EQ(failure.parameters.size(), 1u);
    EXPECT_EQ(failure.trace, failure.parameters[0] + "\n");
    // The failed attempt must leave the holder as it was: still a bare point, which can be
    // completed later with proper parameters.
    EXPECT_TRUE(holder.IsPointOnly());
}

TEST(PubKeyHolderKeys, SetPublicPointDropsTheKeyBytes)
{
    LoadedHolder loaded(SignatureAlgorithm::EcdsaSha256, SharedKeys::Instance().Ec(20), true);
    const CryptoPP::ECPPoint point = loaded.holder.GetPublicPoint();
    // Even the key's own point replaces the full key, so the curve is gone afterwards. The
    // algorithm and the parameter flag are kept, which means that Encode would ask for parameters
    // the holder no longer has.
    loaded.holder.SetPublicPoint(point);
    EXPECT_TRUE(loaded.holder.IsPointOnly());
    EXPECT_FALSE(loaded.holder.GetKeyBytes().has_value());
    EXPECT_TRUE(loaded.holder.GetWithDomainParameters());
    EXPECT_EQ(loaded.holder.GetAlgorithm(), SignatureAlgorithm::EcdsaSha256);
    // Loading a key file again makes it a full key.
    EXPECT_TRUE(loaded.holder.LoadPublicKeyFile(SharedKeys::Instance().Ec(20).publicKey));
    EXPECT_FALSE(loaded.holder.IsPointOnly());
}

TEST(PubKeyHolderKeys, EcOperationsOnOtherAlgorithms)
{
    LoadedHolder rsa(SignatureAlgorithm::RsaV15Sha1, SharedKeys::Instance().Rsa(1024));
    const Failure set = FailureOf([&] { rsa.holder.SetDomainParameters(GetCurveParameters(18)); }, rsa.trace);
    EXPECT_EQ(set.code, 21);
    EXPECT_EQ(set.parameters, std::vector<std::string>{"ECDSA"});
    EXPECT_EQ(set.trace, "algorithm type unknown or not ECDSA\n");
    try {
        // Repeated for the message text, which a Failure doesn't carry.
        rsa.holder.SetDomainParameters(GetCurveParameters(18));
    } catch (const halvern::CKeyHolderException& e) {
        EXPECT_EQ(e.GetMessage(1), "The algorithm type is unknown ECDSA");
    }
    const Failure get = FailureOf([&] { rsa.holder.GetPublicPoint(); }, rsa.trace);
    EXPECT_EQ(get.code, 21);
    // The same code 21 as for setting parameters, but with another parameter text, so the two must
    // not be treated as interchangeable.
    EXPECT_EQ(get.parameters, std::vector<std::string>{"or not ECDSA"});
}

TEST(PubKeyHolderVerify, ErrorsBeforeVerifying)
{
    std::ostringstream trace;
    CCVPubKeyHolder holder(trace);
    holder.SetAlgorithm(SignatureAlgorithm::RsaV15Sha1);
    const Failure none = FailureOf([&] { holder.Verify(Message, ByteString{1}); }, trace);
    EXPECT_EQ(none.code, 9);
    EXPECT_EQ(none.trace, "Public key file not present\n");

    // Here a key is loaded and the algorithm is missing, the reverse of the case above. This gives
    // code 21 with a single space as the parameter, not code 9.
    LoadedHolder unknown(SignatureAlgorithm::None, SharedKeys::Instance().Rsa(1024));
    const Failure algorithm = FailureOf([&] { unknown.holder.Verify(Message, ByteString{1}); }, unknown.trace);
    EXPECT_EQ(algorithm.code, 21);
    EXPECT_EQ(algorithm.parameters, std::vector<std::string>{" "});
    EXPECT_EQ(algorithm.trace, "unknown algorithm type\n");
}

// A signature of another length than the scheme's is not valid; nothing is read past it.
TEST(PubKeyHolderVerify, SignaturesOfOtherLengthsDoNotVerify)
{
    for (const SignatureAlgorithm algorithm :
         {SignatureAlgorithm::RsaV15Sha1, SignatureAlgorithm::RsaPssSha1, SignatureAlgorithm::EcdsaSha256}) {
        const keytest::KeyPairFiles& files =
            IsEcdsaAlgorithm(algorithm) ? SharedKeys::Instance().Ec(20) : SharedKeys::Instance().Rsa(1024);
        std::ostringstream trace;
        const ByteString signature = keytest::SignerFor(trace, algorithm, files).Sign(Message);
        LoadedHolder verifier(algorithm, files);
        // Shows first that the unchanged signature is valid, so that the refusals below come from
        // the changes made to it.
        EXPECT_TRUE(verifier.holder.Verify(Message, signature));
        EXPECT_FALSE(verifier.holder.Verify(Message, ByteString(signature).Append(0x00))) << AlgorithmName(algorithm);
        EXPECT_FALSE(verifier.holder.Verify(Message, signature.Sub(0, signature.size() - 1)))
            << AlgorithmName(algorithm);
        EXPECT_FALSE(verifier.holder.Verify(Message, ByteString())) << AlgorithmName(algorithm);
        // Has the right length but wrong content, so a length check alone would not refuse it.
        // Putting 00 in front and cutting back to the old size drops the last byte: the 128 bytes
        // s0 to s127 of the RSA signature become 00, s0 to s126.
        ByteString shifted = signature;
        shifted.Prepend(ByteString{0x00});
        shifted.Resize(signature.size());
        EXPECT_FALSE(verifier.holder.Verify(Message, shifted)) << AlgorithmName(algorithm);
    }
}

} // namespace
