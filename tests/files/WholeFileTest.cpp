#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <sys/stat.h>

#include "files/FileLimits.h"
#include "files/WholeFile.h"
#include "support/TemporaryDirectory.h"

namespace fs = std::filesystem;

namespace {

// Every test works in a fresh directory of its own under /tmp.
class WholeFile : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_dir / name; }

    TemporaryDirectory m_dir;
};

const ByteString Previous{0xDE, 0xAD};

} // namespace

TEST_F(WholeFile, WritesAndReadsEveryByte)
{
    ByteString data;
    for (int i = 0; i < 3 * 256; ++i)
        data.Append(static_cast<std::uint8_t>(i));
    ASSERT_TRUE(WriteWholeFile(data, Path("all.bin")));
    EXPECT_EQ(fs::file_size(Path("all.bin")), data.size());

    ByteString read = Previous;
    ASSERT_TRUE(ReadWholeFile(Path("all.bin"), FileLimit::Certificate, read));
    EXPECT_TRUE(read == data);
}

TEST_F(WholeFile, WriteTruncatesALongerFile)
{
    ASSERT_TRUE(WriteWholeFile(ByteString::FromHex("0102030405060708"), Path("f")));
    ASSERT_TRUE(WriteWholeFile(ByteString{0x00, 0x09}, Path("f")));
    ByteString read;
    ASSERT_TRUE(ReadWholeFile(Path("f"), FileLimit::Certificate, read));
    EXPECT_EQ(read.ToHex(), "0009");

    ASSERT_TRUE(WriteWholeFile(ByteString(), Path("f")));
    EXPECT_EQ(fs::file_size(Path("f")), 0u);
}

TEST_F(WholeFile, EmptyFileReadsAsEmpty)
{
    std::ofstream(Path("empty")).close();
    ByteString read = Previous;
    EXPECT_TRUE(ReadWholeFile(Path("empty"), FileLimit::Certificate, read));
    EXPECT_TRUE(read.empty());
}

TEST_F(WholeFile, ReadFailuresLeaveTheResultUnchanged)
{
    fs::create_directory(Path("sub"));
    for (const std::string& path : {Path("missing"), Path("sub"), Path("missing/dir/file"), std::string()}) {
        ByteString read = Previous;
        EXPECT_FALSE(ReadWholeFile(path, FileLimit::Certificate, read)) << path;
        EXPECT_TRUE(read == Previous) << path;
    }
}

TEST_F(WholeFile, WriteFailuresReturnFalse)
{
    fs::create_directory(Path("sub"));
    for (const std::string& path : {Path("sub"), Path("missing/file"), std::string()})
        EXPECT_FALSE(WriteWholeFile(Previous, path)) << path;
    EXPECT_FALSE(fs::exists(Path("missing")));
}

TEST_F(WholeFile, WriteToAFullDeviceFails)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    ByteString data;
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
    ASSERT_TRUE(ReadWholeFile(Path("f"), FileLimit::Certificate, read));
    EXPECT_TRUE(read == Previous);
}

// Files beyond the limit, or that are no regular file or grow while read, are refused before
// a buffer of their size is made, with a reason naming the file and the limit; the previous
// result stays. The same holds for the wiping buffer of secret bytes, and OverLimit tells
// the same reason for a file over the limit only.
TEST_F(WholeFile, SizeLimitTable)
{
    const struct {
        const char* name;
        std::function<std::string()> make; // the path to read
        std::size_t limit;
        const char* reason; // after "<path>: "; empty when the file is read
    } rows[] = {
        {"at the limit",
         [this] {
             std::ofstream(Path("f"), std::ios::binary) << std::string(16, 'x');
             return Path("f");
         },
         16, ""},
        {"one byte over the limit",
         [this] {
             std::ofstream(Path("f"), std::ios::binary) << std::string(17, 'x');
             return Path("f");
         },
         16, "17 bytes, larger than the limit of 16 bytes"},
        {"sparse file of 100 GiB",
         [this] {
             std::ofstream(Path("big.cvcert")).close();
             fs::resize_file(Path("big.cvcert"), std::uintmax_t{100} << 30);
             return Path("big.cvcert");
         },
         FileLimit::Certificate, "107374182400 bytes, larger than the limit of 64 KiB"},
        {"FIFO without a writer",
         [this] {
             ::mkfifo(Path("fifo").c_str(), 0600);
             return Path("fifo");
         },
         FileLimit::Certificate, "not a regular file"},
        {"endless device", [] { return std::string("/dev/zero"); }, FileLimit::Certificate,
         "not a regular file"},
        // A file of the proc file system says it is empty and then gives bytes, as a file does
        // that grows between its size being taken and its end being read.
        {"grows while read", [] { return std::string("/proc/self/status"); },
         FileLimit::Certificate, "the file grew while it was read"},
    };
    for (const auto& row : rows) {
        const std::string path = row.make();
        ByteString read = Previous;
        std::string reason;
        const bool ok = ReadWholeFile(path, row.limit, read, reason);
        SecretBytes secret;
        EXPECT_EQ(ReadWholeFile(path, row.limit, secret), ok) << row.name;
        const bool over = std::string(row.reason).find("larger than the limit") != std::string::npos;
        EXPECT_EQ(OverLimit(path, row.limit), over ? std::optional<std::string>(path + ": " + row.reason) : std::nullopt)
            << row.name;
        if (*row.reason == '\0') {
            EXPECT_TRUE(ok) << row.name << ": " << reason;
            EXPECT_EQ(read.size(), row.limit) << row.name;
        } else {
            EXPECT_FALSE(ok) << row.name;
            EXPECT_EQ(reason, path + ": " + row.reason) << row.name;
            EXPECT_TRUE(read == Previous) << row.name;
        }
    }
}

TEST(FileLimits, SizeTextTakesTheLargestWholeUnit)
{
    EXPECT_EQ(SizeText(FileLimit::Certificate), "64 KiB");
    EXPECT_EQ(SizeText(FileLimit::Description), "4 MiB");
    EXPECT_EQ(SizeText(1536), "1536 bytes");
    EXPECT_EQ(SizeText(16), "16 bytes");
}
