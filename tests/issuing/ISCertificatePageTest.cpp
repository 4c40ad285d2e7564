/*
 * Drives the inspection system page through its controls and scripted dialog answers, then
 * compares three places: the controls, the sheet's state and the files written. Each test starts
 * on the IS page with a trust point and a DV in place. Entering the page loads the state into the
 * controls and leaving it writes them back, so many tests switch pages before they look at the
 * state. Issuing and certificate import also advance the state at once, without a leave. Dialog
 * answers have to be queued before the page method that asks for them.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DVISPageFixture.h"
#include "issuing/display/DisplayDate.h"
#include "issuing/rules/IssueRules.h"
#include "keys/Catalogue.h"

namespace {

class ISCertificatePageTest : public DVISPageFixture {
protected:
    ISCertificatePage& Page() { return IsPage(); }
    ControlValues& Controls() { return IsControls(); }

    // A trust point and a DV DEDVTEST1 under it, then the IS page.
    void SetUp() override
    {
        DVISPageFixture::SetUp();
        MakeTrustPoint(DvIndex);
        MakeDv("DEDVTEST1", IsIndex);
        // Drops the dialogs and messages of the setup, so that tests can count messages and index
        // file requests from zero.
        Ui().ClearRecords();
        m_dvFile = Dir() / "DEDVTEST1.cvcert";
    }

    // The DV covers the whole of 2027 in the sheet (its certificate keeps its own dates).
    void CoverWorkedExamples()
    {
        // Written to the state, not to the DV's file: the IS date rules are tested against these
        // two values.
        State().DV.EffectiveDate = LocalTime(2027, 1, 1);
        State().DV.ExpiryDate = LocalTime(2027, 12, 31);
    }

    // Whether the certificate verifies with the DV's key on the trust point's curve.
    bool SignedByDv(const CCVCert& certificate)
    {
        DecodedCertificate dv(ReadBytes(m_dvFile));
        // The curve comes from the trust point's settings, not from the DV's file, and has to be
        // set before Verify uses the key.
        dv.certificate.PublicKey().SetDomainParameters(GetCurveParameters(CurveIdFromName(State().CVCA.KeySize)));
        return certificate.Verify(dv.certificate);
    }

    std::string m_dvFile;
};

// The IS key file comes back with the page and is the previous key of a request.
TEST_F(ISCertificatePageTest, TheIsKeyFileComesBackAsThePreviousKeyOfARequest)
{
    // The IS page must be left before State().IS is written; a later leave would overwrite the
    // values with the old controls.
    ASSERT_TRUE(Sheet().SetActivePage(CvcaIndex));
    CoverWorkedExamples();
    State().IS = {{true, false, 0}, LocalTime(2027, 4, 1), LocalTime(2027, 5, 1), "AT", "ISVIE", 17, 0, Dir() / "ATISVIE16.pkcs8"};
    // The request's outer signature needs a readable private key under this name. The DV's key
    // will do, because the test looks at the names and not at the signature.
    std::filesystem::copy_file(Dir() / "DEDVTEST1.pkcs8", Dir() / "ATISVIE16.pkcs8");
    ASSERT_TRUE(Sheet().SetActivePage(IsIndex));

    MakeRequest(Page(), "ATISVIE17");
    // The outer CAR is the holder reference with the serial less one: 17 gives ATISVIE16, and 1
    // gives ATISVIE0 below.
    EXPECT_EQ(DecodedRequest(ReadBytes(Dir() / "ATISVIE17_Req.cvcert")).request.GetOuterCAR(), "ATISVIE16");
    // Serial 1 names a previous serial 0.
    Controls().SetText(IDC_SERIAL, "1");
    MakeRequest(Page(), "ATISVIE1");
    EXPECT_EQ(DecodedRequest(ReadBytes(Dir() / "ATISVIE1_Req.cvcert")).request.GetOuterCAR(), "ATISVIE0");
}

// Starting when the DV expires passes the effective date rule; only the expiry fails.
TEST_F(ISCertificatePageTest, StartingWhenTheDvExpiresFailsOnlyTheExpiry)
{
    CoverWorkedExamples();
    // The effective date equals the DV's expiry, which is allowed, and the expiry lies one second
    // after it. Comparing the whole message list also catches a second message.
    SetDates(Controls(), LocalTime(2027, 12, 31), LocalTime(2027, 12, 31) + 1);
    EXPECT_FALSE(Page().OnGenerateCertificate());
    EXPECT_EQ(Ui().MessageIds(), std::vector<int>{137});
}

TEST_F(ISCertificatePageTest, GeneratesUnderTheDvAndAdvancesOnlyThePage)
{
    CoverWorkedExamples();
    Controls().SetText(IDC_SERIAL, "7");
    // The next proposal is reckoned from this expiry of 3 April: it starts two days before, on 1
    // April, and ends 31 days after, on 4 May.
    SetDates(Controls(), LocalTime(2027, 3, 1), LocalTime(2027, 4, 3));
    struct Case {
        bool dg3, dg4;
        std::uint8_t rights;
    };
    // DG3 sets bit 0x01 and DG4 bit 0x02, so the four rounds cover every combination. The last
    // round leaves both boxes checked for the state checks at the end.
    const Case cases[] = {{false, false, 0x00}, {true, false, 0x01}, {false, true, 0x02}, {true, true, 0x03}};
    std::uint32_t serial = 7;
    for (const Case& c : cases) {
        Controls().SetCheck(IDC_ACCESS_DG3, c.dg3);
        Controls().SetCheck(IDC_ACCESS_DG4, c.dg4);
        // The file name follows the test's own counter, which runs beside the page's serial; the
        // holder reference check below fails if the two drift apart.
        const std::string base = Dir() / ("DEISTEST" + std::to_string(serial));
        Ui().AnswerFile(base);
        ASSERT_TRUE(Page().OnGenerateCertificate());
        ASSERT_TRUE(Ui().Messages().empty());
        DecodedCertificate is(ReadBytes(base + ".cvcert"));
        EXPECT_EQ(RightsByte(is.certificate), c.rights);
        EXPECT_EQ(is.certificate.GetCAR(), "DEDVTEST1");
        EXPECT_EQ(is.certificate.GetCHR(), "DEISTEST" + std::to_string(serial));
        // The certificate holds a bare public point without domain parameters, so a reader has to
        // get the curve from elsewhere, as SignedByDv does for the DV.
        EXPECT_TRUE(is.certificate.PublicKey().IsPointOnly());
        EXPECT_TRUE(SignedByDv(is.certificate));
        // Just the first round starts from the dates set above; later rounds start from dates the
        // page has already advanced.
        if (serial == 7) {
            EXPECT_EQ(Controls().GetText(IDC_SERIAL), "8");
            EXPECT_EQ(Controls().GetDate(IDC_EFFECTIVE_DATE), LocalTime(2027, 4, 3) - 2 * SecondsPerDay);
            EXPECT_EQ(Controls().GetDate(IDC_EXPIRY_DATE), LocalTime(2027, 4, 3) + 31 * SecondsPerDay);
            EXPECT_EQ(FormatDisplayDate(Controls().GetDate(IDC_EFFECTIVE_DATE)), "01.04.27");
            EXPECT_EQ(FormatDisplayDate(Controls().GetDate(IDC_EXPIRY_DATE)), "04.05.27");
        }
        ++serial;
    }
    // Each certificate's values and the serial after it reached the sheet with it.
    EXPECT_EQ(State().IS.SerialNumber, 11u);
    // The key file belongs to the last certificate issued, serial 10, while the serial is already
    // that of the next one.
    EXPECT_EQ(State().IS.PrivateKeyFile, Dir() / "DEISTEST10.pkcs8");
    // Leaving the page writes the controls back; the same values afterwards show that the advance
    // is neither undone nor made twice.
    ASSERT_TRUE(Sheet().SetActivePage(DvIndex));
    EXPECT_EQ(State().IS.SerialNumber, 11u);
    EXPECT_EQ(State().IS.PrivateKeyFile, Dir() / "DEISTEST10.pkcs8");
    EXPECT_TRUE(State().IS.AccessDG3);
    EXPECT_TRUE(State().IS.AccessDG4);
}

TEST_F(ISCertificatePageTest, AnUnreadablePreviousKeyIsNotTaken)
{
    const std::string key = State().IS.PrivateKeyFile;
    Ui().AnswerFile("/nonexistent/DEISTEST2.pkcs8");
    EXPECT_FALSE(Page().OnImportPrivateKey());
    // An accepted key would reach the state on leaving the page, so the comparison means something
    // only after the switch.
    ASSERT_TRUE(Sheet().SetActivePage(0));
    EXPECT_EQ(State().IS.PrivateKeyFile, key);
}

// The DV issues from the IS page's own requests, the second checked with the first
// certificate.
TEST_F(ISCertificatePageTest, IssuesFromRequestsUnderTheCurrentDv)
{
    // The order matters: the second request is signed with the first one's key as well, so
    // certificate 1 must exist before request 2 can be checked.
    MakeRequest(Page(), "DEISTEST1");
    MakeRequest(Page(), "DEISTEST2");
    DecodedRequest second(ReadBytes(Dir() / "DEISTEST2_Req.cvcert"));

    ASSERT_TRUE(FromRequest(Page(), Dir() / "DEISTEST1_Req.cvcert", {}, true, Dir() / "DEISTEST1.cvcert"));
    // Changed between the two issues to show that the rights come from the page's boxes: with DG4
    // alone the byte is 0x02.
    Controls().SetCheck(IDC_ACCESS_DG3, false);
    ASSERT_TRUE(FromRequest(Page(), Dir() / "DEISTEST2_Req.cvcert", {Dir() / "DEISTEST1.cvcert"}, true,
                            Dir() / "DEISTEST2.cvcert"));
    // The request file is asked for first, so the previous certificate is the second dialog.
    const FileDialogRequest& previous = Ui().FileRequests()[1];
    EXPECT_EQ(previous.title, "Open previous IS certificate");
    EXPECT_EQ(previous.initialName, "DEISTEST1.cvcert");
    EXPECT_EQ(Ui().Questions()[0].text,
              "Cert: DEISTEST2\r\nInner Sign::VALID\r\nOuter Sign::VALID\r\n\r\n"
              "Shall the certificate to be generated for this request?");
    DecodedCertificate issued(ReadBytes(Dir() / "DEISTEST2.cvcert"));
    EXPECT_EQ(issued.certificate.GetCAR(), "DEDVTEST1");
    EXPECT_EQ(RightsByte(issued.certificate), 0x02);
    // The certificate carries the requester's public key, not one made by the page.
    EXPECT_EQ(issued.certificate.PublicKey().GetPublicPoint(), second.request.PublicKey().GetPublicPoint());
    EXPECT_TRUE(SignedByDv(issued.certificate));
    // The requester's holder, then the advance.
    EXPECT_EQ(Controls().GetText(IDC_SERIAL), "3");
    EXPECT_EQ(State().IS.SerialNumber, 3u);
}

TEST_F(ISCertificatePageTest, ImportProposesTheNextIsAndKeepsTheTrustPoint)
{
    OpenPaceCvca("EC", "ECDSA_SHA_256");
    OpenPaceIssue("op_cvca", "op_dv", "dv_domestic", "DEOPDV00001", "991231", "ECDSA_SHA_256", "");
    // The serial 00012 has five digits, so the page must propose 00013 in the same width. The
    // right to read iris alone maps to DG4 without DG3, and an expiry of 10 June leads to 8 June
    // and 11 July.
    const std::string is = OpenPaceIssue("op_dv", "op_is", "terminal", "DEOPIS00012", OpenPaceDate(2027, 6, 10),
                                         "ECDSA_SHA_256", "--read-iris");
    Ui().AnswerFile(is);
    ASSERT_TRUE(Page().OnImportCertificate());
    EXPECT_EQ(Ui().FileRequests()[0].filter, "CV Cert (*.cvcert)|*.cvcert||");
    EXPECT_EQ(Controls().GetText(IDC_MNEMONIC), "OPIS");
    EXPECT_EQ(Controls().GetText(IDC_SERIAL), "00013");
    EXPECT_FALSE(Controls().GetCheck(IDC_ACCESS_DG3));
    EXPECT_TRUE(Controls().GetCheck(IDC_ACCESS_DG4));
    EXPECT_EQ(FormatDisplayDate(Controls().GetDate(IDC_EFFECTIVE_DATE)), "08.06.27");
    EXPECT_EQ(FormatDisplayDate(Controls().GetDate(IDC_EXPIRY_DATE)), "11.07.27");
    // The imported chain is signed with SHA-256, yet the trust point's own algorithm stays as it
    // was.
    EXPECT_EQ(State().CVCA.Algorithm, IndexOf(SignatureAlgorithm::EcdsaSha224));
    EXPECT_EQ(State().IS.SerialNumber, 13u);

    // An IS certificate of our own; a file that is no certificate shows the library's text.
    Ui().AnswerFile(Dir() / "DEISTEST1");
    Controls().SetText(IDC_MNEMONIC, "ISTEST");
    // Without leading zeros the width is given up again, so the import below proposes 2 and not
    // 00002.
    Controls().SetText(IDC_SERIAL, "1");
    // The import left dates in June and July 2027 on the page; these lie inside the DV's period,
    // so the date rules pass.
    SetDates(Controls(), State().DV.EffectiveDate, State().DV.EffectiveDate + 10 * SecondsPerDay);
    ASSERT_TRUE(Page().OnGenerateCertificate());
    Ui().AnswerFile(Dir() / "DEISTEST1.cvcert");
    ASSERT_TRUE(Page().OnImportCertificate());
    EXPECT_EQ(Controls().GetText(IDC_MNEMONIC), "ISTEST");
    EXPECT_EQ(Controls().GetText(IDC_SERIAL), "2");
    Ui().ClearRecords();
    // This file exists, so the import fails on its content and not on a missing file. The string
    // id 0 shows that the message is not from the string table.
    Ui().AnswerFile(Dir() / "DEISTEST1.pub");
    EXPECT_FALSE(Page().OnImportCertificate());
    ASSERT_EQ(Ui().Messages().size(), 1u);
    EXPECT_EQ(Ui().Messages()[0].stringId, 0);
    EXPECT_EQ(Controls().GetText(IDC_SERIAL), "2");
}

TEST_F(ISCertificatePageTest, PrivateKeyImportKeepsSerialAndDatesUntilLeave)
{
    const std::int64_t effective = Controls().GetDate(IDC_EFFECTIVE_DATE);
    // A serial that is no number would refuse a leave; the key import must get by without reading
    // it, and puts the page's 1 back.
    Controls().SetText(IDC_SERIAL, "x"); // not read
    // No file name stands for a cancelled dialog.
    Ui().AnswerFile(std::nullopt);
    EXPECT_FALSE(Page().OnImportPrivateKey());
    const std::string key = NewKeyFile("DEISTEST4.pkcs8");
    Ui().AnswerFile(key);
    ASSERT_TRUE(Page().OnImportPrivateKey());
    EXPECT_EQ(Controls().GetText(IDC_SERIAL), "1");
    EXPECT_EQ(Controls().GetDate(IDC_EFFECTIVE_DATE), effective);
    // The imported key stays with the page at first; the switch below hands it to the sheet.
    EXPECT_EQ(State().IS.PrivateKeyFile, "");
    ASSERT_TRUE(Sheet().SetActivePage(0));
    EXPECT_EQ(State().IS.PrivateKeyFile, key);
}

TEST_F(ISCertificatePageTest, RightsSurviveSwitchingPages)
{
    // The two boxes get different values, so that mixing them up would show.
    Controls().SetCheck(IDC_ACCESS_DG3, true);
    Controls().SetCheck(IDC_ACCESS_DG4, false);
    ASSERT_TRUE(Sheet().SetActivePage(1));
    ASSERT_TRUE(Sheet().SetActivePage(IsIndex));
    EXPECT_TRUE(Controls().GetCheck(IDC_ACCESS_DG3));
    EXPECT_FALSE(Controls().GetCheck(IDC_ACCESS_DG4));
}

// A cancel after issuing keeps the certificate's serial advance, so that the next IS never
// gets the holder reference of one already issued; edits made afterwards are dropped.
TEST_F(ISCertificatePageTest, CancelKeepsTheAdvanceOfAnIssuedCertificate)
{
    Ui().AnswerFile(Dir() / "DEISTEST1");
    ASSERT_TRUE(Page().OnGenerateCertificate());
    // Edited after the certificate was issued, so the cancel must drop it while the serial advance
    // stays.
    Controls().SetText(IDC_MNEMONIC, "EDITED");
    Sheet().OnCancel();
    // The sheet is opened anew, so the checks below see what outlived the cancel and not what the
    // old sheet still held.
    OpenSheet();
    EXPECT_EQ(State().IS.SerialNumber, 2u);
    EXPECT_EQ(State().IS.MnemonicKey, "ISTEST");
    EXPECT_EQ(State().IS.PrivateKeyFile, Dir() / "DEISTEST1.pkcs8");

    ASSERT_TRUE(Sheet().SetActivePage(IsIndex));
    Ui().AnswerFile(Dir() / "DEISTEST2");
    ASSERT_TRUE(Page().OnGenerateCertificate());
    // The same advance through OK: serial 2 is issued and 3 is kept, so closing does not count a
    // second time.
    ASSERT_TRUE(Sheet().OnOK());
    OpenSheet();
    EXPECT_EQ(State().IS.SerialNumber, 3u);
    EXPECT_EQ(State().IS.PrivateKeyFile, Dir() / "DEISTEST2.pkcs8");

    // The leave is refused while the serial is no number.
    ASSERT_TRUE(Sheet().SetActivePage(IsIndex));
    Controls().SetText(IDC_SERIAL, "");
    EXPECT_FALSE(Sheet().OnOK());
    EXPECT_FALSE(Sheet().SetActivePage(0));
}

} // namespace
