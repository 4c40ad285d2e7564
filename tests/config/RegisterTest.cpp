/*
 * Writes certificate registers to a file, changes that file with plain SQL, loads it again, and
 * checks either what the audit verification reports or that loading throws. The base fixture holds
 * four imports and a settings event; one derived fixture adds issued certificates and requests,
 * and another starts from a stored file of the older form. They share one path in the test's own
 * directory, so cases run in a loop write the original bytes back before the next change. The
 * query tests at the end fill a register in memory and never write it out.
 */
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/TemporaryDirectory.h"
#include "support/FileContent.h"
#include "files/WholeFile.h"
#include "config/Register.h"

namespace {

// One change to the register file and the finding it must lead to. The expected text is compared
// as a prefix, and the space that ends texts such as "audit entry 2 " makes the number match
// whole: entry 20 would not pass for entry 2.
struct Tampering {
    const char* name;
    const char* sql;
    const char* firstBad; // the start of the finding
};

// A register with five audit entries, written to a file that the tests change behind its
// back as someone with the database tool would.
class RegisterFile : public ::testing::Test {
protected:
    // Starts from a path with no file, which loads as an empty register. The tests below count on
    // the exact numbers made here: import rows 1 to 4 are audit entries 1 to 4, and the settings
    // event is entry 5.
    void SetUp() override
    {
        Register entries = Register::Load(Path());
        // Serial 3, for example, gives DEDVTEST3 with time 1003 and ends up at index 2 of the
        // imports.
        for (int serial = 1; serial <= 4; ++serial)
            entries.AddImport({"certificate", "DEDVTEST" + std::to_string(serial), "/dv" + std::to_string(serial),
                               std::string(64, 'a'), {1000 + serial, "operator"}});
        // An event without a row in another table, so its audit entry names no table. It also
        // gives the chain an entry after the imports.
        entries.AddEvent({2000, "operator"}, "settings changed", "halvern.conf", "DVSerialNumber");
        // A failed fatal assertion in SetUp makes GoogleTest skip the test body, so no test runs
        // on a register that was not written.
        ASSERT_TRUE(WriteWholeFile(ByteString(entries.Image()), Path()));
    }

    std::string Path() const { return m_directory / Register::FileName; }

    // Runs SQL on the file through a connection of its own, past the Register class. One call may
    // hold several statements split by semicolons; they run in order up to the first that fails. A
    // missing file is created by the open, which some tests use to build a database from nothing.
    void Change(const std::string& sql) const
    {
        sqlite3* database = nullptr;
        ASSERT_EQ(sqlite3_open(Path().c_str(), &database), SQLITE_OK);
        // Stays null when the statements succeed, and a std::string must not be made from null,
        // hence the test before the copy below. The copy is needed because the message is freed
        // before it is printed.
        char* message = nullptr;
        const int result = sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &message);
        const std::string text = message ? message : "";
        sqlite3_free(message);
        // Closed before the result is asserted, since a failed ASSERT returns from this method at
        // once and would leave the connection open.
        sqlite3_close(database);
        ASSERT_EQ(result, SQLITE_OK) << text;
    }

    // The register file's bytes as they are now.
    std::string Original() const { return ReadText(Path()); }

    // Each tampering, made on the register as it is now, is named by the audit check with the
    // finding it expects first.
    template <typename Tamperings>
    void ExpectEachTamperingNamed(const Tamperings& tamperings) const
    {
        // Read once, before the first change. Each case then starts from these bytes, so that one
        // case's damage cannot be what the next one reports.
        const std::string original = Original();
        for (const Tampering& tampering : tamperings) {
            ASSERT_TRUE(WriteWholeFile(ByteString(original), Path()));
            Change(tampering.sql);
            // Loading has to succeed on the changed file: these cases keep the schema a register
            // has, and the damage shows up as a finding, not as an exception.
            const Fault finding = Register::Load(Path()).VerifyAudit();
            // A Fault is true when there is a finding. A case without one ends the loop here,
            // while a finding with the wrong text is recorded below and the remaining cases still
            // run.
            ASSERT_TRUE(finding) << tampering.name;
            // With position 0, rfind can match at index 0 and nowhere else, so this is a test for
            // the prefix.
            EXPECT_EQ(finding.Reason().rfind(tampering.firstBad, 0), 0u) << tampering.name << ": " << finding.Reason();
        }
    }

    TemporaryDirectory m_directory;
};

// Guards the tampering tests: if the untouched register already gave a finding, theirs would prove
// nothing.
TEST_F(RegisterFile, AnUntouchedChainVerifiesAndReadsBack)
{
    const Register entries = Register::Load(Path());
    EXPECT_FALSE(entries.VerifyAudit()) << entries.VerifyAudit().Reason();
    ASSERT_EQ(entries.Imports().size(), 4u);
    EXPECT_EQ(entries.Imports()[2].chr, "DEDVTEST3");
    EXPECT_EQ(entries.Imports()[2].stamp.time, 1003);
    const std::vector<AuditEntry> audit = entries.Audit();
    ASSERT_EQ(audit.size(), 5u);
    // The chain starts with an empty link, and each later entry carries the hash of the one before
    // it.
    EXPECT_EQ(audit[0].previous, "");
    for (std::size_t index = 1; index < audit.size(); ++index)
        EXPECT_EQ(audit[index].previous, audit[index - 1].hash);
    EXPECT_EQ(audit[4].event, "settings changed");
}

// Cases for a chain of five entries. Deleting entry 3 is reported at entry 4, the first one left
// whose link fails; once the rest is renumbered, the same entry is called 3. Making entry 3's link
// agree with a changed entry 2 does not help, as entry 2 is still named. The swap goes by way of
// the number 100 because the sequence is a primary key and cannot hold a value twice. The inserted
// row has eleven values: the eight columns of the first form and three for the table row an entry
// tells of.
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
    {"inserted", "INSERT INTO audit VALUES (6, 3000, 'x', 'issue', 'DEDVTEST9', 'forged', 'bad', 'bad', '', 0, '')",
     "audit entry 6 "},
};

TEST_F(RegisterFile, VerifyNamesTheFirstTamperedEntry)
{
    ExpectEachTamperingNamed(Tamperings);
}

TEST_F(RegisterFile, AFileThatIsNoRegisterIsAnErrorNamingIt)
{
    // SQLite itself opens a file of zero length as an empty database, so refusing that one is up
    // to the register. An existing empty file is an error here, while a missing file is an empty
    // register.
    const std::vector<std::string> contents = {"", "not a database at all", std::string(4096, '\0')};
    for (const std::string& content : contents) {
        ASSERT_TRUE(WriteWholeFile(ByteString(content), Path()));
        try {
            Register::Load(Path());
            // Reached when the load did not throw. It records a failure without leaving the loop,
            // so the other contents are still tried.
            ADD_FAILURE() << "loaded " << content.size() << " bytes";
        } catch (const std::runtime_error& failure) {
            EXPECT_NE(std::string(failure.what()).find(Path()), std::string::npos) << failure.what();
        }
    }
    // A database of something else is no register either.
    std::remove(Path().c_str());
    // The removed file held the zero bytes of the last case; opening the path again makes a new
    // database with this one table.
    Change("CREATE TABLE other (x)");
    EXPECT_THROW(Register::Load(Path()), std::runtime_error);
}

TEST_F(RegisterFile, AMissingFileIsAnEmptyRegister)
{
    // SetUp has written a register at this path, so it has to go first.
    std::remove(Path().c_str());
    const Register entries = Register::Load(Path());
    EXPECT_TRUE(entries.Audit().empty());
    EXPECT_FALSE(entries.VerifyAudit()) << entries.VerifyAudit().Reason();
    // Its image is a register again.
    EXPECT_TRUE(Register::FromImage(entries.Image(), "image").Issued().empty());
}

// The audit table as the first form of the register made it.
const char* const FirstFormAudit =
    "CREATE TABLE audit ( sequence INTEGER PRIMARY KEY, time INTEGER NOT NULL, user TEXT NOT NULL, event TEXT NOT "
    "NULL, subject TEXT NOT NULL, detail TEXT NOT NULL, previous TEXT NOT NULL, hash TEXT NOT NULL)";

// The register of RegisterFile with two certificates issued and two requests besides the four
// imports: entries 1-4 imports, 5 settings, 6-7 issued, 8-9 requests.
class RegisterOfEveryTable : public RegisterFile {
protected:
    // The base SetUp must run first, as its file is loaded and extended here. The additions follow
    // its five entries: issued rows 1 and 2 become audit entries 6 and 7, request rows 1 and 2
    // entries 8 and 9.
    void SetUp() override
    {
        RegisterFile::SetUp();
        Register entries = Register::Load(Path());
        // These holders are also among the imports, so a finding has to give the table as well as
        // the name to be clear.
        for (const char* chr : {"DEDVTEST1", "DEDVTEST2"})
            entries.AddIssued({chr, "DECVCA1", "DV", "DG3", 100, 200, "ECDSA SHA-256", "/dv.pkcs8",
                               std::string(64, 'b'), std::string("/") + chr, "\x7f\x21 bytes", {3000, "operator"}});
        // The two requests differ in nothing but the decision. Swapping their rows is therefore a
        // change that this one column has to reveal.
        for (const char* decision : {RequestDecision::Written, RequestDecision::Accepted})
            entries.AddRequest({"DEISTEST1", "/is_req", std::string(64, 'c'), "inner VALID", decision,
                                {4000, "operator"}});
        ASSERT_TRUE(WriteWholeFile(ByteString(entries.Image()), Path()));
    }

};

// SQL that turns the current form back into the first. The rename comes first because the old and
// the new table are both called audit. The copy takes the eight columns the first form has, which
// drops what an entry says about its table row. The head table goes too, and the form number
// returns to 0.
const std::string FirstFormBack = std::string("ALTER TABLE audit RENAME TO later; ") + FirstFormAudit +
                                  "; INSERT INTO audit SELECT sequence, time, user, event, subject, detail, previous,"
                                  " hash FROM later; DROP TABLE later; DROP TABLE head; PRAGMA user_version = 0";

// Every row of every table is covered: a change to any of them is named by table and row.
TEST_F(RegisterOfEveryTable, VerifyNamesTheTamperedRowOfEachTable)
{
    // The name in brackets is expected for removed rows too, so it cannot come from the row
    // itself. After a swap, row 1 is reported with the holder now stored there, DEDVTEST2. Text
    // put in the expiry column stays text, because SQLite keeps a value it cannot turn into the
    // column's type. Cutting entries off the end leaves a chain whose links still agree; there the
    // head's count of 9 gives it away. With the tables emptied together, the audit log is reported
    // before the missing rows.
    const Tampering tamperings[] = {
        {"issued edited", "UPDATE issued SET path = '/elsewhere' WHERE id = 2", "issued row 2 (DEDVTEST2): it was changed"},
        {"issued blob edited", "UPDATE issued SET bytes = X'7f2120627974657a' WHERE id = 1",
         "issued row 1 (DEDVTEST1): it was changed"},
        {"issued number replaced by text", "UPDATE issued SET expiry = 'x200' WHERE id = 1",
         "issued row 1 (DEDVTEST1): it was changed"},
        {"issued deleted", "DELETE FROM issued WHERE id = 1", "issued row 1 (DEDVTEST1): it was removed"},
        {"issued inserted",
         "INSERT INTO issued SELECT 3, 'DEEVIL1', car, role, rights, effective, expiry, algorithm, key_reference,"
         " sha256, path, bytes, time, user FROM issued WHERE id = 2",
         "issued row 3 (DEEVIL1): no audit entry tells of it"},
        {"issued reordered",
         "UPDATE issued SET id = 9 WHERE id = 1; UPDATE issued SET id = 1 WHERE id = 2;"
         "UPDATE issued SET id = 2 WHERE id = 9",
         "issued row 1 (DEDVTEST2): it was changed"},
        {"issued emptied", "DELETE FROM issued", "issued row 1 (DEDVTEST1): it was removed"},
        {"requests edited", "UPDATE requests SET decision = 'declined' WHERE id = 2",
         "requests row 2 (DEISTEST1): it was changed"},
        {"requests deleted", "DELETE FROM requests WHERE id = 2", "requests row 2 (DEISTEST1): it was removed"},
        {"requests inserted",
         "INSERT INTO requests VALUES (3, 'DEEVIL1', '/evil', 'x', '', 'accepted', 5000, 'x')",
         "requests row 3 (DEEVIL1): no audit entry tells of it"},
        {"requests reordered",
         "UPDATE requests SET id = 9 WHERE id = 1; UPDATE requests SET id = 1 WHERE id = 2;"
         "UPDATE requests SET id = 2 WHERE id = 9",
         "requests row 1 (DEISTEST1): it was changed"},
        {"requests emptied", "DELETE FROM requests", "requests row 1 (DEISTEST1): it was removed"},
        {"imports edited", "UPDATE imports SET sha256 = 'f00d' WHERE id = 3", "imports row 3 (DEDVTEST3): it was changed"},
        {"imports deleted", "DELETE FROM imports WHERE id = 4", "imports row 4 (DEDVTEST4): it was removed"},
        {"imports inserted", "INSERT INTO imports VALUES (5, 'certificate', 'DEEVIL1', '/evil', 'x', 1, 'x')",
         "imports row 5 (DEEVIL1): no audit entry tells of it"},
        {"imports moved to another id", "UPDATE imports SET id = 7 WHERE id = 1",
         "imports row 1 (DEDVTEST1): it was removed or its id changed"},
        {"imports emptied", "DELETE FROM imports", "imports row 1 (DEDVTEST1): it was removed"},
        {"audit emptied", "DELETE FROM audit", "audit log: it ends at entry 0, but the register's head counts 9"},
        {"audit's last entry deleted", "DELETE FROM audit WHERE sequence = 9", "audit log: it ends at entry 8"},
        {"an entry told of another row", "UPDATE audit SET row_id = 1 WHERE sequence = 7", "audit entry 7 "},
        {"head removed", "DELETE FROM head", "audit log: the register's head"},
        {"every table emptied", "DELETE FROM issued; DELETE FROM requests; DELETE FROM imports; DELETE FROM audit",
         "audit log: it ends at entry 0"},
        // Brought back to the first form, so that the rows could be changed before an upgrade covers
        // them: the entries that told of rows lose what their hashes cover.
        {"brought back to the first form", FirstFormBack.c_str(), "audit entry 1 (import DEDVTEST1): its content"},
    };
    ExpectEachTamperingNamed(tamperings);
}

TEST_F(RegisterOfEveryTable, EachRowIsToldOfByTheEntryThatAddedIt)
{
    const Register entries = Register::Load(Path());
    EXPECT_FALSE(entries.VerifyAudit()) << entries.VerifyAudit().Reason();
    const std::vector<AuditEntry> audit = entries.Audit();
    // Four imports, one settings event, two issued certificates and two requests.
    ASSERT_EQ(audit.size(), 9u);
    EXPECT_EQ(audit[4].rowTable, "");
    // Index 6 is audit entry 7, which tells of the second issued certificate. Indexes count from
    // 0, entries from 1.
    EXPECT_EQ(audit[6].rowTable, "issued");
    EXPECT_EQ(audit[6].rowId, 2);
    EXPECT_EQ(audit[8].rowTable, "requests");
    EXPECT_EQ(audit[8].rowHash.size(), 64u);
    EXPECT_EQ(entries.Issued()[1].bytes, "\x7f\x21 bytes");
}

// One change to the schema and the failure it must cause. The SQL is a std::string here because
// one case joins its text from parts at run time.
struct Refusal {
    const char* name;
    std::string sql;
    const char* reason; // a part of the failure
};

// A file whose schema is not exactly the register's is refused before any table is read, with
// the object that differs.
TEST_F(RegisterOfEveryTable, AForeignSchemaIsRefusedNamingTheObject)
{
    // Additions, omissions and altered tables are covered, even a table whose column names are
    // right but whose constraints are gone. The form number and the tables must agree in both
    // directions: the first form's audit under the current number is refused, and so are the
    // current tables under number 0. A number above the known ones is refused by its value.
    const Refusal refusals[] = {
        {"trigger", "CREATE TRIGGER filter AFTER INSERT ON audit BEGIN DELETE FROM issued WHERE chr LIKE '%EVIL%'; END",
         "the trigger \"filter\", which a register does not have"},
        {"view", "CREATE VIEW everything AS SELECT * FROM issued", "the view \"everything\", which a register"},
        {"index", "CREATE INDEX holders ON issued (chr)", "the index \"holders\", which a register"},
        {"another table", "CREATE TABLE other (x)", "the table \"other\", which a register"},
        {"columns without their constraints",
         "DROP TABLE imports; CREATE TABLE imports (id INTEGER PRIMARY KEY, kind TEXT, chr TEXT, path TEXT,"
         " sha256 TEXT, time INTEGER, user TEXT)",
         "its table \"imports\" is not as the register makes it"},
        {"a column more", "ALTER TABLE requests ADD COLUMN note TEXT", "its table \"requests\" is not as"},
        {"a table missing", "DROP TABLE head", "its table \"head\" is missing"},
        {"the first form's audit with the current form's number",
         std::string("DROP TABLE audit; ") + FirstFormAudit,
         "its table \"audit\" is not as"},
        {"the current form with the first form's number", "PRAGMA user_version = 0", "is not as the register makes it"},
        {"a form to come", "PRAGMA user_version = 2", "unknown form (2)"},
    };
    const std::string original = Original();
    for (const Refusal& refusal : refusals) {
        // Without the restore, a trigger or table from an earlier case would still be there and
        // could be the object that is named.
        ASSERT_TRUE(WriteWholeFile(ByteString(original), Path()));
        Change(refusal.sql);
        try {
            Register::Load(Path());
            ADD_FAILURE() << refusal.name << " loaded";
        } catch (const std::runtime_error& failure) {
            const std::string what = failure.what();
            // The message has to open with the path and a colon; the reason may stand anywhere
            // after it.
            EXPECT_EQ(what.rfind(Path() + ": ", 0), 0u) << refusal.name << ": " << what;
            EXPECT_NE(what.find(refusal.reason), std::string::npos) << refusal.name << ": " << what;
        }
    }
}

// The same table names with other columns, as the first form's number says nothing else.
TEST_F(RegisterFile, RightTableNamesWithWrongColumnsAreRefused)
{
    // A database made anew has user_version 0, the number of the first form. The tables are thus
    // compared with that form and not turned away for an unknown number.
    std::remove(Path().c_str());
    Change("CREATE TABLE issued (x); CREATE TABLE requests (x); CREATE TABLE imports (x); CREATE TABLE audit (x)");
    try {
        Register::Load(Path());
        ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& failure) {
        EXPECT_NE(std::string(failure.what()).find("its table \"audit\" is not as the register makes it"),
                  std::string::npos)
            << failure.what();
    }
}

// A register the program wrote before the rows were covered: it opens, its old entries keep
// their hashes, and each row gets an upgrade entry; written out, it stays in the new form.
class FirstFormRegister : public RegisterFile {
protected:
    // Replaces the base SetUp without calling it, so the file holds nothing but the stored
    // register. Overwriting must be allowed because a test below calls this a second time to get a
    // fresh copy.
    void SetUp() override
    {
        std::filesystem::copy_file(KESTRUM_TEST_DATA "/register/form0.register", Path(),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // Reads the hashes straight from the file, without the Register class, which would already
    // show the upgraded entries. The order by sequence makes index n the hash of entry n + 1.
    std::vector<std::string> StoredHashes() const
    {
        sqlite3* database = nullptr;
        // EXPECT instead of ASSERT, since a fatal assertion can be used only in a function that
        // returns void.
        EXPECT_EQ(sqlite3_open(Path().c_str(), &database), SQLITE_OK);
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(database, "SELECT hash FROM audit ORDER BY sequence", -1, &rows, nullptr);
        std::vector<std::string> hashes;
        // The text pointer is valid only until the next step or the finalize, so each hash is
        // copied into the vector at once.
        while (sqlite3_step(rows) == SQLITE_ROW)
            hashes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)));
        // The statement has to be finalized first: sqlite3_close refuses to close a connection
        // that still has one.
        sqlite3_finalize(rows);
        sqlite3_close(database);
        return hashes;
    }
};

TEST_F(FirstFormRegister, OpensWithAnUpgradeEntryForEachRow)
{
    // Taken before the load, to compare the hashes in the file with those the upgraded register
    // shows.
    const std::vector<std::string> before = StoredHashes();
    ASSERT_EQ(before.size(), 7u);
    const Register entries = Register::Load(Path());
    EXPECT_FALSE(entries.VerifyAudit()) << entries.VerifyAudit().Reason();
    EXPECT_EQ(entries.Issued().size(), 4u);
    EXPECT_EQ(entries.Requests().size(), 2u);
    EXPECT_EQ(entries.Imports().size(), 1u);
    const std::vector<AuditEntry> audit = entries.Audit();
    // The 7 old entries and one upgrade entry for each of the 7 rows: 4 issued, 2 requests and 1
    // import.
    ASSERT_EQ(audit.size(), 14u);
    for (std::size_t index = 0; index < before.size(); ++index)
        EXPECT_EQ(audit[index].hash, before[index]) << index;
    // The order in which the rows are covered: by table, and by id within a table. The upgrade
    // entries follow the old ones, so index 4 here, the first request, is audit[11].
    const char* const covered[][2] = {{"issued", "1"}, {"issued", "2"},   {"issued", "3"},  {"issued", "4"},
                                      {"requests", "1"}, {"requests", "2"}, {"imports", "1"}};
    for (std::size_t index = 0; index < std::size(covered); ++index) {
        const AuditEntry& entry = audit[before.size() + index];
        EXPECT_EQ(entry.event, "upgrade");
        EXPECT_EQ(entry.rowTable + " " + std::to_string(entry.rowId),
                  std::string(covered[index][0]) + " " + covered[index][1]);
    }

    ASSERT_TRUE(WriteWholeFile(ByteString(entries.Image()), Path()));
    EXPECT_EQ(StoredHashes().size(), 14u);
    const Register again = Register::Load(Path());
    // A second load adds no further upgrade entries: the count stays at 14 and does not grow to
    // 21.
    EXPECT_EQ(again.Audit().size(), 14u);
    EXPECT_FALSE(again.VerifyAudit()) << again.VerifyAudit().Reason();
}

// What was changed in the first form's audit before the upgrade is still found after it, and
// the rows are covered from the upgrade on.
TEST_F(FirstFormRegister, TamperingBeforeAndAfterTheUpgradeIsFound)
{
    Change("UPDATE audit SET detail = 'nothing' WHERE sequence = 2");
    // This load upgrades the changed file in memory. The finding shows that the upgrade does not
    // give old entries new hashes that would fit their changed content.
    const Fault before = Register::Load(Path()).VerifyAudit();
    ASSERT_TRUE(before);
    EXPECT_EQ(before.Reason().rfind("audit entry 2 (issue DEDVTEST1)", 0), 0u) << before.Reason();

    // Puts the stored first form back, so that the change above has no part in the second half.
    SetUp();
    // Writes the upgraded register out. The next change is then made to a file whose rows already
    // have their upgrade entries.
    ASSERT_TRUE(WriteWholeFile(ByteString(Register::Load(Path()).Image()), Path()));
    Change("UPDATE issued SET path = '/elsewhere' WHERE id = 3");
    const Fault after = Register::Load(Path()).VerifyAudit();
    ASSERT_TRUE(after);
    // Issued row 3 is the third row covered after 7 old entries, hence audit entry 10.
    EXPECT_EQ(after.Reason().rfind("issued row 3 (DEISREQ1): it was changed since audit entry 10 (upgrade DEISREQ1)", 0),
              0u)
        << after.Reason();
}

} // namespace

// A holder's certificates are found among others' by the whole CHR, byte for byte, in the
// order they were recorded.
TEST(RegisterQueries, CertificatesIssuedToACHRAreThoseOfExactlyThatCHR)
{
    const TemporaryDirectory directory;
    Register entries = Register::Load(directory / Register::FileName);
    // Beside the holder looked for: a longer name that starts with it, the same letters in another
    // case, the same name again, and one that differs in a letter. The index goes into the path,
    // so two certificates of one holder can be told apart.
    const char* const issued[] = {"DEISA00001", "DEISA000010", "deISA00001", "DEISA00001", "DEISB00001"};
    for (std::size_t index = 0; index < std::size(issued); ++index)
        entries.AddIssued({issued[index], "DEDV1", "IS", "DG3", 100, 200, "ECDSA SHA-256", "", std::string(64, 'b'),
                           "/is" + std::to_string(index), "bytes " + std::to_string(index), {3000, "operator"}});
    // A name that is merely the start of recorded ones finds nothing, and neither does the empty
    // name.
    const struct {
        const char* chr;
        std::vector<std::string> paths;
    } cases[] = {
        {"DEISA00001", {"/is0", "/is3"}},
        {"DEISA0000", {}},
        {"deISA00001", {"/is2"}},
        {"DEISB00001", {"/is4"}},
        {"", {}},
    };
    for (const auto& row : cases) {
        std::vector<std::string> paths;
        for (const IssuedCertificate& certificate : entries.IssuedTo(row.chr)) {
            EXPECT_EQ(certificate.chr, row.chr);
            paths.push_back(certificate.path);
        }
        // Comparing whole vectors checks the order and the number of certificates along with the
        // paths.
        EXPECT_EQ(paths, row.paths) << row.chr;
    }
}

// An audit entry is found by its event and the start of its detail, compared as bytes.
TEST(RegisterQueries, AnAuditEntryIsFoundByItsEventAndTheStartOfItsDetail)
{
    const TemporaryDirectory directory;
    Register entries = Register::Load(directory / Register::FileName);
    entries.AddEvent({1000, "operator"}, "service request", "DEISA00001", "client cn=t\xc3\xa9rminal, message 7, answer ok");
    entries.AddEvent({1001, "operator"}, "settings changed", "halvern.conf", "client cn=other, message 8,");
    // The event has to match whole, the detail from its first byte, and both in the same entry:
    // the start of the second entry's detail is not found under the first entry's event. The full
    // detail counts as its own start, but a longer text does not.
    const struct {
        const char* event;
        const char* start;
        bool found;
    } cases[] = {
        {"service request", "client cn=t\xc3\xa9rminal, message 7,", true},
        {"service request", "client cn=t\xc3\xa9rminal, message 7, answer ok", true},
        {"service request", "client cn=t\xc3\xa9rminal, message 7, answer ok and more", false},
        // The start ends inside a character: still the detail's first bytes.
        {"service request", "client cn=t\xc3", true},
        {"service request", "client cn=T\xc3\xa9rminal", false},
        {"service request", "client cn=other, message 8,", false},
        {"settings changed", "client cn=other, message 8,", true},
        {"service", "client", false},
        {"service request", "message 7", false},
    };
    for (const auto& row : cases)
        EXPECT_EQ(entries.HoldsAuditEntry(row.event, row.start), row.found) << row.event << ": " << row.start;
}

// The last certificate that matches is found from the newest back, reading no older row.
TEST(RegisterQueries, TheLastMatchingCertificateIsReadFromTheNewestBack)
{
    const TemporaryDirectory directory;
    Register entries = Register::Load(directory / Register::FileName);
    // Recorded from oldest to newest, so DEISC00001 is the first one a search from the end comes
    // to.
    for (const char* chr : {"DEISA00001", "DEISB00001", "DEISA00002", "DEISB00002", "DEISC00001"})
        entries.AddIssued({chr, "DEDV1", "IS", "DG3", 100, 200, "ECDSA SHA-256", "", std::string(64, 'b'),
                           std::string("/") + chr, chr, {3000, "operator"}});
    // For DEISA the search passes DEISC00001 and DEISB00002, stops at DEISA00002 and never reaches
    // DEISA00001. Without a match it goes through all five.
    const struct {
        const char* holder;
        const char* last; // empty: none
        std::vector<std::string> read;
    } cases[] = {
        {"DEISA", "DEISA00002", {"DEISC00001", "DEISB00002", "DEISA00002"}},
        {"DEISC", "DEISC00001", {"DEISC00001"}},
        {"DEISD", "", {"DEISC00001", "DEISB00002", "DEISA00002", "DEISB00001", "DEISA00001"}},
    };
    for (const auto& row : cases) {
        std::vector<std::string> read;
        // The predicate notes each certificate it is asked about, which makes the order and the
        // extent of the search visible.
        const std::optional<IssuedCertificate> last = entries.LastIssued([&](const IssuedCertificate& certificate) {
            read.push_back(certificate.chr);
            return certificate.chr.rfind(row.holder, 0) == 0;
        });
        // No match gives an empty optional, shown as the empty text the table uses for none.
        EXPECT_EQ(last ? last->chr : std::string(), row.last) << row.holder;
        EXPECT_EQ(read, row.read) << row.holder;
    }
}
