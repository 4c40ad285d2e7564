/*
 * Checks how CCVCert reads, writes and verifies card verifiable certificates. The first tests
 * assemble certificates byte by byte from constant fields with a dummy signature, and compare
 * decoded values, trace lines and the module, code and parameters of failures. The CVCertSigned
 * tests issue real ECDSA and RSA certificates from two key hierarchies that are generated once and
 * shared by the suite, then verify them against matching and mismatching issuers. The last tests
 * read eID certificates from test data files and certificates with extensions. Trace texts and
 * error codes are compared exactly, so they count as part of the behaviour to keep.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "TestKeys.h"
#include "support/CertificateHierarchy.h"
#include "codec/CVCert.h"
#include "bytes/DataObject.h"
#include "bytes/NullStream.h"
#include "support/FileContent.h"
#include "errors/ExceptionTmpl.h"

using namespace testkeys;

namespace {

ByteString Text(const std::string& text)
{
    return ByteString(text);
}

// The fields of a DV certificate body, each as a complete data object, with a point-only
// ECDSA SHA-256 key.
const ByteString ProfileId = Tlv(0x5F29, {0x00});
// One tag byte, one length byte and eleven characters: the 13 bytes that the leftover test below
// counts when this field is appended to a body.
const ByteString Car = Tlv(0x42, Text("DECVCA00001"));
// The OID names ECDSA with SHA-256. Only the point (0x86) follows, with no curve parameters, so
// the key can be decoded but cannot verify anything by itself.
const ByteString PublicKey = Tlv(0x7F49, Hex("06 0A 04007F00070202020203") + Tlv(0x86, Point()));
const ByteString Chr = Tlv(0x5F20, Text("DEDV000001"));
// The byte 0x81 is 1000 0001 in binary: the top two bits 10 give the role of a domestic DV, the
// lowest bit the right to data group 3, and the clear bit beside it withholds data group 4.
const ByteString Chat = Tlv(0x7F4C, Hex("06 09 04007F000703010201 53 01 81"));
// Dates hold one decimal digit per byte, as YYMMDD: 02 06 01 02 01 06 is 2026-12-16, and the
// expiration below is 2027-12-31.
const ByteString Effective = Tlv(0x5F25, Hex("02 06 01 02 01 06"));
const ByteString Expiration = Tlv(0x5F24, Hex("02 07 01 02 03 01"));
// Namespace constants of one file are initialised from top to bottom, so this sum has to stand
// below the fields it joins.
const ByteString Body = ProfileId + Car + PublicKey + Chr + Chat + Effective + Expiration;
// 128 hex digits make 64 bytes of 0xAA, the length of r and s on a 256-bit curve. It signs
// nothing, which is enough for tests that only decode.
const ByteString Signature = Hex(std::string(128, 'A'));

// The body and the signature each get their own tag inside 0x7F21. Lengths are computed here, so a
// case that needs an unusual length field has to write its bytes out itself.
ByteString Certificate(const ByteString& body, const ByteString& signature = Signature)
{
    return Tlv(0x7F21, Tlv(0x7F4E, body) + Tlv(0x5F37, signature));
}

// A line break at the end of the trace yields no additional empty entry, so the result can be
// compared with a plain list.
std::vector<std::string> Lines(const std::ostringstream& trace)
{
    std::vector<std::string> lines;
    std::istringstream in(trace.str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(CVCertDecode, ReadsEveryFieldAndTracesEachStep)
{
    std::ostringstream trace;
    CCVCert cert(trace);
    cert.Decode(Certificate(Body));

    EXPECT_EQ(cert.GetProfileIdentifier(), 0);
    EXPECT_EQ(cert.GetCAR(), "DECVCA00001");
    EXPECT_EQ(cert.GetCHR(), "DEDV000001");
    EXPECT_EQ(cert.HolderAuth().GetRole(), RoleDomesticDV);
    EXPECT_TRUE(cert.HolderAuth().GetAccessDG3());
    EXPECT_FALSE(cert.HolderAuth().GetAccessDG4());
    EXPECT_EQ(cert.EffectiveDate().Encode(), Hex("02 06 01 02 01 06"));
    EXPECT_EQ(cert.ExpirationDate().Encode(), Hex("02 07 01 02 03 01"));
    EXPECT_EQ(cert.PublicKey().GetAlgorithm(), SignatureAlgorithm::EcdsaSha256);
    EXPECT_TRUE(cert.PublicKey().IsPointOnly());
    // The body is returned without its own tag and length, just as the constant was put together.
    EXPECT_EQ(cert.GetBody(), Body);
    EXPECT_EQ(cert.GetSignature(), Signature);
    EXPECT_FALSE(cert.IsRequestForm());

    // The order is part of the check: body and signature are located first, and only then are the
    // fields inside the body read. The texts must match letter for letter, spelling included.
    const std::vector<std::string> expected{
        "0x7F21 Certificate tag found",
        "0x7F4E Certifiacte body tag found",
        "0x5F37 Certificate signature tag found",
        "0x5F29 Certifiacte profile id tag found",
        "0x42 Certifiacte authority reference tag found",
        "0x7F49 Certifiacte public key tag found",
        "ECDSA key present",
        "Only public point present",
        "0x5F20 Certifiacte holder reference tag found",
        "0x7F4C Certifiacte holder authorization tag found",
        "0x06 OID tag found",
        "Certificate holder authorization OID valid",
        "0x53 Discretionary data tag found",
        "0x5F25 Certifiacte effective date tag found",
        "0x5F24 Certifiacte expiration date tag found",
    };
    EXPECT_EQ(Lines(trace), expected);
}

TEST(CVCertDecode, AcceptsWhatTheFormatLeavesOpen)
{
    // Each case departs from the usual form in one way that decoding has to tolerate. In the last
    // one, 0x84 announces four length bytes: three zeros and the body size. The cast keeps only
    // the low byte, so this case works while Body has at most 255 bytes.
    const struct {
        const char* name;
        ByteString bytes;
        int profileIdentifier;
    } cases[] = {
        {"bytes after the certificate", Certificate(Body) + Hex("00 01 02"), 0},
        {"bytes after the signature", Tlv(0x7F21, Tlv(0x7F4E, Body) + Tlv(0x5F37, Signature) + Hex("9000")), 0},
        {"profile identifier 1", Certificate(Tlv(0x5F29, {0x01}) + Car + PublicKey + Chr + Chat + Effective + Expiration), 1},
        {"a four-byte length field",
         Tlv(0x7F21, Hex("7F4E 84 000000") + ByteString{static_cast<std::uint8_t>(Body.size())} + Body +
                         Tlv(0x5F37, Signature)),
         0},
    };
    for (const auto& c : cases) {
        std::ostringstream trace;
        CCVCert cert(trace);
        EXPECT_NO_THROW(cert.Decode(c.bytes)) << c.name;
        EXPECT_EQ(cert.GetProfileIdentifier(), c.profileIdentifier) << c.name;
        EXPECT_EQ(cert.GetCHR(), "DEDV000001") << c.name;
        // The signature must come out unchanged, without the additional bytes that follow it in
        // two of the cases.
        EXPECT_EQ(cert.GetSignature(), Signature) << c.name;
    }
}

TEST(CVCertDecode, ReferencesEndAtTheFirstZeroByte)
{
    std::ostringstream trace;
    CCVCert cert(trace);
    // In the CAR 44 45 00 41 the zero byte ends the text after "DE", and the 0x41 behind it is
    // dropped. The CHR 44 45 56 31 00 00 shows the same with zeros used as padding.
    cert.Decode(Certificate(ProfileId + Tlv(0x42, Hex("4445 00 41")) + PublicKey + Tlv(0x5F20, Hex("4445 5631 00 00")) +
                            Chat + Effective + Expiration));
    EXPECT_EQ(cert.GetCAR(), "DE");
    EXPECT_EQ(cert.GetCHR(), "DEV1");
}

// Three codes are told apart. Code 9 means that another field stands where a given tag is
// expected, or that the profile identifier is not one byte long; its parameter is the tag in
// lower-case hex. Code 10 means that bytes remain after the last field, with their count as
// parameter. Code 11 means that the input ends too early or a length cannot be used, and it has no
// parameters.
TEST(CVCertDecode, MalformedCertificatesRaiseTheCodeAndParameterOfTheirFault)
{
    const ByteString sig = Tlv(0x5F37, Signature);
    // Fields are expected at fixed positions, so a swapped pair is reported as the first tag
    // missing from its place. A missing expiration date gives code 11 rather than 9, because
    // nothing follows it that could be mistaken for it. The length field of five bytes is refused
    // although its value is only 16.
    const struct {
        const char* name;
        ByteString bytes;
        int code;
        std::vector<std::string> parameters;
        const char* lastTrace; // nullptr: no trace line for the failure
    } cases[] = {
        {"body first", Tlv(0x7F4E, Body) + sig, 9, {"0x7f21"}, "0x7F21 Certificate tag not found"},
        {"signature before body", Tlv(0x7F21, sig + Tlv(0x7F4E, Body)), 9, {"0x7f4e"},
         "0x7F4E Certifiacte body tag not found"},
        {"no signature", Tlv(0x7F21, Tlv(0x7F4E, Body) + Car), 9, {"0x5f37"},
         "0x5F37 Certificate signature tag not found"},
        {"no profile identifier", Certificate(Car + PublicKey + Chr + Chat + Effective + Expiration), 9, {"0x5f29"},
         "0x5F29 Certifiacte profile id tag not found"},
        {"profile identifier of two bytes",
         Certificate(Tlv(0x5F29, {0x00, 0x00}) + Car + PublicKey + Chr + Chat + Effective + Expiration), 9,
         {"0x5f29"}, "0x5F29 Certifiacte profile id tag not found"},
        {"empty profile identifier",
         Certificate(Tlv(0x5F29, {}) + Car + PublicKey + Chr + Chat + Effective + Expiration), 9, {"0x5f29"},
         "0x5F29 Certifiacte profile id tag not found"},
        {"no CAR", Certificate(ProfileId + PublicKey + Chr + Chat + Effective + Expiration), 9, {"0x42"},
         "0x42 Certifiacte authority reference tag not found"},
        {"CHR before public key", Certificate(ProfileId + Car + Chr + PublicKey + Chat + Effective + Expiration), 9,
         {"0x7f49"}, "0x7F49 Certifiacte public key tag not found"},
        {"no CHR", Certificate(ProfileId + Car + PublicKey + Chat + Effective + Expiration), 9, {"0x5f20"},
         "0x5F20 Certifiacte holder reference tag not found"},
        {"dates before CHAT", Certificate(ProfileId + Car + PublicKey + Chr + Effective + Expiration + Chat), 9,
         {"0x7f4c"}, "0x7F4C Certifiacte holder authorization tag not found"},
        {"expiration before effective date",
         Certificate(ProfileId + Car + PublicKey + Chr + Chat + Expiration + Effective), 9, {"0x5f25"},
         "0x5F25 Certifiacte effective date tag not  found"},
        {"effective date twice", Certificate(ProfileId + Car + PublicKey + Chr + Chat + Effective + Effective), 9,
         {"0x5f24"}, "0x5F24 Certifiacte expiration date tag not found"},
        {"no expiration date", Certificate(ProfileId + Car + PublicKey + Chr + Chat + Effective), 11, {}, nullptr},
        {"one byte after the expiration date", Certificate(Body + Hex("00")), 10, {"1"},
         "Error: 1 bytes left in buffer"},
        {"a field after the expiration date", Certificate(Body + Car), 10, {"13"}, "Error: 13 bytes left in buffer"},
        {"body length past the certificate", Tlv(0x7F21, Hex("7F4E 82 FFFF") + Body), 11, {}, nullptr},
        {"length field of five bytes", Tlv(0x7F21, Hex("7F4E 85 0000000010") + Body + sig), 11, {}, nullptr},
        {"empty input", {}, 11, {}, nullptr},
    };
    // A new trace and certificate per case keep the last line and the fields of one failure out of
    // the next.
    for (const auto& c : cases) {
        std::ostringstream trace;
        CCVCert cert(trace);
        const Failure failure = FailureOf([&] { cert.Decode(c.bytes); });
        EXPECT_EQ(failure.module, "CCVCert") << c.name;
        EXPECT_EQ(failure.code, c.code) << c.name;
        EXPECT_EQ(failure.parameters, c.parameters) << c.name;
        // Failures with code 11 must not end the trace with a message that blames a missing tag.
        if (c.lastTrace)
            EXPECT_EQ(LastLine(trace), c.lastTrace) << c.name;
        else
            EXPECT_EQ(LastLine(trace).find("not found"), std::string::npos) << c.name;
    }
}

TEST(CVCertDecode, LeftoverBytesAreNamedInTheEnglishMessage)
{
    std::ostringstream trace;
    CCVCert cert(trace);
    // The count has to reach the readable message too, not only the parameter list.
    const Failure failure = FailureOf([&] { cert.Decode(Certificate(Body + Hex("00"))); });
    EXPECT_NE(failure.english.find("1 byte(s)"), std::string::npos) << failure.english;
}

TEST(CVCertDecode, MemberErrorsPassThrough)
{
    // A fault inside a field keeps the module and code of the class that found it, so callers see
    // CCVDate or CKeyHolder instead of a general certificate error. The CHAT is the exception in
    // this table: its missing OID is reported under CCVCert with code 9.
    const struct {
        const char* name;
        ByteString body;
        const char* module;
        int code;
    } cases[] = {
        {"date of five bytes", ProfileId + Car + PublicKey + Chr + Chat + Tlv(0x5F25, Hex("0206010201")) + Expiration,
         "CCVDate", 9},
        {"CHAT without OID", ProfileId + Car + PublicKey + Chr + Tlv(0x7F4C, Hex("53 01 80")) + Effective + Expiration,
         "CCVCert", 9},
        {"public key without OID", ProfileId + Car + Tlv(0x7F49, Tlv(0x86, Point())) + Chr + Chat + Effective + Expiration,
         "CKeyHolder", 15},
    };
    for (const auto& c : cases) {
        std::ostringstream trace;
        CCVCert cert(trace);
        const Failure failure = FailureOf([&] { cert.Decode(Certificate(c.body)); });
        EXPECT_EQ(failure.module, c.module) << c.name;
        EXPECT_EQ(failure.code, c.code) << c.name;
    }
}

TEST(CVCertDecode, EveryTruncationFailsWithCode11)
{
    const ByteString whole = Certificate(Body);
    // The full length as result means that no shorter prefix was accepted. The length of the outer
    // 0x7F21 object covers every byte, so a cut at any place leaves it incomplete.
    EXPECT_EQ(FirstTruncationNotRefused<CCVCert>(whole), whole.size());
}

// Certificates signed with generated keys: an ECDSA and an RSA hierarchy.
class CVCertSigned : public ::testing::Test {
protected:
    // Runs once for the whole suite, because generating keys, RSA keys above all, is slow. The
    // directory has to exist before the hierarchies that are given it.
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<TemporaryDirectory>();
        RandomGenerator random;
        s_ec = std::make_unique<CertificateHierarchy>(random, *s_dir, SignatureAlgorithm::EcdsaSha256,
                                                      HierarchyReferences{}, "ec");
        s_rsa = std::make_unique<CertificateHierarchy>(random, *s_dir, SignatureAlgorithm::RsaV15Sha256,
                                                       HierarchyReferences{}, "rsa");
    }
    static void TearDownTestSuite()
    {
        // The reverse of the setup: the hierarchies go before the directory that they were given.
        s_ec.reset();
        s_rsa.reset();
        s_dir.reset();
    }

    // The hierarchy of the algorithm's family.
    static const CertificateHierarchy& Of(SignatureAlgorithm algorithm) { return IsRsaAlgorithm(algorithm) ? *s_rsa : *s_ec; }
    // Returned by value, so a test can change names in its copy without affecting the hierarchy
    // that other tests share.
    static CertificateFields CvcaFields(SignatureAlgorithm algorithm) { return Of(algorithm).cvcaFields; }
    static CertificateFields DvFields(SignatureAlgorithm algorithm) { return Of(algorithm).dvFields; }

    static std::unique_ptr<TemporaryDirectory> s_dir;
    static std::unique_ptr<CertificateHierarchy> s_ec, s_rsa;
    // Not static: GoogleTest makes a new fixture object for each test, so trace lines do not carry
    // over between tests.
    std::ostringstream m_trace;
};

std::unique_ptr<TemporaryDirectory> CVCertSigned::s_dir;
std::unique_ptr<CertificateHierarchy> CVCertSigned::s_ec, CVCertSigned::s_rsa;

TEST_F(CVCertSigned, DecodeOfEncodeReproducesEveryFieldAndVerifies)
{
    const struct {
        const char* name;
        SignatureAlgorithm algorithm;
        // Both key pairs are needed: the CVCA's key signs its own certificate and the DV's, and
        // the DV's key is the one certified.
        KeyFiles cvca, dv;
    } cases[] = {
        {"ECDSA", SignatureAlgorithm::EcdsaSha256, s_ec->cvcaKey, s_ec->dvKey},
        {"RSA", SignatureAlgorithm::RsaV15Sha256, s_rsa->cvcaKey, s_rsa->dvKey},
    };
    for (const auto& c : cases) {
        CCVCert cvca(m_trace);
        // The first key pair belongs to the holder and the second signs; passing the same pair
        // twice makes the certificate self-signed.
        Prepare(cvca, CvcaFields(c.algorithm), c.cvca, c.cvca);
        // Set before Encode, since the signature covers the rights. Only data group 4 is granted,
        // so mixing up the two rights would show in the checks below.
        cvca.HolderAuth().SetAccessDG4(true);
        const ByteString cvcaBytes = cvca.Encode();

        CCVCert decodedCvca(m_trace);
        decodedCvca.Decode(cvcaBytes);
        EXPECT_EQ(decodedCvca.GetProfileIdentifier(), 0) << c.name;
        EXPECT_EQ(decodedCvca.GetCAR(), "DECVCA00001") << c.name;
        EXPECT_EQ(decodedCvca.GetCHR(), "DECVCA00001") << c.name;
        EXPECT_EQ(decodedCvca.HolderAuth().GetRole(), RoleCVCA) << c.name;
        EXPECT_FALSE(decodedCvca.HolderAuth().GetAccessDG3()) << c.name;
        EXPECT_TRUE(decodedCvca.HolderAuth().GetAccessDG4()) << c.name;
        EXPECT_EQ(decodedCvca.EffectiveDate().Encode(), cvca.EffectiveDate().Encode()) << c.name;
        EXPECT_EQ(decodedCvca.ExpirationDate().Encode(), cvca.ExpirationDate().Encode()) << c.name;
        EXPECT_EQ(decodedCvca.PublicKey().GetAlgorithm(), c.algorithm) << c.name;
        EXPECT_EQ(decodedCvca.PublicKey().Encode(), cvca.PublicKey().Encode()) << c.name;
        EXPECT_EQ(decodedCvca.GetBody(), cvca.GetBody()) << c.name;
        EXPECT_EQ(decodedCvca.GetSignature(), cvca.GetSignature()) << c.name;
        // Encoding the decoded object again must give the same bytes, which shows that reading
        // lost or reordered nothing.
        EXPECT_EQ(decodedCvca.EncodeBody(), cvca.GetBody()) << c.name;
        // CAR and CHR are equal in a self-signed certificate, so it can serve as its own issuer.
        EXPECT_TRUE(decodedCvca.Verify(decodedCvca)) << c.name;

        CCVCert dv(m_trace);
        dv.Decode(Issue(DvFields(c.algorithm), c.dv, c.cvca));
        // An ECDSA DV carries only its point, while an RSA key is not in point-only form.
        // Verifying the DV needs the parameters of its issuer's key, not its own.
        EXPECT_EQ(dv.PublicKey().IsPointOnly(), IsEcdsaAlgorithm(c.algorithm)) << c.name;
        EXPECT_TRUE(dv.Verify(decodedCvca)) << c.name;
        EXPECT_FALSE(decodedCvca.Verify(dv)) << c.name; // DV's CHR is not the CVCA's CAR
    }
}

TEST_F(CVCertSigned, WrittenBytesFollowTheBodyTable)
{
    CCVCert cert(m_trace);
    Prepare(cert, DvFields(SignatureAlgorithm::EcdsaSha256), s_ec->dvKey, s_ec->cvcaKey);
    const ByteString bytes = cert.Encode();
    const ByteString body = cert.GetBody();
    // Built by hand from the parts, so a change in the order or tags of the body is noticed even
    // if Encode and Decode changed together. Car and Chr are the constants from above, which ties
    // the hierarchy's default references to the same names.
    const ByteString expected = Tlv(0x5F29, {0x00}) + Car + Tlv(0x7F49, cert.PublicKey().Encode()) + Chr +
        Tlv(0x7F4C, cert.HolderAuth().Encode()) + Tlv(0x5F25, cert.EffectiveDate().Encode()) +
        Tlv(0x5F24, cert.ExpirationDate().Encode());
    EXPECT_EQ(body, expected);
    EXPECT_EQ(bytes, Certificate(body, cert.GetSignature()));
    // Two numbers of 32 bytes each for a 256-bit curve, without a DER wrapping.
    EXPECT_EQ(cert.GetSignature().size(), 64u);
}

TEST_F(CVCertSigned, EmptyReferencesAreLeftOut)
{
    CertificateFields fields = DvFields(SignatureAlgorithm::RsaV15Sha256);
    fields.car.clear();
    fields.chr.clear();
    CCVCert cert(m_trace);
    Prepare(cert, fields, s_rsa->dvKey, s_rsa->cvcaKey);
    // An empty reference removes its whole field, tag included, rather than leaving one of length
    // zero.
    EXPECT_EQ(TagsOf(cert.EncodeBody()), (std::vector<std::uint16_t>{0x5F29, 0x7F49, 0x7F4C, 0x5F25, 0x5F24}));

    // Without a CAR the certificate cannot be read back.
    CCVCert decoded(m_trace);
    const Failure failure = FailureOf([&] { decoded.Decode(cert.Encode()); });
    EXPECT_EQ(failure.code, 9);
    EXPECT_EQ(failure.parameters, std::vector<std::string>{"0x42"});
}

TEST_F(CVCertSigned, ProfileIdentifierIsWrittenAsItsLowByte)
{
    CCVCert cert(m_trace);
    Prepare(cert, DvFields(SignatureAlgorithm::RsaV15Sha256), s_rsa->dvKey, s_rsa->cvcaKey);
    cert.SetProfileIdentifier(0x101);
    // 0x101 loses its high byte and is written as 01. The four bytes compared are the two-byte
    // tag, the length and this value.
    EXPECT_EQ(cert.EncodeBody().Sub(0, 4), Hex("5F29 01 01"));
}

// Verify answers false, without throwing, when names, keys, contents or signature lengths do not
// fit. A key that lacks its curve is another matter and raises an error, as the next test shows.
TEST_F(CVCertSigned, VerifyReportsMismatchesAsFalse)
{
    CCVCert cvca(m_trace);
    cvca.Decode(Issue(CvcaFields(SignatureAlgorithm::EcdsaSha256), s_ec->cvcaKey, s_ec->cvcaKey));
    const ByteString dvBytes = Issue(DvFields(SignatureAlgorithm::EcdsaSha256), s_ec->dvKey, s_ec->cvcaKey);

    // Another trust point with the same reference but another key.
    CCVCert otherCvca(m_trace);
    otherCvca.Decode(Issue(CvcaFields(SignatureAlgorithm::EcdsaSha256), s_ec->dvKey, s_ec->dvKey));

    CCVCert renamedCvca(m_trace);
    CertificateFields renamed = CvcaFields(SignatureAlgorithm::EcdsaSha256);
    // Both references change while the key stays, so the signature would still fit and only the
    // comparison of names can make Verify fail.
    renamed.car = renamed.chr = "DECVCA00002";
    renamedCvca.Decode(Issue(renamed, s_ec->cvcaKey, s_ec->cvcaKey));

    // Decode does not check signatures, so altered certificates still read.
    auto altered = [&](std::size_t position) {
        // Works on a copy and flips one bit of a value, never of a tag or length, so that the
        // result can still be decoded.
        ByteString bytes = dvBytes;
        bytes[position] ^= 0x01;
        return bytes;
    };
    const std::size_t lastSignatureByte = dvBytes.size() - 1;
    const std::string dvText = dvBytes.ToText();
    // The fourth character of the CHR: flipping its lowest bit turns V (0x56) into W (0x57). The
    // name stays readable and the CAR stays correct, so the failure must come from the signature.
    const std::size_t chrByte = dvText.find("DEDV") + 3;

    // The same body with another signature value.
    CCVCert original(m_trace);
    original.Decode(dvBytes);
    auto resigned = [&](const ByteString& signature) {
        return Certificate(original.GetBody(), signature);
    };

    const struct {
        const char* name;
        ByteString dv;
        // A reference, so the issuers declared above have to outlive the table.
        const CCVCert& issuer;
    } cases[] = {
        {"other issuer key", dvBytes, otherCvca},
        {"signature one byte short", resigned(original.GetSignature().Sub(0, 63)), cvca},
        {"signature one byte long", resigned(original.GetSignature() + Hex("00")), cvca},
        {"empty signature", resigned({}), cvca},
        {"issuer CHR differs from the CAR", dvBytes, renamedCvca},
        {"altered signature", altered(lastSignatureByte), cvca},
        {"altered body", altered(chrByte), cvca},
    };
    for (const auto& c : cases) {
        std::ostringstream trace;
        CCVCert dv(trace);
        dv.Decode(c.dv);
        // Starts as true so that a call that throws before assigning cannot pass for a false
        // result.
        bool verified = true;
        EXPECT_NO_THROW(verified = dv.Verify(c.issuer)) << c.name;
        EXPECT_FALSE(verified) << c.name;
    }

    // An RSA signature longer than the modulus.
    CCVCert rsaCvca(m_trace);
    rsaCvca.Decode(Issue(CvcaFields(SignatureAlgorithm::RsaV15Sha256), s_rsa->cvcaKey, s_rsa->cvcaKey));
    CCVCert rsaDv(m_trace);
    rsaDv.Decode(Issue(DvFields(SignatureAlgorithm::RsaV15Sha256), s_rsa->dvKey, s_rsa->cvcaKey));
    CCVCert oversized(m_trace);
    // 260 hex digits make a signature of 130 bytes, which has to give false like the ECDSA lengths
    // above.
    oversized.Decode(Certificate(rsaDv.GetBody(), Hex(std::string(2 * 130, 'F'))));
    bool verified = true;
    EXPECT_NO_THROW(verified = oversized.Verify(rsaCvca));
    EXPECT_FALSE(verified);

    // A separate stream lets the last line be checked: a mismatch of names is traced with its
    // reason.
    std::ostringstream trace;
    CCVCert dv(trace);
    dv.Decode(dvBytes);
    EXPECT_FALSE(dv.Verify(renamedCvca));
    EXPECT_EQ(LastLine(trace),
              "The certificate holder reference and the certificate authority reference are not identical");
    ASSERT_EQ(dv.GetCHR(), "DEDV000001");
}

TEST_F(CVCertSigned, VerifyWithAnIssuerKnownOnlyAsAPointRaisesTheKeyError)
{
    CCVCert dv(m_trace);
    dv.Decode(Issue(DvFields(SignatureAlgorithm::EcdsaSha256), s_ec->dvKey, s_ec->cvcaKey));
    CertificateFields isFields = DvFields(SignatureAlgorithm::EcdsaSha256);
    isFields.car = "DEDV000001";
    isFields.chr = "DEIS000001";
    CCVCert is(m_trace);
    // The inspection system borrows the CVCA's key pair as its own, since only the signing key,
    // that of the DV, matters here.
    is.Decode(Issue(isFields, s_ec->cvcaKey, s_ec->dvKey));

    // The names match, so the check gets as far as the key. A point without its curve cannot
    // decide whether the signature is good, and the result is an error instead of false.
    const Failure failure = FailureOf([&] { is.Verify(dv); });
    EXPECT_EQ(failure.module, "CKeyHolder");
    EXPECT_EQ(failure.code, 14);

    CCVCert cvca(m_trace);
    cvca.Decode(Issue(CvcaFields(SignatureAlgorithm::EcdsaSha256), s_ec->cvcaKey, s_ec->cvcaKey));
    // Whoever checks a chain has to hand the curve down from the CVCA in this way before a DV with
    // a bare point can act as issuer.
    dv.PublicKey().SetDomainParameters(cvca.PublicKey().GetDomainParameters());
    EXPECT_TRUE(is.Verify(dv));
}

TEST_F(CVCertSigned, EncodeWithoutPrivateKeyRaisesTheKeyHolderError)
{
    CCVCert cert(m_trace);
    Prepare(cert, DvFields(SignatureAlgorithm::RsaV15Sha256), s_rsa->dvKey, s_rsa->cvcaKey);
    // The failed load returns false and also drops the signing key that Prepare had set, so Encode
    // cannot go on signing with the earlier one.
    EXPECT_FALSE(cert.SigningKey().LoadPrivateKeyFile(*s_dir / "missing.pkcs8"));
    const Failure failure = FailureOf([&] { cert.Encode(); });
    EXPECT_EQ(failure.module, "CKeyHolder");
    EXPECT_EQ(failure.code, 10);
}

// A body of 255 bytes is written in the DER form 0x81 0xFF. A certificate whose body length
// stands in the longer form 0x82 0x00 0xFF (as older files have it) verifies over the
// bytes as they stand.
TEST_F(CVCertSigned, BodyOf255BytesAndForeignLengthForms)
{
    CCVCert cert(m_trace);
    Prepare(cert, DvFields(SignatureAlgorithm::RsaV15Sha256), s_rsa->dvKey, s_rsa->cvcaKey);
    std::string chr = "DE";
    // Each X lengthens the body by one byte as long as the length field of the CHR does not grow
    // itself. The assertion after the loop catches a start above 255 or a step past it.
    while (cert.EncodeBody().size() < 255) {
        chr += "X";
        cert.SetCHR(chr);
    }
    ASSERT_EQ(cert.EncodeBody().size(), 255u);
    const ByteString bytes = cert.Encode();
    // The outer object is longer than 255 bytes, so its header takes five: 7F 21 82 and two length
    // bytes. The body's header starts at offset 5, where 81 FF gives the length 255 in the
    // shortest form.
    EXPECT_EQ(bytes.Sub(5, 4), Hex("7F4E 81 FF"));

    CCVCert cvca(m_trace);
    cvca.Decode(Issue(CvcaFields(SignatureAlgorithm::RsaV15Sha256), s_rsa->cvcaKey, s_rsa->cvcaKey));
    CCVCert ours(m_trace);
    ours.Decode(bytes);
    EXPECT_TRUE(ours.Verify(cvca));

    // The same body in the longer length form, signed over those bytes.
    const ByteString longerSigned = Hex("7F4E 82 00FF") + cert.GetBody();
    // Signs the bytes directly, because Encode would write the length in the short form.
    CCVSignKeyHolder signer(m_trace);
    signer.SetAlgorithm(SignatureAlgorithm::RsaV15Sha256);
    ASSERT_TRUE(signer.LoadPrivateKeyFile(s_rsa->cvcaKey.privateKey));
    const ByteString older = Tlv(0x7F21, longerSigned + Tlv(0x5F37, signer.Sign(longerSigned)));
    CCVCert theirs(m_trace);
    theirs.Decode(older);
    // The contents are equal in both forms; only the signed data keeps the header as it was read.
    EXPECT_EQ(theirs.GetBody(), cert.GetBody());
    EXPECT_EQ(theirs.GetSignedData(), longerSigned);
    EXPECT_TRUE(theirs.Verify(cvca));

    // A signature over the other form of the same body does not verify.
    CCVCert mixed(m_trace);
    // Fails only if Verify uses the header it read; writing the length anew in the short form
    // would make this signature fit.
    mixed.Decode(Tlv(0x7F21, longerSigned + Tlv(0x5F37, ours.GetSignature())));
    EXPECT_FALSE(mixed.Verify(cvca));
}

// Certificates of the eID types made by cvc-create: each decodes with its type, role and
// rights, and its body encodes again to the bytes it was read from.
TEST(CVCert, EidCertificatesOfOpenPaceEncodeAgainTheirBody)
{
    // The role is independent of the terminal type: the end certificates of the authentication and
    // signature types have the same role value as an inspection system. The rights are listed as
    // option names, and their order is compared too.
    const struct {
        const char* file;
        TerminalType type;
        std::uint8_t role;
        std::vector<std::string> rights;
        std::size_t extensions;
    } cases[] = {
        {"at_dv.cvcert", TerminalType::AuthenticationTerminal, RoleDomesticDV,
         {"verify-age", "rid", "install-cert", "read-dg1", "read-dg2", "read-dg4", "write-dg17"}, 0},
        {"at_term.cvcert", TerminalType::AuthenticationTerminal, RoleInspectionSystem, {"verify-age", "read-dg4"}, 0},
        {"at_term_desc.cvcert", TerminalType::AuthenticationTerminal, RoleInspectionSystem, {"rid", "read-dg1"}, 1},
        {"st_cvca.cvcert", TerminalType::SignatureTerminal, RoleCVCA, {"gen-sig", "gen-qualified-sig"}, 0},
        {"st_dv.cvcert", TerminalType::SignatureTerminal, RoleForeignDV, {"gen-sig", "gen-qualified-sig"}, 0},
        {"st_term.cvcert", TerminalType::SignatureTerminal, RoleInspectionSystem, {"gen-sig"}, 0},
        {"ec_dv.cvcert", TerminalType::InspectionSystem, RoleDomesticDV, {}, 0},
    };
    for (const auto& c : cases) {
        const ByteString bytes = ReadBytes(std::string(KESTRUM_TEST_DATA "/openpace/") + c.file);
        // The trace is not examined in this test.
        NullStream trace;
        CCVCert certificate(trace);
        certificate.Decode(bytes);
        EXPECT_EQ(certificate.HolderAuth().GetTerminalType(), c.type) << c.file;
        EXPECT_EQ(certificate.HolderAuth().GetRole(), c.role) << c.file;
        EXPECT_EQ(RightOptions(c.type, certificate.HolderAuth().GetRights()), c.rights) << c.file;
        EXPECT_EQ(certificate.Extensions().Get().size(), c.extensions) << c.file;
        // Also covers the certificate with an extension, which has to be written back into the
        // body.
        EXPECT_EQ(certificate.EncodeBody(), certificate.GetBody()) << c.file;
    }
}

TEST(CVCert, ExtensionsFollowTheDatesAndAnythingElseStaysLeftOver)
{
    // The template's length 0B is 11: five bytes for the OID object and six for the object with
    // tag 80. With its own header the extension has 13 bytes, so under the unknown tag 0x66 the
    // count left over is 15.
    const ByteString extension = Hex("73 0B 06 03 2A0304 80 04 00000001");
    // An incomplete 0x65 object counts as leftover bytes with code 10, not as input that ends too
    // early: 65 05 73 03 promises five bytes, has two, and all four are counted. Once the object
    // is complete, wrong contents give code 9.
    const struct {
        ByteString tail;
        int code; // 0: decodes
        std::string lastTrace;
    } cases[] = {
        {Tlv(0x65, extension), 0, "0x06 OID tag found"},
        {Tlv(0x65, extension) + Hex("00"), 10, "Error: 1 bytes left in buffer"},
        {Hex("65"), 10, "Error: 1 bytes left in buffer"},
        {Hex("65 05 73 03"), 10, "Error: 4 bytes left in buffer"},
        {Tlv(0x66, extension), 10, "Error: 15 bytes left in buffer"},
        {Tlv(0x65, Hex("74 00")), 9, "0x73 Discretionary data template tag not found"},
    };
    for (const auto& c : cases) {
        std::ostringstream trace;
        CCVCert certificate(trace);
        // Both paths check the code: a case that decodes must expect 0, and one that throws must
        // expect the code thrown. An unexpected success or failure therefore cannot pass
        // unnoticed.
        try {
            certificate.Decode(Certificate(Body + c.tail));
            EXPECT_EQ(c.code, 0) << c.tail.ToHex();
            EXPECT_EQ(certificate.Extensions().Encode(), extension);
            EXPECT_EQ(certificate.EncodeBody(), Body + c.tail);
        } catch (const halvern::CCVCertException& e) {
            EXPECT_EQ(e.GetCode(), c.code) << c.tail.ToHex();
        }
        // Checked after either outcome, so the trace has to end as expected for the case that
        // decodes too.
        EXPECT_EQ(Lines(trace).back(), c.lastTrace) << c.tail.ToHex();
    }
}
