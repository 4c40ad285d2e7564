/*
 * Drives the commands that keep and check a register of certificates, and edits the register's
 * SQLite file directly to see that the checks notice. The base fixture can list holders and run
 * raw SQL; a derived fixture first fills the register with issued, request and import rows. The
 * table-driven tampering tests copy the file while it is intact and put it back before each edit,
 * so the edits do not add up. Other tests cover list filters, importing folders, and registers
 * that are of an older form or unreadable.
 */
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "cli/CliRunner.h"

namespace {

// The issuing commands of the README example.
const char* const ExampleIssuing[] = {
    "cvca generate --algorithm 'ECDSA SHA-256' --key-size 'Brainpool P256R1' --out DECVCA",
    "dv generate --mnemonic DVTEST --serial 1 --dg3 --dg4 --out DV",
    "is generate --mnemonic ISTEST --serial 1 --out IS",
};

// Shared helpers for the register tests. Listed goes through the program, while Tamper goes around
// it, so a change made by Tamper leaves no audit entry of its own.
class RegisterCommand : public CliTest {
protected:
    // The holder references "register list --json" gives with the options.
    std::vector<std::string> Listed(const std::string& options) const
    {
        // ASSERT_EQ cannot be used in a function that returns a value, so a failed command is
        // recorded with EXPECT_EQ and the parse still runs. Output that is not JSON makes the
        // parse throw, which also fails the test.
        const Result result = Cli("register list --json " + options);
        EXPECT_EQ(result.status, 0) << options << '\n' << result.err;
        std::vector<std::string> holders;
        for (const auto& certificate : nlohmann::json::parse(result.out))
            holders.push_back(certificate["chr"]);
        // The order of the program's output is kept, so callers compare the order as well as the
        // names.
        return holders;
    }

    // Runs SQL on the register file with SQLite itself. The text may hold several statements
    // separated by semicolons, which sqlite3_exec runs in turn; the cases that swap two rows need
    // this. A failed ASSERT_EQ here leaves only this helper, not the calling test.
    void Tamper(const std::string& sql) const
    {
        sqlite3* database = nullptr;
        ASSERT_EQ(sqlite3_open(Path("halvern.register").c_str(), &database), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(database);
    }
};

// A trust point valid from a year ago and three DVs: one expired, one expiring in ten days
// and one valid for three months.
TEST_F(RegisterCommand, ListFiltersByRoleHolderAndExpiry)
{
    // The shell works out the dates with date when the command runs, so the periods stay relative
    // to today and the test does not age.
    ASSERT_EQ(Cli("cvca generate --out CVCA --effective $(date -d '-1 year' +%F) --expiry $(date -d '+1 year' +%F)")
                  .status,
              0);
    const char* const dvs[] = {
        "--mnemonic DVOLD --effective $(date -d '-60 days' +%F) --expiry $(date -d '-30 days' +%F) --out OLD",
        "--mnemonic DVSOON --effective $(date -d '-10 days' +%F) --expiry $(date -d '+10 days' +%F) --out SOON",
        "--mnemonic DVLATE --effective $(date +%F) --expiry $(date -d '+90 days' +%F) --out LATE",
    };
    for (const char* dv : dvs)
        ASSERT_EQ(Cli(std::string("dv generate --serial 1 ") + dv).status, 0) << dv;

    // Without options the rows come in the order they were issued: the trust point, then OLD, SOON
    // and LATE as in the table above.
    EXPECT_EQ(Listed(""), (std::vector<std::string>{"DECVCATEST1", "DEDVOLD1", "DEDVSOON1", "DEDVLATE1"}));
    // The role is matched without regard to case, and "dv" also covers the longer role text "DV
    // (domestic)".
    EXPECT_EQ(Listed("--role dv"), (std::vector<std::string>{"DEDVOLD1", "DEDVSOON1", "DEDVLATE1"}));
    EXPECT_EQ(Listed("--role CVCA"), std::vector<std::string>{"DECVCATEST1"});
    EXPECT_TRUE(Listed("--role is").empty());
    // The holder filter takes a part of the name in either case: "soon" finds DEDVSOON1.
    EXPECT_EQ(Listed("--holder soon"), std::vector<std::string>{"DEDVSOON1"});
    EXPECT_EQ(Listed("--expired"), std::vector<std::string>{"DEDVOLD1"});
    // SOON ends in 10 days and is inside the 20; LATE ends in 90 and is not. OLD ended 30 days ago
    // and is left out, since an expired certificate is no longer expiring.
    EXPECT_EQ(Listed("--expiring-within 20"), std::vector<std::string>{"DEDVSOON1"});
    // A limit of 100 days takes in both 10 and 90, but not the trust point, which has a year left.
    EXPECT_EQ(Listed("--expiring-within 100"), (std::vector<std::string>{"DEDVSOON1", "DEDVLATE1"}));
    EXPECT_EQ(Cli("register list --role root").status, 105); // CLI11's validation status

    const Result text = Cli("register list --role dv");
    EXPECT_NE(text.out.find("DEDVOLD1 DV (domestic), CAR DECVCATEST1"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("(expired)"), std::string::npos) << text.out;
    // The text form marks states by itself, with no expiry option given.
    EXPECT_NE(text.out.find("(expiring soon)"), std::string::npos) << text.out;
}

// A DV whose validity begins in ten days, as after a rollover, is listed as not yet valid,
// and its chain is not yet valid rather than invalid; the terminals of an AT hierarchy are
// listed by their role.
TEST_F(RegisterCommand, NotYetValidIsItsOwnStateAndTerminalsAreListedByType)
{
    // The trust point is valid today, so only the two certificates below it lie in the future. Its
    // type AT passes down the hierarchy, which is why "is generate" makes a terminal named
    // DEATTEST1.
    ASSERT_EQ(Cli("cvca generate --type AT --out CVCA --effective $(date -d '-1 year' +%F) --expiry $(date -d '+1 year' +%F)")
                  .status,
              0);
    ASSERT_EQ(Cli("dv generate --serial 1 --effective $(date -d '+10 days' +%F) --expiry $(date -d '+90 days' +%F) --out DV")
                  .status,
              0);
    ASSERT_EQ(Cli("is generate --effective $(date -d '+10 days' +%F) --out TERM").status, 0);

    EXPECT_EQ(Listed("--not-yet-valid"), (std::vector<std::string>{"DEDVTEST1", "DEATTEST1"}));
    EXPECT_EQ(Listed("--role at"), std::vector<std::string>{"DEATTEST1"});
    EXPECT_TRUE(Listed("--role st").empty());
    const Result text = Cli("register list --role dv");
    EXPECT_NE(text.out.find("(not yet valid)"), std::string::npos) << text.out;
    const auto rows = nlohmann::json::parse(Cli("register list --json").out);
    // Row 0 is the trust point and row 1 the DV, in order of issue.
    EXPECT_EQ(rows[0]["state"], "valid");
    EXPECT_EQ(rows[1]["state"], "not yet valid");

    const Result chain = Cli("verify CVCA.cvcert DV.cvcert TERM.cvcert");
    EXPECT_EQ(chain.status, 1);
    // The leading line break makes sure the verdict begins its own line. The status is still 1, so
    // a script that looks only at the status treats this chain as failed.
    EXPECT_NE(chain.out.find("\nchain not yet valid at "), std::string::npos) << chain.out;
    const auto json = nlohmann::json::parse(Cli("verify --json CVCA.cvcert DV.cvcert TERM.cvcert").out);
    EXPECT_EQ(json["valid"], false);
    // This flag is what separates a chain that has only to wait from a broken one; "valid" is
    // false for both.
    EXPECT_EQ(json["notYetValid"], true);
    // A broken link is not merely not yet valid.
    const auto broken = nlohmann::json::parse(Cli("verify --json DV.cvcert TERM.cvcert").out);
    EXPECT_EQ(broken["notYetValid"], false);
}

TEST_F(RegisterCommand, ShowTellsEverythingOnOneHolder)
{
    for (const char* command : ExampleIssuing)
        ASSERT_EQ(Cli(command).status, 0) << command;
    const auto shown = nlohmann::json::parse(Cli("register show --json DEDVTEST1").out);
    // Asserted before indexing, because operator[] on a const JSON array does not check its
    // bounds.
    ASSERT_EQ(shown["certificates"].size(), 1u);
    EXPECT_EQ(shown["certificates"][0]["car"], "DECVCATEST1");
    // The command was given the bare name DV, but the register holds the full path, so the file
    // can be found from another folder.
    EXPECT_EQ(shown["certificates"][0]["path"], Path("DV.cvcert"));
    EXPECT_EQ(shown["certificates"][0]["keyReference"], Path("DV.pkcs8"));
    EXPECT_EQ(shown["certificates"][0]["file"], "unchanged");
    ASSERT_EQ(shown["audit"].size(), 1u);
    EXPECT_EQ(shown["audit"][0]["event"], "issue");

    // The appended text changes the file's bytes but not its row, so the difference shows only
    // because the command looks at the file again.
    Shell("(echo changed >> DV.cvcert)");
    EXPECT_NE(Cli("register show DEDVTEST1").out.find("(changed)"), std::string::npos);
    // The row outlives its file: the holder is still shown, now marked as missing.
    Shell("rm DV.cvcert");
    EXPECT_NE(Cli("register show DEDVTEST1").out.find("(missing)"), std::string::npos);
    const Result unknown = Cli("register show DEDVTEST9");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("DEDVTEST9"), std::string::npos);
}

// A hierarchy made before the register: its folder is taken in once.
TEST_F(RegisterCommand, ImportTakesInAFolderMadeByTheReadmeExample)
{
    // The commands run inside the subfolder and so make a register there. It is removed
    // afterwards, leaving only the files, while the register of the test's own folder starts
    // without these certificates.
    Shell("mkdir before");
    for (const char* command : ExampleIssuing)
        ASSERT_EQ(Shell("cd before && '" KESTRUM_CLI "' " + std::string(command)).status, 0) << command;
    Shell("rm before/halvern.register");

    const Result first = Cli("register import before");
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("3 certificates taken into the register, 0 already there"), std::string::npos)
        << first.out;
    const auto listed = nlohmann::json::parse(Cli("register list --json").out);
    ASSERT_EQ(listed.size(), 3u);
    const std::set<std::string> roles{listed[0]["role"], listed[1]["role"], listed[2]["role"]};
    EXPECT_EQ(roles, (std::set<std::string>{"CVCA", "DV (domestic)", "IS"}));
    // A result of 0 from rfind with position 0 means that the text begins with the prefix. Each
    // certificate must therefore have been matched with a key file in the imported folder.
    for (const auto& certificate : listed)
        EXPECT_EQ(certificate["keyReference"].get<std::string>().rfind(Path("before/"), 0), 0u) << certificate;

    // A second import of the same folder adds no rows: the three certificates are recognised and
    // only counted.
    const Result again = Cli("register import before");
    EXPECT_NE(again.out.find("0 certificates taken into the register, 3 already there"), std::string::npos)
        << again.out;
    EXPECT_EQ(Cli("audit verify").status, 0);
    EXPECT_EQ(Cli("register import missing").status, 1);
}

// Only what verifies with its issuer, found in the folder or the register, is recorded; the
// rest is named with the reason, and an entry that cannot be read is skipped with a note.
TEST_F(RegisterCommand, ImportRecordsOnlyCertificatesThatVerify)
{
    Shell("mkdir before");
    for (const char* command : ExampleIssuing)
        ASSERT_EQ(Shell("cd before && '" KESTRUM_CLI "' " + std::string(command)).status, 0) << command;
    // The hierarchy is split so that low holds a terminal without its issuer, and top holds the
    // trust point and the DV. The link named loop points to itself, so following it fails.
    Shell("rm before/halvern.register && mkdir top low && cp before/DECVCA.cvcert before/DV.cvcert top/ && "
          "cp before/IS.cvcert low/ && ln -s loop before/loop");
    std::string dv = ReadText(Path("before/DV.cvcert"));
    // The signature stands last in a certificate, so flipping the lowest bit of the final byte
    // spoils it and leaves the holder and issuer names as they were.
    dv.back() = static_cast<char>(dv.back() ^ 0x01);
    std::ofstream(Path("before/FORGED_DV.cvcert"), std::ios::binary) << dv;
    std::string is = ReadText(Path("before/IS.cvcert"));
    // Offset 8 is the digit at the end of DEISTEST1, which becomes DEISTEST2. The length fields
    // stay right and the file still decodes, but the signature covers the name and no longer fits.
    is[is.find("DEISTEST1") + 8] = '2';
    std::ofstream(Path("before/FORGED_IS.cvcert"), std::ios::binary) << is;

    struct Case {
        const char* folder;
        int status;
        std::vector<std::string> said; // lines of the output, in this order
    };
    // The order of the cases matters. The first import of low is refused because the DV is
    // unknown; importing top records the DV; the same low then succeeds with the issuer taken from
    // the register. In the last case the three genuine certificates count as already there,
    // although they now come from another folder.
    const Case cases[] = {
        {"low", 1,
         {"refused low/IS.cvcert: no certificate of its issuer DEDVTEST1 is in the folder or the register",
          "0 certificates taken into the register, 0 already there, 1 refused, 0 other files"}},
        {"top", 0, {"added top/DECVCA.cvcert", "added top/DV.cvcert", "2 certificates taken into the register"}},
        {"low", 0, {"added low/IS.cvcert", "1 certificates taken into the register, 0 already there, 0 refused"}},
        {"before", 1,
         {"refused before/FORGED_DV.cvcert: the certificate of DEDVTEST1 does not verify with its issuer DECVCATEST1",
          "refused before/FORGED_IS.cvcert: the certificate of DEISTEST2 does not verify with its issuer DEDVTEST1",
          "0 certificates taken into the register, 3 already there, 2 refused, 8 other files"}},
    };
    for (const Case& c : cases) {
        const Result result = Cli(std::string("register import ") + c.folder);
        EXPECT_EQ(result.status, c.status) << c.folder << '\n' << result.out << result.err;
        std::size_t at = 0;
        for (const std::string& line : c.said) {
            // Each search starts where the last line was found, which enforces the order. Once a
            // line is missing, the position is npos and the later lines of that case fail too.
            at = result.out.find(line, at);
            EXPECT_NE(at, std::string::npos) << c.folder << ": " << line << '\n' << result.out;
        }
    }
    // The note goes to the error output, so the folder is imported once more to read it; that
    // repeat must add no rows, as the size check below confirms.
    EXPECT_NE(Cli("register import before").err.find("note: skipped before/loop: Too many levels of symbolic links"),
              std::string::npos);
    const auto listed = nlohmann::json::parse(Cli("register list --json").out);
    ASSERT_EQ(listed.size(), 3u);
    for (const auto& certificate : listed)
        EXPECT_EQ(certificate["path"].get<std::string>().find("FORGED"), std::string::npos) << certificate;
    EXPECT_EQ(Cli("audit verify").status, 0);
}

// One change to the register file and the text audit verify must answer with. How strictly the
// text is matched is up to the test that uses it.
struct Tampering {
    const char* sql;
    const char* named;
};

TEST_F(RegisterCommand, AuditVerifyNamesTheFirstBadEntry)
{
    for (const char* command : ExampleIssuing)
        ASSERT_EQ(Cli(command).status, 0) << command;
    const Result intact = Cli("audit verify");
    EXPECT_EQ(intact.status, 0) << intact.out << intact.err;
    // The whole file is kept as bytes while it is intact, to be written back before each change.
    const std::string original = ReadText(Path("halvern.register"));

    // An altered entry is named itself. With entry 2 deleted, entry 3 is named, the first that no
    // longer follows its predecessor. The swap of 1 and 2 goes by way of the spare number 9, so
    // two rows never share a sequence; entry 1 then holds the DV's issue and is named.
    const Tampering tamperings[] = {
        {"UPDATE audit SET detail = 'nothing' WHERE sequence = 2", "audit entry 2 (issue DEDVTEST1)"},
        {"DELETE FROM audit WHERE sequence = 2", "audit entry 3 (issue DEISTEST1)"},
        {"UPDATE audit SET sequence = 9 WHERE sequence = 1; UPDATE audit SET sequence = 1 WHERE sequence = 2;"
         "UPDATE audit SET sequence = 2 WHERE sequence = 9",
         "audit entry 1 (issue DEDVTEST1)"},
    };
    for (const Tampering& tampering : tamperings) {
        std::ofstream(Path("halvern.register"), std::ios::binary) << original;
        Tamper(tampering.sql);
        const Result result = Cli("audit verify");
        EXPECT_EQ(result.status, 1) << tampering.sql;
        // The finding must open the output, not merely occur in it.
        EXPECT_EQ(result.out.rfind(tampering.named, 0), 0u) << tampering.sql << '\n' << result.out;
    }
}

// The README example with a request written and checked and a key imported: issued rows 1-4
// (DECVCATEST1, DEDVTEST1, DEISTEST1, DEISTEST2), requests rows 1-2 and imports row 1.
class TamperedRegister : public RegisterCommand {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, since the commands below run in its test
        // folder.
        RegisterCommand::SetUp();
        for (const char* command : ExampleIssuing)
            ASSERT_EQ(Cli(command).status, 0) << command;
        // The request is recorded twice, once when written and once when checked, which gives the
        // two requests rows for DEISTEST2. Serial 2 gives that name, and --yes answers the
        // question that would otherwise wait for input. The certificate issued from the request
        // becomes issued row 4.
        for (const char* command : {"is request --serial 2 --out ISREQ",
                                    "is from-request ISREQ_Req.cvcert --previous IS.cvcert --out ISREQ.cvcert --yes",
                                    "is import-key IS.pkcs8"})
            ASSERT_EQ(Cli(command).status, 0) << command;
    }
};

// Whatever is changed in the register file, in any table, audit verify fails and names it: the
// schema's objects when the file is refused, else the table and row or the audit entry.
TEST_F(TamperedRegister, AuditVerifyNamesEveryKindOfChange)
{
    // Without this check a register that already failed would let every case below pass for the
    // wrong reason.
    const Result intact = Cli("audit verify");
    ASSERT_EQ(intact.status, 0) << intact.out << intact.err;
    const std::string original = ReadText(Path("halvern.register"));
    // The cases change, remove, add and swap rows in each table that holds records. The added
    // issued row 5 copies row 3, so its values look plausible and only the lack of an audit entry
    // gives it away. Where a whole table is emptied, its first row is named. Cutting the newest
    // audit entry leaves an unbroken log, and shows only because the head still counts one more.
    const Tampering tamperings[] = {
        {"CREATE TRIGGER evil AFTER INSERT ON audit BEGIN DELETE FROM issued WHERE chr LIKE '%EVIL%'; END",
         "it holds the trigger \"evil\", which a register does not have"},
        {"CREATE VIEW everything AS SELECT * FROM issued", "it holds the view \"everything\""},
        {"DROP TABLE requests; CREATE TABLE requests (id INTEGER PRIMARY KEY, chr TEXT, path TEXT, sha256 TEXT,"
         " checks TEXT, decision TEXT, time INTEGER, user TEXT)",
         "its table \"requests\" is not as the register makes it"},
        {"UPDATE issued SET path = '/elsewhere' WHERE id = 2", "issued row 2 (DEDVTEST1): it was changed"},
        {"DELETE FROM issued WHERE id = 2", "issued row 2 (DEDVTEST1): it was removed"},
        {"INSERT INTO issued SELECT 5, 'DEEVIL1', car, role, rights, effective, expiry, algorithm, key_reference,"
         " sha256, path, bytes, time, user FROM issued WHERE id = 3",
         "issued row 5 (DEEVIL1): no audit entry tells of it"},
        {"UPDATE issued SET id = 9 WHERE id = 1; UPDATE issued SET id = 1 WHERE id = 2;"
         "UPDATE issued SET id = 2 WHERE id = 9",
         "issued row 1 (DEDVTEST1): it was changed"},
        {"DELETE FROM issued", "issued row 1 (DECVCATEST1): it was removed"},
        {"UPDATE requests SET decision = 'declined' WHERE id = 2", "requests row 2 (DEISTEST2): it was changed"},
        {"DELETE FROM requests WHERE id = 1", "requests row 1 (DEISTEST2): it was removed"},
        {"INSERT INTO requests VALUES (3, 'DEEVIL1', '/evil', 'x', '', 'accepted', 1, 'x')",
         "requests row 3 (DEEVIL1): no audit entry tells of it"},
        {"UPDATE requests SET id = 9 WHERE id = 1; UPDATE requests SET id = 1 WHERE id = 2;"
         "UPDATE requests SET id = 2 WHERE id = 9",
         "requests row 1 (DEISTEST2): it was changed"},
        {"DELETE FROM requests", "requests row 1 (DEISTEST2): it was removed"},
        {"UPDATE imports SET path = '/elsewhere'", "imports row 1: it was changed since audit entry"},
        {"INSERT INTO imports VALUES (2, 'private key', '', '/evil', 'x', 1, 'x')",
         "imports row 2: no audit entry tells of it"},
        {"UPDATE imports SET id = 2", "imports row 1: it was removed or its id changed"},
        {"DELETE FROM imports", "imports row 1: it was removed"},
        {"UPDATE audit SET detail = 'nothing' WHERE sequence = 2", "audit entry 2 (issue DEDVTEST1)"},
        {"DELETE FROM audit", "audit log: it ends at entry 0, but the register's head counts"},
        {"DELETE FROM audit WHERE sequence = (SELECT max(sequence) FROM audit)", "audit log: it ends at entry"},
    };
    for (const Tampering& tampering : tamperings) {
        std::ofstream(Path("halvern.register"), std::ios::binary) << original;
        Tamper(tampering.sql);
        const Result result = Cli("audit verify");
        EXPECT_EQ(result.status, 1) << tampering.sql;
        // Both streams are searched together, because a refused file and a changed row need not be
        // reported on the same one.
        EXPECT_NE((result.out + result.err).find(tampering.named), std::string::npos)
            << tampering.sql << '\n' << result.out << result.err;
    }
}

// A trigger planted in the register never runs: every command refuses the register, naming the
// trigger, and leaves the file as it is.
TEST_F(TamperedRegister, APlantedTriggerStopsEveryCommand)
{
    Tamper("CREATE TRIGGER evil AFTER INSERT ON audit BEGIN DELETE FROM issued WHERE chr LIKE '%EVIL%'; END");
    // Read after the trigger is in place, so the comparison at the end shows that the refused
    // commands wrote nothing to the file.
    const std::string planted = ReadText(Path("halvern.register"));
    // One command reads and one issues. The second would add an audit entry and so fire the
    // trigger, which would delete the row of DEEVIL1, the very certificate being issued.
    for (const char* command : {"register show DEISTEST1", "dv generate --mnemonic EVIL --serial 1 --out EVIL"}) {
        const Result result = Cli(command);
        EXPECT_EQ(result.status, 1) << command;
        EXPECT_NE(result.err.find("halvern.register: the file is no register as the program writes it: it holds the "
                                  "trigger \"evil\""),
                  std::string::npos)
            << command << '\n' << result.err;
    }
    EXPECT_FALSE(Exists("EVIL.cvcert"));
    EXPECT_EQ(ReadText(Path("halvern.register")), planted);
}

// audit verify tells the count and the last hash, which a copy of them kept elsewhere compares
// against: a tail cut together with the head is seen so.
TEST_F(TamperedRegister, AuditVerifyShowsTheCountAndTheLastHash)
{
    std::string last;
    std::string count;
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(Path("halvern.register").c_str(), &database), SQLITE_OK);
    sqlite3_stmt* row = nullptr;
    // The inner query picks the hash of the entry with the highest sequence, so one row gives both
    // values to compare with the program's output.
    sqlite3_prepare_v2(database, "SELECT count(*), (SELECT hash FROM audit ORDER BY sequence DESC LIMIT 1) FROM audit",
                       -1, &row, nullptr);
    ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
    // The text belongs to the statement and is freed by sqlite3_finalize, so both columns are
    // copied into strings before that call.
    count = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    last = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
    sqlite3_finalize(row);
    sqlite3_close(database);
    const Result result = Cli("audit verify");
    // The count stands in the sentence twice, as the number of entries and as the number of the
    // last one; the two agree because entries are numbered from 1 without gaps. The whole output
    // is compared, line break included.
    EXPECT_EQ(result.out, "the audit log of " + count + " entries is intact; the last, entry " + count +
                              ", has the hash " + last + "\n");
}

// A register written before its rows were covered still opens; reading leaves the file as it
// is, and the next operation writes it in the new form with the upgrade in its audit.
TEST_F(RegisterCommand, AFirstFormRegisterOpensAndIsWrittenAnewByTheNextOperation)
{
    Shell("cp '" KESTRUM_TEST_DATA "/register/form0.register' halvern.register");
    const std::string before = ReadText(Path("halvern.register"));
    const Result read = Cli("audit verify");
    EXPECT_EQ(read.status, 0) << read.out << read.err;
    EXPECT_EQ(read.out.rfind("the audit log of 14 entries is intact", 0), 0u) << read.out;
    EXPECT_EQ(Cli("register list").status, 0);
    // Both reading commands have run by now, and neither may have converted the file.
    EXPECT_EQ(ReadText(Path("halvern.register")), before);

    // The register holds the trust point's holder reference already: issuing it again is asked.
    ASSERT_EQ(Cli(std::string(ExampleIssuing[0]) + " --yes").status, 0);
    const Result written = Cli("audit verify");
    EXPECT_EQ(written.status, 0) << written.out << written.err;
    // Only the first digit of the count is fixed: the log held 14 entries before, so 15 or 16
    // would both match.
    EXPECT_EQ(written.out.rfind("the audit log of 1", 0), 0u) << written.out;
    const auto shown = nlohmann::json::parse(Cli("register show --json DEISREQ1").out);
    ASSERT_FALSE(shown["audit"].empty());
    // Issuing the trust point does not concern DEISREQ1, so an upgrade entry at the end of its
    // history shows that the rewrite covered the older rows too.
    EXPECT_EQ(shown["audit"].back()["event"], "upgrade");
    // The same kind of change as in the other tampering tests, now on a row written in the old
    // form: after the upgrade it is noticed, and the message names the upgrade as the entry that
    // covers the row.
    Tamper("UPDATE issued SET path = '/elsewhere' WHERE id = 1");
    const Result tampered = Cli("audit verify");
    EXPECT_EQ(tampered.status, 1);
    EXPECT_EQ(tampered.out.rfind("issued row 1 (DECVCATEST1): it was changed since audit entry 8 (upgrade", 0), 0u)
        << tampered.out;
}

// A register that is no database stops every command and is named; it stays as it is.
TEST_F(RegisterCommand, AnUnreadableRegisterIsNamedAndStays)
{
    Shell("(echo 'no database' > halvern.register)");
    // The list mixes reading, checking and issuing; even state, which only shows the next values,
    // must fail rather than answer without the register.
    for (const char* command : {"register list", "audit verify", "cvca generate --out CVCA", "state"}) {
        const Result result = Cli(command);
        EXPECT_EQ(result.status, 1) << command;
        EXPECT_NE(result.err.find("halvern.register"), std::string::npos) << command << '\n' << result.err;
    }
    // The refusal has to come before the certificate is written, or a file would exist that no
    // register tells of.
    EXPECT_FALSE(Exists("CVCA.cvcert"));
    // The line break at the end is the one echo adds.
    EXPECT_EQ(ReadText(Path("halvern.register")), "no database\n");
}

} // namespace
