/*
 * Checks how a single CV certificate or request file is described when read alone, against an
 * issuer, or with further certificates above that issuer. The fixture writes one shared set of
 * files per suite, and Describe turns their bare names into paths and runs the inspection. The
 * tests then compare the decoded fields, the signature verdicts and the error text. Some tests
 * store extra damaged files in the same folder under names of their own, so the shared files must
 * stay unchanged. Two helpers make such damage and fetch the message a decoder gives for it.
 */
#include <algorithm>
#include <cctype>
#include <exception>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "InspectionFiles.h"
#include "support/FileContent.h"
#include "errors/FailureText.h"
#include "issuing/inspection/CertificateInspection.h"
#include "keys/DomainParameters.h"

namespace {

using Kind = CertificateDescription::Kind;

// The curve id expected wherever a curve is known, whether the key carries its own domain
// parameters or takes them from a certificate above it.
constexpr CurveId BrainpoolP256r1 = 20;

// An EC trust point with domain parameters, a DV below it (a bare point), an RSA trust
// point, and requests of a DV: plain and authenticated by the trust point's key.
class CertificateInspectionTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the tests share these files and must not overwrite them.
    // In each entry the CAR comes first and the CHR second. After the dates come the name of the
    // certificate's own key and the name of the key that signs it.
    static void SetUpTestSuite()
    {
        s_files = new InspectionFiles;
        InspectionFiles& f = *s_files;
        const std::int64_t start = LocalTime(2026, 1, 1);
        const std::int64_t end = LocalTime(2028, 12, 31);
        f.Write("CVCA", {"DECVCA1", "DECVCA1", RoleCVCA, true, true, start, end, "cvca", "cvca", InspectionFiles::Ecdsa, true});
        f.Write("OTHER", {"DECVCA9", "DECVCA9", RoleCVCA, true, true, start, end, "other", "other", InspectionFiles::Ecdsa, true});
        f.Write("DV", {"DECVCA1", "DEDV1", RoleForeignDV, false, true, start, end, "dv", "cvca"});
        f.Write("IS", {"DEDV1", "DEIS1", RoleInspectionSystem, false, false, start, end, "is", "dv"});
        // Names DEDV1 as its issuer but is signed with the key "other". The CAR therefore matches
        // the DV, and only checking the signature can tell it from the genuine IS.
        f.Write("ISFORGED", {"DEDV1", "DEIS2", RoleInspectionSystem, false, false, start, end, "is", "other"});
        f.Write("RSA", {"DERSA1", "DERSA1", RoleCVCA, true, true, start, end, "rsa", "rsa", InspectionFiles::Rsa});
        // The last flag puts the public point off the curve. The signature by "cvca" still covers
        // the changed body, so the signature verifies while the key itself is in error.
        f.Write("DVOFFCURVE", {"DECVCA1", "DEDV8", RoleForeignDV, false, true, start, end, "dv", "cvca",
                               InspectionFiles::Ecdsa, false, true});
        f.WriteRequest("REQ", "DEDV2", "dv2");
        // The last two arguments are the outer CAR and the key that makes the outer signature,
        // here the trust point's.
        f.WriteRequest("AUTH", "DEDV3", "dv3", "DECVCA1", "cvca");
    }

    static void TearDownTestSuite()
    {
        delete s_files;
        s_files = nullptr;
    }

    // Takes file names without their extension. An empty issuer is passed on as an empty path,
    // which stands for no issuer; adding folder and extension to it would name a file that does
    // not exist and give an error instead.
    static CertificateDescription Describe(const std::string& name, const std::string& issuer = {},
                                           const std::vector<std::string>& above = {})
    {
        std::vector<std::string> abovePaths;
        for (const std::string& certificate : above)
            abovePaths.push_back(s_files->Path(certificate + ".cvcert"));
        return CertificateInspection(issuer.empty() ? std::string() : s_files->Path(issuer + ".cvcert"), abovePaths)
            .Describe(s_files->Path(name + ".cvcert"));
    }

    static InspectionFiles* s_files;
};

InspectionFiles* CertificateInspectionTest::s_files = nullptr;

TEST_F(CertificateInspectionTest, ATrustPointWithEveryField)
{
    const CertificateDescription cvca = Describe("CVCA");
    EXPECT_EQ(cvca.file, s_files->Path("CVCA.cvcert"));
    EXPECT_EQ(cvca.kind, Kind::Certificate);
    EXPECT_EQ(cvca.profile, 0);
    EXPECT_EQ(cvca.car, "DECVCA1");
    EXPECT_EQ(cvca.chr, "DECVCA1");
    EXPECT_EQ(cvca.role, RoleCVCA);
    EXPECT_TRUE(cvca.accessDG3);
    EXPECT_TRUE(cvca.accessDG4);
    EXPECT_EQ(cvca.effective, LocalTime(2026, 1, 1));
    EXPECT_EQ(cvca.expiry, LocalTime(2028, 12, 31));
    // An ECDSA signature in plain form is r and s side by side, 32 bytes each on a 256-bit curve,
    // which makes 64.
    EXPECT_EQ(cvca.signatureLength, 64u);

    const PublicKeyDescription& key = cvca.publicKey;
    EXPECT_EQ(key.algorithm, InspectionFiles::Ecdsa);
    EXPECT_TRUE(key.domainParameters);
    EXPECT_EQ(key.curve, BrainpoolP256r1);
    EXPECT_FALSE(key.curveFromIssuer);
    // The point is given as hex text, so the first byte takes two characters. 04 marks an
    // uncompressed point, and the size check below makes sure that coordinates follow it.
    EXPECT_EQ(key.point.substr(0, 2), "04");
    EXPECT_GT(key.point.size(), 2u);
    EXPECT_GT(key.bits, 0);

    // Self-signed: checked against itself.
    EXPECT_EQ(cvca.signature.verdict, Verdict::Valid);
    EXPECT_EQ(cvca.signature.issuer, "DECVCA1");
    EXPECT_TRUE(cvca.signature.carMatches);
    EXPECT_FALSE(cvca.error) << cvca.error.Reason();
    // The trace is optional and is dereferenced on the next line, so the test has to stop here if
    // there is none.
    ASSERT_TRUE(cvca.trace);
    EXPECT_EQ(cvca.trace->front(), "0x7F21 Certificate tag found");
    EXPECT_TRUE(cvca.IsSound());
}

TEST_F(CertificateInspectionTest, ABarePointBorrowsTheIssuersCurve)
{
    // Read alone, a bare point leaves the curve empty. That is no error, and the description still
    // counts as sound.
    const CertificateDescription alone = Describe("DV");
    EXPECT_EQ(alone.role, RoleForeignDV);
    EXPECT_FALSE(alone.accessDG3);
    EXPECT_FALSE(alone.publicKey.domainParameters);
    EXPECT_FALSE(alone.publicKey.curve);
    // Not self-signed and no issuer: nothing to check.
    EXPECT_EQ(alone.signature.verdict, Verdict::NotApplicable);
    EXPECT_TRUE(alone.IsSound());

    const CertificateDescription checked = Describe("DV", "CVCA");
    EXPECT_EQ(checked.publicKey.curve, BrainpoolP256r1);
    EXPECT_TRUE(checked.publicKey.curveFromIssuer);
    EXPECT_EQ(checked.signature.verdict, Verdict::Valid);
    EXPECT_EQ(checked.signature.issuer, "DECVCA1");
}

// Once an issuer is given, the signature is checked against that issuer, even for a self-signed
// subject: RSA verifies against itself, but under CVCA the verdict is Invalid and the CAR DERSA1
// does not match DECVCA1.
TEST_F(CertificateInspectionTest, SignatureVerdictsAgainstAnIssuer)
{
    struct Case {
        const char* subject;
        const char* issuer;
        Verdict verdict;
        bool carMatches;
        const char* reason;
    };
    const Case cases[] = {
        {"DV", "CVCA", Verdict::Valid, true, ""},
        {"DV", "OTHER", Verdict::Invalid, false, ""},
        // The DV's key is a bare point, and so is the IS's: no curve to complete it with.
        {"IS", "DV", Verdict::NotChecked, true, "the issuer's EC key has no domain parameters"},
        {"RSA", "CVCA", Verdict::Invalid, false, ""},
    };
    for (const Case& c : cases) {
        const CertificateDescription description = Describe(c.subject, c.issuer);
        EXPECT_EQ(description.signature.verdict, c.verdict) << c.subject << " by " << c.issuer;
        EXPECT_EQ(description.signature.carMatches, c.carMatches) << c.subject << " by " << c.issuer;
        EXPECT_EQ(description.signature.reason, c.reason) << c.subject << " by " << c.issuer;
        // Only an Invalid verdict makes these descriptions unsound. The IS under a DV without a
        // curve is NotChecked, with a reason, and stays sound.
        EXPECT_EQ(description.IsSound(), c.verdict != Verdict::Invalid) << c.subject << " by " << c.issuer;
    }
}

// The DV's bare point becomes usable for checking the IS once CVCA stands above it. ISFORGED then
// gives Invalid rather than NotChecked, which shows that the completed key really is used for
// verifying.
TEST_F(CertificateInspectionTest, TheChainAboveTheIssuerCompletesItsKey)
{
    struct Case {
        const char* subject;
        const char* issuer;
        std::vector<std::string> above;
        Verdict verdict;
    };
    const Case cases[] = {
        {"IS", "DV", {"CVCA"}, Verdict::Valid},
        {"ISFORGED", "DV", {"CVCA"}, Verdict::Invalid},
        // The nearest certificate above that carries domain parameters gives them.
        {"IS", "DV", {"CVCA", "DV"}, Verdict::Valid},
        // Above without domain parameters completes nothing.
        {"IS", "DV", {"DV"}, Verdict::NotChecked},
    };
    for (const Case& c : cases) {
        const CertificateDescription description = Describe(c.subject, c.issuer, c.above);
        EXPECT_EQ(description.signature.verdict, c.verdict) << c.subject << " above " << c.above.size();
        // The subject's own key is a bare point too and takes the same parameters. Its curve is
        // therefore known in exactly those cases where the issuer's key could be completed.
        EXPECT_EQ(description.publicKey.curve.has_value(), c.verdict != Verdict::NotChecked) << c.subject;
        EXPECT_EQ(description.IsSound(), c.verdict != Verdict::Invalid) << c.subject;
    }

    // A request's key without domain parameters takes those of the chain given, issuer or not.
    const CertificateDescription request = Describe("REQ", "", {"CVCA"});
    // The inner signature is made with the request's own key, so a curve from the chain is enough
    // to check it. The outer signature of AUTH needs an issuer, and certificates given as the
    // chain above do not stand in for one, hence NotChecked below.
    EXPECT_EQ(request.innerSignature, Verdict::Valid);
    EXPECT_EQ(request.outerSignature.verdict, Verdict::NotApplicable);
    EXPECT_EQ(Describe("AUTH", "", {"CVCA"}).outerSignature.verdict, Verdict::NotChecked);

    // A certificate above that cannot be read is named.
    EXPECT_EQ(Describe("IS", "DV", {"MISSING"}).error.Reason(),
              "cannot read the issuer file (" + s_files->Directory() + "/MISSING.cvcert: No such file or directory)");
}

TEST_F(CertificateInspectionTest, AnRsaKeyShowsModulusAndExponent)
{
    const PublicKeyDescription key = Describe("RSA").publicKey;
    EXPECT_EQ(key.algorithm, InspectionFiles::Rsa);
    EXPECT_EQ(key.bits, 1024);
    EXPECT_EQ(key.exponent, "17");
    // The modulus is hex text: 1024 bits are 128 bytes, or 256 digits. The exponent, by contrast,
    // is given in decimal.
    EXPECT_EQ(key.modulus.size(), 256u);
    EXPECT_TRUE(key.point.empty());
}

TEST_F(CertificateInspectionTest, RequestsWithTheirInnerAndOuterSignatures)
{
    const CertificateDescription plain = Describe("REQ");
    EXPECT_EQ(plain.kind, Kind::Request);
    EXPECT_EQ(plain.chr, "DEDV2");
    // The request's key is a bare point, so without a curve not even its own signature can be
    // checked. Naming CVCA as issuer supplies the curve, and the verdict becomes Valid.
    EXPECT_EQ(plain.innerSignature, Verdict::NotChecked);
    EXPECT_FALSE(plain.outerCar);
    EXPECT_EQ(plain.outerSignature.verdict, Verdict::NotApplicable);
    EXPECT_EQ(Describe("REQ", "CVCA").innerSignature, Verdict::Valid);

    const CertificateDescription unchecked = Describe("AUTH");
    EXPECT_EQ(unchecked.outerCar, "DECVCA1");
    EXPECT_EQ(unchecked.outerSignatureLength, 64u);
    // A request with an outer CAR has something to check but no issuer to check it with, so it is
    // NotChecked. The plain request has no outer signature at all and is NotApplicable.
    EXPECT_EQ(unchecked.outerSignature.verdict, Verdict::NotChecked);
    EXPECT_FALSE(unchecked.outerSignature.issuer);

    const CertificateDescription checked = Describe("AUTH", "CVCA");
    EXPECT_EQ(checked.innerSignature, Verdict::Valid);
    EXPECT_EQ(checked.publicKey.curve, BrainpoolP256r1);
    EXPECT_EQ(checked.outerSignature.verdict, Verdict::Valid);
    EXPECT_EQ(checked.outerSignature.issuer, "DECVCA1");
    EXPECT_TRUE(checked.outerSignature.carMatches);
    EXPECT_TRUE(checked.IsSound());

    // OTHER carries the CHR DECVCA9, while the outer CAR is DECVCA1. Here both the reference and
    // the signature fail, and the request is no longer sound.
    const CertificateDescription wrong = Describe("AUTH", "OTHER");
    EXPECT_EQ(wrong.outerSignature.verdict, Verdict::Invalid);
    EXPECT_FALSE(wrong.outerSignature.carMatches);
    EXPECT_FALSE(wrong.IsSound());
}

TEST_F(CertificateInspectionTest, FilesThatCannotBeUsed)
{
    // The outer length 3 fits the three bytes that follow. Inside, however, tag 01 announces two
    // bytes and only one is left.
    s_files->Store("BROKEN", ByteString::FromHex("7F21 03 010203"));
    // The file name ends in a control character. The expected message shows it as the four visible
    // characters \x01, so the raw byte never reaches the output.
    s_files->Store("BAD\x01", ByteString::FromHex("7F21 03 010203"));
    struct Case {
        const char* file;
        const char* issuer;
        std::string error;
        bool traced;
    };
    const std::string directory = s_files->Directory();
    const Case cases[] = {
        {"MISSING", "", "cannot read the file (" + directory + "/MISSING.cvcert: No such file or directory)", false},
        {"DV", "MISSING", "cannot read the issuer file (" + directory + "/MISSING.cvcert: No such file or directory)",
         false},
        {"DV", "BAD\x01", "issuer " + directory + "/BAD\\x01.cvcert: Not enough bytes in buffer or data object length invalid.",
         false},
        {"BROKEN", "", "Not enough bytes in buffer or data object length invalid.", true},
    };
    for (const Case& c : cases) {
        const CertificateDescription description = Describe(c.file, c.issuer);
        EXPECT_EQ(description.kind, Kind::Unknown) << c.file;
        EXPECT_EQ(description.error.Reason(), c.error) << c.file;
        // A trace exists only where decoding of the subject began. An issuer that cannot be used
        // ends the description before that, which is why even the intact DV stays Unknown and
        // without a trace.
        EXPECT_EQ(description.trace.has_value(), c.traced) << c.file;
        EXPECT_FALSE(description.IsSound()) << c.file;
    }
}

// The message a decoder gives for bytes, empty when it decodes them.
template <typename Decoder>
std::string DecoderMessage(const ByteString& bytes)
{
    // The decoder needs a stream to write its trace to. Its content is dropped, since only the
    // exception's text matters here.
    std::ostringstream trace;
    Decoder decoder(trace);
    try {
        decoder.Decode(bytes);
    } catch (const std::exception& error) {
        return FailureText(error);
    }
    return {};
}

// Whether the data object at i is a holder reference (5F20, 5 to 16 letters and digits) or a
// holder authorization (7F4C, starting with the object identifier of id-roles): a tag whose
// two bytes turn up inside a random public point or signature is no such data object.
bool IsReferenceOrAuthorization(const ByteString& bytes, std::size_t i, std::uint8_t first, std::uint8_t second)
{
    // Tag, length byte and the eight bytes compared below reach from i to i + 10, so that last
    // index must exist. A longer holder reference is checked again once its length is known.
    if (i + 10 >= bytes.size() || bytes[i] != first || bytes[i + 1] != second)
        return false;
    const std::size_t length = bytes[i + 2];
    if (first == 0x7F && second == 0x4C) {
        const std::uint8_t roles[] = {0x06, 0x09, 0x04, 0x00, 0x7F, 0x00, 0x07, 0x03};
        return std::equal(std::begin(roles), std::end(roles), bytes.begin() + static_cast<std::ptrdiff_t>(i + 3));
    }
    if (length < 5 || length > 16 || i + 3 + length > bytes.size())
        return false;
    for (std::size_t k = i + 3; k < i + 3 + length; ++k) {
        if (!std::isupper(bytes[k]) && !std::isdigit(bytes[k]))
            return false;
    }
    return true;
}

// The bytes of a stored file with its holder reference (5F20) or holder authorization (7F4C)
// tag changed into the next tag.
ByteString WithTagChanged(const std::string& path, std::uint8_t first, std::uint8_t second)
{
    // Only the second tag byte changes, for example 5F20 into 5F21, so all lengths still add up
    // and the decoder fails at the unexpected tag. Only the first match is changed. If there is
    // none, the bytes come back as they were.
    ByteString bytes = ReadBytes(path);
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (IsReferenceOrAuthorization(bytes, i, first, second)) {
            bytes[i + 1] = static_cast<std::uint8_t>(second + 1);
            break;
        }
    }
    return bytes;
}

TEST_F(CertificateInspectionTest, ABarePointOffTheIssuersCurveIsAnError)
{
    const CertificateDescription description = Describe("DVOFFCURVE", "CVCA");
    EXPECT_EQ(description.kind, Kind::Certificate);
    // CVCA's key made this signature over the body as it stands, wrong point included. The point
    // is judged separately, so a valid signature and an error appear together.
    EXPECT_EQ(description.signature.verdict, Verdict::Valid);
    EXPECT_EQ(description.error.Reason(), "the public point does not lie on the issuer's curve");
    EXPECT_FALSE(description.IsSound());
    // Without an issuer no curve is known to hold the point against.
    EXPECT_FALSE(Describe("DVOFFCURVE").error);
    EXPECT_TRUE(Describe("DV", "CVCA").IsSound());

    // A request's point is not completed with a curve it does not lie on.
    std::ostringstream trace;
    CCVReqCert request(trace);
    request.SetCHR("DEDV8");
    request.PublicKey().SetAlgorithm(InspectionFiles::Ecdsa);
    ASSERT_TRUE(request.PublicKey().LoadPublicKeyFile(s_files->Key("dv8").publicKey));
    CryptoPP::ECPPoint point = request.PublicKey().GetPublicPoint();
    // Adding one to x while keeping y breaks the curve equation. The private key loaded below is
    // still the unchanged one, so the request can be signed and encoded as usual.
    point.x += 1;
    request.PublicKey().SetPublicPoint(point);
    request.SigningKey().SetAlgorithm(InspectionFiles::Ecdsa);
    ASSERT_TRUE(request.SigningKey().LoadPrivateKeyFile(s_files->Key("dv8").privateKey));
    s_files->Store("REQOFFCURVE", request.Encode(false));
    const CertificateDescription described = Describe("REQOFFCURVE", "CVCA");
    EXPECT_EQ(described.kind, Kind::Request);
    EXPECT_EQ(described.error.Reason(), "the public point does not lie on the issuer's curve");
    EXPECT_EQ(described.innerSignature, Verdict::NotChecked);
    EXPECT_FALSE(described.IsSound());
}

TEST_F(CertificateInspectionTest, ADamagedRequestIsReportedInTheRequestDecodersWords)
{
    struct Case {
        const char* name;
        ByteString bytes;
    };
    const Case cases[] = {
        {"PLAINDAMAGED", WithTagChanged(s_files->Path("REQ.cvcert"), 0x5F, 0x20)},  // a body without CAR
        {"AUTHDAMAGED", WithTagChanged(s_files->Path("AUTH.cvcert"), 0x5F, 0x20)},  // the wrapper 0x67
        {"NAMED_Req", WithTagChanged(s_files->Path("DV.cvcert"), 0x7F, 0x4C)},       // by its name only
    };
    for (const Case& c : cases) {
        s_files->Store(c.name, c.bytes);
        const std::string requestMessage = DecoderMessage<CCVReqCert>(c.bytes);
        // An empty message would mean that no tag was changed and the file still decodes. The next
        // assertion makes sure the two decoders word the failure differently, as otherwise the
        // comparison below could not tell which one was reported.
        ASSERT_FALSE(requestMessage.empty()) << c.name;
        ASSERT_NE(requestMessage, DecoderMessage<CCVCert>(c.bytes)) << c.name;
        const CertificateDescription description = Describe(c.name);
        EXPECT_EQ(description.kind, Kind::Unknown) << c.name;
        EXPECT_EQ(description.error.Reason(), requestMessage) << c.name;
    }
    // The same bytes as NAMED_Req under another name are a certificate that fails.
    s_files->Store("NAMED", cases[2].bytes);
    EXPECT_EQ(Describe("NAMED").error.Reason(), DecoderMessage<CCVCert>(cases[2].bytes));
}

TEST_F(CertificateInspectionTest, ARequestNamedAsSuchIsStillReadWhenItIsACertificate)
{
    // The name ends in _Req but the bytes are an intact certificate. The name is therefore no more
    // than a hint: the content decides the kind, and the signature is checked as for any
    // certificate.
    const ByteString bytes = ReadBytes(s_files->Path("DV.cvcert"));
    s_files->Store("DVCOPY_Req", bytes);
    const CertificateDescription description = Describe("DVCOPY_Req", "CVCA");
    EXPECT_EQ(description.kind, Kind::Certificate);
    EXPECT_EQ(description.signature.verdict, Verdict::Valid);
    EXPECT_TRUE(description.IsSound()) << description.error.Reason();
}

} // namespace
