/*
 * Checks that files staged in one FileTransaction change together or not at all. The fixture
 * writes four files beginning with "old", NewTransaction stages "new" contents for the same names,
 * and afterwards Generation tells which set is on disk while Entries shows whether a temporary or
 * journal is left. Kills and the file size limit run in a forked child; the parent waits for it,
 * then examines the folder they share.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FreedBuffer.h"
#include "bytes/FileTransaction.h"
#include "support/TemporaryDirectory.h"

namespace fs = std::filesystem;

namespace {

using Step = FileTransaction::Step;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::set<std::string> Entries(const std::string& directory)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

// Three files of an operation and its settings, with old contents in place.
class FileTransactionTest : public ::testing::Test {
protected:
    // KillAtEveryStepRecoversToOneGeneration calls this again before each row to bring the old
    // contents back.
    void SetUp() override
    {
        for (const char* name : Names)
            WriteText(m_dir / name, std::string("old ") + name);
    }

    std::string Journal() const { return m_dir / "journal"; }

    FileTransaction NewTransaction() const
    {
        FileTransaction transaction(Journal());
        for (const char* name : Names) {
            const std::string bytes = std::string("new ") + name;
            // Compared as std::string, by content and not by address. The key goes in as
            // SecretBytes and the other files as text, so one commit covers both kinds of Stage.
            if (name == std::string("ca.pkcs8"))
                transaction.Stage(m_dir / name,
                                  SecretBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
            else
                transaction.Stage(m_dir / name, bytes);
        }
        return transaction;
    }

    // "old", "new", or "mixed" when the files disagree.
    std::string Generation() const
    {
        // The first word of each file goes into a set, so one element means agreement. A missing
        // or empty file, or one with nothing after the four characters "old ", makes the result
        // mixed at once.
        std::set<std::string> seen;
        for (const char* name : Names) {
            const std::string text = ReadText(m_dir / name);
            seen.insert(text.substr(0, text.find(' ')));
            if (text.size() <= 4)
                return "mixed";
        }
        return seen.size() == 1 ? *seen.begin() : "mixed";
    }

    std::set<std::string> Targets() const { return {std::begin(Names), std::end(Names)}; }

    static constexpr const char* Names[] = {"ca.pkcs8", "ca.pub", "ca.cvcert", "halvern.conf"};
    TemporaryDirectory m_dir;
};

TEST_F(FileTransactionTest, CommitReplacesEveryFileAndLeavesNothingElse)
{
    FileTransaction transaction = NewTransaction();
    // Commit returns the failure, so an empty result is success.
    EXPECT_FALSE(transaction.Commit());
    EXPECT_EQ(Generation(), "new");
    EXPECT_EQ(Entries(m_dir.Path()), Targets());
    EXPECT_EQ(fs::status(m_dir / "ca.pkcs8").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// A private file's bytes stay in the wiping buffer they were staged in: never handed out
// as text, and wiped when the transaction ends, committed or not.
TEST_F(FileTransactionTest, PrivateFileBytesStayInTheirWipingBuffer)
{
    const std::string key = "private key bytes";
    // The uncommitted pass comes first, while the old text is still there to be found unchanged;
    // the second pass overwrites it.
    for (const bool commit : {false, true}) {
        SecretBytes secret(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
        // Watches the allocation by its address, which is why the secret is moved into Stage: a
        // copy would live in another buffer.
        FreedBuffer buffer(secret.data(), secret.size());
        {
            FileTransaction transaction(Journal());
            transaction.Stage(m_dir / "ca.pkcs8", std::move(secret));
            EXPECT_FALSE(transaction.Staged(m_dir / "ca.pkcs8"));
            if (commit) {
                ASSERT_FALSE(transaction.Commit());
            }
            EXPECT_FALSE(buffer.Freed());
        }
        EXPECT_TRUE(buffer.FreedWiped()) << commit;
        EXPECT_EQ(ReadText(m_dir / "ca.pkcs8"), commit ? key : "old ca.pkcs8");
    }
}

// A kill before each step of the commit, then recovery: all old before the journal says
// committing, all new from then on, and never a temporary or journal left.
TEST_F(FileTransactionTest, KillAtEveryStepRecoversToOneGeneration)
{
    const struct {
        Step step;
        const char* generation;
    } cases[] = {
        {Step::Journal, "old"}, {Step::Temporaries, "old"}, {Step::Committing, "old"},
        {Step::Renames, "new"}, {Step::Done, "new"},
    };
    for (const auto& row : cases) {
        SetUp();
        // SIGKILL runs no destructors or handlers, so the folder stays as the child had it at that
        // step, and the parent lives on to recover it.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FileTransaction transaction = NewTransaction();
            transaction.SetStepHook([&row](Step step) {
                if (step == row.step)
                    ::raise(SIGKILL);
            });
            transaction.Commit();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child whose hook never met row.step would exit with 0, so the signal proves that the
        // step was reached.
        ASSERT_TRUE(WIFSIGNALED(status));
        std::string reason;
        EXPECT_TRUE(FileTransaction::Recover(Journal(), reason)) << reason;
        EXPECT_EQ(Generation(), row.generation) << static_cast<int>(row.step);
        EXPECT_EQ(Entries(m_dir.Path()), Targets()) << static_cast<int>(row.step);
    }
}

// A kill between two renames: recovery finishes the rest.
TEST_F(FileTransactionTest, KillBetweenRenamesRollsForward)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileTransaction transaction = NewTransaction();
        transaction.SetStepHook([](Step step) {
            if (step == Step::Renames)
                ::raise(SIGKILL);
        });
        transaction.Commit();
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    const std::set<std::string> left = Entries(m_dir.Path());
    // The kill came before the first rename, so the parent does one by hand. lower_bound finds the
    // first name not before the prefix, and the rfind test makes sure that the name begins with
    // it, whatever follows.
    const auto temporary = left.lower_bound("ca.pub.kestrum-new");
    ASSERT_TRUE(temporary != left.end() && temporary->rfind("ca.pub.kestrum-new", 0) == 0);
    fs::rename(m_dir / *temporary, m_dir / "ca.pub");
    std::string reason;
    // Recovery finds ca.pub already replaced and its temporary gone, and must still finish the
    // other three.
    EXPECT_TRUE(FileTransaction::Recover(Journal(), reason)) << reason;
    EXPECT_EQ(Generation(), "new");
    EXPECT_EQ(Entries(m_dir.Path()), Targets());
}

// Writes that fail (a file size limit standing in for a full disk, a target that is a
// folder) leave every old file and nothing else, and the reason names the file.
TEST_F(FileTransactionTest, FailedWriteLeavesOldFilesAndNamesTheCause)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // A file may grow to 4 bytes, fewer than any staged content has. With SIGXFSZ ignored a
        // longer write fails with EFBIG instead of ending the process; setting the limit in the
        // child keeps it away from the parent.
        const rlimit limit{4, 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        FileTransaction transaction = NewTransaction();
        const auto failure = transaction.Commit();
        const bool named = failure && failure->text.find("File too large") != std::string::npos;
        ::_exit(named ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // 0 says that Commit failed and its text gave the cause; a commit that went through would give
    // 1.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Generation(), "old");
    EXPECT_EQ(Entries(m_dir.Path()), Targets());
}

TEST_F(FileTransactionTest, TargetThatIsAFolderFailsBeforeAnyFileChanges)
{
    fs::create_directory(m_dir / "folder");
    FileTransaction transaction = NewTransaction();
    // Staged after four good files, so a commit that replaced targets one by one without checking
    // first would have changed those already.
    transaction.Stage(m_dir / "folder", "x");
    const auto failure = transaction.Commit();
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->text.find(m_dir / "folder"), std::string::npos);
    EXPECT_EQ(Generation(), "old");
    std::set<std::string> expected = Targets();
    expected.insert("folder");
    EXPECT_EQ(Entries(m_dir.Path()), expected);
}

// A symbolic link among the targets is replaced as a link; the file it named stays.
TEST_F(FileTransactionTest, LinksAreReplacedNotWrittenThrough)
{
    WriteText(m_dir / "elsewhere", "keep");
    fs::remove(m_dir / "ca.cvcert");
    fs::create_symlink(m_dir / "elsewhere", m_dir / "ca.cvcert");
    // The link names a file that does not exist: writing through it would create missing, which
    // the test looks for below.
    fs::create_symlink(m_dir / "missing", m_dir / "dangling");
    FileTransaction transaction = NewTransaction();
    transaction.Stage(m_dir / "dangling", "new dangling");
    EXPECT_FALSE(transaction.Commit());
    EXPECT_EQ(ReadText(m_dir / "elsewhere"), "keep");
    EXPECT_FALSE(fs::is_symlink(m_dir / "ca.cvcert"));
    EXPECT_FALSE(fs::exists(m_dir / "missing"));
    EXPECT_EQ(Generation(), "new");
}

TEST_F(FileTransactionTest, RecoverWithoutJournalDoesNothing)
{
    std::string reason;
    // No journal means that there is nothing to finish, which counts as success.
    EXPECT_TRUE(FileTransaction::Recover(Journal(), reason));
    EXPECT_EQ(Generation(), "old");
}

} // namespace
