/*
 * Checks the lookups for elliptic curves and signature algorithms: ids, names, domain parameters,
 * key sizes and which pairs can sign. One table states what each curve id should give, and round
 * trips such as id to name to id show that the lookups agree with each other. The numbers
 * themselves are compared with OpenSSL and Crypto++, whose groups are first flattened to the same
 * seven integers. Further tests pin what unknown input yields: a fallback curve, an empty text,
 * zeros or "Unknown". The tests share nothing but constant data, so their order does not matter;
 * one of them needs the openssl command.
 */
#include <gtest/gtest.h>

#include <cryptopp/eccrypto.h>
#include <cryptopp/files.h>
#include <cryptopp/oids.h>

#include "keys/DomainParameters.h"
#include "KeyTestSupport.h"

namespace {

using CryptoPP::ECP;
using GroupParameters = CryptoPP::DL_GroupParameters_EC<ECP>;

// Fills the struct by position, so the order here must stay p, a, b, Gx, Gy, r, f. The integers
// are copied into the result, which is why a temporary group can be passed in.
DomainParameters ValuesOf(const GroupParameters& group)
{
    const ECP& curve = group.GetCurve();
    const ECP::Point& base = group.GetSubgroupGenerator();
    return {curve.GetField().GetModulus(), curve.GetA(), curve.GetB(), base.x, base.y,
            group.GetSubgroupOrder(), group.GetCofactor()};
}

void ExpectSameParameters(const DomainParameters& expected, const DomainParameters& actual, CurveId id)
{
    // Without the curve's name a failure would point at these shared lines and not say which curve
    // differs. The checks below do not stop at the first mismatch, so one run shows all the values
    // that are off.
    SCOPED_TRACE(StandardCurveName(id));
    EXPECT_EQ(expected.p, actual.p);
    EXPECT_EQ(expected.a, actual.a);
    EXPECT_EQ(expected.b, actual.b);
    EXPECT_EQ(expected.Gx, actual.Gx);
    EXPECT_EQ(expected.Gy, actual.Gy);
    EXPECT_EQ(expected.r, actual.r);
    EXPECT_EQ(expected.f, actual.f);
}

struct CurveRow {
    CurveId id;
    // Also passed to openssl as the curve name, so the spelling and case must be the ones it
    // accepts.
    const char* standardName;
    unsigned primeBits;
    int cofactor;
    // Empty for a curve that has parameters but is not offered by name, as ids 1 to 4.
    const char* displayName;
};

// The ids run from 1 to 28 without a gap. A new curve also changes the tests below that use 29 as
// the first unknown id and count 24 offered names.
const CurveRow CatalogueRows[] = {
    {1, "secp112r1", 112, 1, ""},
    {2, "secp112r2", 112, 4, ""},
    {3, "secp128r1", 128, 1, ""},
    {4, "secp128r2", 128, 4, ""},
    {5, "secp160r1", 160, 1, "ASN1 SECP160R1"},
    {6, "secp160k1", 160, 1, "ASN1 SECP160K1"},
    {7, "secp160r2", 160, 1, "ASN1 SECP160R2"},
    {8, "secp192k1", 192, 1, "ASN1 SECP192K1"},
    {9, "secp224k1", 224, 1, "ASN1 SECP224K1"},
    {10, "secp224r1", 224, 1, "ASN1 SECP224R1"},
    {11, "secp256k1", 256, 1, "ASN1 SECP256K1"},
    {12, "secp384r1", 384, 1, "NIST P-384"},
    {13, "secp521r1", 521, 1, "NIST P-521"},
    {14, "brainpoolP160r1", 160, 1, "Brainpool P160R1"},
    {15, "brainpoolP160t1", 160, 1, "Brainpool P160T1"},
    {16, "brainpoolP192r1", 192, 1, "Brainpool P192R1"},
    {17, "brainpoolP192t1", 192, 1, "Brainpool P192T1"},
    {18, "brainpoolP224r1", 224, 1, "Brainpool P224R1"},
    {19, "brainpoolP224t1", 224, 1, "Brainpool P224T1"},
    {20, "brainpoolP256r1", 256, 1, "Brainpool P256R1"},
    {21, "brainpoolP256t1", 256, 1, "Brainpool P256T1"},
    {22, "brainpoolP320r1", 320, 1, "Brainpool P320R1"},
    {23, "brainpoolP320t1", 320, 1, "Brainpool P320T1"},
    {24, "brainpoolP384r1", 384, 1, "Brainpool P384R1"},
    {25, "brainpoolP384t1", 384, 1, "Brainpool P384T1"},
    {26, "brainpoolP512r1", 512, 1, "Brainpool P512R1"},
    {27, "brainpoolP512t1", 512, 1, "Brainpool P512T1"},
    {28, "secp256r1", 256, 1, "NIST P-256"},
};

TEST(Catalogue, RowsHaveTheirNamesSizesAndCofactors)
{
    for (const CurveRow& row : CatalogueRows) {
        SCOPED_TRACE(row.standardName);
        EXPECT_EQ(StandardCurveName(row.id), row.standardName);
        EXPECT_EQ(CurveNameFromId(row.id), row.displayName);
        const DomainParameters d = GetCurveParameters(row.id);
        EXPECT_EQ(d.p.BitCount(), row.primeBits);
        EXPECT_EQ(d.f, CryptoPP::Integer(row.cofactor));
        // Going back from the bare values must give the same id, so no two rows may share all
        // seven.
        EXPECT_EQ(IdentifyCurve(d), row.id);
        // An empty name cannot make the round trip: CurveIdFromName("") answers 18, whatever row
        // it came from.
        if (*row.displayName != '\0') {
            EXPECT_EQ(CurveIdFromName(row.displayName), row.id);
        }
    }
}

// OpenSSL's explicit parameters of each standard curve are the independent source.
TEST(Catalogue, AllCurvesEqualOpenSslParameters)
{
    TemporaryDirectory dir;
    for (const CurveRow& row : CatalogueRows) {
        // The slash binds tighter than the plus, so the suffix is added to the joined path.
        const std::string file = dir / std::string(row.standardName) + ".der";
        const keytest::CommandResult made = keytest::RunCommand("openssl ecparam -name " + std::string(row.standardName)
                                                         + " -param_enc explicit -outform DER -out " + file);
        // Stops the whole test, since there would be no usable file to decode.
        ASSERT_EQ(made.status, 0) << made.output;
        GroupParameters group;
        CryptoPP::FileSource source(file.c_str(), true);
        // Explicit encoding matters here: with only an object identifier in the file, Crypto++
        // would fill in its own named curve and OpenSSL's numbers would not be tested.
        group.BERDecode(source);
        ExpectSameParameters(ValuesOf(group), GetCurveParameters(row.id), row.id);
    }
}

// Crypto++'s named curves, for the curves it knows, as a second source.
TEST(Catalogue, CurvesKnownToCryptoppEqualItsParameters)
{
    using namespace CryptoPP::ASN1;
    // The seven twisted Brainpool curves (ids 15, 17, 19, 21, 23, 25 and 27) are absent, so the
    // comparison with OpenSSL is their only outside check here.
    const std::pair<CurveId, CryptoPP::OID> known[] = {
        {1, secp112r1()},  {2, secp112r2()},        {3, secp128r1()},        {4, secp128r2()},
        {5, secp160r1()},  {6, secp160k1()},        {7, secp160r2()},        {8, secp192k1()},
        {9, secp224k1()},  {10, secp224r1()},       {11, secp256k1()},       {12, secp384r1()},
        {13, secp521r1()}, {14, brainpoolP160r1()}, {16, brainpoolP192r1()}, {18, brainpoolP224r1()},
        {20, brainpoolP256r1()}, {22, brainpoolP320r1()}, {24, brainpoolP384r1()}, {26, brainpoolP512r1()},
        {28, secp256r1()},
    };
    for (const auto& [id, oid] : known)
        ExpectSameParameters(ValuesOf(GroupParameters(oid)), GetCurveParameters(id), id);
}

// The whole text must match exactly: "ASN1 SECP160K1" gives 6, but one trailing space turns it
// into 18. The id alone therefore cannot tell a caller whether 18 was asked for or was the
// fallback.
TEST(Catalogue, CurveNamesFallBackToBrainpoolP224r1)
{
    EXPECT_EQ(CurveIdFromName("224"), 18);
    EXPECT_EQ(CurveIdFromName("brainpool P224R1"), 18);
    EXPECT_EQ(CurveIdFromName(""), 18);
    EXPECT_EQ(CurveIdFromName("1024"), 18);
    EXPECT_EQ(CurveIdFromName("Brainpool P256T1"), 21);
    EXPECT_EQ(CurveIdFromName("ASN1 SECP160K1"), 6);
    EXPECT_EQ(CurveIdFromName("ASN1 SECP160K1 "), 18);
}

TEST(Catalogue, CurveNamesOnlyForOfferedCurves)
{
    // Ids 1 to 4 have parameters yet no display name, so an empty name does not prove that an id
    // is unknown.
    for (const CurveId id : {0, 1, 2, 3, 4, 29, -1})
        EXPECT_EQ(CurveNameFromId(id), "") << id;
    const std::vector<std::string>& offered = OfferedCurveNames();
    // 28 curves less the four without a display name. A wrong size ends the test here, before the
    // indexing below could run past the end.
    ASSERT_EQ(offered.size(), 24u);
    EXPECT_EQ(offered.front(), "Brainpool P160R1");
    // List position is not curve id: position 8 holds id 5 and position 9 holds id 7. A selection
    // has to be translated through its name.
    EXPECT_EQ(offered[8], "ASN1 SECP160R1");
    EXPECT_EQ(offered[9], "ASN1 SECP160R2");
    EXPECT_EQ(offered[14], "ASN1 SECP256K1");
    EXPECT_EQ(offered[15], "NIST P-256");
    EXPECT_EQ(offered.back(), "Brainpool P512T1");
    // A listed name that the lookup did not know would fall back to 18 and come back as "Brainpool
    // P224R1", failing here.
    for (const std::string& name : offered)
        EXPECT_EQ(CurveNameFromId(CurveIdFromName(name)), name);
}

TEST(Catalogue, IdentifyCurveNeedsAllSevenValues)
{
    DomainParameters d = GetCurveParameters(20);
    EXPECT_EQ(IdentifyCurve(d), 20);
    d.f = 2;
    EXPECT_EQ(IdentifyCurve(d), 0);
    EXPECT_EQ(IdentifyCurve(GetCurveParameters(9)), 9);
    // GetCurveParameters returns all zeros for an unknown id, and those zeros lead back to id 0,
    // not to a curve.
    EXPECT_EQ(IdentifyCurve(DomainParameters{}), 0);

    EXPECT_EQ(IdentifyCurve(ValuesOf(GroupParameters(CryptoPP::ASN1::secp256r1()))), 28);
    // A genuine standard curve that the catalogue lacks is reported as unknown, even though other
    // 192-bit curves are in it.
    EXPECT_EQ(IdentifyCurve(ValuesOf(GroupParameters(CryptoPP::ASN1::secp192r1()))), 0);

    // Each single value changed breaks the match.
    for (int field = 0; field < 7; ++field) {
        // A fresh copy in each pass keeps exactly one value wrong; reusing it would pile up the
        // changes and hide a field that is not compared.
        DomainParameters changed = GetCurveParameters(18);
        CryptoPP::Integer* values[] = {&changed.p, &changed.a, &changed.b, &changed.Gx, &changed.Gy, &changed.r, &changed.f};
        *values[field] += 1;
        EXPECT_EQ(IdentifyCurve(changed), 0) << field;
    }
}

// An unknown id raises no error, so callers have to recognise the zeros themselves.
TEST(Catalogue, UnknownCurveIdsGiveZeroParameters)
{
    for (const CurveId id : {0, 29, -5}) {
        const DomainParameters d = GetCurveParameters(id);
        for (const CryptoPP::Integer* value : {&d.p, &d.a, &d.b, &d.Gx, &d.Gy, &d.r, &d.f})
            EXPECT_TRUE(value->IsZero()) << id;
    }
    EXPECT_EQ(GetCurveParameters(2).f, CryptoPP::Integer(4));
    EXPECT_EQ(StandardCurveName(0), "");
}

TEST(Catalogue, AlgorithmIndexMappings)
{
    // Index and code are separate numberings: index 0 is code 5, index 3 is code 3 and index 7 is
    // code 8. Mixing them up would silently select another algorithm.
    const struct {
        int index;
        SignatureAlgorithm code;
        int number; // the code's value
        bool ecdsa;
        const char* name;
        const char* oid;
    } rows[] = {
        {0, SignatureAlgorithm::EcdsaSha1, 5, true, "ECDSA SHA-1", "0.4.0.127.0.7.2.2.2.2.1"},
        {1, SignatureAlgorithm::EcdsaSha224, 6, true, "ECDSA SHA-224", "0.4.0.127.0.7.2.2.2.2.2"},
        {2, SignatureAlgorithm::EcdsaSha256, 7, true, "ECDSA SHA-256", "0.4.0.127.0.7.2.2.2.2.3"},
        {3, SignatureAlgorithm::RsaPssSha1, 3, false, "RSA PSS SHA-1", "0.4.0.127.0.7.2.2.2.1.3"},
        {4, SignatureAlgorithm::RsaPssSha256, 4, false, "RSA PSS SHA-256", "0.4.0.127.0.7.2.2.2.1.4"},
        {5, SignatureAlgorithm::RsaV15Sha1, 1, false, "RSA v1.5 SHA-1", "0.4.0.127.0.7.2.2.2.1.1"},
        {6, SignatureAlgorithm::RsaV15Sha256, 2, false, "RSA v1.5 SHA-256", "0.4.0.127.0.7.2.2.2.1.2"},
        {7, SignatureAlgorithm::EcdsaSha384, 8, true, "ECDSA SHA-384", "0.4.0.127.0.7.2.2.2.2.4"},
        {8, SignatureAlgorithm::EcdsaSha512, 9, true, "ECDSA SHA-512", "0.4.0.127.0.7.2.2.2.2.5"},
        {9, SignatureAlgorithm::RsaV15Sha512, 10, false, "RSA v1.5 SHA-512", "0.4.0.127.0.7.2.2.2.1.5"},
        {10, SignatureAlgorithm::RsaPssSha512, 11, false, "RSA PSS SHA-512", "0.4.0.127.0.7.2.2.2.1.6"},
    };
    EXPECT_EQ(AlgorithmCount(), 11);
    for (const auto& row : rows) {
        const AlgorithmIndex index{row.index};
        EXPECT_EQ(static_cast<int>(row.code), row.number);
        EXPECT_EQ(AlgorithmFromIndex(index), row.code);
        EXPECT_EQ(AlgorithmNameFromIndex(index), row.name);
        // The result can also be empty, as checked further down, because index 0 is a valid answer
        // and cannot stand for "not found".
        EXPECT_EQ(IndexFromAlgorithm(row.code), index);
        EXPECT_EQ(AlgorithmName(row.code), row.name);
        EXPECT_EQ(AlgorithmOid(row.code), row.oid);
        EXPECT_EQ(IsEcdsaIndex(index), row.ecdsa);
        EXPECT_EQ(IsEcdsaAlgorithm(row.code), row.ecdsa);
        EXPECT_EQ(IsRsaAlgorithm(row.code), !row.ecdsa);
    }
    // Valid indexes end at 10, so 11 is the first one past the end.
    for (const int outside : {-1, 11, 100}) {
        EXPECT_EQ(AlgorithmFromIndex(AlgorithmIndex{outside}), SignatureAlgorithm::None);
        EXPECT_EQ(AlgorithmNameFromIndex(AlgorithmIndex{outside}), "Unknown");
        EXPECT_FALSE(IsEcdsaIndex(AlgorithmIndex{outside}));
    }
    // Codes run from 1 to 11, which makes 0 and 12 the nearest invalid ones. Such a code is
    // neither RSA nor ECDSA, so one test being false does not imply the other family.
    for (const int number : {0, 12, -1}) {
        const auto outside = static_cast<SignatureAlgorithm>(number);
        EXPECT_FALSE(IndexFromAlgorithm(outside));
        EXPECT_EQ(AlgorithmName(outside), "Unknown");
        EXPECT_EQ(AlgorithmOid(outside), "");
        EXPECT_FALSE(IsRsaAlgorithm(outside));
        EXPECT_FALSE(IsEcdsaAlgorithm(outside));
    }
}

// Only the pairs that can sign are offered: a curve's order at least as long as the hash,
// an RSA modulus that holds the padding.
TEST(Catalogue, KeySizesThatCanSign)
{
    // The counts follow from the curve table: 16 offered curves reach 224 bits, and dropping the
    // four of that size leaves 12 for SHA-256. For PSS with SHA-512, a salt as long as the hash
    // needs 64 + 64 + 2 = 130 bytes, more than the 128 of a 1024-bit modulus, so that list starts
    // at 1280.
    const struct {
        SignatureAlgorithm algorithm;
        int hashBits;
        std::size_t offered;
        const char* first;
        const char* last;
    } rows[] = {
        {SignatureAlgorithm::EcdsaSha1, 160, 24, "Brainpool P160R1", "Brainpool P512T1"},
        {SignatureAlgorithm::EcdsaSha224, 224, 16, "Brainpool P224R1", "Brainpool P512T1"},
        {SignatureAlgorithm::EcdsaSha256, 256, 12, "Brainpool P256R1", "Brainpool P512T1"},
        {SignatureAlgorithm::EcdsaSha384, 384, 6, "NIST P-384", "Brainpool P512T1"},
        {SignatureAlgorithm::EcdsaSha512, 512, 3, "NIST P-521", "Brainpool P512T1"},
        {SignatureAlgorithm::RsaV15Sha1, 160, 6, "1024", "4096"},
        {SignatureAlgorithm::RsaV15Sha512, 512, 6, "1024", "4096"},
        {SignatureAlgorithm::RsaPssSha256, 256, 6, "1024", "4096"},
        {SignatureAlgorithm::RsaPssSha512, 512, 5, "1280", "4096"},
    };
    for (const auto& row : rows) {
        const std::vector<std::string> sizes = KeySizesFor(row.algorithm);
        EXPECT_EQ(HashBits(row.algorithm), row.hashBits) << AlgorithmName(row.algorithm);
        // Must hold before front and back are read, which is undefined on an empty vector.
        ASSERT_EQ(sizes.size(), row.offered) << AlgorithmName(row.algorithm);
        EXPECT_EQ(sizes.front(), row.first) << AlgorithmName(row.algorithm);
        EXPECT_EQ(sizes.back(), row.last) << AlgorithmName(row.algorithm);
    }
    // Pairs on both sides of each limit. In the foreign-curve texts the number has no effect:
    // "192" still signs a 224-bit hash and "256" still fails for a 256-bit one, since both resolve
    // to the 224-bit fallback curve.
    const struct {
        SignatureAlgorithm algorithm;
        const char* size;
        bool signs;
    } pairs[] = {
        {SignatureAlgorithm::EcdsaSha224, "ASN1 SECP192K1", false},
        {SignatureAlgorithm::EcdsaSha256, "Brainpool P224R1", false},
        {SignatureAlgorithm::EcdsaSha256, "NIST P-256", true},
        {SignatureAlgorithm::EcdsaSha384, "Brainpool P320T1", false},
        {SignatureAlgorithm::EcdsaSha512, "Brainpool P384R1", false},
        {SignatureAlgorithm::EcdsaSha512, "NIST P-521", true},
        // A foreign curve's text is generated on Brainpool P224R1.
        {SignatureAlgorithm::EcdsaSha224, "U. Kurve L\xC3\xA4nge: 192", true},
        {SignatureAlgorithm::EcdsaSha256, "U. Kurve L\xC3\xA4nge: 256", false},
        {SignatureAlgorithm::RsaPssSha512, "1024", false},
        {SignatureAlgorithm::RsaPssSha512, "1280", true},
        {SignatureAlgorithm::RsaV15Sha256, "", false},
        {SignatureAlgorithm::None, "1024", false},
    };
    for (const auto& pair : pairs)
        EXPECT_EQ(CanSign(pair.algorithm, pair.size), pair.signs) << AlgorithmName(pair.algorithm) << " " << pair.size;
}

// Only digits at the start count: "1536 bits" gives 1536, while "Brainpool P224R1" gives 0 despite
// the 224 inside it. Zero thus marks a text that is not an RSA size.
TEST(Catalogue, RsaKeySizeTexts)
{
    EXPECT_EQ(RsaKeySizes(), (std::vector<std::string>{"1024", "1280", "1536", "2048", "3072", "4096"}));
    EXPECT_EQ(RsaKeyBits("2048"), 2048);
    EXPECT_EQ(RsaKeyBits("1536 bits"), 1536);
    EXPECT_EQ(RsaKeyBits("Brainpool P224R1"), 0);
    EXPECT_EQ(RsaKeyBits(""), 0);
}

} // namespace
