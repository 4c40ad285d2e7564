/*
 * Writes files through FileWriter and checks the bytes, permissions, links and folder entries that
 * result, or the failure text. Outcome turns each write into one string, so success and failure
 * are compared in the same way. Most tests run a table of cases in a temporary folder and count
 * its entries afterwards, because a leftover temporary file would show there. Cases that depend on
 * an ordinary user's rights or on a file size limit run in a forked child, which sends its text
 * back through a pipe.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/FileWriter.h"
#include "support/FileContent.h"
#include "support/ScopedUmask.h"
#include "support/TemporaryDirectory.h"

namespace fs = std::filesystem;

namespace {

using Access = FileWriter::Access;
using Links = FileWriter::Links;

// Gives the permission bits with set-user-ID, set-group-ID and sticky, without the file type. A
// failed stat gives -1, which matches no expected mode. Since stat follows links, a link would
// report its target's mode.
int ModeOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 07777);
}

// The writer's failure text, or "written".
std::string Outcome(const FileWriter& writer, const std::string& path, const std::string& bytes)
{
    const std::optional<FileWriter::Failure> failure = writer.Write(path, bytes);
    return failure ? failure->text : "written";
}

// Runs body in a child process, as an ordinary user when the tests run as root, and gives
// the text it returned.
std::string InChildAsUser(const std::function<std::string()>& body)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // The group has to go first: once the user ID is no longer root, the process may not
        // change its group any more.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        // By default this signal kills a process that exceeds its file size limit. Ignored, it
        // lets the write fail with an error that the writer can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const std::string text = body();
        // A size limit set by body is still in force here, but it applies to regular files and not
        // to a pipe.
        const bool sent = ::write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    std::string text;
    char buffer[256];
    // Reading ends when no write end of the pipe is open, so the parent has to close its own copy
    // first. Reading before waiting also keeps a child with a long text from blocking on a full
    // pipe.
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Text from a child that was killed or exited with an error is dropped, so a partial answer
    // can't pass for a result.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "child failed";
}

class FileWriterTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_dir / name; }

    TemporaryDirectory m_dir;
};

// The new content arrives as a new file: whoever holds the old one (here a second name
// of it) still sees the old content in full, and nothing else is left in the folder.
TEST_F(FileWriterTest, ReplacesTheFileInsteadOfRewritingIt)
{
    WriteText(Path("f"), "old content");
    // Both names share one inode, so rewriting "f" in place would change what "held" reads.
    ASSERT_EQ(::link(Path("f").c_str(), Path("held").c_str()), 0);

    EXPECT_EQ(Outcome(FileWriter(), Path("f"), "new"), "written");
    EXPECT_EQ(ReadText(Path("f")), "new");
    EXPECT_EQ(ReadText(Path("held")), "old content");
    EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"f", "held"}));

    EXPECT_EQ(Outcome(FileWriter(), Path("f"), ""), "written");
    EXPECT_EQ(fs::file_size(Path("f")), 0u);
}

TEST_F(FileWriterTest, PermissionsOfNewAndReplacedFiles)
{
    const struct {
        const char* name;
        Access access;
        int existingMode; // -1: no file before
        mode_t umask;
        int expected;
    } cases[] = {
        {"new private file, open umask", Access::OwnerOnly, -1, 0, 0600},
        {"private file over a file for all", Access::OwnerOnly, 0666, 0, 0600},
        {"private file, strict umask", Access::OwnerOnly, -1, 0077, 0600},
        {"new usual file", Access::Usual, -1, 022, 0644},
        {"new usual file, open umask", Access::Usual, -1, 0, 0666},
        {"usual file keeps its permissions", Access::Usual, 0640, 0, 0640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        if (c.existingMode >= 0) {
            WriteText(path, "old");
            // Set explicitly, because the mode of a newly created file depends on the umask of the
            // test run.
            ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.existingMode)), 0);
        }
        const ScopedUmask umask(c.umask);
        EXPECT_EQ(Outcome(FileWriter(c.access), path, "key"), "written");
        // A new usual file gets 0666 less the umask: with 022 that is 0644. The last row has umask
        // 0, so 0640 can only come from the file being replaced.
        EXPECT_EQ(ModeOf(path), c.expected);
        EXPECT_EQ(ReadText(path), "key");
    }
}

// A link at the target is replaced as a link; only a writer told to write at the link's
// target follows it, through any number of links, and keeps the link.
TEST_F(FileWriterTest, SymbolicLinks)
{
    const struct {
        const char* name;
        Links links;
        // A relative link is resolved from the folder that holds it, so "../outside" in "links"
        // means "outside" in the temporary folder.
        const char* linkTo; // from the folder "links"
        bool staysLink;
        const char* outsideAfter;
        const char* missingAfter; // nullptr: still missing
    } cases[] = {
        {"link is replaced", Links::Replace, "../outside", false, "old", nullptr},
        {"dangling link is replaced", Links::Replace, "../missing", false, "old", nullptr},
        {"link to a link is replaced", Links::Replace, "second", false, "old", nullptr},
        {"link is followed", Links::WriteAtTarget, "../outside", true, "new", nullptr},
        {"dangling link is followed", Links::WriteAtTarget, "../missing", true, "old", "new"},
        {"link to a link is followed", Links::WriteAtTarget, "second", true, "new", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Path("links"));
        // The followed dangling link creates "missing"; left there, it would keep a later row's
        // link from dangling.
        fs::remove(Path("missing"));
        fs::create_directory(Path("links"));
        WriteText(Path("outside"), "old");
        fs::create_symlink("../outside", Path("links/second"));
        fs::create_symlink(c.linkTo, Path("links/target"));

        EXPECT_EQ(Outcome(FileWriter(Access::Usual, c.links), Path("links/target"), "new"), "written");
        EXPECT_EQ(fs::is_symlink(Path("links/target")), c.staysLink);
        // This holds whether the link was replaced or followed; the checks of the link itself and
        // of "outside" tell the two apart.
        EXPECT_EQ(ReadText(Path("links/target")), "new");
        EXPECT_EQ(ReadText(Path("outside")), c.outsideAfter);
        if (c.missingAfter != nullptr)
            EXPECT_EQ(ReadText(Path("missing")), c.missingAfter);
        else
            EXPECT_FALSE(fs::exists(Path("missing")));
        EXPECT_TRUE(fs::is_symlink(Path("links/second")));
        // "links" and "outside" make two entries, and a created "missing" makes three.
        EXPECT_EQ(m_dir.Entries().size(), c.missingAfter != nullptr ? 3u : 2u) << "no temporary file is left";
        EXPECT_EQ(std::distance(fs::directory_iterator(Path("links")), fs::directory_iterator()), 2);
    }
}

// Every failure names the file and the system's reason, and leaves the folder as it was.
TEST_F(FileWriterTest, FailuresNameTheFileAndTheReason)
{
    fs::create_directory(Path("folder"));
    WriteText(Path("folder/inside"), "x");
    // The link names itself, so following it never reaches a file.
    fs::create_symlink("loop", Path("loop"));
    const struct {
        std::string path;
        Links links;
        std::string expected;
    } cases[] = {
        {Path("missing/file"), Links::Replace, Path("missing/file") + ": No such file or directory"},
        {Path("folder"), Links::Replace, Path("folder") + ": Is a directory"},
        {Path("loop"), Links::WriteAtTarget, Path("loop") + ": Too many levels of symbolic links"},
        {"", Links::Replace, ": No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Outcome(FileWriter(Access::Usual, c.links), c.path, "new"), c.expected);
        EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"folder", "loop"}));
        EXPECT_EQ(ReadText(Path("folder/inside")), "x");
    }
    // A Linux device that refuses every write for lack of space; systems without it skip this
    // check.
    if (fs::exists("/dev/full")) {
        EXPECT_EQ(Outcome(FileWriter(), "/dev/full", std::string(1 << 16, 'x')),
                  "/dev/full: No space left on device");
    }
}

// Failures that ordinary users meet: a folder they may not write to, a file they may not
// write, a disk without room (a limit on file sizes here).
TEST_F(FileWriterTest, FailuresLeaveTheOldFileAndNoTemporaryFile)
{
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0777), 0);
    fs::create_directory(Path("locked"));
    WriteText(Path("locked/file"), "old");
    ASSERT_EQ(::chmod(Path("locked/file").c_str(), 0666), 0);
    // Locked only after its file is in place. The file itself is writable by all, so the refusal
    // comes from the folder, where no entry can be added or renamed.
    ASSERT_EQ(::chmod(Path("locked").c_str(), 0555), 0);
    fs::create_directory(Path("open"));
    ASSERT_EQ(::chmod(Path("open").c_str(), 0777), 0);
    WriteText(Path("open/readonly"), "old");
    // The folder is open to all, so a rename over this file would be allowed; the expected refusal
    // has to come from the file's own mode.
    ASSERT_EQ(::chmod(Path("open/readonly").c_str(), 0444), 0);
    WriteText(Path("open/limited"), "old");
    ASSERT_EQ(::chmod(Path("open/limited").c_str(), 0666), 0);

    const struct {
        const char* name;
        rlimit sizeLimit;
        const char* reason;
    } cases[] = {
        {"locked/file", {RLIM_INFINITY, RLIM_INFINITY}, "Permission denied"},
        {"open/readonly", {RLIM_INFINITY, RLIM_INFINITY}, "Permission denied"},
        {"open/limited", {2, 2}, "File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        // The limit is set inside the child, so the test process keeps its own. With a limit of 2
        // bytes, the 24 bytes of content can't be written in full.
        const std::string text = InChildAsUser([&] {
            ::setrlimit(RLIMIT_FSIZE, &c.sizeLimit);
            return Outcome(FileWriter(), path, "a new and longer content");
        });
        EXPECT_EQ(text, path + ": " + c.reason);
        EXPECT_EQ(ReadText(path), "old");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("locked")), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("open")), fs::directory_iterator()), 2);
}

} // namespace
