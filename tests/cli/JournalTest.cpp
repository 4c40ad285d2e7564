#include <string>

#include <gtest/gtest.h>

#include "cli/CliRunner.h"
#include "support/TemporaryDirectory.h"

namespace {

// A folder others may write to: the journal found in it is read as data, never obeyed
// unless it can only be one the program wrote for this folder.
class Journal : public CliTest {
protected:
    // The journal text "<state>\n" and the pairs "<length>:<name>" of names.
    static std::string JournalText(const std::string& state, const std::vector<std::string>& names)
    {
        std::string text = state + "\\n";
        for (const std::string& name : names)
            text += std::to_string(name.size()) + ":" + name;
        return text;
    }

    // A shell command that writes text as the journal, private to its owner.
    static std::string Writes(const std::string& text)
    {
        return "printf '" + text + "' > halvern.journal && chmod 600 halvern.journal";
    }
};

// Each journal is refused, headed by what failed, with the file, the reason and what to
// do; it stays as it is, no command reads the settings or issues anything, and nothing
// outside the folder changes. Moved away, the folder works again.
TEST_F(Journal, UntrustedJournalIsRefusedAndStopsEveryCommand)
{
    MakeCvca();
    const TemporaryDirectory outside;
    const std::string victim = outside / "victim.txt";
    const std::string evil = outside / "evil.txt";
    const std::string evilTemporary = victim + ".kestrum-new.0123abcd";
    const struct {
        const char* name;
        std::string maker;
        const char* reason;
    } cases[] = {
        {"path outside the folder", Writes(JournalText("committing", {evil, victim})), "which is not a file in its own folder"},
        {"own temporary outside the folder", Writes(JournalText("committing", {evilTemporary, victim})),
         "which is not a file in its own folder"},
        {"removal outside the folder", Writes(JournalText("prepared", {victim, "halvern.conf"})),
         "which is not a file in its own folder"},
        {"negative length", Writes("committing\\n-3:"), "a length is not a decimal number"},
        {"huge length", Writes("committing\\n99999999999999999999:x"), "a length is not a decimal number"},
        {"truncated line", Writes("committing\\n40:halvern.conf.kestrum-new.0123"), "an entry is cut short"},
        {"garbage", Writes("\\001\\377garbage"), "its first line is not"},
        {"FIFO", "mkfifo -m 600 halvern.journal", "it is not a regular file"},
        {"3 GB sparse file", Writes("prepared\\n") + " && truncate -s 3G halvern.journal", "it is larger than 65536 bytes"},
        {"readable by others", Writes("prepared\\n") + " && chmod 644 halvern.journal", "(mode 0644)"},
        {"symbolic link", "ln -s /dev/zero halvern.journal", "it is a symbolic link"},
    };
    for (const auto& row : cases) {
        Shell("(printf victim > '" + victim + "' && printf evil > '" + evil + "' && printf evil > '" + evilTemporary + "')");
        ASSERT_EQ(Shell(row.maker).status, 0) << row.name;
        const std::string before = Shell("stat -c '%F %s %Y %a' halvern.journal").out;
        // A command that waited for the journal would never end: a bound turns it into a failure.
        for (const char* command : {"state", "audit verify", "register list", "dv generate --out DV"}) {
            const Result result = Shell("timeout 60 '" KESTRUM_CLI "' " + std::string(command));
            EXPECT_EQ(result.status, 1) << row.name << ": " << command;
            for (const std::string& expected :
                 {std::string("The journal of an unfinished operation cannot be used.\n./halvern.journal: "),
                  std::string(row.reason), std::string("move it out of the folder")})
                EXPECT_NE(result.err.find(expected), std::string::npos) << row.name << ": " << command << '\n'
                                                                        << result.err;
            EXPECT_EQ(result.err.find("The settings could not be read."), std::string::npos) << result.err;
        }
        EXPECT_FALSE(Exists("DV.cvcert")) << row.name;
        EXPECT_EQ(Shell("stat -c '%F %s %Y %a' halvern.journal").out, before) << row.name;
        EXPECT_EQ(ReadText(victim), "victim") << row.name;
        EXPECT_EQ(ReadText(evilTemporary), "evil") << row.name;
        ASSERT_EQ(Shell("mv halvern.journal moved.journal && rm moved.journal").status, 0) << row.name;
        EXPECT_EQ(Cli("state").status, 0) << row.name;
    }
    const Result issued = Cli("dv generate --out DV");
    EXPECT_EQ(issued.status, 0) << issued.err;
}

// Outputs outside the folder are the operator's to choose: they are written and recorded,
// and no journal is left.
TEST_F(Journal, OutputsOutsideTheFolderAreWrittenAndRecorded)
{
    MakeCvca();
    const TemporaryDirectory outside;
    const Result result =
        Cli("dv generate --effective $(date +%F) --expiry $(date -d '+30 days' +%F) --out '" + (outside / "DV") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Cli("verify CVCA.cvcert '" + (outside / "DV.cvcert") + "'").status, 0);
    EXPECT_NE(Cli("register list").out.find(outside / "DV.cvcert"), std::string::npos);
    EXPECT_EQ(Cli("audit verify").status, 0);
    EXPECT_FALSE(Exists("halvern.journal"));
    EXPECT_EQ(Shell("ls -a '" + outside.Path() + "' | grep -c kestrum-new").out, "0\n");
}

} // namespace
