/*
 * Runs the file-backed configuration store on real files in a temporary directory and compares the
 * exact text left on disk. A typical test writes its starting lines, opens a store on the same
 * name, calls setters or deletions and reads the file back, since a change is saved at once unless
 * changes are held. The later tests make saves fail through a blocked path, a size limit or
 * missing rights, and expect a false result, unchanged values in memory and no temporary file left
 * over.
 */
#include <gtest/gtest.h>

#include <climits>
#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FileText.h"
#include "config/Config.h"
#include "config/FileConfig.h"

namespace {

// The store is opened by Name, without an extension, while the file it reads and writes is File,
// which ends in .conf. Both lie in m_dir, which is new for each test because the framework builds
// a new fixture object every time.
class FileConfigTest : public ::testing::Test {
protected:
    std::string Name() const { return m_dir / "store"; }
    std::string File() const { return m_dir / "store.conf"; }
    void Given(const std::vector<std::string>& lines) const { WriteText(File(), Lines(lines)); }
    std::string OnDisk() const { return ReadText(File()); }

    TemporaryDirectory m_dir;
};

TEST_F(FileConfigTest, FirstWriteCreatesEmptyLineHeaderAndKeyLine)
{
    CFileConfig store(Name());
    std::string value = "untouched";
    // A failed read leaves the caller's variable as it was, and neither opening the store nor
    // reading from it creates the file.
    EXPECT_FALSE(store.GetString("S", "k", value));
    EXPECT_EQ(value, "untouched");
    EXPECT_FALSE(std::filesystem::exists(File()));

    EXPECT_TRUE(store.SetString("S", "k", "v", false));
    EXPECT_EQ(OnDisk(), Lines({"", "[S]", "k = v"}));
    EXPECT_TRUE(store.GetString("S", "k", value));
    EXPECT_EQ(value, "v");
}

TEST_F(FileConfigTest, NewKeysGoUnderTheHeaderAndKnownKeysChangeInPlace)
{
    Given({"[S]"});
    CFileConfig store(Name());
    EXPECT_TRUE(store.SetInt("S", "a", 1, false));
    EXPECT_TRUE(store.SetInt("S", "b", 1, false));
    // A new key is inserted directly under the header, so b, written later, stands above a.
    // Changing a afterwards does not move it.
    EXPECT_EQ(OnDisk(), Lines({"[S]", "b = 1", "a = 1"}));
    EXPECT_TRUE(store.SetInt("S", "a", 2, false));
    EXPECT_EQ(OnDisk(), Lines({"[S]", "b = 1", "a = 2"}));
}

TEST_F(FileConfigTest, KeepsEveryOtherByteOfTheFile)
{
    // Windows line ends, a line that is no key, odd spacing and a last line without a line end: a
    // store that rebuilt the file from parsed values would lose some of these.
    const std::string before = "; header comment\r\n\r\n[S]  # first\r\n  k =  old   # note\r\nnoise\r\n\r\n[T]\r\nk = t";
    WriteText(File(), before);
    CFileConfig store(Name());
    EXPECT_TRUE(store.SetString("S", "k", "new", false));
    const std::string after = "; header comment\r\n\r\n[S]  # first\r\n  k =  new   # note\r\nnoise\r\n\r\n[T]\r\nk = t";
    EXPECT_EQ(OnDisk(), after);
}

TEST_F(FileConfigTest, LooksUpAcrossBlocksAndTheUnnamedSection)
{
    // Section A comes in two blocks, the second spelled "[ A ]". A single read takes the first x,
    // which is 1, while y is found only in the second block.
    Given({"top = 0", "[A]", "x = 1", "[B]", "x = 2", "[ A ]", "y = 3", "x = 9"});
    CFileConfig store(Name());
    std::string text;
    EXPECT_TRUE(store.GetString("", "top", text));
    EXPECT_EQ(text, "0");
    EXPECT_TRUE(store.GetString("A", "x", text));
    EXPECT_EQ(text, "1");
    EXPECT_TRUE(store.GetString("A", "y", text));
    EXPECT_EQ(text, "3");
    EXPECT_FALSE(store.GetString("a", "x", text)) << "names compare with case";

    // The string list is replaced, so "old" disappears, whereas the integer list below keeps its 7
    // and grows. A failed list read leaves the previous contents.
    StringList list{"old"};
    EXPECT_TRUE(store.GetStringList("A", "x", list));
    EXPECT_EQ(list, (StringList{"1", "9"}));
    EXPECT_FALSE(store.GetStringList("A", "none", list));
    EXPECT_EQ(list, (StringList{"1", "9"}));

    IntList numbers{7};
    EXPECT_TRUE(store.GetIntList("A", "x", numbers));
    EXPECT_EQ(numbers, (IntList{7, 1, 9})) << "integer lists append";

    StringList names;
    EXPECT_TRUE(store.GetSections(names));
    EXPECT_EQ(names, (StringList{"A", "B"}));
    EXPECT_TRUE(store.GetKeys("A", names));
    // x occurs twice in section A but is listed once, in the order of first appearance.
    EXPECT_EQ(names, (StringList{"x", "y"}));
    EXPECT_FALSE(store.GetKeys("C", names));
    EXPECT_EQ(names, (StringList{"x", "y"}));
}

TEST_F(FileConfigTest, ConvertsBooleansAndIntegersLikeTheCLibrary)
{
    // Only "true", in whatever case, gives true here; 1 and yes are read successfully as false.
    // Integers take the leading digits, so 12abc gives 12 and abc gives 0, and values beyond the
    // range of int stop at its limits.
    Given({"[S]", "t1 = TRUE", "t2 = True", "f1 = 1", "f2 = yes", "i1 = 12abc", "i2 = abc", "i3 =  -42 ",
           "i4 = 99999999999", "i5 = -99999999999", "i6 = +7"});
    CFileConfig store(Name());
    const struct {
        const char* key;
        bool expected;
    } bools[] = {{"t1", true}, {"t2", true}, {"f1", false}, {"f2", false}};
    for (const auto& c : bools) {
        // Starting from the opposite value exposes a read that returns true without setting its
        // output.
        bool value = !c.expected;
        EXPECT_TRUE(store.GetBool("S", c.key, value)) << c.key;
        EXPECT_EQ(value, c.expected) << c.key;
    }
    const struct {
        const char* key;
        int expected;
    } ints[] = {{"i1", 12}, {"i2", 0}, {"i3", -42}, {"i4", INT_MAX}, {"i5", INT_MIN}, {"i6", 7}};
    for (const auto& c : ints) {
        int value = 1;
        EXPECT_TRUE(store.GetInt("S", c.key, value)) << c.key;
        EXPECT_EQ(value, c.expected) << c.key;
    }
    // ParseInteger itself works with 64 bits: 2208988800 exceeds INT_MAX and still comes through
    // whole.
    EXPECT_EQ(CConfigLine::ParseInteger("  2208988800 days"), 2208988800);
    EXPECT_EQ(CConfigLine::ParseInteger("-99999999999999999999"), INT64_MIN);
}

TEST_F(FileConfigTest, ListWritesReuseRemoveAndInsertLines)
{
    // Existing k lines are reused in order and keep their comments, so b lands in the line marked
    // "# two". Extra values follow the last reused line, and lines left over are removed along
    // with their comments.
    const std::vector<std::string> base = {"[S]", "k = 1", "other = x", "k = 2 # two", "[T]"};
    const struct {
        StringList values;
        std::vector<std::string> after;
    } cases[] = {
        {{"a", "b", "c"}, {"[S]", "k = a", "other = x", "k = b # two", "k = c", "[T]"}},
        {{"a"}, {"[S]", "k = a", "other = x", "[T]"}},
        {{}, {"[S]", "other = x", "[T]"}},
    };
    for (const auto& c : cases) {
        Given(base);
        CFileConfig store(Name());
        EXPECT_TRUE(store.SetStringList("S", "k", c.values, false));
        EXPECT_EQ(OnDisk(), Lines(c.after));
    }
}

TEST_F(FileConfigTest, ListWritesPlaceNewLinesAfterTheSectionsFirstLine)
{
    // Without an existing k line the values go, in order, below the section's first line. For the
    // unnamed section that is the file's first line, here "# top"; if the file begins with a
    // header there is no such line, and a "[]" section is appended after an empty line.
    const struct {
        std::vector<std::string> before;
        const char* section;
        std::vector<std::string> after;
    } cases[] = {
        {{"[S]", "x = 1"}, "S", {"[S]", "k = 1", "k = 2", "x = 1"}},
        {{"[T]"}, "S", {"[T]", "", "[S]", "k = 1", "k = 2"}},
        {{"# top", "[T]"}, "", {"# top", "k = 1", "k = 2", "[T]"}},
        {{"[T]"}, "", {"[T]", "", "[]", "k = 1", "k = 2"}},
    };
    for (const auto& c : cases) {
        Given(c.before);
        CFileConfig store(Name());
        EXPECT_TRUE(store.SetIntList(c.section, "k", {1, 2}, false));
        EXPECT_EQ(OnDisk(), Lines(c.after));
        IntList read;
        EXPECT_TRUE(store.GetIntList(c.section, "k", read));
        EXPECT_EQ(read, (IntList{1, 2}));
    }
}

TEST_F(FileConfigTest, RemovesTheFirstBlockOfASection)
{
    // The line directly before the next section's header stays: an empty line in the first row, y
    // = 2 in the second, and [A] itself in the third. Adjacent blocks of the same name count as
    // one, and a block that reaches the end of the file goes completely.
    const struct {
        std::vector<std::string> before;
        std::vector<std::string> after;
    } cases[] = {
        {{"", "[A]", "x = 1", "", "[B]", "y = 2"}, {"", "", "[B]", "y = 2"}},
        {{"[A]", "x = 1", "y = 2", "[B]"}, {"y = 2", "[B]"}},
        {{"[A]", "[B]"}, {"[A]", "[B]"}},
        {{"[B]", "[A]", "x = 1", "[A]", "z = 3"}, {"[B]"}},
        {{"[A]", "x = 1", "", "[B]", "", "[A]", "z = 3"}, {"", "[B]", "", "[A]", "z = 3"}},
    };
    for (const auto& c : cases) {
        Given(c.before);
        CFileConfig store(Name());
        EXPECT_TRUE(store.DeleteSection("A", false));
        EXPECT_EQ(OnDisk(), Lines(c.after));
    }

    // The unnamed section consists of the lines before the first header.
    Given({"top = 1", "", "[B]", "y = 2"});
    CFileConfig unnamed(Name());
    EXPECT_TRUE(unnamed.DeleteSection("", false));
    EXPECT_EQ(OnDisk(), Lines({"", "[B]", "y = 2"}));
    EXPECT_FALSE(unnamed.DeleteSection("C", false));
}

TEST_F(FileConfigTest, RemovesTheFirstKeyLine)
{
    Given({"[S]", "k = 1", "k = 2"});
    CFileConfig store(Name());
    EXPECT_TRUE(store.DeleteKey("S", "k", false));
    EXPECT_EQ(OnDisk(), Lines({"[S]", "k = 2"}));
    EXPECT_FALSE(store.DeleteKey("S", "none", false));
}

TEST_F(FileConfigTest, OneScopeForUserAndMachine)
{
    Given({"[S]", "k = 1"});
    CFileConfig store(Name());
    // The last argument selects the machine-wide scope. Deleting there reports false and must not
    // touch the user's value.
    EXPECT_FALSE(store.DeleteKey("S", "k", true));
    EXPECT_FALSE(store.DeleteSection("S", true));
    EXPECT_EQ(OnDisk(), Lines({"[S]", "k = 1"}));

    // A machine-wide write is stored as the user's value instead of being removed again.
    EXPECT_TRUE(store.SetString("S", "k", "2", true));
    EXPECT_TRUE(store.SetStringList("S", "list", {"a", "b"}, true));
    EXPECT_EQ(OnDisk(), Lines({"[S]", "list = a", "list = b", "k = 2"}));
}

TEST_F(FileConfigTest, ByteStringsAreNotStored)
{
    Given({"[S]", "k = 1"});
    CFileConfig store(Name());
    EXPECT_FALSE(store.SetBytes("S", "b", ByteString{1, 2}, false));
    EXPECT_FALSE(store.SetBytesList("S", "b", {ByteString{1}}, false));
    ByteString bytes;
    EXPECT_FALSE(store.GetBytes("S", "k", bytes));
    EXPECT_EQ(OnDisk(), Lines({"[S]", "k = 1"}));
}

TEST_F(FileConfigTest, RefusesLineBreaksInSectionsKeysAndValues)
{
    Given({"[S]", "k = 1"});
    CFileConfig store(Name());
    // Written as it is, this value would put a second line into the file, to be read back as a key
    // of its own; a break in a section name could forge a header likewise. A list is refused as a
    // whole, even if only one of its values has a break.
    EXPECT_FALSE(store.SetString("S", "k", "x\nevil = 1", false));
    EXPECT_FALSE(store.SetString("S", "k", "x\revil = 1", false));
    EXPECT_FALSE(store.SetString("S", "new\nk", "x", false));
    EXPECT_FALSE(store.SetString("T]\n[S", "k", "x", false));
    EXPECT_FALSE(store.SetStringList("S", "k", {"fine", "x\nevil = 1"}, false));
    EXPECT_EQ(OnDisk(), Lines({"[S]", "k = 1"}));
    // The refused values must not remain in memory either, which the text on disk alone would not
    // show.
    std::string value;
    EXPECT_TRUE(store.GetString("S", "k", value));
    EXPECT_EQ(value, "1");
}

TEST_F(FileConfigTest, HandleMakesTheFileStoreForKindOne)
{
    CConfig config(1, Name());
    EXPECT_TRUE(config.SetBool("S", "b", true, false));
    EXPECT_TRUE(config.SetInt("S", "i", -5, false));
    EXPECT_TRUE(config.SetString("S", "s", "text", false));
    EXPECT_EQ(OnDisk(), Lines({"", "[S]", "s = text", "i = -5", "b = true"}));
    EXPECT_TRUE(config.DeleteKey("S", "i", false));
    bool flag = false;
    int number = 0;
    EXPECT_TRUE(config.GetBool("S", "b", flag));
    EXPECT_FALSE(config.GetInt("S", "i", number));
    EXPECT_TRUE(config.DeleteSection("S", false));
    EXPECT_EQ(OnDisk(), "");
}

TEST_F(FileConfigTest, HeldChangesReachTheFileTogether)
{
    Given({"[S]", "a = 0"});
    CFileConfig store(Name());
    // While changes are held the setters return true although the file still has a = 0, so only
    // the result of CommitChanges tells whether they were saved.
    store.HoldChanges();
    EXPECT_TRUE(store.SetInt("S", "a", 1, false));
    EXPECT_TRUE(store.SetInt("S", "b", 2, false));
    EXPECT_EQ(OnDisk(), Lines({"[S]", "a = 0"}));
    EXPECT_TRUE(store.CommitChanges());
    EXPECT_EQ(OnDisk(), Lines({"[S]", "b = 2", "a = 1"}));
}

// The save replaces the file through a temporary file beside it.
TEST_F(FileConfigTest, SaveLeavesNoTemporaryFileAndKeepsPermissions)
{
    CFileConfig store(Name());
    EXPECT_TRUE(store.SetInt("S", "a", 1, false));
    // The mask can only be read by setting it, so it is set to 0 and restored at once. With a mask
    // of 022 a new file must get 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(File().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);

    // The second save has to carry the mode of the existing file over to its replacement; a newly
    // created file would get the default mode again.
    ASSERT_EQ(::chmod(File().c_str(), 0640), 0);
    EXPECT_TRUE(store.SetInt("S", "a", 2, false));
    ASSERT_EQ(::stat(File().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(m_dir.Entries(), std::vector<std::string>{"store.conf"});
}

TEST_F(FileConfigTest, FailedSaveIsReportedAndUndoneInMemory)
{
    // The store's file is a directory: the rename cannot replace it.
    ASSERT_TRUE(std::filesystem::create_directory(File()));
    WriteText(File() + "/inside", "x");
    CFileConfig store(Name());
    EXPECT_FALSE(store.SetString("S", "k", "v", false));
    EXPECT_FALSE(store.SetStringList("S", "k", {"v"}, false));
    std::string value;
    EXPECT_FALSE(store.GetString("S", "k", value));
    EXPECT_EQ(m_dir.Entries(), std::vector<std::string>{"store.conf"}) << "the temporary file is removed";

    // With its directory missing, not even the temporary file can be created, and the value must
    // again not stay in memory.
    CFileConfig missing(m_dir / "no/such/dir/store");
    EXPECT_FALSE(missing.SetString("S", "k", "v", false));
    EXPECT_FALSE(missing.GetString("S", "k", value));
}

// A child process whose files may not grow past a few bytes: writing the temporary file
// fails, and neither the file nor the lines in memory may change.
TEST_F(FileConfigTest, FailedWriteKeepsTheOldFileAndTheOldValues)
{
    Given({"[S]", "k = old"});
    // The size limit applies to a whole process, so a child takes it on and the test runner stays
    // unrestricted. The child reports through its exit code and leaves with _exit, which skips the
    // destructors and so leaves the directory to the parent.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The signal's default action would kill the child; when it is ignored, the write fails
        // with an error the store can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8, 8};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CFileConfig store(Name());
        std::string value;
        const bool refused = !store.SetString("S", "k", "a much longer value", false) &&
                             !store.SetStringList("S", "k", {"x", "y"}, false) && store.GetString("S", "k", value) &&
                             value == "old";
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(OnDisk(), Lines({"[S]", "k = old"}));
    EXPECT_EQ(m_dir.Entries(), std::vector<std::string>{"store.conf"});
}

// A file its owner made read-only stays as it is, for a user without the right to write it.
TEST_F(FileConfigTest, ReadOnlyFileIsNotReplaced)
{
    Given({"[S]", "k = old"});
    ASSERT_EQ(::chmod(File().c_str(), 0444), 0);
    // Others may create and rename files in this directory, so a refusal can only come from the
    // file's own mode. A rename needs rights on the directory alone and would otherwise replace
    // the read-only file.
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0777), 0);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Root is not bound by permission bits, so the child gives up its rights first, the group
        // before the user, because after setuid it could no longer change the group. If that
        // fails, exit code 2 makes the test fail instead of passing without proof.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        CFileConfig store(Name());
        ::_exit(store.SetString("S", "k", "new", false) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(OnDisk(), Lines({"[S]", "k = old"}));
    EXPECT_EQ(m_dir.Entries(), std::vector<std::string>{"store.conf"});
}

} // namespace
