#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "SheetFixture.h"
#include "issuing/rules/CurrentHolders.h"
#include "issuing/rules/IssueRules.h"
#include "issuing/pages/LinkCertificate.h"
#include "issuing/pages/TrustPointPage.h"

namespace {

using KestrumSheetTest = SheetFixture;

TEST_F(KestrumSheetTest, HoldsTheFourPagesInOrder)
{
    const std::vector<std::pair<int, std::string>> expected = {
        {130, "CVCA"}, {131, "Link certificates"}, {132, "DV Certificates"}, {133, "IS Certificates"}};
    for (int index = 0; index < KestrumSheet::PageCount; ++index) {
        EXPECT_EQ(Sheet().Page(index).GetDialogId(), expected[static_cast<std::size_t>(index)].first);
        EXPECT_EQ(Sheet().Page(index).GetCaption(), expected[static_cast<std::size_t>(index)].second);
    }
    // The cast to the base class makes the addresses comparable and shows that page 0 and
    // CvcaPage() are one object.
    EXPECT_EQ(&Sheet().Page(0), static_cast<CertificatePage*>(&Sheet().CvcaPage()));
    EXPECT_EQ(&Sheet().Page(1), static_cast<CertificatePage*>(&Sheet().LinkPage()));
    // Every page got every ISO 3166-1 alpha-2 code (and UK of older settings), sorted.
    for (ControlValues* controls : {&CvcaControls(), &LinkControls(), &DvControls(), &IsControls()}) {
        const std::vector<std::string> countries = controls->GetItems(IDC_COUNTRY);
        // The standard assigns 249 codes, and UK makes 250.
        EXPECT_EQ(countries.size(), 250u);
        EXPECT_TRUE(std::is_sorted(countries.begin(), countries.end()));
        for (const char* code : {"AD", "DE", "SE", "GB", "UK", "US", "ZW"})
            EXPECT_NE(std::find(countries.begin(), countries.end(), code), countries.end()) << code;
    }
}

TEST_F(KestrumSheetTest, StartsWithTheDefaultsAndTheCvcaDatesOfNow)
{
    const std::int64_t now = std::time(nullptr);
    EXPECT_NEAR(static_cast<double>(State().CVCA.EffectiveDate), static_cast<double>(now), 60.0);
    EXPECT_EQ(State().CVCA.ExpiryDate, State().CVCA.EffectiveDate + 365 * SecondsPerDay);
    EXPECT_EQ(State().CVCA.Algorithm, IndexOf(SignatureAlgorithm::EcdsaSha256));
    EXPECT_EQ(State().CVCA.KeySize, "256");
    EXPECT_EQ(State().CVCA.MnemonicKey, "CVCATEST");
    EXPECT_EQ(State().NextDV.MnemonicKey, "DVTEST");
    EXPECT_EQ(State().IS.MnemonicKey, "ISTEST");
    EXPECT_EQ(State().DV.SerialNumber, 1u);
    EXPECT_EQ(State().DV.PrivateKeyFile, "");
}

TEST_F(KestrumSheetTest, LoadsTheSettingsOfItsDirectoryAtStart)
{
    State().CVCA.MnemonicKey = "SAVED";
    State().CVCA.SerialNumber = 42;
    // The value is above 2147483647, the largest signed 32-bit number, so it is lost if saving or
    // loading narrows it.
    State().CVCA.EffectiveDate = 2208988800; // 2040, beyond 32 bits
    // The space in the path has to survive the settings file too.
    State().IS.PrivateKeyFile = "/keys/IS 1.pkcs8";
    Sheet().SaveSettings();
    // A new sheet reads the file again, so the checks below see loaded values and not the ones set
    // above.
    OpenSheet();
    EXPECT_EQ(State().CVCA.MnemonicKey, "SAVED");
    EXPECT_EQ(State().CVCA.EffectiveDate, 2208988800);
    EXPECT_EQ(State().IS.PrivateKeyFile, "/keys/IS 1.pkcs8");
    EXPECT_EQ(CvcaControls().GetText(IDC_MNEMONIC), "SAVED");
    EXPECT_EQ(CvcaControls().GetText(IDC_SERIAL), "42");
}

// Settings written with the old proposal keep it: only a fresh start proposes SHA-256 on
// Brainpool P256R1.
TEST_F(KestrumSheetTest, StoredSettingsKeepTheAlgorithmAndKeySizeTheyHold)
{
    State().CVCA.Algorithm = IndexOf(SignatureAlgorithm::EcdsaSha224);
    State().CVCA.KeySize = "Brainpool P224R1";
    Sheet().SaveSettings();
    OpenSheet();
    EXPECT_EQ(State().CVCA.Algorithm, IndexOf(SignatureAlgorithm::EcdsaSha224));
    EXPECT_EQ(CvcaControls().GetSelectedText(IDC_ALGORITHM), "ECDSA SHA-224");
    EXPECT_EQ(CvcaControls().GetSelectedText(IDC_KEY_SIZE), "Brainpool P224R1");
}

// A journal the sheet cannot trust stops it before the settings are read, headed by what
// failed; a save (as leaving a page with edits makes) writes nothing over it or the settings.
TEST_F(KestrumSheetTest, AnUntrustedJournalStopsTheSettingsAndEverySave)
{
    State().CVCA.MnemonicKey = "SAVED";
    ASSERT_TRUE(Sheet().SaveSettings());
    const std::string settings = Dir() / "halvern.conf";
    const ByteString saved = ReadBytes(settings);
    ASSERT_EQ(::mkfifo((Dir() / "halvern.journal").c_str(), 0600), 0);
    Ui().ClearRecords();
    OpenSheet();
    ASSERT_FALSE(Ui().Messages().empty());
    const std::string& shown = Ui().Messages().front().text;
    EXPECT_EQ(shown.rfind("The journal of an unfinished operation cannot be used.\n", 0), 0u) << shown;
    EXPECT_NE(shown.find(Dir() / "halvern.journal: it is not a regular file"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("The settings could not be read."), std::string::npos) << shown;
    EXPECT_EQ(State().CVCA.MnemonicKey, "CVCATEST");
    EXPECT_FALSE(Sheet().LoadSettings());
    EXPECT_FALSE(Sheet().SaveSettings());
    EXPECT_EQ(ReadBytes(settings), saved);
    EXPECT_TRUE(std::filesystem::is_fifo(Dir() / "halvern.journal"));
}

TEST_F(KestrumSheetTest, SwitchingLeavesThenActivates)
{
    ASSERT_TRUE(Sheet().SetActivePage(1));
    EXPECT_EQ(Sheet().GetActiveIndex(), 1);
    // No trust point exists yet: the page says so in place of its holder reference.
    EXPECT_EQ(LinkControls().GetText(IDC_CAR), NoTrustPointNote);

    // The link page reads its serial as a number and stays when it is none.
    LinkControls().SetText(IDC_SERIAL, "x");
    // A refused leave keeps the index where it was, and OnOK is refused by the same unreadable
    // serial.
    EXPECT_FALSE(Sheet().SetActivePage(0));
    EXPECT_EQ(Sheet().GetActiveIndex(), 1);
    EXPECT_FALSE(Sheet().OnOK());
    LinkControls().SetText(IDC_SERIAL, "3");
    EXPECT_TRUE(Sheet().OnOK());

    // CVCA edits are not kept when the page is left without issuing.
    ASSERT_TRUE(Sheet().SetActivePage(0));
    CvcaControls().SetText(IDC_MNEMONIC, "EDITED");
    ASSERT_TRUE(Sheet().SetActivePage(1));
    // Activating the page again fills its controls from the state, which never took the edit.
    ASSERT_TRUE(Sheet().SetActivePage(0));
    EXPECT_EQ(CvcaControls().GetText(IDC_MNEMONIC), "CVCATEST");
    EXPECT_EQ(State().CVCA.MnemonicKey, "CVCATEST");
    // Neither the page changes nor the accepted OnOK above wrote any settings.
    EXPECT_FALSE(Exists(SettingsFile()));
}

TEST(KestrumSheetSettings, AFailedSaveIsShown)
{
    TemporaryDirectory dir;
    ScriptedPlatform ui;
    ControlValues controls[KestrumSheet::PageCount];
    // The directory is never created, so each attempt to save in it has to fail.
    const std::string missing = dir / "missing";
    KestrumSheet sheet(ui, missing);
    sheet.Open({controls[0], controls[1], controls[2], controls[3]});

    const std::string key = dir / "some.pkcs8";
    // The key lies in the directory that does exist, so the import itself can succeed.
    ASSERT_TRUE(GenerateEcKeyPair(sheet.Random(), key, key + ".pub", CurveIdFromName("Brainpool P224R1")));
    ui.AnswerFile(key);
    // The import still returns true: the key is taken into the state, and the failed save is only
    // reported.
    EXPECT_TRUE(sheet.CvcaPage().OnImportPrivateKey());
    ASSERT_EQ(ui.Messages().size(), 1u);
    // The first line names the settings file, the second the journal beside it, which is where the
    // save failed.
    EXPECT_EQ(ui.Messages()[0].text, "The settings could not be saved to " + missing + "/halvern.conf.\n" + missing +
                                         "/halvern.journal: No such file or directory");
}

} // namespace

namespace {

// An issuing operation that writes one file, as the procedures do: staged, then committed.
std::function<void()> IssueFile(KestrumSheet& sheet, const std::string& path, Outcome outcome = Outcome::Completed)
{
    return [&sheet, path, outcome] {
        sheet.Issue([&](FileTransaction& transaction) {
            transaction.Stage(path, "issued " + path);
            if (outcome == Outcome::Completed && transaction.Commit())
                return Outcome::Failed;
            return outcome;
        });
    };
}

std::function<void()> RecordEvent(KestrumSheet& sheet, const std::string& detail)
{
    return [&sheet, detail] {
        sheet.RecordNow([&](Register& log) { log.AddEvent(StampNow(), "test", "group", detail); });
    };
}

bool OnDisk(const std::string& registerPath, const std::string& detail)
{
    return Register::Load(registerPath).HoldsAuditEntry("test", detail);
}

} // namespace

// Operations run together each see what those before them added, and what they all wrote
// reaches the disk together when the last has run.
TEST_F(KestrumSheetTest, OperationsWrittenTogetherReachTheDiskTogether)
{
    const std::string registerPath = Dir() / "halvern.register";
    const std::string first = Dir() / "first.cvcert";
    const std::string second = Dir() / "second.cvcert";
    bool sawTheFirst = false;
    const Fault unwritten = Sheet().WriteTogether({
        IssueFile(Sheet(), first),
        RecordEvent(Sheet(), "first"),
        [&] {
            sawTheFirst = Sheet().GetRegister()->HoldsAuditEntry("test", "first");
            EXPECT_FALSE(Exists(first));
            EXPECT_FALSE(Exists(registerPath) && OnDisk(registerPath, "first"));
        },
        IssueFile(Sheet(), second),
        RecordEvent(Sheet(), "second"),
    });
    EXPECT_FALSE(unwritten) << unwritten.Reason();
    EXPECT_TRUE(sawTheFirst);
    EXPECT_EQ(ReadText(first), "issued " + first);
    EXPECT_EQ(ReadText(second), "issued " + second);
    EXPECT_TRUE(OnDisk(registerPath, "first"));
    EXPECT_TRUE(OnDisk(registerPath, "second"));
    EXPECT_FALSE(Exists(Dir() / "halvern.journal"));
}

// An operation that does not complete drops the whole group, and one that throws does the
// same: nothing of the operations before it is written or kept, and none after it runs.
TEST_F(KestrumSheetTest, AnOperationThatFailsDropsTheWholeGroup)
{
    const std::string first = Dir() / "first.cvcert";
    const std::string mnemonic = State().DV.MnemonicKey;
    for (const bool throws : {false, true}) {
        bool ranAfter = false;
        const std::vector<std::function<void()>> operations{
            [&] { State().DV.MnemonicKey = "CHANGED"; },
            IssueFile(Sheet(), first),
            RecordEvent(Sheet(), "first"),
            throws ? std::function<void()>([] { throw std::runtime_error("broken"); })
                   : IssueFile(Sheet(), Dir() / "second.cvcert", Outcome::Failed),
            [&] { ranAfter = true; },
        };
        if (throws)
            EXPECT_THROW(Sheet().WriteTogether(operations), std::runtime_error);
        else
            EXPECT_TRUE(Sheet().WriteTogether(operations));
        EXPECT_FALSE(ranAfter);
        EXPECT_FALSE(Exists(first));
        EXPECT_FALSE(Sheet().GetRegister()->HoldsAuditEntry("test", "first"));
        EXPECT_EQ(State().DV.MnemonicKey, mnemonic);
        EXPECT_EQ(IssuedFileCount(), 0u) << "throws: " << throws;
    }
}
