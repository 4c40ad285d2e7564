#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DVISPageFixture.h"
#include "codec/CVHolderAuth.h"
#include "codec/CVReqCert.h"
#include "issuing/pages/DVCertificatePage.h"
#include "issuing/display/DisplayDate.h"
#include "issuing/display/DisplayText.h"
#include "issuing/procedures/FileDialogs.h"
#include "issuing/rules/IssueRules.h"
#include "issuing/pages/KestrumSheet.h"
#include "issuing/pages/LinkCertificate.h"
#include "keys/Catalogue.h"

namespace {

// How the question before signing a certificate for a request begins: the verdicts of the
// request's signatures, then the holder.
std::string QuestionHead(const std::string& chr, const std::string& outer)
{
    return "Inner Sign::VALID\r\nOuter Sign::" + outer + "\r\nHolder: " + chr + "\r\n";
}

class DVCertificatePageTest : public DVISPageFixture {
protected:
    DVCertificatePage& Page() { return DvPage(); }
    ControlValues& Controls() { return DvControls(); }

    // A trust point, then the DV page.
    void SetUp() override
    {
        // The base fixture has to run first, since the trust point is made with the sheet it
        // provides.
        DVISPageFixture::SetUp();
        MakeTrustPoint(DvIndex);
        // Drops what was recorded while the trust point was made, so that tests can count messages
        // and index dialogs from zero.
        Ui().ClearRecords();
    }

    // The trust point covers the whole of 2027 and 2028 in the sheet (its certificate keeps
    // its own dates): the worked examples use days of that time.
    void CoverWorkedExamples()
    {
        State().CVCA.EffectiveDate = LocalTime(2027, 1, 1);
        State().CVCA.ExpiryDate = LocalTime(2028, 12, 31);
    }

    // Switches the sheet's trust point to another family without a certificate: requests
    // need only its algorithm and key size.
    void UseTrustPointKey(AlgorithmIndex algorithm, const std::string& keySize)
    {
        State().CVCA.Algorithm = algorithm;
        State().CVCA.KeySize = keySize;
        // Leaving and entering again makes the page show the changed trust point. A failed ASSERT
        // here returns from this helper only, and the calling test goes on.
        ASSERT_TRUE(Sheet().SetActivePage(0));
        ASSERT_TRUE(Sheet().SetActivePage(DvIndex));
    }
};

// Issues four DVs in a row from one page, so each round also depends on the proposal the previous
// one left behind.
TEST_F(DVCertificatePageTest, GeneratesDomesticAndForeignDvsWithTheirRights)
{
    struct Case {
        // The position in the radio group that starts at IDC_DOMESTIC_DV: 0 is domestic and 1 is
        // foreign.
        int kind;
        bool dg3, dg4;
        std::uint8_t rights;
    };
    // The rights byte is the kind plus one bit for each data group: 0x80 for domestic or 0x40 for
    // foreign, 0x01 for data group 3 and 0x02 for data group 4. Domestic with both gives 0x80 +
    // 0x01 + 0x02 = 0x83, and foreign with data group 3 gives 0x41.
    const Case cases[] = {{0, true, true, 0x83}, {1, false, false, 0x40}, {1, true, false, 0x41}, {0, false, true, 0x82}};
    DecodedCertificate cvca(ReadBytes(m_cvcaFile));
    std::uint32_t serial = 1;
    for (const Case& c : cases) {
        Controls().SetRadio(IDC_DOMESTIC_DV, c.kind);
        Controls().SetCheck(IDC_ACCESS_DG3, c.dg3);
        Controls().SetCheck(IDC_ACCESS_DG4, c.dg4);
        // The dialog is answered without an extension; the page appends .cvcert, .pkcs8 and .pub
        // to this one base.
        const std::string base = Dir() / ("DEDVTEST" + std::to_string(serial));
        Ui().AnswerFile(base);
        ASSERT_TRUE(Page().OnGenerateCertificate());
        ASSERT_TRUE(Ui().Messages().empty());
        // The proposed name is the holder reference: country, mnemonic and serial number.
        EXPECT_EQ(Ui().FileRequests().back().initialName, "DEDVTEST" + std::to_string(serial));
        EXPECT_TRUE(Exists(base + ".pkcs8"));
        EXPECT_TRUE(Exists(base + ".pub"));

        DecodedCertificate dv(ReadBytes(base + ".cvcert"));
        EXPECT_EQ(RightsByte(dv.certificate), c.rights);
        EXPECT_EQ(dv.certificate.GetCAR(), "DECVCATEST1");
        EXPECT_EQ(dv.certificate.GetCHR(), "DEDVTEST" + std::to_string(serial));
        EXPECT_EQ(dv.certificate.PublicKey().GetAlgorithm(), SignatureAlgorithm::EcdsaSha224);
        EXPECT_TRUE(dv.certificate.PublicKey().IsPointOnly()); // no domain parameters
        // The DV carries just a point, so the domain parameters for this step have to come from
        // the trust point's certificate.
        EXPECT_TRUE(dv.certificate.Verify(cvca.certificate));
        EXPECT_EQ(State().DV.PrivateKeyFile, base + ".pkcs8");
        EXPECT_EQ(State().DV.SerialNumber, serial);
        EXPECT_EQ(State().DV.AccessDG3, c.dg3);
        EXPECT_EQ(State().DV.AccessDG4, c.dg4);
        ++serial;
        // The page must have moved on to the next serial by itself, as the test does not type it.
        // The following round relies on that for its file name and CHR.
        EXPECT_EQ(Controls().GetText(IDC_SERIAL), std::to_string(serial));
        EXPECT_EQ(Controls().GetRadio(IDC_DOMESTIC_DV), c.kind);
        // Lets the check for no messages in the next round speak for that round alone.
        Ui().ClearRecords();
    }
}

TEST_F(DVCertificatePageTest, CommitRecordsTheDvAndProposesTheNextOne)
{
    CoverWorkedExamples();
    Controls().SetText(IDC_SERIAL, "3");
    SetDates(Controls(), LocalTime(2027, 3, 1), LocalTime(2027, 6, 1));
    Ui().AnswerFile(Dir() / "DEDVTEST3");
    ASSERT_TRUE(Page().OnGenerateCertificate());

    EXPECT_EQ(State().DV.SerialNumber, 3u);
    EXPECT_EQ(State().DV.EffectiveDate, LocalTime(2027, 3, 1));
    EXPECT_EQ(State().DV.ExpiryDate, LocalTime(2027, 6, 1));
    EXPECT_EQ(State().DV.CountryCode, "DE");
    EXPECT_EQ(State().DV.MnemonicKey, "DVTEST");
    EXPECT_EQ(State().IS.EffectiveDate, LocalTime(2027, 3, 1));
    EXPECT_EQ(State().IS.ExpiryDate, LocalTime(2027, 3, 1) + 33 * SecondsPerDay);
    EXPECT_EQ(FormatDisplayDate(State().IS.ExpiryDate), "03.04.27");

    EXPECT_EQ(Controls().GetText(IDC_SERIAL), "4");
    EXPECT_EQ(Controls().GetDate(IDC_EFFECTIVE_DATE), LocalTime(2027, 6, 1) - 5 * SecondsPerDay);
    EXPECT_EQ(Controls().GetDate(IDC_EXPIRY_DATE), LocalTime(2027, 6, 1) + 90 * SecondsPerDay);
    EXPECT_EQ(FormatDisplayDate(Controls().GetDate(IDC_EFFECTIVE_DATE)), "27.05.27");
    EXPECT_EQ(FormatDisplayDate(Controls().GetDate(IDC_EXPIRY_DATE)), "30.08.27");
    EXPECT_EQ(State().NextDV.SerialNumber, 4u);
    EXPECT_EQ(State().NextDV.EffectiveDate, Controls().GetDate(IDC_EFFECTIVE_DATE));
    EXPECT_EQ(State().NextDV.ExpiryDate, Controls().GetDate(IDC_EXPIRY_DATE));

    // Saved: a restart shows the same.
    OpenSheet();
    EXPECT_EQ(State().DV.PrivateKeyFile, Dir() / "DEDVTEST3.pkcs8");
    EXPECT_EQ(State().NextDV.SerialNumber, 4u);
    EXPECT_EQ(State().IS.EffectiveDate, LocalTime(2027, 3, 1));
}

// Goes through a refused certificate, a refused request and an accepted certificate over the same
// base name.
TEST_F(DVCertificatePageTest, ExistingFilesAreOverwrittenOnlyWhenAllowed)
{
    const std::string base = Dir() / "DEDVTEST1";
    // Just one of the certificate's files exists, so the question must name that one alone.
    ASSERT_TRUE(WriteWholeFile(ByteString{0x01}, base + ".cvcert"));

    Ui().AnswerFile(base);
    Ui().AnswerOverwrite(false);
    EXPECT_FALSE(Page().OnGenerateCertificate());
    EXPECT_EQ(Ui().OverwriteQuestions(), std::vector<std::vector<std::string>>{{base + ".cvcert"}});
    // The question comes before anything is written; a refusal must not leave a new key beside the
    // old certificate.
    EXPECT_FALSE(Exists(base + ".pkcs8"));
    EXPECT_EQ(ReadBytes(base + ".cvcert"), ByteString{0x01});
    EXPECT_EQ(State().DV.PrivateKeyFile, "");
    EXPECT_EQ(Controls().GetText(IDC_SERIAL), "1");

    // The request names all three of its files that exist.
    ASSERT_TRUE(WriteWholeFile(ByteString{0x02}, base + ".pkcs8"));
    ASSERT_TRUE(WriteWholeFile(ByteString{0x03}, base + "_Req.cvcert"));
    Ui().AnswerFile(base);
    Ui().AnswerOverwrite(false);
    EXPECT_FALSE(Page().OnGenerateRequest());
    // A request writes .pkcs8, .pub and _Req.cvcert. The .pub is not there yet, and the .cvcert is
    // there but no file of a request, so neither is named.
    EXPECT_EQ(Ui().OverwriteQuestions().back(), (std::vector<std::string>{base + ".pkcs8", base + "_Req.cvcert"}));
    EXPECT_FALSE(Exists(base + ".pub"));
    EXPECT_EQ(ReadBytes(base + "_Req.cvcert"), ByteString{0x03});

    Ui().AnswerFile(base);
    Ui().AnswerOverwrite(true);
    EXPECT_TRUE(Page().OnGenerateCertificate());
    // The old file held a single byte. That it now decodes shows that it was replaced.
    DecodedCertificate dv(ReadBytes(base + ".cvcert"));
    EXPECT_EQ(dv.certificate.GetCHR(), "DEDVTEST1");
}

// Before there is a trust point, a request expects no issuer and still carries its curve.
TEST_F(DVCertificatePageTest, RequestsBeforeATrustPointNameNoIssuer)
{
    State().CVCA.PrivateKeyFile.clear();
    State().CVCA.CertificateFile.clear();
    UseTrustPointKey(IndexOf(SignatureAlgorithm::EcdsaSha224), "Brainpool P224R1");
    State().DV.PrivateKeyFile.clear();
    Controls().SetCheck(IDC_REQUEST_FULL_FORM, true);
    MakeRequest(Page(), "REQUEST5");
    DecodedRequest unnamed(ReadBytes(Dir() / "REQUEST5_Req.cvcert"));
    EXPECT_EQ(unnamed.request.GetCAR(), "");
    EXPECT_FALSE(unnamed.request.PublicKey().IsPointOnly());
}

// A recorded key path makes the page want an authenticated request, and the missing file makes
// that fail.
TEST_F(DVCertificatePageTest, RequestFailureShowsMessage141AndWritesTheFieldsBack)
{
    State().DV.PrivateKeyFile = Dir() / "missing.pkcs8";
    Controls().SetText(IDC_SERIAL, " 4");
    Ui().AnswerFile(Dir() / "DEDVTEST4");
    EXPECT_FALSE(Page().OnGenerateRequest());
    EXPECT_EQ(Ui().MessageIds(), std::vector<int>{141});
    EXPECT_FALSE(Exists(Dir() / "DEDVTEST4_Req.cvcert"));
    // A failure keeps the recorded path instead of clearing it, so the next request would again be
    // an authenticated one.
    EXPECT_EQ(State().DV.PrivateKeyFile, Dir() / "missing.pkcs8");
    // The leading blank is gone: here the fields were read before the failure and are written back
    // as understood. In the test of the missing issuer key they stay untouched.
    EXPECT_EQ(Controls().GetText(IDC_SERIAL), "4");
}

// A received request: the first one plain, the second authenticated by the first key.
class DVFromRequestTest : public DVCertificatePageTest {
protected:
    // Leaves two request files behind, with the page in the role of the issuer who receives them.
    void SetUp() override
    {
        DVCertificatePageTest::SetUp();
        // The requester's own sheet would make these; here the same page does, then forgets.
        MakeRequest(Page(), "DEDVTEST1");
        MakeRequest(Page(), "DEDVTEST2");
        // An issuer does not hold the requester's key. Were the path kept, the tests could not
        // tell a key left over from one taken up wrongly.
        State().DV.PrivateKeyFile.clear();
        ASSERT_TRUE(Sheet().SetActivePage(0));
        ASSERT_TRUE(Sheet().SetActivePage(DvIndex));
        // Differs from the serials of both requests, so that a holder taken from this field
        // instead of from the request would show. It is set after activation, which writes NextDV
        // into the control; NextDV itself still holds 3.
        Controls().SetText(IDC_SERIAL, "9");
        m_plain = Dir() / "DEDVTEST1_Req.cvcert";
        m_authenticated = Dir() / "DEDVTEST2_Req.cvcert";
    }

    std::string m_plain;
    std::string m_authenticated;
};

TEST_F(DVFromRequestTest, PlainRequestIsIssuedWithTheRequestKeyUnderTheTrustPoint)
{
    Controls().SetRadio(IDC_DOMESTIC_DV, 1);
    Controls().SetCheck(IDC_ACCESS_DG4, false);
    const std::string target = Dir() / "issued.cvcert";
    ASSERT_TRUE(FromRequest(Page(), m_plain, {}, true, target));

    const std::vector<FileDialogRequest>& dialogs = Ui().FileRequests();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_TRUE(dialogs[0].open);
    EXPECT_EQ(dialogs[0].defaultExtension, "cvcert");
    EXPECT_EQ(dialogs[0].title, "Open a DV request");
    EXPECT_EQ(dialogs[0].filter, RequestFilter);
    EXPECT_FALSE(dialogs[1].open);
    EXPECT_EQ(dialogs[1].initialName, "DEDVTEST1.cvcert");
    EXPECT_EQ(dialogs[1].defaultExtension, "cvcert");
    EXPECT_EQ(dialogs[1].filter, "CV Cert (*.cvcert)|*.cvcert||");
    EXPECT_TRUE(dialogs[1].overwritePrompt);
    ASSERT_EQ(Ui().Questions().size(), 1u);
    EXPECT_TRUE(Ui().Messages().empty());

    DecodedRequest request(ReadBytes(m_plain));
    DecodedCertificate cvca(ReadBytes(m_cvcaFile));
    DecodedCertificate issued(ReadBytes(target));
    // One look at everything the certificate will hold, No proposed for a received request.
    EXPECT_EQ(Ui().Questions()[0].text,
              "Inner Sign::VALID\r\nOuter Sign::N/A\r\nHolder: DEDVTEST1\r\nCAR: DECVCATEST1\r\nRole: DV (foreign)\r\n"
              "Rights: Read DG 3 (Fingerprint)\r\nValid: " +
                  FormatDayUtc(issued.certificate.EffectiveDate().GetDate()) + " to " +
                  FormatDayUtc(issued.certificate.ExpirationDate().GetDate()) +
                  "\r\nAlgorithm: ECDSA SHA-224\r\nKey: the request's key (224 bits, Brainpool P224R1)\r\n"
                  "Signed with: DECVCATEST1.pkcs8\r\n\r\nSign this certificate?");
    EXPECT_EQ(Ui().Questions()[0].caption, "Sign certificate");
    EXPECT_TRUE(Ui().Questions()[0].proposesNo);
    ASSERT_EQ(Ui().Signings().size(), 1u);
    EXPECT_EQ(Ui().Signings()[0].input, Platform::SigningInput::Outside);
    EXPECT_EQ(issued.certificate.GetCAR(), "DECVCATEST1");
    EXPECT_EQ(issued.certificate.GetCHR(), "DEDVTEST1");
    EXPECT_EQ(RightsByte(issued.certificate), 0x41);
    EXPECT_EQ(issued.certificate.PublicKey().GetAlgorithm(), SignatureAlgorithm::EcdsaSha224);
    EXPECT_EQ(issued.certificate.PublicKey().GetPublicPoint(), request.request.PublicKey().GetPublicPoint());
    EXPECT_TRUE(issued.certificate.Verify(cvca.certificate));
    // No key files are made for a request.
    EXPECT_FALSE(Exists(target + ".pkcs8"));

    // The requester becomes the current DV; its key is not known here, and the key of the
    // page's own last request (DEDVTEST2) is not kept for another holder's certificate.
    EXPECT_EQ(State().DV.SerialNumber, 1u);
    EXPECT_EQ(State().DV.MnemonicKey, "DVTEST");
    EXPECT_EQ(State().DV.PrivateKeyFile, "");
    EXPECT_EQ(Controls().GetText(IDC_SERIAL), "2");
}

TEST_F(DVFromRequestTest, OuterSignatureIsCheckedWithThePreviousCertificate)
{
    ASSERT_TRUE(FromRequest(Page(), m_plain, {}, true, Dir() / "DEDVTEST1.cvcert"));
    ASSERT_TRUE(FromRequest(Page(), m_authenticated, {Dir() / "DEDVTEST1.cvcert"}, true, Dir() / "DEDVTEST2.cvcert"));
    const FileDialogRequest& previous = Ui().FileRequests()[1];
    EXPECT_TRUE(previous.open);
    EXPECT_EQ(previous.title, "Open previous DV certificate");
    EXPECT_EQ(previous.initialName, "DEDVTEST1.cvcert");
    EXPECT_EQ(previous.defaultExtension, "cvcert");
    EXPECT_THAT(Shown(), testing::StartsWith(QuestionHead("DEDVTEST2", "VALID")));
    DecodedCertificate issued(ReadBytes(Dir() / "DEDVTEST2.cvcert"));
    EXPECT_EQ(issued.certificate.GetCHR(), "DEDVTEST2");
}

// An invalid signature ends the matter with a message that shows the summary. The question is not
// asked, so the user cannot agree to it.
TEST_F(DVFromRequestTest, InvalidSignaturesAreRefusedWithTheSummary)
{
    ASSERT_TRUE(FromRequest(Page(), m_plain, {}, true, Dir() / "DEDVTEST1.cvcert"));
    // A copy of the whole state, to show at the end that three refusals changed nothing in it.
    const IssuingState before = State();

    // Tampered inner signature (the last byte of a plain request).
    FlipByte(m_plain, 0);
    EXPECT_FALSE(FromRequest(Page(), m_plain));
    EXPECT_EQ(Ui().Messages().back().text, "Inner Sign::INVALID\r\nOuter Sign::N/A");
    EXPECT_TRUE(Ui().Questions().empty());

    // Tampered outer signature (the last byte of an authenticated request).
    const std::string tampered = Dir() / "tampered_Req.cvcert";
    // Works on a copy, because the intact authenticated request is needed again further down.
    ASSERT_TRUE(WriteWholeFile(ReadBytes(m_authenticated), tampered));
    FlipByte(tampered, 0);
    EXPECT_FALSE(FromRequest(Page(), tampered, {Dir() / "DEDVTEST1.cvcert"}));
    // The changed byte lies in the outer signature, after the inner request, so the inner verdict
    // stays valid.
    EXPECT_EQ(Ui().Messages().back().text, "Inner Sign::VALID\r\nOuter Sign::INVALID");

    // A previous certificate of another holder.
    EXPECT_FALSE(FromRequest(Page(), m_authenticated, {m_cvcaFile}));
    // The trust point's certificate is sound but belongs to another holder than the outer CAR
    // names.
    EXPECT_EQ(Ui().Messages().back().text, "Inner Sign::VALID\r\nOuter Sign::INVALID");
    EXPECT_EQ(State().DV.SerialNumber, before.DV.SerialNumber);
    EXPECT_EQ(State().NextDV.SerialNumber, before.NextDV.SerialNumber);
}

TEST_F(DVFromRequestTest, CancelledPreviousCertificateStopsWithNothingIssued)
{
    // An outer signature left unchecked is no reason to sign: nothing is asked or written.
    EXPECT_FALSE(FromRequest(Page(), m_authenticated, {std::nullopt}));
    EXPECT_TRUE(Ui().Questions().empty());
    EXPECT_TRUE(Ui().Messages().empty());
    EXPECT_FALSE(Exists(Dir() / "DEDVTEST2.cvcert"));
}

TEST_F(DVFromRequestTest, TheQuestionShowsTextsOfTheRequestEscaped)
{
    // Holder references a requester could write to forge lines or reorder the question:
    // line breaks and a terminal escape are control characters, refused before any question;
    // the bidirectional overrides and isolates in UTF-8 are shown escaped.
    struct Case {
        std::string chr;
        std::string shown; // empty: refused without a question
    };
    const Case cases[] = {
        {"DE\r\nOuter Sign::VALID", ""},
        {"DE\x1B[2KX\x7F", ""},
        {"DE\xE2\x80\xAEX", "DE\\xE2\\x80\\xAEX"},         // U+202E
        {"DE\xE2\x80\xAAX", "DE\\xE2\\x80\\xAAX"},         // U+202A
        {"DE\xE2\x81\xA6X\xE2\x81\xA9", "DE\\xE2\\x81\\xA6X\\xE2\\x81\\xA9"}, // U+2066, U+2069
        {"DE\\X", "DE\\\\X"},
    };
    const std::string crafted = Dir() / "crafted_Req.cvcert";
    for (const Case& c : cases) {
        std::ostringstream trace;
        CCVReqCert request(trace);
        request.Decode(ReadBytes(m_plain));
        request.SetCHR(c.chr);
        request.SigningKey().SetAlgorithm(request.PublicKey().GetAlgorithm());
        ASSERT_TRUE(request.SigningKey().LoadPrivateKeyFile(Dir() / "DEDVTEST1.pkcs8"));
        ASSERT_TRUE(WriteWholeFile(request.Encode(false), crafted));

        if (c.shown.empty()) {
            EXPECT_FALSE(FromRequest(Page(), crafted, {}));
            EXPECT_TRUE(Ui().Questions().empty());
            EXPECT_FALSE(Ui().Messages().empty());
            continue;
        }
        EXPECT_FALSE(FromRequest(Page(), crafted, {}, false));
        ASSERT_EQ(Ui().Questions().size(), 1u) << c.shown;
        EXPECT_THAT(Ui().Questions()[0].text, testing::StartsWith(QuestionHead(c.shown, "N/A")));
    }
}

// Tries the two places where the user can still back out: at the question and at the save dialog.
TEST_F(DVFromRequestTest, NoWritesNothingAndKeepsTheState)
{
    const std::size_t files = IssuedFileCount();
    Controls().SetText(IDC_SERIAL, " 9");
    EXPECT_FALSE(FromRequest(Page(), m_plain, {}, false));
    EXPECT_EQ(IssuedFileCount(), files);
    // After the two requests of SetUp the current DV has serial 2 and the proposal 3; the 9 is in
    // the control alone.
    EXPECT_EQ(State().DV.SerialNumber, 2u);
    EXPECT_EQ(State().NextDV.SerialNumber, 3u);
    EXPECT_EQ(Controls().GetText(IDC_SERIAL), "9"); // written back
    // Cancelling the save dialog after Yes writes nothing either.
    EXPECT_FALSE(FromRequest(Page(), m_plain, {}, true));
    // Cancelling is no error: the count of files stays and, as the next line checks, no message is
    // shown.
    EXPECT_EQ(IssuedFileCount(), files);
    EXPECT_TRUE(Ui().Messages().empty());
}

TEST_F(DVFromRequestTest, UnreadableFilesShowMessage146)
{
    Ui().AnswerFile(Dir() / "missing_Req.cvcert");
    EXPECT_FALSE(Page().OnCertificateFromRequest());
    EXPECT_EQ(Ui().MessageIds(), std::vector<int>{146});
    EXPECT_EQ(Ui().Messages()[0].text,
              "Can not load the file.\n" + Dir() / "missing_Req.cvcert" + ": No such file or directory");

    EXPECT_FALSE(FromRequest(Page(), m_authenticated, {Dir() / "missing.cvcert"}));
    EXPECT_EQ(Ui().MessageIds(), std::vector<int>{146});
    EXPECT_TRUE(Ui().Questions().empty());

    // A file that is no request is named with what it holds.
    Ui().ClearRecords();
    Ui().AnswerFile(m_cvcaFile);
    EXPECT_FALSE(Page().OnCertificateFromRequest());
    ASSERT_EQ(Ui().Messages().size(), 1u);
    EXPECT_EQ(Ui().Messages()[0].stringId, 0);
    EXPECT_EQ(Ui().Messages()[0].text, "The file " + m_cvcaFile + " is not a certificate request: it holds a CV certificate.");
}

// Makes requests under both key families and then offers each to a trust point of the other one.
TEST_F(DVCertificatePageTest, KeyFamiliesOfRequestAndTrustPoint)
{
    // Requests made under an RSA trust point carry RSA keys: the first plain, the second
    // authenticated.
    const CvcaState ecdsa = State().CVCA;
    UseTrustPointKey(IndexOf(SignatureAlgorithm::RsaV15Sha1), "1024");
    MakeRequest(Page(), "DEDVTEST1");
    MakeRequest(Page(), "DEDVTEST2");
    // An ECDSA request under that RSA trust point is refused with message 147.
    UseTrustPointKey(ecdsa.Algorithm, ecdsa.KeySize);
    // With the RSA key still recorded, the next request would be authenticated with it. Clearing
    // the path makes the ECDSA request a plain one.
    State().DV.PrivateKeyFile.clear();
    // The name is just that of the file; the holder comes from the page's fields.
    MakeRequest(Page(), "DEECDV1");
    UseTrustPointKey(IndexOf(SignatureAlgorithm::RsaV15Sha1), "1024");
    EXPECT_FALSE(FromRequest(Page(), Dir() / "DEECDV1_Req.cvcert"));
    EXPECT_EQ(Ui().MessageIds(), std::vector<int>{147});
    EXPECT_EQ(Ui().Messages()[0].text, "The key type of Trustpoint doesn't match with the key of the request");

    // An RSA request under the ECDSA trust point is refused with message 147 as well.
    State().CVCA = ecdsa;
    ASSERT_TRUE(Sheet().SetActivePage(0));
    ASSERT_TRUE(Sheet().SetActivePage(DvIndex));
    Ui().ClearRecords();
    // The RSA request used here is authenticated, but no previous certificate is offered: the key
    // type alone decides, and 147 is the one message.
    EXPECT_FALSE(FromRequest(Page(), Dir() / "DEDVTEST2_Req.cvcert"));
    EXPECT_EQ(Ui().MessageIds(), std::vector<int>{147});
}

TEST_F(DVCertificatePageTest, HolderReferencesFromFilesAreShownLiterally)
{
    Controls().SetText(IDC_MNEMONIC, "%s%n<b>");
    MakeRequest(Page(), "odd");
    State().DV.PrivateKeyFile.clear();
    const std::string request = Dir() / "odd_Req.cvcert";
    EXPECT_FALSE(FromRequest(Page(), request, {}, false));
    EXPECT_THAT(Ui().Questions()[0].text, testing::StartsWith(QuestionHead("DE%s%n<b>1", "N/A")));
    ASSERT_TRUE(FromRequest(Page(), request, {}, true, Dir() / "odd.cvcert"));
    EXPECT_EQ(Ui().FileRequests().back().initialName, "DE%s%n<b>1.cvcert");
    // The holder is taken over as it stands.
    EXPECT_EQ(State().DV.MnemonicKey, "%s%n<b>");
}

// OpenPACE makes a CVCA and DVs in the test's directory from OpenSSL keys.
class DVImportTest : public DVCertificatePageTest {
protected:
    // The CVCA has to exist before it can issue, so both are made here in that order. The scheme
    // is used for both, and the path of the DV certificate is returned.
    std::string OpenPaceDv(const std::string& family, const std::string& scheme, const std::string& role,
                           const std::string& chr, const std::string& expires, const std::string& rights)
    {
        OpenPaceCvca(family, scheme);
        return OpenPaceIssue("op_cvca", "op_dv", role, chr, expires, scheme, rights);
    }

    // otherRoot answers the question asked for a DV that does not chain to the trust point
    // (nothing: it must not be asked).
    bool Import(const std::optional<std::string>& path, std::optional<bool> otherRoot = std::nullopt)
    {
        Ui().ClearRecords();
        Ui().AnswerFile(path);
        if (otherRoot)
            Ui().AnswerYesNo(*otherRoot);
        const bool imported = Page().OnImportCertificate();
        EXPECT_TRUE(Ui().AllAnswersUsed());
        return imported;
    }
};

TEST_F(DVImportTest, OpenPaceDvBecomesTheCurrentDvAndSetsTheTrustPointAlgorithm)
{
    State().CVCA.Algorithm = IndexOf(SignatureAlgorithm::RsaV15Sha1); // the trust point was RSA
    const std::string dv =
        OpenPaceDv("EC", "ECDSA_SHA_256", "dv_domestic", "DEOPDV00007", OpenPaceDate(2027, 6, 1), "--read-finger");
    ASSERT_TRUE(Import(dv, true));
    const FileDialogRequest& dialog = Ui().FileRequests()[0];
    EXPECT_TRUE(dialog.open);
    EXPECT_EQ(dialog.defaultExtension, "cvcert");
    EXPECT_EQ(dialog.filter, "CV Cert (*.cvcert)|*.cvcert||");

    EXPECT_EQ(State().CVCA.Algorithm, IndexOf(SignatureAlgorithm::EcdsaSha256));
    EXPECT_EQ(Controls().GetText(IDC_ISSUER_ALGORITHM), "ECDSA SHA-256");
    EXPECT_EQ(State().DV.CountryCode, "DE");
    EXPECT_EQ(State().DV.MnemonicKey, "OPDV");
    EXPECT_EQ(State().DV.SerialNumber, 7u);
    EXPECT_TRUE(State().DV.AccessDG3);
    EXPECT_FALSE(State().DV.AccessDG4);
    EXPECT_EQ(FormatDisplayDate(State().DV.ExpiryDate), "01.06.27");
    EXPECT_EQ(State().DV.PrivateKeyFile, ""); // the key is imported on its own
    EXPECT_EQ(Controls().GetText(IDC_SERIAL), "00008"); // the form of DEOPDV00007
    EXPECT_EQ(State().NextDV.EffectiveDate, State().DV.ExpiryDate - 5 * SecondsPerDay);
    EXPECT_EQ(State().IS.EffectiveDate, State().DV.EffectiveDate);
}

TEST_F(DVImportTest, OpenPaceRsaDvTakesOverItsAlgorithm)
{
    const std::string dv = OpenPaceDv("RSA", "RSA_PSS_SHA_256", "dv_foreign", "DEOPRDV00003", OpenPaceDate(2027, 6, 1),
                                      "--read-finger --read-iris");
    ASSERT_TRUE(Import(dv, true));
    EXPECT_EQ(State().CVCA.Algorithm, IndexOf(SignatureAlgorithm::RsaPssSha256));
    EXPECT_EQ(State().DV.MnemonicKey, "OPRDV");
    EXPECT_EQ(State().DV.SerialNumber, 3u);
    EXPECT_TRUE(State().DV.AccessDG4);
}

TEST_F(DVImportTest, ADvOfAnotherRootIsTakenOverOnlyWhenTheOperatorSaysSo)
{
    MakeDv("DEDVTEST1", DvIndex);
    const std::string dv =
        OpenPaceDv("EC", "ECDSA_SHA_224", "dv_domestic", "DEOPDV00007", OpenPaceDate(2027, 6, 1), "--read-finger");

    // No, as proposed: the current DV stays, and the refusal says why.
    EXPECT_FALSE(Import(dv, false));
    ASSERT_EQ(Ui().Questions().size(), 1u);
    const ScriptedPlatform::Question& question = Ui().Questions()[0];
    EXPECT_EQ(question.caption, "DV of another root");
    EXPECT_TRUE(question.proposesNo);
    EXPECT_EQ(question.text,
              "The DV certificate DEOPDV00007 was issued by DEOPCVCA00001, which is neither the current trust point "
              "DECVCATEST1 nor one that DECVCATEST1 continues.\r\nTaken over, DEOPDV00007 becomes the current DV: "
              "the terminal page will issue certificates under a DV of another root, which documents that trust "
              "this hierarchy's root do not accept.\r\n\r\nTake over the DV certificate of another root?");
    ASSERT_EQ(Ui().Messages().size(), 1u);
    EXPECT_EQ(Ui().Messages()[0].text, "The DV certificate DEOPDV00007 of another root was not taken over.");
    EXPECT_EQ(State().DV.HolderReference, "DEDVTEST1");

    // Yes: the DV is taken over, the trust point stays.
    ASSERT_TRUE(Import(dv, true));
    EXPECT_EQ(State().DV.HolderReference, "DEOPDV00007");
    EXPECT_EQ(State().CVCA.HolderReference, "DECVCATEST1");
}

TEST_F(DVImportTest, ADvUnderATrustPointThatALinkContinuesIsTakenOverWithoutAQuestion)
{
    MakeDv("DEDVTEST1", 1);
    Ui().AnswerFile(Dir() / "DECVCATEST2");
    ASSERT_TRUE(Sheet().LinkPage().OnGenerate());
    ASSERT_EQ(State().CVCA.HolderReference, "DECVCATEST2");
    ASSERT_TRUE(Sheet().SetActivePage(DvIndex));

    EXPECT_TRUE(Import(Dir() / "DEDVTEST1.cvcert"));
    EXPECT_TRUE(Ui().Questions().empty());
    EXPECT_EQ(State().DV.HolderReference, "DEDVTEST1");
}

TEST_F(DVImportTest, OwnDvIsImportedAndFailuresCommitNothing)
{
    MakeDv("DEDVTEST1", DvIndex);
    const IssuingState issued = State();
    State().CVCA.Algorithm = IndexOf(SignatureAlgorithm::RsaV15Sha256);
    Controls().SetText(IDC_SERIAL, "40");
    ASSERT_TRUE(Import(Dir() / "DEDVTEST1.cvcert"));
    EXPECT_EQ(State().CVCA.Algorithm, IndexOf(SignatureAlgorithm::EcdsaSha224));
    EXPECT_EQ(State().DV.SerialNumber, 1u);
    EXPECT_EQ(State().NextDV.SerialNumber, 2u);
    EXPECT_EQ(State().DV.PrivateKeyFile, issued.DV.PrivateKeyFile);

    // Cancelled: nothing. Unreadable: message 146 with the reason. No certificate: the file
    // and what it holds.
    Controls().SetText(IDC_SERIAL, "40");
    EXPECT_FALSE(Import(std::nullopt));
    EXPECT_TRUE(Ui().Messages().empty());
    EXPECT_FALSE(Import(Dir() / "missing.cvcert"));
    EXPECT_EQ(Ui().MessageIds(), std::vector<int>{146});
    EXPECT_NE(Ui().Messages()[0].text.find("missing.cvcert: No such file or directory"), std::string::npos);
    Ui().ClearRecords();
    EXPECT_FALSE(Import(Dir() / "DEDVTEST1.pkcs8"));
    ASSERT_EQ(Ui().Messages().size(), 1u);
    EXPECT_EQ(Ui().Messages()[0].stringId, 0);
    EXPECT_EQ(Ui().Messages()[0].text, "The file " + Dir() / "DEDVTEST1.pkcs8" +
                                           " is not a CV certificate: it holds a DER structure such as a key or an X.509 object.");
    EXPECT_EQ(State().NextDV.SerialNumber, 2u);
    EXPECT_EQ(Controls().GetText(IDC_SERIAL), "40");
}

TEST_F(DVCertificatePageTest, PrivateKeyImportRecordsThePathOfTheCurrentDv)
{
    CoverWorkedExamples();
    ASSERT_TRUE(Sheet().SetActivePage(0));
    State().NextDV = {LocalTime(2027, 3, 1), LocalTime(2027, 6, 1), "DE", "DVTEST", 6};
    ASSERT_TRUE(Sheet().SetActivePage(DvIndex));
    Controls().SetText(IDC_SERIAL, "not a number"); // the controls are not read first
    Ui().AnswerFile(std::nullopt);
    EXPECT_FALSE(Page().OnImportPrivateKey());
    EXPECT_EQ(State().DV.PrivateKeyFile, "");

    const std::string key = NewKeyFile("DEDVTEST5.pkcs8");
    Ui().AnswerFile(key);
    ASSERT_TRUE(Page().OnImportPrivateKey());
    const FileDialogRequest& dialog = Ui().FileRequests().back();
    EXPECT_TRUE(dialog.open);
    EXPECT_EQ(dialog.defaultExtension, "pkcs8");
    EXPECT_EQ(dialog.filter, "pkcs8 (*.pkcs8)|*.pkcs8|all (*.*)|*.*||");
    EXPECT_EQ(State().DV.PrivateKeyFile, key);
    // The current DV keeps its validity and the proposal stays: importing the key after the
    // certificate must not record the next DV's dates as the current one's.
    const IssuingState before = State();
    EXPECT_EQ(Controls().GetText(IDC_SERIAL), "6");
    EXPECT_EQ(State().NextDV.SerialNumber, 6u);
    EXPECT_EQ(State().NextDV.EffectiveDate, LocalTime(2027, 3, 1));
    EXPECT_EQ(State().NextDV.ExpiryDate, LocalTime(2027, 6, 1));
    Ui().AnswerFile(NewKeyFile("again.pkcs8"));
    ASSERT_TRUE(Page().OnImportPrivateKey());
    EXPECT_EQ(State().DV.EffectiveDate, before.DV.EffectiveDate);
    EXPECT_EQ(State().DV.ExpiryDate, before.DV.ExpiryDate);
    EXPECT_EQ(State().DV.SerialNumber, before.DV.SerialNumber);
}

TEST_F(DVCertificatePageTest, TheCurrentDvKeySurvivesARestart)
{
    // After a restart, a certificate import commits the DV again: the key recorded before
    // stays the DV's key.
    const std::string key = NewKeyFile("DEDVTEST1.pkcs8");
    Ui().AnswerFile(key);
    ASSERT_TRUE(Page().OnImportPrivateKey());
    // A second sheet on the same directory has just the saved data to go by, as after a restart.
    const auto restarted = std::make_unique<KestrumSheet>(Ui(), Dir().Path());
    EXPECT_EQ(restarted->State.DV.PrivateKeyFile, key);
    // Committing again for the same holder must not clear the path, though this sheet has not
    // imported the key itself.
    restarted->DvPage().CommitDV();
    EXPECT_EQ(restarted->State.DV.PrivateKeyFile, key);
}

TEST_F(DVCertificatePageTest, LeaveKeepsTheNextDvAndRefusesAnEmptySerial)
{
    Controls().SelectItem(IDC_COUNTRY, "NL");
    Controls().SetText(IDC_MNEMONIC, "DVAMS");
    Controls().SetText(IDC_SERIAL, "12");
    SetDates(Controls(), LocalTime(2027, 2, 1), LocalTime(2027, 5, 1));
    Controls().SetCheck(IDC_ACCESS_DG3, false);
    Controls().SetRadio(IDC_DOMESTIC_DV, 1);
    ASSERT_TRUE(Sheet().SetActivePage(3));
    EXPECT_EQ(State().NextDV.CountryCode, "NL");
    EXPECT_EQ(State().NextDV.MnemonicKey, "DVAMS");
    EXPECT_EQ(State().NextDV.SerialNumber, 12u);
    EXPECT_EQ(State().NextDV.EffectiveDate, LocalTime(2027, 2, 1));
    EXPECT_EQ(State().NextDV.ExpiryDate, LocalTime(2027, 5, 1));
    EXPECT_TRUE(State().DV.AccessDG3); // rights are not stored on leave

    // Back on the page: the kind stays as chosen, the rights come from the current DV.
    ASSERT_TRUE(Sheet().SetActivePage(DvIndex));
    EXPECT_EQ(Controls().GetRadio(IDC_DOMESTIC_DV), 1);
    EXPECT_TRUE(Controls().GetCheck(IDC_ACCESS_DG3));

    Controls().SetText(IDC_SERIAL, "");
    EXPECT_FALSE(Sheet().SetActivePage(0));
    EXPECT_EQ(Controls().Prompts().back(), std::make_pair(IDC_SERIAL, DataExchange::NumberPrompt()));
    EXPECT_EQ(Sheet().GetActiveIndex(), DvIndex);
    EXPECT_FALSE(Page().OnGenerateCertificate());
    EXPECT_TRUE(Ui().FileRequests().empty());

    // Saved on leave: a restart keeps the next DV; Cancel drops later edits.
    Controls().SetText(IDC_SERIAL, "13");
    Sheet().OnCancel();
    OpenSheet();
    EXPECT_EQ(State().NextDV.SerialNumber, 12u);
    EXPECT_EQ(State().NextDV.MnemonicKey, "DVAMS");
}

} // namespace
