#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/TemporaryDirectory.h"
#include "bytes/FileLimits.h"
#include "bytes/WholeFile.h"
#include "config/Register.h"

namespace {

// A register with five audit entries, written to a file that the tests change behind its
// back as someone with the database tool would.
class RegisterFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        Register entries = Register::Load(Path());
        for (int serial = 1; serial <= 4; ++serial)
            entries.AddImport({"certificate", "DEDVTEST" + std::to_string(serial), "/dv" + std::to_string(serial),
                               std::string(64, 'a'), {1000 + serial, "operator"}});
        entries.AddEvent({2000, "operator"}, "settings changed", "halvern.conf", "DVSerialNumber");
        ASSERT_TRUE(WriteWholeFile(ByteString(entries.Image()), Path()));
    }

    std::string Path() const { return m_directory / Register::FileName; }

    void Change(const std::string& sql) const
    {
        sqlite3* database = nullptr;
        ASSERT_EQ(sqlite3_open(Path().c_str(), &database), SQLITE_OK);
        char* message = nullptr;
        const int result = sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &message);
        const std::string text = message ? message : "";
        sqlite3_free(message);
        sqlite3_close(database);
        ASSERT_EQ(result, SQLITE_OK) << text;
    }

    TemporaryDirectory m_directory;
};

TEST_F(RegisterFile, AnUntouchedChainVerifiesAndReadsBack)
{
    const Register entries = Register::Load(Path());
    EXPECT_EQ(entries.VerifyAudit(), std::nullopt);
    ASSERT_EQ(entries.Imports().size(), 4u);
    EXPECT_EQ(entries.Imports()[2].chr, "DEDVTEST3");
    EXPECT_EQ(entries.Imports()[2].stamp.time, 1003);
    const std::vector<AuditEntry> audit = entries.Audit();
    ASSERT_EQ(audit.size(), 5u);
    EXPECT_EQ(audit[0].previous, "");
    for (std::size_t index = 1; index < audit.size(); ++index)
        EXPECT_EQ(audit[index].previous, audit[index - 1].hash);
    EXPECT_EQ(audit[4].event, "settings changed");
}

struct Tampering {
    const char* name;
    const char* sql;
    const char* firstBad; // the start of the finding
};

const Tampering Tamperings[] = {
    {"edited detail", "UPDATE audit SET detail = 'certificate /elsewhere' WHERE sequence = 2", "audit entry 2 "},
    {"edited time", "UPDATE audit SET time = time + 1 WHERE sequence = 3", "audit entry 3 "},
    {"edited with another hash",
     "UPDATE audit SET subject = 'XX', hash = 'f00d' WHERE sequence = 2", "audit entry 2 "},
    {"edited and the next entry's link made to match",
     "UPDATE audit SET subject = 'XX', hash = 'f00d' WHERE sequence = 2;"
     "UPDATE audit SET previous = 'f00d' WHERE sequence = 3", "audit entry 2 "},
    {"deleted", "DELETE FROM audit WHERE sequence = 3", "audit entry 4 "},
    {"deleted and renumbered",
     "DELETE FROM audit WHERE sequence = 3; UPDATE audit SET sequence = sequence - 1 WHERE sequence > 3",
     "audit entry 3 "},
    {"first deleted", "DELETE FROM audit WHERE sequence = 1", "audit entry 2 "},
    {"swapped",
     "UPDATE audit SET sequence = 100 WHERE sequence = 2; UPDATE audit SET sequence = 2 WHERE sequence = 3;"
     "UPDATE audit SET sequence = 3 WHERE sequence = 100", "audit entry 2 "},
    {"inserted", "INSERT INTO audit VALUES (6, 3000, 'x', 'issue', 'DEDVTEST9', 'forged', 'bad', 'bad')",
     "audit entry 6 "},
};

TEST_F(RegisterFile, VerifyNamesTheFirstTamperedEntry)
{
    const std::string original = [this] {
        ByteString bytes;
        EXPECT_TRUE(ReadWholeFile(Path(), FileLimit::Register, bytes));
        return std::string(bytes.begin(), bytes.end());
    }();
    for (const Tampering& tampering : Tamperings) {
        ASSERT_TRUE(WriteWholeFile(ByteString(original), Path()));
        Change(tampering.sql);
        const std::optional<std::string> finding = Register::Load(Path()).VerifyAudit();
        ASSERT_TRUE(finding.has_value()) << tampering.name;
        EXPECT_EQ(finding->rfind(tampering.firstBad, 0), 0u) << tampering.name << ": " << *finding;
    }
}

TEST_F(RegisterFile, AFileThatIsNoRegisterIsAnErrorNamingIt)
{
    const std::vector<std::string> contents = {"", "not a database at all", std::string(4096, '\0')};
    for (const std::string& content : contents) {
        ASSERT_TRUE(WriteWholeFile(ByteString(content), Path()));
        try {
            Register::Load(Path());
            ADD_FAILURE() << "loaded " << content.size() << " bytes";
        } catch (const std::runtime_error& failure) {
            EXPECT_NE(std::string(failure.what()).find(Path()), std::string::npos) << failure.what();
        }
    }
    // A database of something else is no register either.
    std::remove(Path().c_str());
    Change("CREATE TABLE other (x)");
    EXPECT_THROW(Register::Load(Path()), std::runtime_error);
}

TEST_F(RegisterFile, AMissingFileIsAnEmptyRegister)
{
    std::remove(Path().c_str());
    const Register entries = Register::Load(Path());
    EXPECT_TRUE(entries.Audit().empty());
    EXPECT_EQ(entries.VerifyAudit(), std::nullopt);
    // Its image is a register again.
    EXPECT_TRUE(Register::FromImage(entries.Image(), "image").Issued().empty());
}

} // namespace
