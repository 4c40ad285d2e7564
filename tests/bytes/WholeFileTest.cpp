/*
 * Writes byte strings to disk and reads them back, to pin down what WriteWholeFile and
 * ReadWholeFile do with full, shrinking, empty and failing input. SetUp makes the directory before
 * a test body runs, Path turns a bare name into a path inside it, and TearDown removes it with its
 * contents. Several read targets start out as Previous, so a stale result can be told from a real
 * one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bytes/WholeFile.h"

namespace fs = std::filesystem;

namespace {

// Every test works in a fresh directory of its own under /tmp.
class WholeFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/kestrum-wholefile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    fs::path m_dir;
};

const ByteString Previous{0xDE, 0xAD};

} // namespace

TEST_F(WholeFile, WritesAndReadsEveryByte)
{
    ByteString data;
    // 768 bytes: the cast wraps 256 back to 0, so each byte value occurs three times, zero and the
    // line-end characters included.
    for (int i = 0; i < 3 * 256; ++i)
        data.Append(static_cast<std::uint8_t>(i));
    ASSERT_TRUE(WriteWholeFile(data, Path("all.bin")));
    EXPECT_EQ(fs::file_size(Path("all.bin")), data.size());

    // The old bytes must be replaced: appending to them would give 770 bytes, not 768.
    ByteString read = Previous;
    ASSERT_TRUE(ReadWholeFile(Path("all.bin"), read));
    EXPECT_TRUE(read == data);
}

TEST_F(WholeFile, WriteTruncatesALongerFile)
{
    ASSERT_TRUE(WriteWholeFile(ByteString::FromHex("0102030405060708"), Path("f")));
    // Without truncation the file would read back as 0009030405060708.
    ASSERT_TRUE(WriteWholeFile(ByteString{0x00, 0x09}, Path("f")));
    ByteString read;
    ASSERT_TRUE(ReadWholeFile(Path("f"), read));
    EXPECT_EQ(read.ToHex(), "0009");

    ASSERT_TRUE(WriteWholeFile(ByteString(), Path("f")));
    EXPECT_EQ(fs::file_size(Path("f")), 0u);
}

TEST_F(WholeFile, EmptyFileReadsAsEmpty)
{
    std::ofstream(Path("empty")).close();
    ByteString read = Previous;
    EXPECT_TRUE(ReadWholeFile(Path("empty"), read));
    EXPECT_TRUE(read.empty());
}

TEST_F(WholeFile, ReadFailuresLeaveTheResultUnchanged)
{
    fs::create_directory(Path("sub"));
    // On Linux a directory can be opened for reading and fails only at the read itself, so "sub"
    // covers a later failure than the missing paths do.
    for (const std::string& path : {Path("missing"), Path("sub"), Path("missing/dir/file"), std::string()}) {
        ByteString read = Previous;
        EXPECT_FALSE(ReadWholeFile(path, read)) << path;
        EXPECT_TRUE(read == Previous) << path;
    }
}

TEST_F(WholeFile, WriteFailuresReturnFalse)
{
    fs::create_directory(Path("sub"));
    for (const std::string& path : {Path("sub"), Path("missing/file"), std::string()})
        EXPECT_FALSE(WriteWholeFile(Previous, path)) << path;
    // A failed write must not have created the missing parent folder either.
    EXPECT_FALSE(fs::exists(Path("missing")));
}

TEST_F(WholeFile, WriteToAFullDeviceFails)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    ByteString data;
    // /dev/full opens normally and refuses the data with "no space left", which buffered output
    // may report only when it is flushed or closed.
    data.Resize(1 << 16);
    EXPECT_FALSE(WriteWholeFile(data, "/dev/full"));
}

TEST_F(WholeFile, WriteFailureTellsTheFileAndTheReason)
{
    std::string reason;
    EXPECT_FALSE(WriteWholeFile(Previous, Path("missing/file"), reason));
    EXPECT_EQ(reason, Path("missing/file") + ": No such file or directory");

    ASSERT_TRUE(WriteWholeFile(Previous, Path("f"), reason));
    ByteString read;
    ASSERT_TRUE(ReadWholeFile(Path("f"), read));
    EXPECT_TRUE(read == Previous);
}
