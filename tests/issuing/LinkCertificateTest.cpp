/*
 * Exercises the page that issues a link certificate, in which the current CVCA key signs the
 * certificate of its successor. The tests drive the page through its controls and a scripted user
 * interface whose file answer is queued before OnGenerate, then check the recorded messages, the
 * files written and the trust point in State(). A successful link replaces the trust point, so a
 * second link in the same test is signed by the first link's key. The page takes its proposals
 * from State() when it is activated, so a test that edits the state activates page 1 afterwards.
 * The last tests pass the issued files to the cvc-print tool, with a folder of anchors that grows
 * along the chain.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "SheetFixture.h"
#include "codec/CVHolderAuth.h"
#include "issuing/display/DisplayDate.h"
#include "issuing/display/DisplayText.h"
#include "issuing/rules/IssueRules.h"
#include "issuing/pages/LinkCertificate.h"
#include "issuing/pages/TrustPointPage.h"
#include "keys/Catalogue.h"

namespace {

class LinkCertificateTest : public SheetFixture {
protected:
    LinkCertificate& Page() { return Sheet().LinkPage(); }
    ControlValues& Controls() { return LinkControls(); }

    // The trust point of the link tests, unless a test names another.
    static constexpr const char* Algorithm = "ECDSA SHA-256";
    // The key size is a curve name for ECDSA and a bit length such as "1024" for RSA, both passed
    // as the text shown in the list.
    static constexpr const char* KeySize = "Brainpool P256R1";

    // The proposed link dates lie after the CVCA expiry; the tests issue links valid today.
    void StartLinkNow()
    {
        // Dates are in seconds, so this starts one second after the trust point does, inside the
        // range that OnGenerate accepts. Both dates count from the current trust point, so the
        // call has to be repeated after each generated link, which makes the page propose new
        // dates.
        Controls().SetDate(IDC_EFFECTIVE_DATE, State().CVCA.EffectiveDate + 1);
        Controls().SetDate(IDC_EXPIRY_DATE, State().CVCA.EffectiveDate + 365 * SecondsPerDay);
    }

    // Expects success without any message. A failing ASSERT leaves only this helper, not the
    // calling test, so later checks in the test still run.
    void GenerateLink(const std::string& base)
    {
        // The answer must be queued before OnGenerate, which asks for the file while it runs. The
        // base name has no extension; the page adds .cvcert and .pkcs8 itself.
        Ui().AnswerFile(Dir() / base);
        ASSERT_TRUE(Page().OnGenerate());
        ASSERT_TRUE(Ui().Messages().empty()) << Ui().Messages().front().text;
    }

};

TEST_F(LinkCertificateTest, WithoutTrustPointKeyNothingHappens)
{
    // Page 1 is the link page; no trust point has been made in this test, so there is no private
    // key to sign with.
    ASSERT_TRUE(Sheet().SetActivePage(1));
    EXPECT_FALSE(Page().OnGenerate());
    EXPECT_EQ(Ui().MessageIds(), std::vector<int>{140});
    EXPECT_EQ(Ui().Messages()[0].text,
              "You have to import or generate a private CVCA key before you can generate DV or Link certificates");
    // The missing key is refused before the save dialog, so the operator is not asked for a name
    // that could not be used.
    EXPECT_TRUE(Ui().FileRequests().empty());
    EXPECT_EQ(IssuedFileCount(), 0u);
}

TEST_F(LinkCertificateTest, ActivationShowsTheTrustPointAndProposesTheNextLink)
{
    // The state is filled before the page is activated because activation copies it into the
    // controls. Both dates carry 09:00 so that the checks below can show that the time of day
    // survives.
    State().CVCA.EffectiveDate = LocalTime(2010, 1, 1, 9);
    State().CVCA.ExpiryDate = LocalTime(2010, 12, 31, 9);
    State().CVCA.Algorithm = IndexOf(SignatureAlgorithm::RsaPssSha256);
    State().CVCA.KeySize = "2048";
    State().CVCA.PrivateKeyFile = "/srv/ca/keys/DECVCATEST1_RSA2048.pkcs8";
    ASSERT_TRUE(Sheet().SetActivePage(1));

    EXPECT_EQ(Controls().GetText(IDC_ISSUER_ALGORITHM), "RSA PSS SHA-256");
    EXPECT_EQ(Controls().GetText(IDC_ISSUER_KEY_SIZE), "2048");
    EXPECT_EQ(Controls().GetText(IDC_ISSUER_EFFECTIVE), FormatDisplayDateUtc(LocalTime(2010, 1, 1, 9)));
    EXPECT_EQ(Controls().GetText(IDC_ISSUER_EXPIRY), FormatDisplayDateUtc(LocalTime(2010, 12, 31, 9)));
    EXPECT_EQ(Controls().GetText(IDC_CAR), "DECVCATEST1");
    // Only the file name is shown, without its folder.
    EXPECT_EQ(Controls().GetText(IDC_ISSUER_KEY_FILE), "DECVCATEST1_RSA2048.pkcs8");
    // The trust point is number 1, as its reference DECVCATEST1 shows, so the next link is
    // proposed as number 2 under the same mnemonic.
    EXPECT_EQ(Controls().GetText(IDC_SERIAL), "2");
    EXPECT_EQ(Controls().GetText(IDC_MNEMONIC), "CVCATEST");
    EXPECT_EQ(Controls().GetSelectedText(IDC_NEW_ALGORITHM), "RSA PSS SHA-256");
    EXPECT_EQ(Controls().GetSelectedText(IDC_KEY_SIZE), "2048");
    EXPECT_EQ(Controls().GetItems(IDC_KEY_SIZE).size(), 6u);
    // 14 days before the CVCA expiry, for a year, at the same time of day.
    EXPECT_EQ(FormatDisplayDate(Controls().GetDate(IDC_EFFECTIVE_DATE)), "17.12.10");
    EXPECT_EQ(FormatDisplayDate(Controls().GetDate(IDC_EXPIRY_DATE)), "17.12.11");
    // 31.12.2010 09:00 less 14 days is 17.12.2010 09:00, and 365 days later is 17.12.2011 09:00.
    // Comparing the raw seconds catches a shift in the time of day that the formatted dates would
    // hide.
    EXPECT_EQ(Controls().GetDate(IDC_EFFECTIVE_DATE), State().CVCA.ExpiryDate - 14 * SecondsPerDay);
    EXPECT_EQ(Controls().GetDate(IDC_EXPIRY_DATE) - Controls().GetDate(IDC_EFFECTIVE_DATE), 365 * SecondsPerDay);
}

TEST_F(LinkCertificateTest, DateRulesAgainstTheTrustPoint)
{
    MakeTrustPoint(LinkIndex, Algorithm, KeySize);
    const std::int64_t effective = State().CVCA.EffectiveDate;
    const std::int64_t expiry = State().CVCA.ExpiryDate;

    // One second past the CVCA expiry is enough for message 132, and one second before its
    // effective date for message 133. The link's own expiry stays unchanged through all attempts,
    // so only the effective date decides.
    Controls().SetDate(IDC_EFFECTIVE_DATE, expiry + 1);
    Controls().SetDate(IDC_EXPIRY_DATE, expiry + 365 * SecondsPerDay);
    EXPECT_FALSE(Page().OnGenerate());
    Controls().SetDate(IDC_EFFECTIVE_DATE, effective - 1);
    EXPECT_FALSE(Page().OnGenerate());
    ASSERT_EQ(Ui().MessageIds(), (std::vector<int>{132, 133}));
    EXPECT_EQ(Ui().Messages()[0].arguments,
              (std::vector<std::string>{FormatDay(expiry + 1), FormatDay(expiry)}));
    EXPECT_EQ(Ui().Messages()[1].arguments,
              (std::vector<std::string>{FormatDay(effective - 1), FormatDay(effective)}));

    // Either bound itself passes the rules: the save dialog opens.
    const std::size_t dialogs = Ui().FileRequests().size();
    for (const std::int64_t bound : {effective, expiry}) {
        Controls().SetDate(IDC_EFFECTIVE_DATE, bound);
        // An empty answer stands for a cancelled dialog. OnGenerate then returns false without a
        // message, so it is the count of dialogs, not the return value, that shows the date was
        // accepted.
        Ui().AnswerFile(std::nullopt);
        EXPECT_FALSE(Page().OnGenerate());
    }
    EXPECT_EQ(Ui().FileRequests().size(), dialogs + 2);
    EXPECT_EQ(Ui().FileRequests().back().initialName, "DECVCATEST2");
    EXPECT_EQ(Ui().Messages().size(), 2u);
    // No link was issued, so these three files are the ones that came with the trust point.
    EXPECT_EQ(IssuedFileCount(), 3u);
}

TEST_F(LinkCertificateTest, ALinkOnTheSameCurveCarriesNoDomainParametersInTheOldFormAndChains)
{
    MakeTrustPoint(LinkIndex, Algorithm, KeySize);
    // The stored name in other letter case still names the same curve.
    State().CVCA.KeySize = "brainpool p256r1";
    // Leaving the page and coming back makes it read the altered state again. The list must then
    // select the entry in its own spelling although the stored name is in lower case.
    ASSERT_TRUE(Sheet().SetActivePage(0));
    ASSERT_TRUE(Sheet().SetActivePage(1));
    ASSERT_EQ(Controls().GetSelectedText(IDC_KEY_SIZE), "Brainpool P256R1");
    ASSERT_TRUE(Controls().GetCheck(IDC_LINK_DOMAIN_PARAMETERS));
    StartLinkNow();
    Controls().SetCheck(IDC_ACCESS_DG3, false);
    // The box is ticked by default, so the old form without domain parameters has to be asked for,
    // and works here because the new key stays on the issuer's curve.
    Controls().SetCheck(IDC_LINK_DOMAIN_PARAMETERS, false);
    GenerateLink("DECVCATEST2");

    const std::string base = Dir() / "DECVCATEST2";
    DecodedCertificate link(ReadBytes(base + ".cvcert"));
    DecodedCertificate cvca(ReadBytes(m_cvcaFile));
    EXPECT_EQ(link.certificate.GetCAR(), "DECVCATEST1");
    EXPECT_EQ(link.certificate.GetCHR(), "DECVCATEST2");
    EXPECT_EQ(link.certificate.HolderAuth().GetRole(), RoleCVCA);
    EXPECT_FALSE(link.certificate.HolderAuth().GetAccessDG3());
    EXPECT_TRUE(link.certificate.HolderAuth().GetAccessDG4());
    EXPECT_FALSE(link.certificate.PublicKey().GetWithDomainParameters());
    // The link is verified with the CVCA certificate it replaces, which shows that the old key
    // signed it and not the new one.
    EXPECT_TRUE(link.certificate.Verify(cvca.certificate));

    // The new key is the trust point, and the page proposes the link after it.
    EXPECT_EQ(State().CVCA.PrivateKeyFile, base + ".pkcs8");
    EXPECT_EQ(State().CVCA.SerialNumber, 2u);
    // The state now holds the list's spelling, no longer the lower-case name set above.
    EXPECT_EQ(State().CVCA.KeySize, "Brainpool P256R1");
    EXPECT_FALSE(State().CVCA.AccessDG3);
    // The proposal for the next DV moves with the new trust point: it starts on the same date and
    // runs for 95 days.
    EXPECT_EQ(State().NextDV.EffectiveDate, State().CVCA.EffectiveDate);
    EXPECT_EQ(State().NextDV.ExpiryDate, State().CVCA.EffectiveDate + 95 * SecondsPerDay);
    EXPECT_EQ(Controls().GetText(IDC_CAR), "DECVCATEST2");
    EXPECT_EQ(Controls().GetText(IDC_SERIAL), "3");
    EXPECT_EQ(Controls().GetText(IDC_ISSUER_KEY_FILE), "DECVCATEST2.pkcs8");
    EXPECT_EQ(Controls().GetDate(IDC_EFFECTIVE_DATE), State().CVCA.ExpiryDate - 14 * SecondsPerDay);
    // Opening the sheet anew shows that the new trust point was stored by generating alone,
    // without the sheet being confirmed.
    OpenSheet();
    EXPECT_EQ(State().CVCA.PrivateKeyFile, base + ".pkcs8");
}

TEST_F(LinkCertificateTest, ANewCurveOrAlgorithmCarriesDomainParameters)
{
    MakeTrustPoint(LinkIndex, Algorithm, KeySize);
    ASSERT_TRUE(Controls().SelectItem(IDC_KEY_SIZE, "ASN1 SECP256K1"));
    StartLinkNow();
    GenerateLink("DECVCATEST2");
    DecodedCertificate cvca(ReadBytes(m_cvcaFile));
    DecodedCertificate link(ReadBytes(Dir() / "DECVCATEST2.cvcert"));
    EXPECT_TRUE(link.certificate.PublicKey().GetWithDomainParameters());
    EXPECT_EQ(IdentifyCurve(link.certificate.PublicKey().GetDomainParameters()), CurveIdFromName("ASN1 SECP256K1"));
    EXPECT_TRUE(link.certificate.Verify(cvca.certificate));

    // Same curve, other algorithm; signed under the old trust point's algorithm.
    ASSERT_TRUE(Controls().SelectItem(IDC_NEW_ALGORITHM, "ECDSA SHA-1"));
    // Selecting an item in the test does not run the page's handler, so it is called by hand.
    // Changing from one ECDSA algorithm to another keeps the selected curve.
    Page().OnAlgorithmChanged();
    EXPECT_EQ(Controls().GetSelectedText(IDC_KEY_SIZE), "ASN1 SECP256K1");
    StartLinkNow();
    GenerateLink("DECVCATEST3");
    DecodedCertificate third(ReadBytes(Dir() / "DECVCATEST3.cvcert"));
    EXPECT_TRUE(third.certificate.PublicKey().GetWithDomainParameters());
    EXPECT_EQ(third.certificate.PublicKey().GetAlgorithm(), SignatureAlgorithm::EcdsaSha1);
    // The new key is for SHA-1, but the signature is checked with the first link's certificate,
    // whose key and algorithm issued it.
    EXPECT_TRUE(third.certificate.Verify(link.certificate));
    EXPECT_EQ(State().CVCA.Algorithm, IndexOf(SignatureAlgorithm::EcdsaSha1));
}

TEST_F(LinkCertificateTest, AnRsaLinkWithoutKeySizeFailsWithItsMessage)
{
    MakeTrustPoint(LinkIndex, Algorithm, KeySize);
    // A copy taken before the attempt, to show that a failed link leaves the old trust point in
    // place.
    const IssuingState before = State();
    ASSERT_TRUE(Controls().SelectItem(IDC_NEW_ALGORITHM, "RSA v1.5 SHA-256"));
    Page().OnAlgorithmChanged();
    EXPECT_EQ(Controls().GetItems(IDC_KEY_SIZE).size(), 6u);
    // A curve name has no counterpart among the RSA lengths, so the change leaves nothing
    // selected. That is where the "0bits" in the message below comes from.
    EXPECT_EQ(Controls().GetSelectedIndex(IDC_KEY_SIZE), -1);
    StartLinkNow();
    // The failure comes only after a file was chosen, so the test also has to check that no
    // certificate is left under that name.
    Ui().AnswerFile(Dir() / "DECVCATEST2");
    EXPECT_FALSE(Page().OnGenerate());
    EXPECT_EQ(Ui().MessageIds(), std::vector<int>{142});
    EXPECT_EQ(Ui().Messages()[0].text,
              "Could not generate a CVCA private key and the link certificate. Please check the CVCA parameter.\n"
              "Key length and HASH algorithm doesn't match. HASH:RSA v1.5 SHA-256 Key length:0bits");
    EXPECT_FALSE(Exists(Dir() / "DECVCATEST2.cvcert"));
    EXPECT_EQ(State().CVCA.PrivateKeyFile, before.CVCA.PrivateKeyFile);
    EXPECT_EQ(State().CVCA.SerialNumber, 1u);
}

TEST_F(LinkCertificateTest, AnRsaTrustPointLinksToAnRsaKeyWithPlainFileNames)
{
    MakeTrustPoint(LinkIndex, "RSA v1.5 SHA-1", "1024");
    // Only the length is changed: the page already proposes the trust point's RSA algorithm, and
    // the 1024-bit key signs the 1280-bit one.
    ASSERT_TRUE(Controls().SelectItem(IDC_KEY_SIZE, "1280"));
    StartLinkNow();
    GenerateLink("DECVCATEST2");
    EXPECT_TRUE(Exists(Dir() / "DECVCATEST2.pkcs8"));
    DecodedCertificate cvca(ReadBytes(m_cvcaFile));
    DecodedCertificate link(ReadBytes(Dir() / "DECVCATEST2.cvcert"));
    EXPECT_EQ(link.certificate.PublicKey().GetKeyBits(), 1280);
    EXPECT_TRUE(link.certificate.Verify(cvca.certificate));
}

TEST_F(LinkCertificateTest, EditsAreDroppedOnCancel)
{
    MakeTrustPoint(LinkIndex, Algorithm, KeySize);
    Controls().SetText(IDC_MNEMONIC, "EDITED");
    Controls().SetText(IDC_SERIAL, "77");
    // Cancelling discards what was typed, so the reopened sheet proposes the stored mnemonic and
    // serial number 2 again. A generated link, in contrast, is kept without confirmation.
    Sheet().OnCancel();
    OpenSheet();
    ASSERT_TRUE(Sheet().SetActivePage(1));
    EXPECT_EQ(Controls().GetText(IDC_MNEMONIC), "CVCATEST");
    EXPECT_EQ(Controls().GetText(IDC_SERIAL), "2");
}

// OpenPACE follows the chain: the trust anchors are files named by their holder reference.
class LinkChainWithOpenPace : public LinkCertificateTest {
protected:
    // Runs cvc-print through the shell and accepts only exit status 0 together with the text
    // "certificate verified". The tool must be found on the path; otherwise the shell returns a
    // non-zero status and the result is false.
    bool CvcPrintVerifies(const std::string& certificate)
    {
        const std::string output = Dir() / "cvc-print.out";
        // The quotes keep a path with spaces in one piece. The redirection of the error stream
        // comes last so that it follows the output into the file.
        const std::string command = "cvc-print --cvc-dir '" + m_anchors + "' --cvc '" + certificate + "' > '" +
                                    output + "' 2>&1";
        const int status = std::system(command.c_str());
        const ByteString text = ReadBytes(output);
        // Kept for the failure messages and for tests that look for a particular reason; each run
        // replaces it.
        m_lastOutput = text.ToText();
        return status == 0 && m_lastOutput.find("certificate verified") != std::string::npos;
    }
    void AddAnchor(const std::string& certificate, const std::string& holderReference)
    {
        // The copy is named exactly like the holder reference, without an extension, because
        // cvc-print looks up the issuer by that name. The folder must exist, and copying over an
        // existing anchor throws.
        std::filesystem::copy_file(certificate, m_anchors + "/" + holderReference);
    }

    // The tests set this and create the folder before they call either helper.
    std::string m_anchors;
    std::string m_lastOutput;
};

TEST_F(LinkChainWithOpenPace, AcceptsTheCvcaAndALinkToANewCurve)
{
    MakeTrustPoint(LinkIndex, Algorithm, KeySize);
    m_anchors = Dir() / "anchors";
    std::filesystem::create_directory(m_anchors);
    AddAnchor(m_cvcaFile, "DECVCATEST1");
    EXPECT_TRUE(CvcPrintVerifies(m_cvcaFile)) << m_lastOutput;

    ASSERT_TRUE(Controls().SelectItem(IDC_KEY_SIZE, "Brainpool P256T1"));
    StartLinkNow();
    GenerateLink("DECVCATEST2");
    // Checked before the link itself becomes an anchor, so only the CVCA certificate can vouch for
    // it.
    EXPECT_TRUE(CvcPrintVerifies(Dir() / "DECVCATEST2.cvcert")) << m_lastOutput;
    AddAnchor(Dir() / "DECVCATEST2.cvcert", "DECVCATEST2");

    // A link that keeps the curve, signed by the previous link.
    ASSERT_TRUE(Controls().SelectItem(IDC_KEY_SIZE, "ASN1 SECP256K1"));
    // The curve changes again here, from Brainpool P256T1 to ASN1 SECP256K1, and the issuer is now
    // itself a link.
    StartLinkNow();
    GenerateLink("DECVCATEST3");
    EXPECT_TRUE(CvcPrintVerifies(Dir() / "DECVCATEST3.cvcert")) << m_lastOutput;
}

// A link on the trust point's own curve carries the domain parameters by default, and
// OpenPACE follows it. In the old form it leaves them out; OpenPACE 1.1.2 cannot take the
// public key of such a CVCA certificate and reports it unverified.
TEST_F(LinkChainWithOpenPace, FollowsALinkOnTheSameCurveWithDomainParameters)
{
    MakeTrustPoint(LinkIndex, Algorithm, KeySize);
    m_anchors = Dir() / "anchors";
    std::filesystem::create_directory(m_anchors);
    AddAnchor(m_cvcaFile, "DECVCATEST1");
    StartLinkNow();
    GenerateLink("DECVCATEST2");
    DecodedCertificate link(ReadBytes(Dir() / "DECVCATEST2.cvcert"));
    EXPECT_TRUE(link.certificate.PublicKey().GetWithDomainParameters());
    EXPECT_TRUE(CvcPrintVerifies(Dir() / "DECVCATEST2.cvcert")) << m_lastOutput;
    AddAnchor(Dir() / "DECVCATEST2.cvcert", "DECVCATEST2");

    StartLinkNow();
    // Cleared only for the second link, after the first was issued with the default setting.
    Controls().SetCheck(IDC_LINK_DOMAIN_PARAMETERS, false);
    GenerateLink("DECVCATEST3");
    EXPECT_FALSE(CvcPrintVerifies(Dir() / "DECVCATEST3.cvcert"));
    // A false result could also come from a missing tool or anchor; the text pins it to the public
    // key without domain parameters.
    EXPECT_NE(m_lastOutput.find("Failed to extract public key"), std::string::npos) << m_lastOutput;
}

} // namespace
