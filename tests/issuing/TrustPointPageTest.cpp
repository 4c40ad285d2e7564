/*
 * These tests drive the CVCA page the way an operator would: they set its controls, prepare
 * answers for the dialogs to come, call a page operation, and then look at the files written, the
 * recorded messages and the sheet's state. Answers have to be given before the operation that asks
 * for them, and records pile up until ClearRecords() empties them, which is why several tests
 * clear them midway. Certificates are judged by decoding the written file, not by what the page
 * shows. Calling OpenSheet() in the middle of a test plays the next program start, so what is
 * checked after it has gone through the settings file.
 */
#include <algorithm>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SheetFixture.h"
#include "codec/CVHolderAuth.h"
#include "files/WholeFile.h"
#include "issuing/display/DisplayDate.h"
#include "issuing/rules/IssueRules.h"
#include "issuing/pages/PageLists.h"
#include "issuing/display/StringTable.h"
#include "issuing/pages/TrustPointPage.h"
#include "keys/Catalogue.h"

namespace {

// A std::string rather than the bare macro, so that a test can append a path held in a const
// char*; the appended paths begin with a slash.
const std::string Fixtures = KESTRUM_TEST_DATA;

// Page() and Controls() ask the fixture on each call instead of keeping a reference, so they still
// fit after a test has called OpenSheet().
class TrustPointPageTest : public SheetFixture {
protected:
    TrustPointPage& Page() { return Sheet().CvcaPage(); }
    ControlValues& Controls() { return CvcaControls(); }

    // The operator picks an algorithm from the list.
    void ChooseAlgorithm(const std::string& name)
    {
        // Selecting the item does not run the page's handler, so the handler is called by hand; it
        // is what refills the key size list. The ASSERT leaves only this helper when the name is
        // not offered, and the test itself runs on.
        ASSERT_TRUE(Controls().SelectItem(IDC_ALGORITHM, name)) << name;
        Page().OnAlgorithmChanged();
    }
    // Call this after ChooseAlgorithm(), which refills the list and can replace the selection.
    void ChooseKeySize(const std::string& text) { ASSERT_TRUE(Controls().SelectItem(IDC_KEY_SIZE, text)) << text; }

    // Generates onto base (inside the test directory) and expects it to complete.
    void Generate(const std::string& base)
    {
        // The base carries no extension: the page adds .pkcs8, .pub and .cvcert itself, and for
        // RSA the key size before them. When a trust point is already current, the caller has to
        // prepare a yes/no answer first.
        Ui().AnswerFile(Dir() / base);
        ASSERT_TRUE(Page().OnGenerate());
        // This looks at all messages recorded so far, so a test that provoked one earlier must
        // call ClearRecords() before generating.
        ASSERT_TRUE(Ui().Messages().empty()) << Ui().Messages().front().text;
    }

    // Imports a certificate file; true when the import completed.
    bool Import(const std::string& path)
    {
        // The result is returned and not asserted, because the same helper serves the tests that
        // expect a refusal.
        Ui().AnswerFile(path);
        return Page().OnImportCertificate();
    }

    const std::vector<std::string>& KeySizeItems() { return Controls().GetItems(IDC_KEY_SIZE); }
};

TEST_F(TrustPointPageTest, FreshStartShowsTheDefaults)
{
    // The sheet was opened before this moment, so the effective date can lie slightly in the past;
    // hence the tolerance of 60 seconds below.
    const std::int64_t now = std::time(nullptr);
    EXPECT_EQ(Controls().GetSelectedText(IDC_ALGORITHM), "ECDSA SHA-256");
    EXPECT_EQ(Controls().GetItems(IDC_ALGORITHM).front(), "ECDSA SHA-1");
    EXPECT_EQ(Controls().GetItems(IDC_ALGORITHM).back(), "RSA PSS SHA-512");
    // The curves that sign with SHA-256; the default key size "256" names none, so the
    // family's default is selected: no curve below today's minimum of 250 bits.
    EXPECT_EQ(KeySizeItems().size(), 12u);
    EXPECT_EQ(Controls().GetSelectedText(IDC_KEY_SIZE), "Brainpool P256R1");
    EXPECT_EQ(Controls().GetSelectedText(IDC_COUNTRY), "DE");
    EXPECT_EQ(Controls().GetItems(IDC_COUNTRY).size(), CountryCodes().size());
    EXPECT_EQ(Controls().GetText(IDC_MNEMONIC), "CVCATEST");
    EXPECT_EQ(Controls().GetText(IDC_SERIAL), "1");
    EXPECT_TRUE(Controls().GetCheck(IDC_ACCESS_DG3));
    EXPECT_TRUE(Controls().GetCheck(IDC_ACCESS_DG4));
    EXPECT_NEAR(static_cast<double>(Controls().GetDate(IDC_EFFECTIVE_DATE)), static_cast<double>(now), 60.0);
    // The default validity is a fixed span of 365 days and not a calendar year: from 2027-06-01 it
    // ends on 2028-05-31, because a leap day lies between.
    EXPECT_EQ(Controls().GetDate(IDC_EXPIRY_DATE) - Controls().GetDate(IDC_EFFECTIVE_DATE), 365 * SecondsPerDay);
    EXPECT_EQ(Controls().GetText(IDC_PRIVATE_KEY_PATH), "");
    // Only the CVCA page begins with dates; the stored DV and terminal dates stay 0 on a fresh
    // start, and opening the sheet writes no settings file.
    EXPECT_EQ(State().DV.EffectiveDate, 0);
    EXPECT_EQ(State().IS.ExpiryDate, 0);
    EXPECT_EQ(Sheet().GetActiveIndex(), 0);
    EXPECT_FALSE(Exists(SettingsFile()));
}

TEST_F(TrustPointPageTest, GeneratesAnEcdsaTrustPointAndKeepsIt)
{
    EXPECT_EQ(Controls().GetText(IDC_CURRENT_TRUST_POINT), "none yet");
    ChooseKeySize("Brainpool P256R1");
    Controls().SetCheck(IDC_ACCESS_DG4, false);
    Generate("DECVCATEST1");

    // at() throws when no dialog was recorded, so a page that skipped the dialog fails here
    // instead of reading past the end.
    const FileDialogRequest& dialog = Ui().FileRequests().at(0);
    EXPECT_FALSE(dialog.open);
    // The proposed name is the holder reference put together from the controls: country DE,
    // mnemonic CVCATEST and serial 1 give DECVCATEST1.
    EXPECT_EQ(dialog.initialName, "DECVCATEST1");
    const std::string base = Dir() / "DECVCATEST1";
    ASSERT_TRUE(Exists(base + ".pkcs8"));
    ASSERT_TRUE(Exists(base + ".pub"));

    DecodedCertificate cvca(ReadBytes(base + ".cvcert"));
    // A reference into cvca, which therefore has to outlive it.
    const CCVCert& certificate = cvca.certificate;
    // Authority and holder reference are equal because the certificate is self-signed; the
    // Verify() call below checks the signature with the certificate's own key.
    EXPECT_EQ(certificate.GetCAR(), "DECVCATEST1");
    EXPECT_EQ(certificate.GetCHR(), "DECVCATEST1");
    EXPECT_EQ(certificate.HolderAuth().GetRole(), RoleCVCA);
    EXPECT_TRUE(certificate.HolderAuth().GetAccessDG3());
    EXPECT_FALSE(certificate.HolderAuth().GetAccessDG4());
    EXPECT_EQ(certificate.PublicKey().GetAlgorithm(), SignatureAlgorithm::EcdsaSha256);
    EXPECT_TRUE(certificate.PublicKey().GetWithDomainParameters());
    // The curve is recognised from the domain parameters written into the certificate, so this
    // also proves that they are complete enough to identify it.
    EXPECT_EQ(IdentifyCurve(certificate.PublicKey().GetDomainParameters()), CurveIdFromName("Brainpool P256R1"));
    EXPECT_TRUE(certificate.Verify(certificate));

    // The new trust point is the sheet's CVCA, shown on the page and proposed to the DV page.
    const std::int64_t effective = Controls().GetDate(IDC_EFFECTIVE_DATE);
    EXPECT_EQ(State().CVCA.PrivateKeyFile, base + ".pkcs8");
    EXPECT_EQ(Controls().GetText(IDC_PRIVATE_KEY_PATH), base + ".pkcs8");
    EXPECT_EQ(Controls().GetText(IDC_CURRENT_TRUST_POINT), "DECVCATEST1");
    EXPECT_EQ(State().CVCA.KeySize, "Brainpool P256R1");
    EXPECT_FALSE(State().CVCA.AccessDG4);
    EXPECT_EQ(State().NextDV.EffectiveDate, effective);
    // The DV proposal starts with the trust point and lasts 95 days: a trust point effective on
    // 2040-02-03 proposes a DV certificate until 2040-05-08.
    EXPECT_EQ(State().NextDV.ExpiryDate, effective + 95 * SecondsPerDay);

    // The settings file holds it for the next start.
    ASSERT_TRUE(Exists(SettingsFile()));
    // OnOK() is not called before reopening: generating has already saved the settings, as the
    // existing file shows.
    OpenSheet();
    EXPECT_EQ(State().CVCA.PrivateKeyFile, base + ".pkcs8");
    EXPECT_EQ(State().CVCA.KeySize, "Brainpool P256R1");
    EXPECT_EQ(State().NextDV.ExpiryDate, effective + 95 * SecondsPerDay);
    EXPECT_EQ(Controls().GetSelectedText(IDC_KEY_SIZE), "Brainpool P256R1");
}

// No key size is picked here, so the curve comes from the page's fallback. The state must then
// hold that curve's name in place of the default "256", or the next start would have to fall back
// again.
TEST_F(TrustPointPageTest, FreshStartGeneratesOnBrainpoolP256R1AndStoresItsName)
{
    Generate("DECVCATEST1");
    DecodedCertificate cvca(ReadBytes(Dir() / "DECVCATEST1.cvcert"));
    EXPECT_EQ(cvca.certificate.PublicKey().GetAlgorithm(), SignatureAlgorithm::EcdsaSha256);
    EXPECT_EQ(IdentifyCurve(cvca.certificate.PublicKey().GetDomainParameters()), CurveIdFromName("Brainpool P256R1"));
    EXPECT_EQ(State().CVCA.KeySize, "Brainpool P256R1");
    // Nothing to warn of.
    ASSERT_EQ(Ui().Signings().size(), 1u);
    EXPECT_EQ(Ui().Signings()[0].summary.find("Warning"), std::string::npos);
}

TEST_F(TrustPointPageTest, GeneratesAnRsaTrustPointWithTheSizeInItsFileNames)
{
    ChooseAlgorithm("RSA PSS SHA-1");
    ChooseKeySize("1536");
    Generate("DECA1");

    // For RSA the page puts "_RSA" and the key size behind the chosen base: DECA1 with 1536 bits
    // becomes DECA1_RSA1536.
    const std::string stem = Dir() / "DECA1_RSA1536";
    EXPECT_TRUE(Exists(stem + ".pkcs8"));
    EXPECT_TRUE(Exists(stem + ".pub"));
    // Exactly three files means that nothing was also written under the plain base name.
    EXPECT_EQ(IssuedFileCount(), 3u);
    DecodedCertificate cvca(ReadBytes(stem + ".cvcert"));
    EXPECT_EQ(cvca.certificate.PublicKey().GetAlgorithm(), SignatureAlgorithm::RsaPssSha1);
    EXPECT_EQ(cvca.certificate.PublicKey().GetKeyBits(), 1536);
    EXPECT_TRUE(cvca.certificate.Verify(cvca.certificate));
    EXPECT_EQ(Controls().GetText(IDC_PRIVATE_KEY_PATH), stem + ".pkcs8");
    EXPECT_EQ(State().CVCA.Algorithm, IndexOf(SignatureAlgorithm::RsaPssSha1));
    EXPECT_EQ(State().CVCA.KeySize, "1536");
}

// The steps build on one another, since what is selected after a change depends on what was
// selected before it: a size that the new algorithm still offers is kept, otherwise a default
// takes its place.
TEST_F(TrustPointPageTest, AlgorithmChangesShowTheKeySizesThatCanSign)
{
    ChooseAlgorithm("ECDSA SHA-1");
    EXPECT_EQ(KeySizeItems().size(), 24u);
    ChooseKeySize("ASN1 SECP256K1");
    ChooseAlgorithm("ECDSA SHA-256");
    EXPECT_EQ(KeySizeItems().size(), 12u);
    // The selection survives because secp256k1 has a 256-bit order, just long enough for SHA-256.
    EXPECT_EQ(Controls().GetSelectedText(IDC_KEY_SIZE), "ASN1 SECP256K1");

    // A curve shorter than the new hash gives way to the first one that can sign.
    ChooseAlgorithm("ECDSA SHA-512");
    EXPECT_EQ(KeySizeItems(), (std::vector<std::string>{"Brainpool P512R1", "Brainpool P512T1", "NIST P-521"}));
    // The order of the list is not the order of preference: NIST P-521 stands last of the three
    // and is the one selected.
    EXPECT_EQ(Controls().GetSelectedText(IDC_KEY_SIZE), "NIST P-521");

    ChooseAlgorithm("RSA PSS SHA-1");
    EXPECT_EQ(KeySizeItems(), (std::vector<std::string>{"1024", "1280", "1536", "2048", "3072", "4096"}));
    EXPECT_EQ(Controls().GetSelectedText(IDC_KEY_SIZE), "1024");

    // PSS with SHA-512 needs more than 1024 bits.
    ChooseAlgorithm("RSA PSS SHA-512");
    EXPECT_EQ(KeySizeItems(), (std::vector<std::string>{"1280", "1536", "2048", "3072", "4096"}));
    // With a salt as long as the hash, PSS needs 64 + 64 + 2 = 130 bytes for SHA-512. A 1024-bit
    // key has 128 and drops out of the list; 1280 bits give 160.
    EXPECT_EQ(Controls().GetSelectedText(IDC_KEY_SIZE), "1280");

    ChooseAlgorithm("ECDSA SHA-224");
    EXPECT_EQ(KeySizeItems().size(), 16u);
    // The RSA size "1280" names no curve, so coming back to ECDSA selects the family's default and
    // not the first item of the list.
    EXPECT_EQ(Controls().GetSelectedText(IDC_KEY_SIZE), "Brainpool P256R1");
}

// The mnemonic limit counts characters: letters outside ASCII take two bytes in UTF-8 and
// one in an 8-bit text from a received file.
TEST_F(TrustPointPageTest, MnemonicLimitCountsCharactersNotBytes)
{
    struct Case {
        std::string mnemonic;
        bool accepted;
    };
    const Case cases[] = {
        {"\xC3\x84\xC3\x96\xC3\x9C\xC3\x84\xC3\x96\xC3\x9C\xC3\x84\xC3\x96\xC3\x9C\xC3\x84", true}, // ÄÖÜÄÖÜÄÖÜÄ
        {"\xC3\x84\xC3\x96\xC3\x9C\xC3\x84\xC3\x96\xC3\x9C\xC3\x84\xC3\x96\xC3\x9C\xC3\x84X", false},
        {"M\xC3\xBCNCHEN\xE2\x82\xAC", true},                      // MüNCHEN€: 9 characters, 12 bytes
        {"\xC4\xD6\xDC\xC4\xD6\xDC\xC4\xD6\xDC\xC4", true},        // Windows-1252 ÄÖÜÄÖÜÄÖÜÄ
        {"\xC4\xD6\xDC\xC4\xD6\xDC\xC4\xD6\xDC\xC4\xC4", false},
    };
    // Ten umlauts take 20 bytes in UTF-8 and still pass, while one more letter makes eleven
    // characters and fails. The last two rows are not valid UTF-8 and are counted byte by byte, 10
    // passing and 11 failing.
    for (const Case& c : cases) {
        Controls().SetText(IDC_MNEMONIC, c.mnemonic);
        // Prompts accumulate over the rows, so the count before the page change is the base: a
        // refused mnemonic adds one prompt, an accepted one adds none.
        const std::size_t shown = Controls().Prompts().size();
        EXPECT_EQ(Sheet().SetActivePage(1), c.accepted) << c.mnemonic;
        EXPECT_EQ(Controls().Prompts().size(), shown + (c.accepted ? 0 : 1)) << c.mnemonic;
        if (c.accepted) {
            // An accepted mnemonic has moved the sheet to the next page; the next row has to start
            // from the CVCA page again. After a refusal the sheet is still there.
            ASSERT_TRUE(Sheet().SetActivePage(0));
        }
    }
}

TEST_F(TrustPointPageTest, FailedChecksStopEveryOperation)
{
    struct Case {
        const char* mnemonic;
        const char* serial;
        std::string prompt;
    };
    // The serials 0 and 100000 lie just outside the range 1 to 99999, and an empty serial has a
    // prompt of its own.
    const Case cases[] = {
        {"ABCDEFGHIJK", "1", "Please enter no more than 10 characters for the mnemonic."},
        {"CVCATEST", "0", "Please enter an integer between 1 and 99999."},
        {"CVCATEST", "100000", "Please enter an integer between 1 and 99999."},
        {"CVCATEST", "", "Please enter a positive integer."},
    };
    for (const Case& c : cases) {
        Controls().SetText(IDC_MNEMONIC, c.mnemonic);
        Controls().SetText(IDC_SERIAL, c.serial);
        const std::size_t shown = Controls().Prompts().size();
        EXPECT_FALSE(Page().OnGenerate()) << c.prompt;
        EXPECT_FALSE(Page().OnImportCertificate()) << c.prompt;
        EXPECT_FALSE(Page().OnImportPrivateKey()) << c.prompt;
        EXPECT_FALSE(Sheet().SetActivePage(1)) << c.prompt;
        EXPECT_EQ(Sheet().GetActiveIndex(), 0);
        EXPECT_FALSE(Sheet().OnOK());
        // Five attempts, five prompts: generating, the two imports, the page change and OK each
        // check the controls anew. The ASSERT also guards the indexing in the loop below.
        ASSERT_EQ(Controls().Prompts().size(), shown + 5);
        for (std::size_t i = shown; i < shown + 5; ++i)
            EXPECT_EQ(Controls().Prompts()[i].second, c.prompt);
    }
    // Faulty input is reported by a prompt at the control, so neither a message box nor a file
    // dialog may have appeared.
    EXPECT_TRUE(Ui().FileRequests().empty());
    EXPECT_TRUE(Ui().Messages().empty());
    EXPECT_EQ(IssuedFileCount(), 0u);
}

TEST_F(TrustPointPageTest, DateRulesStopBeforeTheDialog)
{
    const std::int64_t start = LocalTime(2010, 3, 5);
    // Equal dates are the boundary case: the effective date has to lie strictly before the expiry
    // date.
    Controls().SetDate(IDC_EFFECTIVE_DATE, start);
    Controls().SetDate(IDC_EXPIRY_DATE, start);
    EXPECT_FALSE(Page().OnGenerate());
    // This pair is in the right order, so message 130 does not apply; it is refused for its start
    // in 1999, with message 131.
    Controls().SetDate(IDC_EFFECTIVE_DATE, LocalTime(1999, 12, 31));
    Controls().SetDate(IDC_EXPIRY_DATE, LocalTime(2001, 1, 1));
    EXPECT_FALSE(Page().OnGenerate());

    ASSERT_EQ(Ui().Messages().size(), 2u);
    EXPECT_EQ(Ui().Messages()[0].stringId, 130);
    EXPECT_EQ(Ui().Messages()[0].text,
              "The certificates effective date (2010-03-05) must be BEFORE the expiration date (2010-03-05)");
    EXPECT_EQ(Ui().Messages()[1].stringId, 131);
    EXPECT_TRUE(Ui().FileRequests().empty());
    EXPECT_EQ(IssuedFileCount(), 0u);
    EXPECT_FALSE(Exists(SettingsFile()));
}

TEST_F(TrustPointPageTest, CancelledDialogsWriteNothing)
{
    // A copy and not a reference, since it is compared with the state after the three cancelled
    // operations.
    const IssuingState before = State();
    Ui().AnswerFile(std::nullopt);
    EXPECT_FALSE(Page().OnGenerate());
    Ui().AnswerFile(std::nullopt);
    EXPECT_FALSE(Page().OnImportCertificate());
    Ui().AnswerFile(std::nullopt);
    EXPECT_FALSE(Page().OnImportPrivateKey());

    EXPECT_EQ(Ui().FileRequests().size(), 3u);
    // Requests are recorded in the order of the calls above: 0 is generating, 1 the certificate
    // import and 2 the private key import.
    EXPECT_EQ(Ui().FileRequests()[1].filter, "CV Cert (*.cvcert)|*.cvcert|all (*.*)|*.*||");
    EXPECT_EQ(Ui().FileRequests()[1].defaultExtension, "cvcert");
    EXPECT_EQ(Ui().FileRequests()[2].filter, "pkcs8 (*.pkcs8)|*.pkcs8|all (*.*)|*.*||");
    EXPECT_TRUE(Ui().Messages().empty());
    EXPECT_EQ(IssuedFileCount(), 0u);
    EXPECT_FALSE(Exists(SettingsFile()));
    EXPECT_EQ(State().CVCA.PrivateKeyFile, before.CVCA.PrivateKeyFile);
    EXPECT_EQ(State().CVCA.KeySize, before.CVCA.KeySize);
}

TEST_F(TrustPointPageTest, GeneratingOverExistingFilesAsksFirst)
{
    // Files that are no trust point's at the chosen name: No keeps them as they were.
    const std::string base = Dir() / "DECVCATEST1";
    // Each stream is a temporary that closes at the end of its statement, so the bytes are in the
    // file before they are read back below.
    for (const char* extension : {".pkcs8", ".pub", ".cvcert"})
        std::ofstream(base + extension) << "earlier";
    const ByteString earlier = ReadBytes(base + ".pkcs8");
    Ui().AnswerFile(base);
    Ui().AnswerOverwrite(false);
    EXPECT_FALSE(Page().OnGenerate());
    ASSERT_EQ(Ui().OverwriteQuestions().size(), 1u);
    // One question lists all the files in the way, so a single No protects the three of them
    // together.
    EXPECT_EQ(Ui().OverwriteQuestions()[0],
              (std::vector<std::string>{base + ".pkcs8", base + ".pub", base + ".cvcert"}));
    EXPECT_EQ(ReadBytes(base + ".pkcs8"), earlier);
    EXPECT_EQ(ReadBytes(base + ".cvcert"), earlier);
    EXPECT_TRUE(Ui().Messages().empty());

    // A single existing file is named alone; Yes writes over it.
    std::filesystem::remove(base + ".pub");
    std::filesystem::remove(base + ".cvcert");
    Ui().AnswerFile(base);
    Ui().AnswerOverwrite(true);
    EXPECT_TRUE(Page().OnGenerate());
    // The records were not cleared, so the second question stands at index 1.
    EXPECT_EQ(Ui().OverwriteQuestions()[1], std::vector<std::string>{base + ".pkcs8"});
    EXPECT_NE(ReadBytes(base + ".pkcs8"), earlier);
    DecodedCertificate cvca(ReadBytes(base + ".cvcert"));
    EXPECT_TRUE(cvca.certificate.Verify(cvca.certificate));
}

TEST_F(TrustPointPageTest, AnAlgorithmIndexWithoutAlgorithmEndsInTheFailureMessage)
{
    // A hand-edited settings file can hold any index.
    State().CVCA.Algorithm = AlgorithmIndex{11};
    // The index was put into the state directly and not through a control; leaving the page and
    // coming back activates it again with that index.
    ASSERT_TRUE(Sheet().SetActivePage(1));
    ASSERT_TRUE(Sheet().SetActivePage(0));
    EXPECT_FALSE(Page().OnGenerate());
    // A single message holds both the page's general text and, after a line break, the reason the
    // failed operation gave.
    EXPECT_EQ(Ui().MessageIds(), std::vector<int>{143});
    EXPECT_EQ(Ui().Messages()[0].text,
              "Could not generate a CVCA private key and certificate. Please check the CVCA parameter.\n"
              "The algorithm type is unknown 0");
    EXPECT_EQ(IssuedFileCount(), 0u);
    EXPECT_EQ(State().CVCA.PrivateKeyFile, "");
}

TEST_F(TrustPointPageTest, DatesBeyond2099AreRefusedAndDatesBeyond2038Kept)
{
    // Both pairs are in the right order, so it is the year 2100 that is refused: first in the
    // expiry date alone, then in both dates.
    Controls().SetDate(IDC_EFFECTIVE_DATE, LocalTime(2099, 6, 1));
    Controls().SetDate(IDC_EXPIRY_DATE, LocalTime(2100, 1, 1, 12));
    EXPECT_FALSE(Page().OnGenerate());
    Controls().SetDate(IDC_EFFECTIVE_DATE, LocalTime(2100, 1, 1, 12));
    Controls().SetDate(IDC_EXPIRY_DATE, LocalTime(2101, 1, 1, 12));
    EXPECT_FALSE(Page().OnGenerate());
    EXPECT_EQ(Ui().MessageIds(), (std::vector<int>{143, 143}));
    EXPECT_EQ(IssuedFileCount(), 0u);
    EXPECT_TRUE(Ui().FileRequests().empty());

    // Needed before Generate(), which expects no messages, while two refusals are on record.
    Ui().ClearRecords();
    // Dates in 2040 exceed what a signed 32-bit count of seconds can hold, which ends in January
    // 2038. Comparing the exact seconds after reopening shows that the settings file does not cut
    // them either.
    const std::int64_t effective = LocalTime(2040, 2, 3, 12);
    const std::int64_t expiry = LocalTime(2041, 2, 3, 12);
    Controls().SetDate(IDC_EFFECTIVE_DATE, effective);
    Controls().SetDate(IDC_EXPIRY_DATE, expiry);
    Generate("DECVCATEST1");
    DecodedCertificate cvca(ReadBytes(Dir() / "DECVCATEST1.cvcert"));
    EXPECT_EQ(FormatDisplayDate(cvca.certificate.EffectiveDate().GetDate()), "03.02.40");
    EXPECT_EQ(FormatDisplayDate(cvca.certificate.ExpirationDate().GetDate()), "03.02.41");
    OpenSheet();
    EXPECT_EQ(State().CVCA.ExpiryDate, expiry);
    EXPECT_EQ(State().NextDV.ExpiryDate, effective + 95 * SecondsPerDay);
}

TEST_F(TrustPointPageTest, ANewTrustPointInPlaceOfTheCurrentOneIsAskedAndNeverWritesOverItsKey)
{
    Generate("DECVCATEST1");
    const std::string base = Dir() / "DECVCATEST1";
    const ByteString firstKey = ReadBytes(base + ".pkcs8");

    // No, as proposed: nothing more is asked, nothing written.
    Ui().ClearRecords();
    // The new serial changes the reference that the page would issue, but not the question: it is
    // asked because a trust point is current, whatever the new one is called.
    Controls().SetText(IDC_SERIAL, "2");
    Ui().AnswerYesNo(false);
    EXPECT_FALSE(Page().OnGenerate());
    ASSERT_EQ(Ui().Questions().size(), 1u);
    EXPECT_EQ(Ui().Questions()[0].caption, "Replace the trust point");
    EXPECT_TRUE(Ui().Questions()[0].proposesNo);
    EXPECT_EQ(Ui().Questions()[0].text,
              "The current trust point is DECVCATEST1.\r\nA new trust point takes its place at once and does not "
              "continue it: DV certificates are then issued under the new one, and DECVCATEST1 signs nothing more "
              "here. To give DECVCATEST1 a new key, make a link certificate instead.\r\n\r\nMake a new trust point "
              "in place of the current one?");
    // The question comes before the file dialog, so a No ends the operation without a file name
    // being asked for.
    EXPECT_TRUE(Ui().FileRequests().empty());

    // Yes under the current one's name: its key is not written over, and the refusal says why.
    Ui().ClearRecords();
    Ui().AnswerYesNo(true);
    // The file name alone decides here: the serial is already 2, yet the chosen base leads to the
    // current trust point's key file.
    Ui().AnswerFile(base);
    EXPECT_FALSE(Page().OnGenerate());
    ASSERT_EQ(Ui().Messages().size(), 1u);
    EXPECT_NE(Ui().Messages()[0].text.find(base + ".pkcs8: the private key of the current trust point DECVCATEST1, "
                                                  "which writing over it would destroy; choose another name"),
              std::string::npos)
        << Ui().Messages()[0].text;
    // The current key is refused outright and not offered for overwriting, so a hasty Yes cannot
    // destroy it.
    EXPECT_TRUE(Ui().OverwriteQuestions().empty());
    EXPECT_EQ(ReadBytes(base + ".pkcs8"), firstKey);
    EXPECT_EQ(State().CVCA.HolderReference, "DECVCATEST1");

    // Yes under a name of its own: the new trust point is current.
    Ui().ClearRecords();
    Ui().AnswerYesNo(true);
    Generate("DECVCATEST2");
    EXPECT_EQ(State().CVCA.HolderReference, "DECVCATEST2");
    EXPECT_EQ(ReadBytes(base + ".pkcs8"), firstKey);
}

TEST_F(TrustPointPageTest, ATrustPointKeyBelowTodaysMinimumIsWarnedOfButMade)
{
    struct Case {
        const char* algorithm;
        const char* keySize;
        const char* warning; // empty: none
    };
    // The rows lie on both sides of each minimum: 224 and 256 bits around 250 for EC, 2048 and
    // 3072 around 3000 for RSA.
    const Case cases[] = {
        {"ECDSA SHA-224", "Brainpool P224R1",
         "Warning: A trust point key of 224 bits is below the 250 bits that BSI TR-02102-1 asks of new EC keys since "
         "2023; CVCA policies may refuse it."},
        {"ECDSA SHA-256", "Brainpool P256R1", ""},
        {"RSA v1.5 SHA-256", "2048",
         "Warning: A trust point key of 2048 bits is below the 3000 bits that BSI TR-02102-1 asks of new RSA keys "
         "since 2023; CVCA policies may refuse it."},
        {"RSA v1.5 SHA-256", "3072", ""},
    };
    int serial = 1;
    for (const Case& c : cases) {
        Ui().ClearRecords();
        ChooseAlgorithm(c.algorithm);
        ChooseKeySize(c.keySize);
        Controls().SetText(IDC_SERIAL, std::to_string(serial));
        // The first row finds no trust point, so no question is asked; from the second row on the
        // previous one has to be replaced.
        if (serial > 1)
            Ui().AnswerYesNo(true); // in place of the one before
        // The serial is raised only after it has named the files, so the control and the file name
        // agree within a row.
        Generate("CVCA" + std::to_string(serial++));
        ASSERT_EQ(Ui().Signings().size(), 1u) << c.keySize;
        const std::string& summary = Ui().Signings()[0].summary;
        EXPECT_EQ(Ui().Signings()[0].input, Platform::SigningInput::Own);
        // The warning is the last line of the summary with no line break behind it: the text after
        // the final "\r\n", two characters long, must equal it exactly.
        if (*c.warning == '\0')
            EXPECT_EQ(summary.find("Warning"), std::string::npos) << summary;
        else
            EXPECT_EQ(summary.substr(summary.rfind("\r\n") + 2), c.warning) << summary;
    }
}

TEST_F(TrustPointPageTest, ImportingACertificateOnAForeignCurveAddsItsLength)
{
    // Kept to show below that importing a certificate leaves the private key path alone.
    const std::string privateKey = State().CVCA.PrivateKeyFile;
    ASSERT_TRUE(Import(Fixtures + "/issuing/p192_cvca.cvcert"));
    const std::string text = "U. Kurve L\xC3\xA4nge: 192";
    EXPECT_EQ(Controls().GetSelectedText(IDC_KEY_SIZE), text);
    // The twelve curves that sign with SHA-256 plus the entry added for this certificate.
    EXPECT_EQ(KeySizeItems().size(), 13u);
    EXPECT_EQ(State().CVCA.KeySize, text);
    EXPECT_EQ(State().CVCA.Algorithm, IndexOf(SignatureAlgorithm::EcdsaSha256));
    EXPECT_EQ(Controls().GetSelectedText(IDC_ALGORITHM), "ECDSA SHA-256");
    // DECVCA00001: the zero-padded serial is read as 1.
    EXPECT_EQ(State().CVCA.CountryCode, "DE");
    EXPECT_EQ(State().CVCA.MnemonicKey, "CVCA");
    EXPECT_EQ(State().CVCA.SerialNumber, 1u);
    // The control keeps the five digits of the certificate although the state holds the number 1.
    EXPECT_EQ(Controls().GetText(IDC_SERIAL), "00001");
    EXPECT_EQ(FormatDisplayDate(State().CVCA.EffectiveDate), "16.12.26");
    EXPECT_EQ(FormatDisplayDate(State().CVCA.ExpiryDate), "31.12.99");
    EXPECT_EQ(State().NextDV.EffectiveDate, State().CVCA.EffectiveDate);
    EXPECT_EQ(State().CVCA.PrivateKeyFile, privateKey);
    EXPECT_TRUE(Exists(SettingsFile()));

    // Later certificates name the holder reference as it stands in the certificate.
    ASSERT_TRUE(Sheet().SetActivePage(1));
    // Built from the stored number, the reference would read DECVCA1, which is not the name in the
    // imported certificate.
    EXPECT_EQ(LinkControls().GetText(IDC_CAR), "DECVCA00001");

    // Activation shows the catalogue curves that sign with SHA-256 only.
    ASSERT_TRUE(Sheet().SetActivePage(0));
    EXPECT_EQ(Controls().GetSelectedText(IDC_KEY_SIZE), "");
    EXPECT_EQ(KeySizeItems().size(), 12u);

    // Generating with that text makes a key on the certificate's curve, whose 192-bit order
    // cannot sign with SHA-256: refused with the page's message before any file is written.
    ASSERT_TRUE(Import(Fixtures + "/issuing/p192_cvca.cvcert"));
    // The page change above dropped the added entry, so the certificate was imported a second time
    // to select it again.
    ASSERT_EQ(Controls().GetSelectedText(IDC_KEY_SIZE), text);
    Controls().SetDate(IDC_EFFECTIVE_DATE, LocalTime(2030, 1, 1, 12));
    Controls().SetDate(IDC_EXPIRY_DATE, LocalTime(2031, 1, 1, 12));
    Ui().AnswerYesNo(true); // in place of the imported trust point
    Ui().AnswerFile(Dir() / "DECVCA1");
    EXPECT_FALSE(Page().OnGenerate());
    EXPECT_EQ(Ui().MessageIds(), std::vector<int>{IDS_CVCA_GENERATE_FAILED});
    EXPECT_EQ(IssuedFileCount(), 0u);

    // With SHA-224 the list shows the catalogue curves again and the family's default signs.
    Ui().ClearRecords();
    ChooseAlgorithm("ECDSA SHA-224");
    ASSERT_EQ(Controls().GetSelectedText(IDC_KEY_SIZE), "Brainpool P256R1");
    // The refused attempt left the imported trust point current, so the question comes up once
    // more.
    Ui().AnswerYesNo(true);
    Generate("DECVCA1");
    DecodedCertificate cvca(ReadBytes(Dir() / "DECVCA1.cvcert"));
    EXPECT_EQ(IdentifyCurve(cvca.certificate.PublicKey().GetDomainParameters()), CurveIdFromName("Brainpool P256R1"));
}

TEST_F(TrustPointPageTest, ImportingACatalogueCurveWithoutNameLeavesTheKeySizeEmpty)
{
    ASSERT_TRUE(Import(Fixtures + "/issuing/secp128_cvca.cvcert"));
    EXPECT_EQ(State().CVCA.KeySize, "");
    // The list still shows the twelve curves for SHA-256 although the state now says SHA-1: an
    // import does not refill it. Index -1 means that nothing is selected.
    EXPECT_EQ(KeySizeItems().size(), 12u);
    EXPECT_EQ(Controls().GetSelectedIndex(IDC_KEY_SIZE), -1);
    EXPECT_EQ(State().CVCA.Algorithm, IndexOf(SignatureAlgorithm::EcdsaSha1));
    EXPECT_EQ(State().CVCA.MnemonicKey, "SECPCVCA");
    EXPECT_EQ(State().CVCA.SerialNumber, 7u);
}

TEST_F(TrustPointPageTest, ImportingAnRsaCertificateKeepsTheCurveListUntilActivation)
{
    ASSERT_TRUE(Import(Fixtures + "/openpace/rsa_cvca.cvcert"));
    EXPECT_EQ(State().CVCA.Algorithm, IndexOf(SignatureAlgorithm::RsaV15Sha256));
    EXPECT_EQ(State().CVCA.KeySize, "1024");
    EXPECT_EQ(State().CVCA.MnemonicKey, "OPRCVCA");
    EXPECT_EQ(State().CVCA.SerialNumber, 1u);
    EXPECT_EQ(KeySizeItems().size(), 12u);
    EXPECT_EQ(Controls().GetSelectedIndex(IDC_KEY_SIZE), -1);

    // Leaving the page and returning refills the list for the RSA algorithm in the state, and the
    // stored size 1024 can then be selected.
    ASSERT_TRUE(Sheet().SetActivePage(1));
    ASSERT_TRUE(Sheet().SetActivePage(0));
    EXPECT_EQ(KeySizeItems().size(), 6u);
    EXPECT_EQ(Controls().GetSelectedText(IDC_KEY_SIZE), "1024");
}

TEST_F(TrustPointPageTest, ImportingACertificateOnAnOfferedCurveNamesItsCurve)
{
    const struct {
        const char* file;
        const char* curve;
        SignatureAlgorithm algorithm;
    } cases[] = {
        {"/openpace/ec_cvca.cvcert", "Brainpool P256R1", SignatureAlgorithm::EcdsaSha256},
        {"/issuing/nist_p256_cvca.cvcert", "NIST P-256", SignatureAlgorithm::EcdsaSha256},
        {"/issuing/bp320_cvca.cvcert", "Brainpool P320R1", SignatureAlgorithm::EcdsaSha224},
    };
    // The imports follow one another on the same sheet, each taking the place of the one before;
    // unlike generating, this is done without a prepared yes/no answer.
    for (const auto& c : cases) {
        ASSERT_TRUE(Import(Fixtures + c.file)) << c.file;
        EXPECT_EQ(State().CVCA.KeySize, c.curve);
        EXPECT_EQ(Controls().GetSelectedText(IDC_KEY_SIZE), c.curve);
        EXPECT_EQ(State().CVCA.Algorithm, IndexOf(c.algorithm));
    }
}

TEST_F(TrustPointPageTest, UnreadableOrBrokenCertificatesAreRefusedWithTheirReason)
{
    const std::string broken = Dir() / "broken.cvcert";
    std::ofstream(broken) << "not a certificate";
    const std::string truncated = Dir() / "truncated.cvcert";
    ByteString bytes = ReadBytes(Fixtures + "/openpace/ec_cvca.cvcert");
    // Half of a real certificate begins correctly and breaks off inside, which exercises a later
    // stage of decoding than the plain text file does.
    bytes.Resize(bytes.size() / 2);
    ASSERT_TRUE(WriteWholeFile(bytes, truncated));

    for (const std::string& path : {Dir() / "missing.cvcert", broken, truncated})
        EXPECT_FALSE(Import(path)) << path;
    // The three messages are in the order of the loop, so the missing file's reason stands at
    // index 0.
    ASSERT_EQ(Ui().Messages().size(), 3u);
    EXPECT_NE(Ui().Messages()[0].text.find("missing.cvcert: No such file or directory"), std::string::npos);
    EXPECT_FALSE(Exists(SettingsFile()));
    EXPECT_EQ(State().CVCA.MnemonicKey, "CVCATEST");
}

TEST_F(TrustPointPageTest, ImportingAPrivateKeyNeedsAReadablePrivateKey)
{
    const std::string other = Dir() / "other.pkcs8";
    std::ofstream(other) << "any content";
    // Three ways to fail: no such file, a file that holds no key, and a directory. The path in the
    // state must stay empty after each of them.
    for (const std::string& refused : {Dir() / "missing.pkcs8", other, Dir().Path()}) {
        Ui().ClearRecords();
        Ui().AnswerFile(refused);
        EXPECT_FALSE(Page().OnImportPrivateKey()) << refused;
        EXPECT_EQ(State().CVCA.PrivateKeyFile, "");
        ASSERT_EQ(Ui().Messages().size(), 1u) << refused;
        EXPECT_NE(Ui().Messages()[0].text.find("is no readable RSA or EC private key"), std::string::npos);
    }

    Ui().ClearRecords();
    const std::string key = NewKeyFile("some.pkcs8");
    Ui().AnswerFile(key);
    EXPECT_TRUE(Page().OnImportPrivateKey());
    EXPECT_EQ(State().CVCA.PrivateKeyFile, key);
    EXPECT_EQ(Controls().GetText(IDC_PRIVATE_KEY_PATH), key);
    EXPECT_TRUE(Ui().Messages().empty());
    // Reopening without OnOK() shows that the import saved the path at once.
    OpenSheet();
    EXPECT_EQ(State().CVCA.PrivateKeyFile, key);
}

} // namespace
