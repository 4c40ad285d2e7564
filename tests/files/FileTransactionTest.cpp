#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/FreedBuffer.h"
#include "files/FileTransaction.h"
#include "support/FileContent.h"
#include "support/TemporaryDirectory.h"

namespace fs = std::filesystem;

namespace {

using Step = FileTransaction::Step;
using Recovery = FileTransaction::Recovery;

// Three files of an operation and its settings, with old contents in place.
class FileTransactionTest : public ::testing::Test {
protected:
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
        std::set<std::string> seen;
        for (const char* name : Names) {
            const std::string text = ReadText(m_dir / name);
            seen.insert(text.substr(0, text.find(' ')));
            if (text.size() <= 4)
                return "mixed";
        }
        return seen.size() == 1 ? *seen.begin() : "mixed";
    }

    // The names of the target files, sorted as the directory's entries are.
    static std::vector<std::string> Targets(const std::vector<std::string>& more = {})
    {
        std::vector<std::string> names(std::begin(Names), std::end(Names));
        names.insert(names.end(), more.begin(), more.end());
        std::sort(names.begin(), names.end());
        return names;
    }

    static constexpr const char* Names[] = {"ca.pkcs8", "ca.pub", "ca.cvcert", "halvern.conf"};
    TemporaryDirectory m_dir;
};

TEST_F(FileTransactionTest, CommitReplacesEveryFileAndLeavesNothingElse)
{
    FileTransaction transaction = NewTransaction();
    EXPECT_FALSE(transaction.Commit());
    EXPECT_EQ(Generation(), "new");
    EXPECT_EQ(m_dir.Entries(), Targets());
    EXPECT_EQ(fs::status(m_dir / "ca.pkcs8").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// A private file's bytes stay in the wiping buffer they were staged in: never handed out
// as text, and wiped when the transaction ends, committed or not.
TEST_F(FileTransactionTest, PrivateFileBytesStayInTheirWipingBuffer)
{
    const std::string key = "private key bytes";
    for (const bool commit : {false, true}) {
        SecretBytes secret(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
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
        ASSERT_TRUE(WIFSIGNALED(status));
        const FileTransaction::Recovered recovered = FileTransaction::Recover(Journal());
        const std::string& reason = recovered.fault.Reason();
        EXPECT_EQ(recovered.outcome, Recovery::Finished) << reason;
        EXPECT_EQ(Generation(), row.generation) << static_cast<int>(row.step);
        EXPECT_EQ(m_dir.Entries(), Targets()) << static_cast<int>(row.step);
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
    const std::vector<std::string> left = m_dir.Entries();
    const auto temporary = std::lower_bound(left.begin(), left.end(), "ca.pub.kestrum-new");
    ASSERT_TRUE(temporary != left.end() && temporary->rfind("ca.pub.kestrum-new", 0) == 0);
    fs::rename(m_dir / *temporary, m_dir / "ca.pub");
    const FileTransaction::Recovered recovered = FileTransaction::Recover(Journal());
    const std::string& reason = recovered.fault.Reason();
    EXPECT_EQ(recovered.outcome, Recovery::Finished) << reason;
    EXPECT_EQ(Generation(), "new");
    EXPECT_EQ(m_dir.Entries(), Targets());
}

// Writes that fail (a file size limit standing in for a full disk, a target that is a
// folder) leave every old file and nothing else, and the reason names the file.
TEST_F(FileTransactionTest, FailedWriteLeavesOldFilesAndNamesTheCause)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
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
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Generation(), "old");
    EXPECT_EQ(m_dir.Entries(), Targets());
}

TEST_F(FileTransactionTest, TargetThatIsAFolderFailsBeforeAnyFileChanges)
{
    fs::create_directory(m_dir / "folder");
    FileTransaction transaction = NewTransaction();
    transaction.Stage(m_dir / "folder", "x");
    const auto failure = transaction.Commit();
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->text.find(m_dir / "folder"), std::string::npos);
    EXPECT_EQ(Generation(), "old");
    EXPECT_EQ(m_dir.Entries(), Targets({"folder"}));
}

// A symbolic link among the targets is replaced as a link; the file it named stays.
TEST_F(FileTransactionTest, LinksAreReplacedNotWrittenThrough)
{
    WriteText(m_dir / "elsewhere", "keep");
    fs::remove(m_dir / "ca.cvcert");
    fs::create_symlink(m_dir / "elsewhere", m_dir / "ca.cvcert");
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
    const FileTransaction::Recovered recovered = FileTransaction::Recover(Journal());
    EXPECT_EQ(recovered.outcome, Recovery::Finished);
    EXPECT_EQ(Generation(), "old");
}

// A kill between writing the first journal and putting it in place leaves it beside its
// place: recovery removes it and changes nothing else.
TEST_F(FileTransactionTest, RecoverRemovesAJournalNeverPutInPlace)
{
    WriteText(Journal() + ".kestrum-new", "prep");
    const FileTransaction::Recovered recovered = FileTransaction::Recover(Journal());
    EXPECT_EQ(recovered.outcome, Recovery::Finished) << recovered.fault.Reason();
    EXPECT_EQ(Generation(), "old");
    EXPECT_EQ(m_dir.Entries(), Targets());
}

// A pair of journal entries "<length>:<name>".
std::string Entry(const std::string& temporary, const std::string& target)
{
    return std::to_string(temporary.size()) + ":" + temporary + std::to_string(target.size()) + ":" + target;
}

const std::string Ending = ".kestrum-new.0123abcd";

// A journal the folder may hold but that Recover must not obey: it is left as it is,
// refused with a reason naming it, and nothing in or outside the folder changes. Each
// row makes the journal; "{out}" in its text stands for a folder outside.
TEST_F(FileTransactionTest, UntrustedJournalIsRefusedAndLeftAlone)
{
    const TemporaryDirectory outside;
    WriteText(outside / "victim.txt", "victim");
    WriteText(outside / "evil.txt", "evil");
    WriteText(outside / "victim.txt" + Ending, "evil");
    const auto text = [](const std::string& journal) { return [journal](const std::string&) { return journal; }; };
    const struct {
        const char* name;
        std::function<std::string(const std::string& path)> make;
        const char* reason;
    } cases[] = {
        {"outside target", text("committing\n" + Entry(outside / "evil.txt", outside / "victim.txt")), "not a file in its own folder"},
        {"outside temporary", text("prepared\n" + Entry(outside / "victim.txt" + Ending, "ca.pub")), "not a file in its own folder"},
        {"outside by ..", text("committing\n" + Entry("../victim.txt" + Ending, "../victim.txt")), "not a file in its own folder"},
        {"negative length", text("committing\n-3:"), "not a decimal number"},
        {"plus sign", text("committing\n+6:ca.pub"), "not a decimal number"},
        {"leading zero", text("committing\n06:ca.pub"), "not a decimal number"},
        {"huge length", text("committing\n18446744073709551617:x"), "not a decimal number"},
        {"length past the end", text("committing\n50:ca.pub"), "cut short"},
        {"truncated line", text("committing\n" + Entry("ca.pub" + Ending, "ca.pub").substr(0, 20)), "cut short"},
        {"temporary without target", text("committing\n27:ca.pub" + Ending), "cut short"},
        {"no state line", text("committing"), "first line"},
        {"unknown state", text("finished\n"), "first line"},
        {"garbage", text(std::string("\x01\xff\0garbage\n", 11)), "first line"},
        {"temporary of another file", text("committing\n" + Entry("halvern.conf" + Ending, "ca.pub")), "not a temporary file of"},
        {"temporary without random part", text("committing\n" + Entry("ca.pub.kestrum-new", "ca.pub")), "not a temporary file of"},
        {"temporary with capitals", text("committing\n" + Entry("ca.pub.kestrum-new.0123ABCD", "ca.pub")), "not a temporary file of"},
        {"a temporary as target", text("committing\n" + Entry("x.kestrum-new.1" + Ending, "x.kestrum-new.1")), "temporary file"},
        {"two operations", text("committing\n" + Entry("ca.pub" + Ending, "ca.pub") + Entry("ca.cvcert.kestrum-new.99999999", "ca.cvcert")), "same operation"},
        {"one target twice", text("committing\n" + Entry("ca.pub" + Ending, "ca.pub") + Entry("ca.pub" + Ending, "ca.pub")), "twice"},
        {"FIFO", [](const std::string& path) { ::mkfifo(path.c_str(), 0600); return std::string(); }, "not a regular file"},
        {"symbolic link", [&outside](const std::string& path) {
             WriteText(outside / "journal", "prepared\n");
             fs::create_symlink(outside / "journal", path);
             return std::string();
         }, "symbolic link"},
        {"readable by others", [](const std::string& path) {
             WriteText(path, "prepared\n");
             ::chmod(path.c_str(), 0644);
             return std::string();
         }, "mode 0644"},
        {"3 GB sparse", [](const std::string& path) {
             WriteText(path, "prepared\n");
             ::chmod(path.c_str(), 0600);
             fs::resize_file(path, 3ull << 30);
             return std::string();
         }, "larger than 65536 bytes"},
        {"temporary that is a link", [this, &outside](const std::string&) {
             fs::create_symlink(outside / "evil.txt", m_dir / ("ca.pub" + Ending));
             return "committing\n" + Entry("ca.pub" + Ending, "ca.pub");
         }, "not a file this user's program wrote"},
    };
    for (const auto& row : cases) {
        for (const auto& entry : fs::directory_iterator(m_dir.Path()))
            fs::remove(entry.path());
        SetUp();
        std::string journal = row.make(Journal());
        if (!journal.empty()) {
            WriteText(Journal(), journal);
            ::chmod(Journal().c_str(), 0600);
        }
        const std::vector<std::string> before = m_dir.Entries();
        const FileTransaction::Recovered recovered = FileTransaction::Recover(Journal());
        const std::string& reason = recovered.fault.Reason();
        EXPECT_EQ(recovered.outcome, Recovery::Refused) << row.name;
        EXPECT_NE(reason.find(Journal() + ": "), std::string::npos) << row.name << ": " << reason;
        EXPECT_NE(reason.find(row.reason), std::string::npos) << row.name << ": " << reason;
        EXPECT_EQ(m_dir.Entries(), before) << row.name;
        EXPECT_EQ(Generation(), "old") << row.name;
        if (!journal.empty()) {
            EXPECT_EQ(ReadText(Journal()), journal) << row.name;
        }
        EXPECT_EQ(ReadText(outside / "victim.txt"), "victim") << row.name;
        EXPECT_EQ(ReadText(outside / "victim.txt" + Ending), "evil") << row.name;
    }
}

// A journal in place stays: no commit replaces it, and nothing is written.
TEST_F(FileTransactionTest, CommitNeverReplacesAJournalInPlace)
{
    const std::string journal = "committing\n" + Entry("/tmp/evil", "/tmp/victim");
    WriteText(Journal(), journal);
    FileTransaction transaction = NewTransaction();
    const auto failure = transaction.Commit();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text, Journal() + ": File exists");
    EXPECT_EQ(ReadText(Journal()), journal);
    EXPECT_EQ(Generation(), "old");
    EXPECT_EQ(m_dir.Entries(), Targets({"journal"}));
}

// A journal of another user is not obeyed, even one naming the folder's own temporaries.
TEST_F(FileTransactionTest, JournalOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user takes root";
    WriteText(m_dir / ("ca.pub" + Ending), "evil");
    const std::string journal = "committing\n" + Entry("ca.pub" + Ending, "ca.pub");
    WriteText(Journal(), journal);
    ::chmod(Journal().c_str(), 0600);
    ASSERT_EQ(::chown(Journal().c_str(), 65534, 65534), 0);
    const FileTransaction::Recovered recovered = FileTransaction::Recover(Journal());
    const std::string& reason = recovered.fault.Reason();
    EXPECT_EQ(recovered.outcome, Recovery::Refused);
    EXPECT_NE(reason.find("belongs to user 65534"), std::string::npos) << reason;
    EXPECT_EQ(ReadText(m_dir / "ca.pub"), "old ca.pub");
    EXPECT_EQ(ReadText(Journal()), journal);
}

// The journal names the files by their names in its folder, never by a path.
TEST_F(FileTransactionTest, JournalNamesFilesByTheirNamesInTheFolder)
{
    std::string journal;
    FileTransaction transaction = NewTransaction();
    transaction.SetStepHook([&](Step step) {
        if (step == Step::Renames)
            journal = ReadText(Journal());
    });
    ASSERT_FALSE(transaction.Commit());
    EXPECT_EQ(journal.rfind("committing\n", 0), 0u) << journal;
    EXPECT_EQ(journal.find('/'), std::string::npos) << journal;
    TransactionJournal parsed;
    const Fault fault = TransactionJournal::Parse(journal, parsed);
    ASSERT_FALSE(fault) << fault.Reason();
    EXPECT_EQ(parsed.entries.size(), std::size(Names));
    EXPECT_EQ(parsed.Text(), journal);
}

// Outputs outside the journal's folder are never in the journal: the commit puts them in
// place itself before the folder's files commit, so that a kill at any step leaves them new
// or old, never named by a register or settings that are newer than they are.
TEST_F(FileTransactionTest, OutputsOutsideTheFolderArePlacedBeforeTheFolderCommits)
{
    const TemporaryDirectory outside;
    const struct {
        Step step;
        const char* folder;
        const char* output;
    } cases[] = {
        {Step::Journal, "old", "old"}, {Step::Temporaries, "old", "old"}, {Step::Committing, "old", "new"},
        {Step::Renames, "new", "new"}, {Step::Done, "new", "new"},
    };
    for (const auto& row : cases) {
        SetUp();
        WriteText(outside / "DV.cvcert", "old DV.cvcert");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FileTransaction transaction = NewTransaction();
            transaction.Stage(outside / "DV.cvcert", "new DV.cvcert");
            transaction.SetStepHook([&row, this](Step step) {
                if (step == row.step && ReadText(Journal()).find('/') == std::string::npos)
                    ::raise(SIGKILL);
            });
            transaction.Commit();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the journal names a path";
        const FileTransaction::Recovered recovered = FileTransaction::Recover(Journal());
        const std::string& reason = recovered.fault.Reason();
        EXPECT_EQ(recovered.outcome, Recovery::Finished) << reason;
        EXPECT_EQ(Generation(), row.folder) << static_cast<int>(row.step);
        EXPECT_EQ(ReadText(outside / "DV.cvcert"), std::string(row.output) + " DV.cvcert") << static_cast<int>(row.step);
        EXPECT_EQ(outside.Entries(), std::vector<std::string>{"DV.cvcert"}) << static_cast<int>(row.step);
        EXPECT_EQ(m_dir.Entries(), Targets()) << static_cast<int>(row.step);
    }
}

// No output may name a file the program keeps, however its path is spelt; nothing is
// staged then.
TEST_F(FileTransactionTest, OutputNamingAKeptFileIsRefusedUnderAnySpelling)
{
    const TemporaryDirectory outside;
    WriteText(outside / "register", "register");
    fs::create_symlink(outside / "register", m_dir / "halvern.register");
    fs::create_directory(m_dir / "sub");
    fs::create_directory_symlink(m_dir.Path(), outside / "link");
    FileTransaction transaction(Journal());
    transaction.Keep({m_dir / "halvern.conf", m_dir / "halvern.register", m_dir / "halvern.lock"});
    const std::string spellings[] = {
        m_dir / "halvern.conf", m_dir / "./halvern.conf", m_dir / "sub/../halvern.conf", outside / "link/halvern.lock",
        m_dir / "halvern.register", outside / "register", m_dir / "journal", m_dir / "journal.kestrum-new",
        m_dir / ("ca.pub" + Ending), m_dir / "x.kestrum-new",
    };
    for (const std::string& path : spellings) {
        EXPECT_TRUE(transaction.OutputFault(path)) << path;
        EXPECT_THROW(transaction.Stage(path, "certificate"), std::runtime_error) << path;
    }
    EXPECT_TRUE(transaction.Empty());
    EXPECT_FALSE(transaction.OutputFault(m_dir / "ca.cvcert"));
    EXPECT_FALSE(transaction.OutputFault(m_dir / "halvern.conf.cvcert"));
}

// A protected file is refused under any spelling with the reason it was protected for.
TEST_F(FileTransactionTest, AProtectedFileIsRefusedWithItsReason)
{
    fs::create_directory(m_dir / "sub");
    std::ofstream(m_dir / "ca.pkcs8") << "key";
    FileTransaction transaction(Journal());
    transaction.Protect(m_dir / "ca.pkcs8", "the private key of the current trust point");
    for (const std::string& path : {m_dir / "ca.pkcs8", m_dir / "sub/../ca.pkcs8"}) {
        const Fault fault = transaction.OutputFault(path);
        ASSERT_TRUE(fault) << path;
        EXPECT_EQ(fault.Reason(), path + ": the private key of the current trust point; choose another name");
        EXPECT_THROW(transaction.Stage(path, "other key"), std::runtime_error) << path;
    }
    EXPECT_FALSE(transaction.OutputFault(m_dir / "ca.cvcert"));
}

// One file is one file whatever its spelling: the program's own files staged twice are
// written once, and an output staged under a second spelling is refused.
TEST_F(FileTransactionTest, StagingComparesFilesNotSpellings)
{
    FileTransaction transaction(Journal());
    transaction.StageOwn(m_dir / "halvern.conf", "first");
    transaction.StageOwn(m_dir / "./halvern.conf", "new halvern.conf");
    transaction.Stage(m_dir / "ca.pub", "new ca.pub");
    fs::create_directory(m_dir / "sub");
    EXPECT_THROW(transaction.Stage(m_dir / "sub/../ca.pub", "other"), std::runtime_error);
    EXPECT_THROW(transaction.Stage(m_dir / "./halvern.conf", "other"), std::runtime_error);
    EXPECT_EQ(transaction.Targets().size(), 2u);
    ASSERT_FALSE(transaction.Commit());
    EXPECT_EQ(ReadText(m_dir / "halvern.conf"), "new halvern.conf");
    EXPECT_EQ(ReadText(m_dir / "ca.pub"), "new ca.pub");
}

} // namespace

// A joined transaction's commit writes nothing: its files wait in the group, which writes
// them with its own in one commit; a file another joined transaction writes already is
// refused and leaves the group as it was.
TEST_F(FileTransactionTest, AJoinedCommitIsWrittenWithItsGroup)
{
    FileTransaction group(Journal());
    FileTransaction first(Journal());
    first.JoinTo(group);
    first.Stage(m_dir / "ca.cvcert", "new ca.cvcert");
    first.StageOwn(m_dir / "halvern.conf", "first settings");
    EXPECT_FALSE(first.Commit());
    EXPECT_EQ(ReadText(m_dir / "ca.cvcert"), "old ca.cvcert");

    FileTransaction second(Journal());
    second.JoinTo(group);
    second.Stage(m_dir / "ca.pub", "new ca.pub");
    second.StageOwn(m_dir / "halvern.conf", "second settings");
    EXPECT_FALSE(second.Commit());

    FileTransaction again(Journal());
    again.JoinTo(group);
    again.Stage(m_dir / "ca.cvcert", "another ca.cvcert");
    const std::optional<FileWriter::Failure> refused = again.Commit();
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->text.find("ca.cvcert"), std::string::npos) << refused->text;

    EXPECT_EQ(m_dir.Entries(), Targets());
    EXPECT_EQ(ReadText(m_dir / "ca.pub"), "old ca.pub");
    EXPECT_FALSE(group.Commit());
    EXPECT_EQ(ReadText(m_dir / "ca.cvcert"), "new ca.cvcert");
    EXPECT_EQ(ReadText(m_dir / "ca.pub"), "new ca.pub");
    EXPECT_EQ(ReadText(m_dir / "halvern.conf"), "second settings");
    EXPECT_EQ(ReadText(m_dir / "ca.pkcs8"), "old ca.pkcs8");
    EXPECT_EQ(m_dir.Entries(), Targets());
}
