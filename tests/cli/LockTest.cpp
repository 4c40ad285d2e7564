#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"
#include "support/SoftHsmToken.h"

namespace {

class Locks : public CliTest {
protected:
    void TearDown() override
    {
        if (m_held >= 0)
            ::close(m_held);
        Shell("chmod -R u+w .");
        CliTest::TearDown();
    }

    // kestrum-cli in a folder below the test's own.
    Result In(const std::string& folder, const std::string& arguments) const
    {
        return Shell("cd '" + folder + "' && '" KESTRUM_CLI "' " + arguments);
    }

    // Every file of folder with its size, mode, time and content hash.
    std::string Snapshot(const std::string& folder) const
    {
        return Shell("cd '" + folder + "' && { find . -mindepth 1 ! -name '.std*' -printf '%p %s %m %T@\\n' | sort; "
                     "sha256sum $(find . -type f ! -name '.std*' | sort); }")
            .out;
    }

    // A CVCA whose key lies on the SoftHSM2 token "Kestrum CA", its user PIN in pin.txt.
    void MakeCvcaOnToken()
    {
        m_token.emplace("Kestrum CA");
        ASSERT_TRUE(m_token->Ready());
        std::ofstream(Path("pin.txt")) << SoftHsmToken::UserPin << "\n";
        const Result made = Cli("cvca generate --algorithm 'ECDSA SHA-256' --key-size 'Brainpool P256R1' --token "
                                "'Kestrum CA' --effective 2026-01-01 --expiry 2028-12-31 --out CVCA --pin-file pin.txt");
        ASSERT_EQ(made.status, 0) << made.err;
    }

    // The folder's lock, held by this process as another operation would hold it.
    void HoldLock()
    {
        m_held = ::open(Path("halvern.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(m_held, 0);
        ASSERT_EQ(::flock(m_held, LOCK_EX), 0);
    }

    // A hierarchy in the folder "ro" (with journal text in halvern.journal, if any) that the
    // commands run with the prefix returned may only read: the folder is made read-only, and
    // root, whom that does not bind, runs them as nobody.
    std::string ReadOnlyFolder(const std::string& journal = "") const
    {
        Shell("mkdir ro");
        const Result made = In("ro", "cvca generate --algorithm 'ECDSA SHA-256' --key-size 'Brainpool P256R1' "
                                     "--effective 2026-01-01 --expiry 2028-12-31 --out CVCA");
        EXPECT_EQ(made.status, 0) << made.err;
        if (!journal.empty())
            std::ofstream(Path("ro/halvern.journal")) << journal;
        Shell("rm ro/halvern.lock && chmod 755 . && chmod a-w ro");
        return ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    }

    static std::size_t Count(const std::string& text, const std::string& part)
    {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    // A command that waits at a prompt on the terminal, the answer typed there, and the
    // file it writes once answered.
    struct Prompted {
        std::string command;
        std::string prompt;
        std::string answer;
        std::string output;
    };
    // Another command run while the prompt waits, and whether it changes the folder.
    struct Meanwhile {
        const char* command;
        bool changes;
    };

    void ExpectAPromptHoldsNoLock(const Prompted& prompted, const std::vector<Meanwhile>& rows) const;

    int m_held = -1;
    std::optional<SoftHsmToken> m_token;
};

// A command on a terminal that this test plays: it reads what the command writes and
// types its answers.
class TerminalCommand {
public:
    TerminalCommand(const std::string& folder, const std::string& arguments)
    {
        m_pid = forkpty(&m_terminal, nullptr, nullptr, nullptr);
        if (m_pid == 0) {
            const std::string line = "cd '" + folder + "' && exec '" KESTRUM_CLI "' " + arguments;
            ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~TerminalCommand()
    {
        if (m_terminal >= 0)
            ::close(m_terminal);
    }
    TerminalCommand(const TerminalCommand&) = delete;
    TerminalCommand& operator=(const TerminalCommand&) = delete;

    bool Started() const { return m_pid > 0; }

    // Reads until the command has written text (true) or has ended (false).
    bool ReadUntil(const std::string& text)
    {
        while (m_output.find(text) == std::string::npos) {
            if (!ReadSome())
                return false;
        }
        return true;
    }

    void Type(const std::string& text) const { ASSERT_EQ(::write(m_terminal, text.data(), text.size()), static_cast<ssize_t>(text.size())); }

    // The exit status once the command has ended, with all it wrote.
    int Finish()
    {
        while (ReadSome()) {
        }
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const std::string& Output() const { return m_output; }

private:
    // False once the command has closed the terminal.
    bool ReadSome()
    {
        char buffer[512];
        const ssize_t length = ::read(m_terminal, buffer, sizeof buffer);
        if (length <= 0)
            return false;
        m_output.append(buffer, static_cast<std::size_t>(length));
        return true;
    }

    pid_t m_pid = -1;
    int m_terminal = -1;
    std::string m_output;
};

void Locks::ExpectAPromptHoldsNoLock(const Prompted& prompted, const std::vector<Meanwhile>& rows) const
{
    for (const Meanwhile& row : rows) {
        Shell("rm -f '" + prompted.output + "'");
        TerminalCommand asking(m_dir.Path(), prompted.command);
        ASSERT_TRUE(asking.Started());
        ASSERT_TRUE(asking.ReadUntil(prompted.prompt)) << asking.Output();
        const Result other = Cli(std::string("--lock-wait 0 ") + row.command);
        EXPECT_EQ(other.status, 0) << row.command << ": " << other.err;
        const std::string registered = Cli("register list").out;
        asking.Type(prompted.answer + "\n");
        EXPECT_EQ(asking.Finish(), row.changes ? 1 : 0) << row.command << ": " << asking.Output();
        EXPECT_EQ(Exists(prompted.output), !row.changes) << row.command;
        EXPECT_EQ(asking.Output().find("changed the folder") != std::string::npos, row.changes)
            << row.command << ": " << asking.Output();
        if (row.changes) {
            EXPECT_EQ(Cli("register list").out, registered) << row.command;
        }
        EXPECT_EQ(Cli("audit verify").status, 0) << row.command;
    }
}

// Reading commands write nothing, not even the lock file, and need no more than reading:
// run as a user who may only read the folder (root's permissions do not bind, so root runs
// them as nobody).
TEST_F(Locks, ReadingCommandsWorkForAUserWhoMayOnlyRead)
{
    const std::string reader = ReadOnlyFolder();
    const std::string listed = In("ro", "register list").out;
    const std::string holder = listed.substr(0, listed.find(' '));
    ASSERT_FALSE(holder.empty());
    const std::string before = Snapshot("ro");
    const std::vector<std::string> commands = {"state", "state --json", "register list", "register show " + holder,
                                               "audit verify", "print CVCA.cvcert", "verify CVCA.cvcert"};
    for (const std::string& command : commands) {
        const Result result = Shell("cd ro && " + reader + "'" KESTRUM_CLI "' " + command);
        EXPECT_EQ(result.status, 0) << command << ": " << result.err;
        EXPECT_EQ(result.err, "") << command;
        EXPECT_EQ(Snapshot("ro"), before) << command;
    }
}

// Reading commands write nothing where no operation ran yet or its lock file is gone: no
// settings, no register, no lock file.
TEST_F(Locks, ReadingCommandsMakeNoFileInAFolderWithoutALockFile)
{
    const struct {
        const char* name;
        const char* folder;
        const char* prepare;
    } rows[] = {
        {"empty folder", "empty", "mkdir empty"},
        {"hierarchy without its lock file", "made",
         "mkdir made && cd made && '" KESTRUM_CLI "' cvca generate --algorithm 'ECDSA SHA-256' --key-size "
         "'Brainpool P256R1' --out CVCA >/dev/null && rm halvern.lock"},
    };
    const char* const commands[] = {"state", "state --json", "register list", "register show DECVCATEST1",
                                    "audit verify"};
    for (const auto& row : rows) {
        ASSERT_EQ(Shell(row.prepare).status, 0) << row.name;
        const std::string before = Snapshot(row.folder);
        for (const char* command : commands) {
            In(row.folder, command);
            EXPECT_EQ(Snapshot(row.folder), before) << row.name << ": " << command;
        }
    }
}

// A reading that comes while an operation holds the folder waits for it, and shows the
// register the operation left: here the test holds the lock, and replaces the register as
// an operation does once the reader says that it waits.
TEST_F(Locks, AReadingWaitsForTheOperationAndShowsWhatItWrote)
{
    MakeCvca();
    ASSERT_EQ(Shell("cp halvern.register before.register").status, 0);
    ASSERT_EQ(Cli("dv generate --mnemonic DVWAIT --out DV").status, 0);
    ASSERT_EQ(Shell("mv halvern.register after.register && cp before.register halvern.register").status, 0);
    HoldLock();
    TerminalCommand reading(m_dir.Path(), "register list");
    ASSERT_TRUE(reading.Started());
    ASSERT_TRUE(reading.ReadUntil("Waiting for ./halvern.lock")) << reading.Output();
    ASSERT_EQ(Shell("mv after.register halvern.register").status, 0);
    ::close(m_held);
    m_held = -1;
    EXPECT_EQ(reading.Finish(), 0) << reading.Output();
    EXPECT_NE(reading.Output().find("DEDVWAIT1"), std::string::npos) << reading.Output();
}

// An operation a crash interrupted in a folder the reader may not write is left to the next
// writing command: reading refuses, with the journal as it was.
TEST_F(Locks, ReadingLeavesAnUnfinishedOperationAlone)
{
    const std::string reader = ReadOnlyFolder("prepared\n");
    const std::string before = Snapshot("ro");
    for (const char* command : {"state", "register list", "audit verify"}) {
        const Result result = Shell("cd ro && " + reader + "'" KESTRUM_CLI "' " + command);
        EXPECT_EQ(result.status, 1) << command;
        EXPECT_NE(result.err.find("did not finish; the next command that writes there finishes it"),
                  std::string::npos)
            << command << ": " << result.err;
        EXPECT_EQ(Snapshot("ro"), before) << command;
    }
}

// Another operation holds the folder: each command says once that it waits, then gives up
// after --lock-wait seconds with a failure, having written nothing.
TEST_F(Locks, AWaitForTheLockIsSaidOnceAndEnds)
{
    MakeCvca();
    HoldLock();
    const std::string before = Snapshot(".");
    for (const char* command : {"--lock-wait 1 state", "--lock-wait=1 register list", "--lock-wait 1 audit verify",
                                "--lock-wait 1 dv generate --out DV", "--lock-wait 1 register import ."}) {
        const Result result = Cli(command);
        EXPECT_EQ(result.status, 1) << command;
        EXPECT_EQ(Count(result.err, "Waiting for ./halvern.lock, held by another operation"), 1u)
            << command << ": " << result.err;
        EXPECT_NE(result.err.find("give a longer --lock-wait"), std::string::npos) << command << ": " << result.err;
        EXPECT_EQ(Snapshot("."), before) << command;
    }
    EXPECT_EQ(Cli("--lock-wait -1 state").status, 105);
}

// While a question waits on the terminal the folder is free (other commands do not wait:
// --lock-wait 0). The answer goes on only in the folder as it was; a folder that another
// operation changed meanwhile stops it with nothing written.
TEST_F(Locks, AQuestionOnTheTerminalHoldsNoLock)
{
    MakeCvca();
    ASSERT_EQ(Cli("dv request --mnemonic DVREQ --out REQ").status, 0);
    ExpectAPromptHoldsNoLock({"dv from-request REQ_Req.cvcert --out ISSUED.cvcert", "[y/N]", "y", "ISSUED.cvcert"},
                             {{"state", false}, {"dv generate --mnemonic OTHER --out OTHER", true}});
}

// The same for a PIN asked on the terminal, here for the CVCA key on a SoftHSM2 token.
TEST_F(Locks, APinPromptOnTheTerminalHoldsNoLock)
{
    if (Shell("command -v softhsm2-util").status != 0)
        GTEST_SKIP() << "SoftHSM2 is not installed";
    ASSERT_NO_FATAL_FAILURE(MakeCvcaOnToken());
    ExpectAPromptHoldsNoLock({"dv generate --mnemonic DVPIN --out DV --force", "PIN of token Kestrum CA: ",
                              SoftHsmToken::UserPin, "DV.cvcert"},
                             {{"register list", false},
                              {"dv generate --mnemonic OTHER --out OTHER --pin-file pin.txt", true}});
}

// A PIN read from a pipe waits for whoever writes it: the lock is let go meanwhile. The
// writer's open returns once the command has opened the pipe to read, so the other command
// runs while the first one waits for its PIN.
TEST_F(Locks, APinFromAPipeHoldsNoLock)
{
    if (Shell("command -v softhsm2-util").status != 0)
        GTEST_SKIP() << "SoftHSM2 is not installed";
    ASSERT_NO_FATAL_FAILURE(MakeCvcaOnToken());
    const Result run = Shell("mkfifo pin.pipe && { '" KESTRUM_CLI "' dv generate --mnemonic DVPIPE --out DV "
                             "--pin-file pin.pipe >/dev/null 2>first.err & first=$!; exec 3>pin.pipe; '" KESTRUM_CLI
                             "' --lock-wait 0 register list >/dev/null 2>second.err; second=$?; echo '" +
                             std::string(SoftHsmToken::UserPin) + "' >&3; exec 3>&-; wait $first; "
                             "echo \"$? $second\"; }");
    EXPECT_EQ(run.out, "0 0\n") << ReadText(Path("first.err")) << ReadText(Path("second.err"));
    EXPECT_TRUE(Exists("DV.cvcert"));
}

// B's register is A's file under a symbolic link: two processes issuing ten certificates
// each, one in each folder, keep every row.
TEST_F(Locks, FoldersSharingOneRegisterFileKeepEveryRow)
{
    for (const char* folder : {"A", "B"}) {
        Shell(std::string("mkdir ") + folder);
        const Result made = In(folder, "cvca generate --algorithm 'ECDSA SHA-256' --key-size 'Brainpool P256R1' "
                                       "--effective 2026-01-01 --expiry 2028-12-31 --out CVCA");
        ASSERT_EQ(made.status, 0) << made.err;
    }
    ASSERT_EQ(Shell("rm B/halvern.register && ln -s ../A/halvern.register B/halvern.register").status, 0);
    const std::string issue = "for i in $(seq 1 10); do '" KESTRUM_CLI "' dv generate --mnemonic DV$folder --serial $i "
                              "--effective 2026-02-01 --expiry 2026-05-01 --out DV$i || exit 1; done";
    const Result issued = Shell("{ (folder=A; cd A && " + issue + ") & a=$!; (folder=B; cd B && " + issue +
                                ") & b=$!; wait $a && wait $b; }");
    ASSERT_EQ(issued.status, 0) << issued.err;
    const Result listed = In("A", "register list --role DV --json");
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(nlohmann::json::parse(listed.out).size(), 20u);
    EXPECT_EQ(In("B", "audit verify").status, 0);
}

} // namespace
