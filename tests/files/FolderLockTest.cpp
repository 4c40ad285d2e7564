#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "files/FolderLock.h"
#include "support/TemporaryDirectory.h"

namespace {

using Mode = FolderLock::Mode;
namespace fs = std::filesystem;

const char* const RegisterName = "halvern.register";

// Two folders A and B, each with its own register file, in a fresh temporary folder.
class FolderLocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* folder : {"A", "B", "C"}) {
            fs::create_directory(Folder(folder));
            std::ofstream(fs::path(Folder(folder)) / RegisterName) << folder;
        }
    }

    std::string Folder(const char* name) const { return m_root / name; }

    // A lock that does not wait.
    static LockWait NoWait() { return {0, nullptr}; }

    TemporaryDirectory m_root;
};

// flock locks conflict between open files, in one process too: a second lock in the same
// folder stands for another operation.
TEST_F(FolderLocks, ReadersShareTheFolderAndWritersHaveItAlone)
{
    const struct {
        Mode held;
        Mode asked;
        bool granted;
    } rows[] = {
        {Mode::Read, Mode::Read, true},
        {Mode::Read, Mode::Write, false},
        {Mode::Write, Mode::Read, false},
        {Mode::Write, Mode::Write, false},
    };
    for (const auto& row : rows) {
        const FolderLock held(Folder("A"), row.held, NoWait(), RegisterName);
        ASSERT_TRUE(held.Held()) << held.Reason();
        const FolderLock asked(Folder("A"), row.asked, NoWait(), RegisterName);
        EXPECT_EQ(asked.Held(), row.granted) << asked.Reason();
        if (!row.granted)
            EXPECT_NE(asked.Reason().find("halvern.lock: another operation held it"), std::string::npos)
                << asked.Reason();
    }
}

TEST_F(FolderLocks, AWaitSaysSoOnceAndEnds)
{
    const FolderLock held(Folder("A"), Mode::Write, NoWait(), RegisterName);
    int notices = 0;
    std::string notice;
    const FolderLock waiting(Folder("A"), Mode::Write, {1, [&](const std::string& text) {
                                                           ++notices;
                                                           notice = text;
                                                       }},
                             RegisterName);
    EXPECT_FALSE(waiting.Held());
    EXPECT_EQ(notices, 1);
    EXPECT_NE(notice.find("Waiting for " + Folder("A") + "/halvern.lock, held by another operation"),
              std::string::npos)
        << notice;
    EXPECT_NE(waiting.Reason().find("--lock-wait"), std::string::npos) << waiting.Reason();
}

TEST_F(FolderLocks, ReleaseLetsAnotherOperationInAndRetakeWaitsForIt)
{
    FolderLock first(Folder("A"), Mode::Write, NoWait(), RegisterName);
    first.Release();
    {
        const FolderLock second(Folder("A"), Mode::Write, NoWait(), RegisterName);
        ASSERT_TRUE(second.Held()) << second.Reason();
        EXPECT_FALSE(first.Retake());
        EXPECT_FALSE(first.Held());
    }
    EXPECT_TRUE(first.Retake()) << first.Reason();
    const FolderLock third(Folder("A"), Mode::Read, NoWait(), RegisterName);
    EXPECT_FALSE(third.Held());
}

// A reader makes no lock file: in a folder where none was made yet it locks the folder
// itself, which keeps writers out as the lock file does, and lets other readers in.
TEST_F(FolderLocks, AReaderMakesNoLockFileAndStillKeepsWritersOut)
{
    const fs::path lockFile = fs::path(Folder("A")) / FolderLock::FileName;
    {
        const FolderLock reader(Folder("A"), Mode::Read, NoWait(), RegisterName);
        ASSERT_TRUE(reader.Held()) << reader.Reason();
        EXPECT_FALSE(fs::exists(lockFile));
        EXPECT_TRUE(FolderLock(Folder("A"), Mode::Read, NoWait(), RegisterName).Held());
        EXPECT_FALSE(fs::exists(lockFile));
        const FolderLock writer(Folder("A"), Mode::Write, NoWait(), RegisterName);
        EXPECT_FALSE(writer.Held());
        EXPECT_NE(writer.Reason().find(lockFile.string() + ": another operation held it"), std::string::npos)
            << writer.Reason();
    }
    // A writer that holds the folder keeps out a reader that finds no lock file.
    const FolderLock writer(Folder("B"), Mode::Write, NoWait(), RegisterName);
    ASSERT_TRUE(writer.Held()) << writer.Reason();
    fs::remove(fs::path(Folder("B")) / FolderLock::FileName);
    EXPECT_FALSE(FolderLock(Folder("B"), Mode::Read, NoWait(), RegisterName).Held());
}

// /proc takes no new file, not even from root: a reader goes on without the lock, a
// writer does not.
TEST_F(FolderLocks, AReaderThatCannotMakeTheLockFileReadsWithoutIt)
{
    EXPECT_TRUE(FolderLock("/proc", Mode::Read, NoWait(), RegisterName).Held());
    const FolderLock writer("/proc", Mode::Write, NoWait(), RegisterName);
    EXPECT_FALSE(writer.Held());
    EXPECT_NE(writer.Reason().find("/proc/halvern.lock"), std::string::npos) << writer.Reason();
}

// B's register is A's (or C's) file under another name: an operation in B waits for one in
// A, whichever of the two began, and a link that leads nowhere shared changes nothing.
TEST_F(FolderLocks, FoldersSharingOneRegisterFileTakeTurns)
{
    const auto symbolic = [](const fs::path& target, const fs::path& link) { fs::create_symlink(target, link); };
    const auto hard = [](const fs::path& target, const fs::path& link) { fs::create_hard_link(target, link); };
    const struct {
        const char* name;
        void (*link)(const fs::path& target, const fs::path& link);
        const char* target; // the folder whose register B's name leads to; A's folder locks A's
        const char* first;  // the folder locked first
        bool shared;
    } rows[] = {
        {"symbolic link, A first", symbolic, "A", "A", true},
        {"symbolic link, B first", symbolic, "A", "B", true},
        {"hard link, A first", hard, "A", "A", true},
        {"hard link, B first", hard, "A", "B", true},
        {"link to C's register", symbolic, "C", "A", false},
    };
    for (const auto& row : rows) {
        const fs::path link = fs::path(Folder("B")) / RegisterName;
        fs::remove(link);
        row.link(fs::path(Folder(row.target)) / RegisterName, link);
        const char* second = row.first == std::string("A") ? "B" : "A";
        const FolderLock held(Folder(row.first), Mode::Write, NoWait(), RegisterName);
        ASSERT_TRUE(held.Held()) << row.name << ": " << held.Reason();
        EXPECT_EQ(FolderLock(Folder(second), Mode::Write, NoWait(), RegisterName).Held(), !row.shared) << row.name;
        EXPECT_EQ(FolderLock(Folder(second), Mode::Read, NoWait(), RegisterName).Held(), !row.shared) << row.name;
    }
}

} // namespace
