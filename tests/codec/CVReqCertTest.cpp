/*
 * Feeds CCVReqCert with hand-built and freshly signed certificate requests and checks the fields,
 * traces, errors and signatures that result. A plain request is one 0x7F21 object; an
 * authenticated one wraps such an object in 0x67 together with an outer reference and an outer
 * signature over both. The decode tests use signatures made of repeated bytes, since Decode does
 * not check them. The signed tests generate keys, encode, decode again and then verify as a
 * separate step: the inner signature with the request's own key, the outer one with a certificate
 * of the previous key.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "TestKeys.h"
#include "codec/CVExtensions.h"
#include "codec/CVReqCert.h"
#include "bytes/DataObject.h"
#include "errors/ExceptionTmpl.h"

using namespace testkeys;

namespace {

const ByteString ProfileId = Tlv(0x5F29, {0x00});
// The key holds an object identifier and a point but no domain parameters, so it can be decoded
// but not used alone to verify a signature.
const ByteString PublicKey = Tlv(0x7F49, Hex("06 0A 04007F00070202020203") + Tlv(0x86, Point()));
const ByteString Chr = Tlv(0x5F20, ByteString(std::string("DEDV000002")));
// Chat and Dates belong to a full certificate and are not part of InnerBody. Chat takes 3 + 11 + 3
// = 17 bytes and Dates 9 + 9 = 18, which makes the 35 surplus bytes expected in the table of
// malformed requests.
const ByteString Chat = Tlv(0x7F4C, Hex("06 09 04007F000703010201 53 01 80"));
const ByteString Dates = Tlv(0x5F25, Hex("020601020106")) + Tlv(0x5F24, Hex("020701020301"));
// Objects at namespace scope are initialised from top to bottom within a file, so this sum must
// stay below its three parts.
const ByteString InnerBody = ProfileId + PublicKey + Chr;
// 64 bytes of 0x11 here and of 0x22 in the outer signature, so that a mix-up of the two shows.
const ByteString InnerSignature = Hex(std::string(128, '1'));
const ByteString OuterCar = Tlv(0x42, ByteString(std::string("DEDV000001")));
const ByteString OuterSignature = Hex(std::string(128, '2'));

// The signature is fixed and not computed over the body, which lets the tests pass in bodies with
// surplus or misplaced objects.
ByteString Inner(const ByteString& body = InnerBody)
{
    return Tlv(0x7F21, Tlv(0x7F4E, body) + Tlv(0x5F37, InnerSignature));
}

ByteString Authenticated(const ByteString& content)
{
    return Tlv(0x67, content);
}

} // namespace

TEST(CVReqCertDecode, PlainRequestKeepsTheOuterFieldsEmpty)
{
    std::ostringstream trace;
    CCVReqCert request(trace);
    request.Decode(Inner());
    EXPECT_TRUE(request.IsRequestForm());
    EXPECT_EQ(request.GetCHR(), "DEDV000002");
    EXPECT_EQ(request.GetCAR(), "");
    EXPECT_EQ(request.GetBody(), InnerBody);
    EXPECT_EQ(request.GetSignature(), InnerSignature);
    EXPECT_EQ(request.GetOuterCAR(), "");
    EXPECT_TRUE(request.GetOuterSignature().empty());
    EXPECT_TRUE(request.GetOuterSignedData().empty());

    std::istringstream lines(trace.str());
    std::string first;
    std::getline(lines, first);
    EXPECT_EQ(first, "Seems to be a request cert without a outer structure");
    // The reference is the last thing traced, so a plain request must add no line about outer
    // fields after it.
    EXPECT_EQ(LastLine(trace), "0x5F20 Certifiacte holder reference tag found");
}

TEST(CVReqCertDecode, AuthenticatedRequestFillsTheOuterFields)
{
    std::ostringstream trace;
    CCVReqCert request(trace);
    // The two zero bytes stand behind the 0x67 object and are ignored. A surplus byte inside that
    // object is refused with code 10, as the malformed requests show.
    request.Decode(Authenticated(Inner() + OuterCar + Tlv(0x5F37, OuterSignature)) + Hex("0000"));
    EXPECT_EQ(request.GetCHR(), "DEDV000002");
    EXPECT_EQ(request.GetSignature(), InnerSignature);
    EXPECT_EQ(request.GetOuterCAR(), "DEDV000001");
    EXPECT_EQ(request.GetOuterSignature(), OuterSignature);
    // The signed bytes run from the header of the inner certificate to the end of the outer
    // reference, without the 0x67 header and without the signature.
    EXPECT_EQ(request.GetOuterSignedData(), Inner() + OuterCar);

    const std::string text = trace.str();
    EXPECT_EQ(text.find("0x67 Request certificate authentication tag found\n0x7F21 Certificate tag found\n"), 0u);
    // The text spans three lines, so finding it proves their order and that nothing is traced
    // between them.
    EXPECT_NE(text.find("0x5F20 Certifiacte holder reference tag found\n"
                        "0x42 Outer certifiacte authority reference tag found\n"
                        "0x5F37 Outer certificate signature tag found\n"),
              std::string::npos)
        << text;
}

TEST(CVReqCertDecode, OuterReferenceEndsAtZeroButIsSignedWhole)
{
    std::ostringstream trace;
    CCVReqCert request(trace);
    // The value is "DE", a zero byte and "XX". The text form stops at the zero, but the signed
    // data must keep all five bytes or the outer signature could not be verified.
    const ByteString car = Tlv(0x42, Hex("4445 00 5858"));
    request.Decode(Authenticated(Inner() + car + Tlv(0x5F37, OuterSignature)));
    EXPECT_EQ(request.GetOuterCAR(), "DE");
    EXPECT_EQ(request.GetOuterSignedData(), Inner() + car);
}

// Requests as terminals write them: the CAR of the authority they expect to sign them after
// the profile identifier, certificate extensions after the CHR, both optional.
TEST(CVReqCertDecode, ReadsTheExpectedAuthorityAndTheExtensions)
{
    std::ostringstream extensionsTrace;
    CCVExtensions extensions(extensionsTrace);
    extensions.Add(CertificateDescriptionOid(), {{TagFirstHash, Hex(std::string(64, 'A'))}});
    const ByteString extensionsObject = Tlv(0x65, extensions.Encode());
    // The authority reference stands between the profile identifier and the key. At another place
    // it is a fault, which the malformed requests cover.
    const ByteString withCar = ProfileId + Tlv(0x42, ByteString(std::string("DECVCA00001"))) + PublicKey + Chr;
    const struct {
        const char* name;
        ByteString bytes;
        ByteString body;
        const char* car;
        std::size_t extensions;
    } cases[] = {
        {"plain with a CAR", Inner(withCar), withCar, "DECVCA00001", 0},
        {"authenticated with a CAR", Authenticated(Inner(withCar) + OuterCar + Tlv(0x5F37, OuterSignature)), withCar,
         "DECVCA00001", 0},
        {"plain with extensions", Inner(InnerBody + extensionsObject), InnerBody + extensionsObject, "", 1},
        {"plain with a CAR and extensions", Inner(withCar + extensionsObject), withCar + extensionsObject,
         "DECVCA00001", 1},
    };
    for (const auto& c : cases) {
        std::ostringstream trace;
        CCVReqCert request(trace);
        ASSERT_NO_THROW(request.Decode(c.bytes)) << c.name << "\n" << trace.str();
        EXPECT_EQ(request.GetCAR(), c.car) << c.name;
        EXPECT_EQ(request.GetCHR(), "DEDV000002") << c.name;
        EXPECT_EQ(request.GetBody(), c.body) << c.name;
        // Encode returns the content of the key object without its header, so the header is added
        // before the comparison.
        EXPECT_EQ(Tlv(0x7F49, request.PublicKey().Encode()), PublicKey) << c.name;
        ASSERT_EQ(request.Extensions().Get().size(), c.extensions) << c.name;
        if (c.extensions > 0) {
            EXPECT_EQ(request.Extensions().Get()[0].oid, CertificateDescriptionOid()) << c.name;
        }
        // The trace line must be there exactly when the row has a reference. The conversion to
        // std::string makes this a comparison of text and not of pointers.
        EXPECT_EQ(trace.str().find("0x42 Certifiacte authority reference tag found") != std::string::npos,
                  std::string(c.car) != "")
            << c.name;
    }
}

TEST(CVReqCertDecode, MalformedRequestsRaiseTheCodeAndParameterOfTheirFault)
{
    // Code 9 means that another tag was expected, and its parameter names that tag. Code 10 means
    // surplus bytes, with their number as the parameter: 35 for Chat and Dates, 1 for the single
    // zero byte. Code 11 means that the input ended too early and has no parameters. With two
    // references the second stands where the key must come, hence 0x7f49.
    const ByteString outerSig = Tlv(0x5F37, OuterSignature);
    const ByteString carAfterKey = Inner(ProfileId + PublicKey + OuterCar + Chr);
    const ByteString twoCars = Inner(ProfileId + OuterCar + OuterCar + PublicKey + Chr);
    const struct {
        const char* name;
        ByteString bytes;
        int code;
        std::vector<std::string> parameters;
        const char* lastTrace;
    } cases[] = {
        {"body first", Tlv(0x7F4E, InnerBody), 9, {"0x7f21 or 0x67"},
         "0x7f21 certificate tag or 0x67 authentication tag not found"},
        {"authentication without inner certificate", Authenticated(OuterCar + outerSig), 9, {"0x7f21"},
         "0x7f21 certificate tag not found"},
        {"a CAR after the public key", Authenticated(carAfterKey + OuterCar + outerSig), 9, {"0x5f20"},
         "0x5F20 Certifiacte holder reference tag not found"},
        {"two CARs", twoCars, 9, {"0x7f49"}, "0x7F49 Certifiacte public key tag not found"},
        {"certificate body in a request", Inner(InnerBody + Chat + Dates), 10, {"35"},
         "Error: 35 bytes left in buffer"},
        {"no outer CAR", Authenticated(Inner() + outerSig), 9, {"0x42"},
         "0x42 Certifiacte authority reference tag not found"},
        {"no outer signature", Authenticated(Inner() + OuterCar + OuterCar), 9, {"0x5f37"},
         "0x5f37 Certificate signature tag not found"},
        {"outer signature missing at the end", Authenticated(Inner() + OuterCar), 11, {}, nullptr},
        {"one byte after the outer signature", Authenticated(Inner() + OuterCar + outerSig + Hex("00")), 10, {"1"},
         "Error: 1 bytes left in buffer"},
        {"empty input", {}, 11, {}, nullptr},
    };
    for (const auto& c : cases) {
        std::ostringstream trace;
        CCVReqCert request(trace);
        const Failure failure = FailureOf([&] { request.Decode(c.bytes); });
        // The module is CCVCert for faults in the outer part too, although the object is a
        // CCVReqCert.
        EXPECT_EQ(failure.module, "CCVCert") << c.name;
        EXPECT_EQ(failure.code, c.code) << c.name;
        EXPECT_EQ(failure.parameters, c.parameters) << c.name;
        // Rows with a null lastTrace leave the trace unchecked.
        if (c.lastTrace) {
            EXPECT_EQ(LastLine(trace), c.lastTrace) << c.name;
        }
    }
}

TEST(CVReqCertDecode, EveryTruncationFailsWithCode11)
{
    // Both forms are cut, so the cuts also fall inside the nested certificate and the outer
    // fields. The expected result is the full length, the first one that may be accepted.
    for (const ByteString& whole : {Inner(), Authenticated(Inner() + OuterCar + Tlv(0x5F37, OuterSignature))})
        EXPECT_EQ(FirstTruncationNotRefused<CCVReqCert>(whole), whole.size());
}

// Requests signed with generated keys: the new key signs inside, the previous key outside.
class CVReqCertSigned : public ::testing::Test {
protected:
    // The keys are made once for the whole suite, because generating RSA keys for each test would
    // be slow. The tests read them from files in s_dir, which must therefore last until the suite
    // ends.
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<TemporaryDirectory>();
        RandomGenerator random;
        s_ecNew = MakeKey(random, *s_dir, "ecnew", SignatureAlgorithm::EcdsaSha256);
        s_ecPrevious = MakeKey(random, *s_dir, "ecprevious", SignatureAlgorithm::EcdsaSha256);
        s_rsaNew = MakeKey(random, *s_dir, "rsanew", SignatureAlgorithm::RsaV15Sha1);
        s_rsaPrevious = MakeKey(random, *s_dir, "rsaprevious", SignatureAlgorithm::RsaV15Sha1);
    }
    static void TearDownTestSuite()
    {
        s_dir.reset();
    }

    // A request of DEDV000002 with its new key; with a previous key it is signed outside too.
    static void Prepare(CCVReqCert& request, SignatureAlgorithm algorithm, const KeyFiles& newKey,
                        const KeyFiles* previousKey, const std::string& outerCar = "DEDV000001")
    {
        request.SetCHR("DEDV000002");
        request.PublicKey().SetAlgorithm(algorithm);
        // ASSERT_TRUE leaves just this helper when it fails; the calling test goes on with a
        // request that is partly set up.
        ASSERT_TRUE(request.PublicKey().LoadPublicKeyFile(newKey.publicKey));
        request.SigningKey().SetAlgorithm(algorithm);
        ASSERT_TRUE(request.SigningKey().LoadPrivateKeyFile(newKey.privateKey));
        // Without a previous key the outer reference and the outer signing key stay unset. That is
        // enough for Encode(false), while Encode(true) then throws.
        if (previousKey) {
            request.SetOuterCAR(outerCar);
            request.OuterSigningKey().SetAlgorithm(algorithm);
            ASSERT_TRUE(request.OuterSigningKey().LoadPrivateKeyFile(previousKey->privateKey));
        }
    }

    // The previous certificate of the requester, whose key makes the outer signature.
    ByteString PreviousCertificate(SignatureAlgorithm algorithm, const KeyFiles& previousKey,
                                   const std::string& chr = "DEDV000001")
    {
        // The default holder name equals the default outerCar of Prepare. VerifyOuter compares the
        // two names as well as the signature, so a change to one default needs the same change to
        // the other.
        CertificateFields fields;
        fields.car = "DECVCA00001";
        fields.chr = chr;
        fields.role = RoleDomesticDV;
        fields.algorithm = algorithm;
        // The EC tests copy the domain parameters from this certificate into a decoded request, so
        // it has to carry them.
        fields.withDomainParameters = true;
        return Issue(fields, previousKey, previousKey);
    }

    static std::unique_ptr<TemporaryDirectory> s_dir;
    static KeyFiles s_ecNew, s_ecPrevious, s_rsaNew, s_rsaPrevious;
    // Shared by the objects of one test and not emptied, so a test that checks the last line gives
    // its request a stream of its own.
    std::ostringstream m_trace;
};

std::unique_ptr<TemporaryDirectory> CVReqCertSigned::s_dir;
KeyFiles CVReqCertSigned::s_ecNew, CVReqCertSigned::s_ecPrevious, CVReqCertSigned::s_rsaNew,
    CVReqCertSigned::s_rsaPrevious;

TEST_F(CVReqCertSigned, PlainRequestIsTheInnerCertificateInRequestForm)
{
    CCVReqCert request(m_trace);
    Prepare(request, SignatureAlgorithm::RsaV15Sha1, s_rsaNew, nullptr);
    const ByteString bytes = request.Encode(false);
    EXPECT_EQ(TagsOf(bytes), std::vector<std::uint16_t>{0x7F21});
    // The request form has neither an authority reference, as none was set, nor the holder
    // authorisation and dates of a full certificate.
    EXPECT_EQ(TagsOf(request.GetBody()), (std::vector<std::uint16_t>{0x5F29, 0x7F49, 0x5F20}));
    // PKCS #1 v1.5 signatures are deterministic, so both encodings must be equal.
    EXPECT_EQ(bytes, request.CCVCert::Encode());

    CCVReqCert decoded(m_trace);
    decoded.Decode(bytes);
    EXPECT_EQ(decoded.GetCHR(), "DEDV000002");
    EXPECT_EQ(decoded.GetOuterCAR(), "");
    // The request is passed as its own issuer: the inner signature is made with the private key
    // that belongs to the public key inside.
    EXPECT_TRUE(decoded.Verify(decoded));
}

TEST_F(CVReqCertSigned, AuthenticatedRequestRoundTripsAndVerifiesBothSignatures)
{
    const struct {
        const char* name;
        SignatureAlgorithm algorithm;
        KeyFiles newKey, previousKey;
    } cases[] = {
        {"ECDSA", SignatureAlgorithm::EcdsaSha256, s_ecNew, s_ecPrevious},
        {"RSA", SignatureAlgorithm::RsaV15Sha1, s_rsaNew, s_rsaPrevious},
    };
    for (const auto& c : cases) {
        CCVReqCert request(m_trace);
        Prepare(request, c.algorithm, c.newKey, &c.previousKey);
        // Encode also leaves the body, both signatures and the signed data in the request, so the
        // getters of the sender can be compared with those of the decoded copy below.
        const ByteString bytes = request.Encode(true);
        EXPECT_EQ(TagsOf(bytes), std::vector<std::uint16_t>{0x67}) << c.name;

        CCVReqCert decoded(m_trace);
        decoded.Decode(bytes);
        EXPECT_EQ(decoded.GetCHR(), "DEDV000002") << c.name;
        EXPECT_EQ(decoded.PublicKey().GetAlgorithm(), c.algorithm) << c.name;
        EXPECT_EQ(decoded.GetBody(), request.GetBody()) << c.name;
        EXPECT_EQ(decoded.GetSignature(), request.GetSignature()) << c.name;
        EXPECT_EQ(decoded.GetOuterCAR(), "DEDV000001") << c.name;
        EXPECT_EQ(decoded.GetOuterSignature(), request.GetOuterSignature()) << c.name;
        EXPECT_EQ(decoded.GetOuterSignedData(), request.GetOuterSignedData()) << c.name;
        EXPECT_EQ(TagsOf(decoded.GetOuterSignedData()), (std::vector<std::uint16_t>{0x7F21, 0x42})) << c.name;

        // Requests carry EC keys without domain parameters; the pages add the trust point's.
        if (IsEcdsaAlgorithm(c.algorithm)) {
            CCVCert previous(m_trace);
            previous.Decode(PreviousCertificate(c.algorithm, c.previousKey));
            // This must come before Verify: the decoded EC key is a bare point, and a signature
            // cannot be checked without the curve. RSA keys are complete and skip the step.
            decoded.PublicKey().SetDomainParameters(previous.PublicKey().GetDomainParameters());
        }
        EXPECT_TRUE(decoded.Verify(decoded)) << c.name;

        CCVCert previous(m_trace);
        previous.Decode(PreviousCertificate(c.algorithm, c.previousKey));
        EXPECT_TRUE(decoded.VerifyOuter(previous)) << c.name;

        // This certificate has the matching holder name but contains the new key, so the refusal
        // comes from the signature and not from the name.
        CCVCert otherKey(m_trace);
        otherKey.Decode(PreviousCertificate(c.algorithm, c.newKey));
        EXPECT_FALSE(decoded.VerifyOuter(otherKey)) << c.name;

        std::ostringstream trace;
        CCVReqCert named(trace);
        named.Decode(bytes);
        // Here the key is right and the name is not, so the name check alone must refuse. The
        // request is decoded again with a fresh stream to make the message its last line.
        CCVCert otherName(m_trace);
        otherName.Decode(PreviousCertificate(c.algorithm, c.previousKey, "DEDV000009"));
        EXPECT_FALSE(named.VerifyOuter(otherName)) << c.name;
        EXPECT_EQ(LastLine(trace),
                  "The certificate holder reference and the outer certificate authority reference are not identical")
            << c.name;
    }
}

// The form peers can check: the expected authority's CAR and an EC key with its domain
// parameters, so that the inner signature verifies with the request alone.
TEST_F(CVReqCertSigned, RequestWithTheExpectedAuthorityRoundTrips)
{
    const struct {
        const char* name;
        SignatureAlgorithm algorithm;
        KeyFiles newKey, previousKey;
        bool authenticated;
    } cases[] = {
        {"ECDSA plain", SignatureAlgorithm::EcdsaSha256, s_ecNew, s_ecPrevious, false},
        {"ECDSA authenticated", SignatureAlgorithm::EcdsaSha256, s_ecNew, s_ecPrevious, true},
        {"RSA authenticated", SignatureAlgorithm::RsaV15Sha1, s_rsaNew, s_rsaPrevious, true},
    };
    for (const auto& c : cases) {
        CCVReqCert request(m_trace);
        // For a plain request the null pointer keeps the outer reference and outer key unset.
        Prepare(request, c.algorithm, c.newKey, c.authenticated ? &c.previousKey : nullptr);
        request.SetCAR("DECVCA00001");
        // Needed for the EC rows, whose key would otherwise be written as a bare point. It must be
        // set before Encode, since the key is part of the signed body.
        request.PublicKey().SetWithDomainParameters(true);
        const ByteString bytes = request.Encode(c.authenticated);
        EXPECT_EQ(TagsOf(request.GetBody()), (std::vector<std::uint16_t>{0x5F29, 0x42, 0x7F49, 0x5F20})) << c.name;

        CCVReqCert decoded(m_trace);
        decoded.Decode(bytes);
        EXPECT_EQ(decoded.GetCAR(), "DECVCA00001") << c.name;
        EXPECT_EQ(decoded.GetCHR(), "DEDV000002") << c.name;
        EXPECT_EQ(decoded.GetBody(), request.GetBody()) << c.name;
        EXPECT_EQ(decoded.PublicKey().Encode(), request.PublicKey().Encode()) << c.name;
        EXPECT_FALSE(decoded.PublicKey().IsPointOnly()) << c.name;
        // Unlike in the round trip test above, no domain parameters are added after decoding; the
        // request must verify with what it carries.
        EXPECT_TRUE(decoded.Verify(decoded)) << c.name;
        if (!c.authenticated)
            continue;
        EXPECT_EQ(decoded.GetOuterCAR(), "DEDV000001") << c.name;
        CCVCert previous(m_trace);
        previous.Decode(PreviousCertificate(c.algorithm, c.previousKey));
        EXPECT_TRUE(decoded.VerifyOuter(previous)) << c.name;
    }
}

TEST_F(CVReqCertSigned, EmptyOuterReferenceIsWrittenWithLengthZero)
{
    CCVReqCert request(m_trace);
    Prepare(request, SignatureAlgorithm::RsaV15Sha1, s_rsaNew, &s_rsaPrevious, "");
    const ByteString bytes = request.Encode(true);
    // The last two bytes are cut off, as an empty reference consists of just the tag 42 and the
    // length 00. The next check proves that these were the bytes removed.
    const ByteString inner = request.GetOuterSignedData().Sub(0, request.GetOuterSignedData().size() - 2);
    EXPECT_EQ(request.GetOuterSignedData(), inner + Hex("42 00"));

    CCVReqCert decoded(m_trace);
    decoded.Decode(bytes);
    EXPECT_EQ(decoded.GetOuterCAR(), "");
    // The empty text alone would also fit a request without an outer part, so the signed data
    // shows that the empty object was read and kept.
    EXPECT_EQ(decoded.GetOuterSignedData(), request.GetOuterSignedData());
}

TEST_F(CVReqCertSigned, EncodeWithoutOuterPrivateKeyRaisesTheKeyHolderError)
{
    CCVReqCert request(m_trace);
    // The inner keys are loaded, so the missing outer key is the one obstacle, and the error comes
    // from the key holder and not from the certificate class.
    Prepare(request, SignatureAlgorithm::RsaV15Sha1, s_rsaNew, nullptr);
    const Failure failure = FailureOf([&] { request.Encode(true); });
    EXPECT_EQ(failure.module, "CKeyHolder");
    EXPECT_EQ(failure.code, 10);
}

// The outer signature covers the inner certificate as it stands, so an inner certificate
// written with another length form decodes and both signatures verify.
TEST_F(CVReqCertSigned, ForeignInnerLengthFormKeepsBothSignaturesValid)
{
    CCVReqCert request(m_trace);
    Prepare(request, SignatureAlgorithm::RsaV15Sha1, s_rsaNew, &s_rsaPrevious);
    // The returned bytes are not needed; the call fills the outer signed data that is taken apart
    // next.
    request.Encode(true);
    ByteString rest = request.GetOuterSignedData();
    std::uint16_t tag = 0;
    std::uint32_t length = 0;
    ByteString value;
    // Takes the inner certificate apart; its length and content are used again under a new header,
    // while the outer reference is written anew below.
    ReadDataObject(rest, tag, length, value);
    ASSERT_EQ(tag, 0x7F21);
    // 84 announces four length bytes. The upper two are fixed to zero, so the content must be
    // shorter than 65536 bytes: a length of 0x0123 is written as 84 00 00 01 23.
    const ByteString longForm = Hex("7F21 84") +
        ByteString{0, 0, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)} + value;
    const ByteString signedData = longForm + Tlv(0x42, ByteString(std::string("DEDV000001")));
    // The outer signature covers the header bytes of the inner certificate, so the changed header
    // needs a new signature. The inner signature is part of the copied content and stays as it
    // was.
    const ByteString signature = request.OuterSigningKey().Sign(signedData);
    const ByteString foreign = Tlv(0x67, signedData + Tlv(0x5F37, signature));

    CCVReqCert decoded(m_trace);
    decoded.Decode(foreign);
    // Decode must keep the received bytes. If it rebuilt the inner certificate with a shorter
    // length form, the signed data would differ and VerifyOuter would fail.
    EXPECT_EQ(decoded.GetOuterSignedData(), signedData);
    EXPECT_TRUE(decoded.Verify(decoded));
    CCVCert previous(m_trace);
    previous.Decode(PreviousCertificate(SignatureAlgorithm::RsaV15Sha1, s_rsaPrevious));
    EXPECT_TRUE(decoded.VerifyOuter(previous));
}
