/*
 * Checks that a state written by SaveSettings comes back unchanged through LoadSettings, and that
 * the text in between keeps its exact form. The tests build on DefaultIssuingState, change a few
 * members, save into the fixture's directory, then look at the raw text or at a state loaded
 * afresh from it. Other checks concern what a save must leave alone: foreign sections, comments,
 * links, and the whole file when one value is refused. Defaults are made from Start throughout,
 * which keeps the expected dates fixed. The HolderRights test alone touches no file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "StateFields.h"
#include "FileText.h"
#include "config/Settings.h"

namespace {

constexpr std::int64_t Start = 1700000000;      // 2023-11-14 22:13:20 UTC
// 2208988800 lies above 2147483647, the largest signed 32-bit number, so this date survives only
// where dates are kept in 64 bits.
constexpr std::int64_t Year2040 = 2208988800;   // 2040-01-01 00:00:00 UTC

// Every member differs from its default; the texts hold what the file syntax gives meaning.
IssuingState Unusual()
{
    // The holders below are replaced whole, while the page drafts stay as DefaultIssuingState made
    // them.
    IssuingState s = DefaultIssuingState(Start);
    // The # and the quotes must not be taken for a comment or for quoting. The serial number
    // 4000000000 is above 2147483647, so it needs the unsigned 32-bit range.
    s.CVCA = {{false, false, 0x3}, TerminalType::SignatureTerminal, "2048", 6, Year2040, Year2040 + 86400, "D#",
              "\"CA\"", 4000000000u, 0, "C:\\keys\\ca.pkcs8"};
    // Outer blanks, a backslash as the last character and a # inside a path are where trimming,
    // unescaping or cutting a comment would change a value. 0x3FFFFFFFFF sets bits 0 to 37, so the
    // rights need more than 32 bits too.
    s.DV = {{false, true, 0x3FFFFFFFFF}, -1, INT64_MAX, " X", "DV \\", 99999, 0, "/tmp/dv key #1.pkcs8  "};
    // These texts look like the file's own syntax: a lone equals sign and the section header.
    s.NextDV = {INT64_MIN, 1, "=", "[Kestrum]", 2, 5};
    // The two dates stand on either side of the signed 32-bit limit: 2147483647 still fits,
    // 2147483648 does not. The single tab must not read back as empty.
    s.IS = {{true, false, 0x2}, 2147483647, 2147483648, "\t", "IS = 1 # x", 7, 3, "\\\\server\\share\\is.pkcs8"};
    return s;
}

// GoogleTest builds a new fixture object for each test, so each starts with its own directory and
// sees no settings saved by another test.
class SettingsTest : public ::testing::Test {
protected:
    std::string File() const { return m_dir / "halvern.conf"; }

    // Loads into fresh defaults, not into the state that was saved. A loaded value proves that the
    // file was read only if it differs from the default.
    IssuingState Loaded() const
    {
        IssuingState state = DefaultIssuingState(Start);
        LoadSettings(state, m_dir.Path());
        return state;
    }

    TemporaryDirectory m_dir;
};

TEST_F(SettingsTest, FirstStartKeepsDefaultsAndWritesValuesInReverseWriteOrder)
{
    const IssuingState defaults = DefaultIssuingState(Start);
    // 365 days of 86400 seconds make 31536000, which gives the 1731536000 expected in the file
    // below.
    EXPECT_EQ(defaults.CVCA.ExpiryDate, Start + 31536000);
    EXPECT_EQ(StateFields(Loaded()), StateFields(defaults));

    ASSERT_TRUE(SaveSettings(defaults, m_dir.Path()));
    // The list starts with the last value written and ends with the first, CVCAAlgorithm. The text
    // is compared in full, so a new key, another order or another spelling of a value fails here.
    // No line feed follows the last line.
    EXPECT_EQ(ReadText(File()), Lines({
                                    "",
                                    "[Kestrum]",
                                    "ISRights = 0",
                                    "DVRights = 0",
                                    "CVCARights = 0",
                                    "CVCATerminalType = IS",
                                    "Pkcs11Module = /usr/lib/x86_64-linux-gnu/p11-kit-proxy.so",
                                    "ISPRivateKeyFile = ",
                                    "NextDVExpiryDate = 0",
                                    "NextDVEffectiveDate = 0",
                                    "NextDVSerialNumber = 1",
                                    "NextDVMnemonicKey = DVTEST",
                                    "NextDVCountryCode = DE",
                                    "ISExpiryDate = 0",
                                    "ISEffectiveDate = 0",
                                    "ISSerialNumber = 1",
                                    "ISMnemonicKey = ISTEST",
                                    "ISCountryCode = DE",
                                    "ISAccessDG4 = true",
                                    "ISAccessDG3 = true",
                                    "DVCertificateFile = ",
                                    "CVCACertificateFile = ",
                                    "DVHolderReference = ",
                                    "CVCAHolderReference = ",
                                    "DVExpiryDate = 0",
                                    "DVEffectiveDate = 0",
                                    "DVPrivateKeyFile = ",
                                    "DVSerialNumber = 1",
                                    "DVMnemonicKey = ",
                                    "DVCountryCode = ",
                                    "DVAccessDG4 = true",
                                    "DVAccessDG3 = true",
                                    "CVCAExpiryDate = 1731536000",
                                    "CVCAEffectiveDate = 1700000000",
                                    "CVCAPrivateKeyFile = ",
                                    "CVCASerialNumber = 1",
                                    "CVCAMnemonicKey = CVCATEST",
                                    "CVCACountryCode = DE",
                                    "CVCAAccessDG4 = true",
                                    "CVCAAccessDG3 = true",
                                    "CVCAKeySize = 256",
                                    "CVCAAlgorithm = 2",
                                }));
    EXPECT_EQ(StateFields(Loaded()), StateFields(defaults));
}

// Saves three times into the same file, so values shrink to their defaults, some of them empty,
// and grow again in lines that already exist. Loading after each save shows that nothing of the
// earlier text is left over.
TEST_F(SettingsTest, EveryValueReadsBackAsWritten)
{
    const IssuingState unusual = Unusual();
    ASSERT_TRUE(SaveSettings(unusual, m_dir.Path()));
    EXPECT_EQ(StateFields(Loaded()), StateFields(unusual));

    // The second save replaces the values in their lines.
    const IssuingState defaults = DefaultIssuingState(Start);
    ASSERT_TRUE(SaveSettings(defaults, m_dir.Path()));
    EXPECT_EQ(StateFields(Loaded()), StateFields(defaults));
    ASSERT_TRUE(SaveSettings(unusual, m_dir.Path()));
    EXPECT_EQ(StateFields(Loaded()), StateFields(unusual));
}

TEST_F(SettingsTest, StoresPathsWithDoubledBackslashesAndDatesIn64Bits)
{
    IssuingState state = DefaultIssuingState(Start);
    state.CVCA.PrivateKeyFile = "C:\\keys\\ca.pkcs8";
    state.CVCA.EffectiveDate = Year2040;
    ASSERT_TRUE(SaveSettings(state, m_dir.Path()));
    const std::string text = ReadText(File());
    // A line feed on both sides of the search text pins the whole line, key and value. This works
    // because none of these keys is on the last line, which has no line feed after it. Each
    // backslash is doubled in the file and again in the C++ literal, hence four for one.
    EXPECT_NE(text.find("\nCVCAPrivateKeyFile = C:\\\\keys\\\\ca.pkcs8\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nCVCAEffectiveDate = 2208988800\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nCVCAExpiryDate = 1731536000\n"), std::string::npos) << "32-bit dates keep their text";
    const IssuingState loaded = Loaded();
    EXPECT_EQ(loaded.CVCA.PrivateKeyFile, "C:\\keys\\ca.pkcs8");
    EXPECT_EQ(loaded.CVCA.EffectiveDate, Year2040);
}

TEST_F(SettingsTest, ReadsFilesWrittenBefore)
{
    WriteText(File(), Lines({"", "[Kestrum]", "CVCAAlgorithm = abc", "CVCAPrivateKeyFile = C:\\\\keys\\\\ca.pkcs8",
                             "CVCAEffectiveDate = -2085978496", "CVCAExpiryDate = 1731536000",
                             "DVSerialNumber = -1294967296", "ISAccessDG3 = FALSE", "ISMnemonicKey = IS0001"}));
    const IssuingState loaded = Loaded();
    // Text that is no number reads as 0 here, not as the default 2.
    EXPECT_EQ(loaded.CVCA.Algorithm, AlgorithmIndex{0});
    EXPECT_EQ(loaded.CVCA.PrivateKeyFile, "C:\\keys\\ca.pkcs8");
    // 2208988800 minus 4294967296 is -2085978496, the form the year 2040 takes in a signed 32-bit
    // number. It loads as that negative date and is not moved back to 2040.
    EXPECT_EQ(loaded.CVCA.EffectiveDate, -2085978496);
    EXPECT_EQ(loaded.CVCA.ExpiryDate, 1731536000);
    // Serial numbers are unsigned, so a negative text wraps: -1294967296 plus 4294967296 is
    // 3000000000.
    EXPECT_EQ(loaded.DV.SerialNumber, 3000000000u);
    // The default is true, so false can only come from the file.
    EXPECT_FALSE(loaded.IS.AccessDG3);
    EXPECT_EQ(loaded.IS.MnemonicKey, "IS0001");
    EXPECT_EQ(loaded.IS.CountryCode, "DE") << "missing values keep their default";
}

// A file written before hierarchies had a terminal type holds an IS hierarchy; a type or
// rights text that means nothing keeps what the state held.
TEST_F(SettingsTest, TerminalTypeAndRightsReadAsStoredOrKeepTheirValue)
{
    // Each row gives the lines below the section header and the type and DV rights expected after
    // loading. Rights are hexadecimal without a prefix: 1F00000001 sets bit 0 and bits 32 to 36.
    // 12G must be refused as a whole, since stopping at the G would give 0x12 instead of 0. Case
    // counts for the type, so "at" is not AT.
    const struct {
        std::vector<std::string> lines;
        TerminalType type;
        RightBits dvRights;
    } cases[] = {
        {{"ISAccessDG3 = false"}, TerminalType::InspectionSystem, 0},
        {{"CVCATerminalType = AT", "DVRights = 1F00000001"}, TerminalType::AuthenticationTerminal, 0x1F00000001},
        {{"CVCATerminalType = ST", "DVRights = 3"}, TerminalType::SignatureTerminal, 3},
        {{"CVCATerminalType = XY", "DVRights = 12G"}, TerminalType::InspectionSystem, 0},
        {{"CVCATerminalType = at", "DVRights = "}, TerminalType::InspectionSystem, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines{"", "[Kestrum]"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        // The file is written anew for each row, so no value carries over from the row before.
        WriteText(File(), Lines(lines));
        const IssuingState loaded = Loaded();
        EXPECT_EQ(loaded.CVCA.Type, c.type) << c.lines.front();
        EXPECT_EQ(loaded.DV.Rights, c.dvRights) << c.lines.front();
        EXPECT_TRUE(loaded.DV.AccessDG3 && loaded.DV.AccessDG4) << "the data group rights keep their meaning";
    }
}

// The rights of a holder: two data groups in an IS hierarchy, the type's bits otherwise.
TEST(HolderRights, InspectionSystemsKeepTheirDataGroupsOtherTypesTheirBits)
{
    HolderRights rights;
    rights.Set(TerminalType::InspectionSystem, RightBit(1) | RightBit(5));
    EXPECT_FALSE(rights.AccessDG3);
    EXPECT_TRUE(rights.AccessDG4);
    // Bit 0 goes with AccessDG3 and bit 1 with AccessDG4. Bits 1 and 5 were set, so only bit 1
    // comes back, out of the flags, and Rights itself stays 0.
    EXPECT_EQ(rights.Get(TerminalType::InspectionSystem), RightBit(1)) << "reserved bits are not kept";
    EXPECT_EQ(rights.Rights, 0u);

    // Bit 37 is the highest bit this type keeps, so bit 38 is cut.
    rights.Set(TerminalType::AuthenticationTerminal, RightBit(37) | RightBit(0) | RightBit(38));
    EXPECT_EQ(rights.Get(TerminalType::AuthenticationTerminal), RightBit(37) | RightBit(0))
        << "bits beyond the type's length are dropped";
    // The stored bits are cut to the type asked for: bit 37 lies beyond a signature terminal's
    // length, which leaves bit 0.
    EXPECT_EQ(rights.Get(TerminalType::SignatureTerminal), RightBit(0));
    EXPECT_EQ(rights.Get(TerminalType::InspectionSystem), RightBit(1)) << "the data groups stay as they were";
}

// A holder reference taken from a received file cannot add lines to the settings.
TEST_F(SettingsTest, TextWithLineBreakStopsTheWholeSaveAndInjectsNothing)
{
    IssuingState state = DefaultIssuingState(Start);
    state.CVCA.PrivateKeyFile = "/home/op/ca.pkcs8";
    // This save gives the file known values, so the checks after the refused save can tell old
    // content from new.
    ASSERT_TRUE(SaveSettings(state, m_dir.Path()));

    // Written as it is, the line feed would start a second CVCAPrivateKeyFile line, and the
    // carriage return below could start a section header.
    state.DV.MnemonicKey = "X\nCVCAPrivateKeyFile = /evil";
    state.NextDV.MnemonicKey = "Y\r[Other]";
    // A valid change that comes between the two refused values in write order. Leaving out only
    // the bad values would store 42, so the save must refuse everything.
    state.IS.SerialNumber = 42;
    EXPECT_FALSE(SaveSettings(state, m_dir.Path()));

    const std::string text = ReadText(File());
    EXPECT_EQ(text.find("evil"), std::string::npos) << text;
    EXPECT_EQ(text.find("Other"), std::string::npos) << text;
    const IssuingState loaded = Loaded();
    EXPECT_EQ(loaded.CVCA.PrivateKeyFile, "/home/op/ca.pkcs8");
    EXPECT_EQ(loaded.DV.MnemonicKey, "");
    EXPECT_EQ(loaded.NextDV.MnemonicKey, "DVTEST");
    EXPECT_EQ(loaded.IS.SerialNumber, 1u) << "no value of a refused save is stored";
}

TEST_F(SettingsTest, KeepsCommentsAndOtherSections)
{
    WriteText(File(), Lines({"# operator notes", "[Other]", "x = 1 # keep", "", "[Kestrum]",
                             "CVCAMnemonicKey = OLD   # renamed in 2024", ""}));
    IssuingState state = DefaultIssuingState(Start);
    state.CVCA.MnemonicKey = "NEW";
    ASSERT_TRUE(SaveSettings(state, m_dir.Path()));
    const std::string text = ReadText(File());
    // rfind with position 0 matches only at the start of the text, so everything up to the section
    // header must be unchanged and new values must go below it.
    EXPECT_EQ(text.rfind("# operator notes\n[Other]\nx = 1 # keep\n\n[Kestrum]\n", 0), 0u) << text;
    // Only the value itself is replaced: OLD becomes NEW, while the three spaces and the comment
    // behind it stay.
    EXPECT_NE(text.find("\nCVCAMnemonicKey = NEW   # renamed in 2024\n"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n') << "the empty last line stays";
    EXPECT_EQ(Loaded().CVCA.MnemonicKey, "NEW");
}

TEST_F(SettingsTest, DirectoryChoosesTheFile)
{
    TemporaryDirectory other;
    IssuingState state = DefaultIssuingState(Start);
    state.IS.MnemonicKey = "HERE";
    // A directory given with a trailing slash must lead to the same file as one without.
    ASSERT_TRUE(SaveSettings(state, m_dir.Path() + "/"));
    EXPECT_EQ(Loaded().IS.MnemonicKey, "HERE");

    IssuingState elsewhere = DefaultIssuingState(Start);
    // The other directory holds no settings, so the default ISTEST stays and HERE does not appear.
    LoadSettings(elsewhere, other.Path());
    EXPECT_EQ(elsewhere.IS.MnemonicKey, "ISTEST");
    EXPECT_FALSE(SaveSettings(state, m_dir / "missing"));
}

// A settings file that is a symbolic link (to a shared folder, say) stays a link: the
// file it points to is replaced, wherever the link chain ends.
TEST_F(SettingsTest, LinkedSettingsFileIsUpdatedWhereItPoints)
{
    TemporaryDirectory shared;
    // The relative link is resolved from the directory that holds it, so that row needs both
    // temporary directories to have the same parent. Where existsBefore is false, the save has to
    // create the target.
    const struct {
        const char* name;
        std::string linkTo;
        bool existsBefore;
    } cases[] = {
        {"absolute link", shared / "kestrum.conf", true},
        {"relative link", "../" + std::filesystem::path(shared.Path()).filename().string() + "/kestrum.conf", true},
        {"link to a link", shared / "second.conf", true},
        {"dangling link", shared / "kestrum.conf", false},
    };
    // A symbolic link may be made before its target exists. This one leads to kestrum.conf beside
    // it, so the third row passes through two links.
    std::filesystem::create_symlink("kestrum.conf", shared / "second.conf");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // remove deletes the link and not its target. On the first pass there is nothing to
        // delete, which is no error.
        std::filesystem::remove(File());
        std::filesystem::remove(shared / "kestrum.conf");
        if (c.existsBefore)
            WriteText(shared / "kestrum.conf", Lines({"# shared", "[Kestrum]", "CVCAMnemonicKey = OLD"}));
        std::filesystem::create_symlink(c.linkTo, File());

        IssuingState state = DefaultIssuingState(Start);
        state.CVCA.MnemonicKey = c.name;
        ASSERT_TRUE(SaveSettings(state, m_dir.Path()));
        // A save that replaced the path it was given would turn a link into a plain file, so both
        // links are checked.
        EXPECT_TRUE(std::filesystem::is_symlink(File()));
        EXPECT_TRUE(std::filesystem::is_symlink(shared / "second.conf"));
        EXPECT_NE(ReadText(shared / "kestrum.conf").find("CVCAMnemonicKey = " + std::string(c.name)),
                  std::string::npos);
        EXPECT_EQ(Loaded().CVCA.MnemonicKey, c.name);
        EXPECT_EQ(m_dir.Entries(), std::vector<std::string>{"halvern.conf"});
        // The exact lists show that the save leaves no extra file in either directory. The outer
        // parentheses keep the macro from splitting its arguments at the comma inside the braces.
        EXPECT_EQ(shared.Entries(), (std::vector<std::string>{"kestrum.conf", "second.conf"}));
    }
}

} // namespace

namespace {

// The drafts of the CVCA and link pages are written only while kept, and their values go
// when the draft ends.
TEST_F(SettingsTest, DraftsAreWrittenWhileKeptAndRemovedAfterwards)
{
    const IssuingState defaults = DefaultIssuingState(Start);
    ASSERT_TRUE(SaveSettings(defaults, m_dir.Path()));
    // Kept for the last comparison: once the drafts end, the file must equal this text byte for
    // byte, so their keys must be gone and not just empty.
    const std::string withoutDrafts = ReadText(File());
    EXPECT_EQ(withoutDrafts.find("Draft"), std::string::npos);

    IssuingState drafted = defaults;
    PageDraft& draft = drafted.CvcaDraft;
    draft.Kept = true;
    draft.Algorithm = AlgorithmIndex{7};
    draft.KeySize = "2048";
    // The two dates differ by one second, so a mix-up of their keys would show.
    draft.EffectiveDate = Start + 5;
    draft.ExpiryDate = Start + 6;
    draft.AccessDG3 = false;
    draft.CountryCode = "FR";
    draft.MnemonicKey = "NEXT";
    draft.SerialNumber = 7;
    draft.SerialDigits = 3;
    draft.KeyToken = "token";
    drafted.LinkDraft.Kept = true;
    drafted.LinkDraft.Type = TerminalType::AuthenticationTerminal;
    drafted.LinkDraft.Rights = RightBit(0) | RightBit(20);
    drafted.LinkDraft.Kept = true;
    drafted.LinkDraft.MnemonicKey = "LINK";
    drafted.LinkDraft.DomainParametersAlways = false;
    ASSERT_TRUE(SaveSettings(drafted, m_dir.Path()));
    const IssuingState loaded = Loaded();
    const PageDraft& cvca = loaded.CvcaDraft;
    EXPECT_TRUE(cvca.Kept);
    EXPECT_EQ(cvca.Algorithm.position, 7);
    EXPECT_EQ(cvca.KeySize, "2048");
    EXPECT_EQ(cvca.EffectiveDate, Start + 5);
    EXPECT_EQ(cvca.ExpiryDate, Start + 6);
    EXPECT_FALSE(cvca.AccessDG3);
    EXPECT_EQ(cvca.CountryCode, "FR");
    EXPECT_EQ(cvca.MnemonicKey, "NEXT");
    EXPECT_EQ(cvca.SerialNumber, 7u);
    EXPECT_EQ(cvca.SerialDigits, 3);
    EXPECT_EQ(cvca.KeyToken, "token");
    EXPECT_TRUE(loaded.LinkDraft.Kept);
    EXPECT_EQ(loaded.LinkDraft.MnemonicKey, "LINK");
    EXPECT_FALSE(loaded.LinkDraft.DomainParametersAlways);
    EXPECT_EQ(loaded.LinkDraft.Type, TerminalType::AuthenticationTerminal);
    EXPECT_EQ(loaded.LinkDraft.Rights, RightBit(0) | RightBit(20));

    // The defaults keep no draft, so this save ends both.
    ASSERT_TRUE(SaveSettings(defaults, m_dir.Path()));
    EXPECT_EQ(ReadText(File()), withoutDrafts);
    EXPECT_FALSE(Loaded().CvcaDraft.Kept);
    EXPECT_FALSE(Loaded().LinkDraft.Kept);
}

} // namespace
