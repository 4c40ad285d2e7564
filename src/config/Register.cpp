/*
 * Keeps a register of issued certificates, received requests and imported files in an in-memory
 * SQLite database, beside an audit log whose entries are chained by SHA-256 hashes. Load reads the
 * file and FromImage turns its bytes into a database, after checking the schema and upgrading the
 * first form; Image gives the bytes back for writing out. An added row goes into its table first
 * and is then read back and hashed, so that its audit entry can record that hash. AddEntry links
 * each entry to the one before it and updates the head. VerifyAudit walks the same chain, rows and
 * head again and reports the first disagreement.
 */
#include "config/Register.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <stdexcept>

#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/FileLimits.h"
#include "files/WholeFile.h"
#include "config/SqlStatement.h"
#include "keys/Sha256.h"

const char* const Register::FileName = "halvern.register";

namespace {

// SchemaDifference compares this text with the statement SQLite stored in the file, so even a
// changed space or column order makes existing registers be refused. A change here needs a new
// form and an upgrade to it.
const char* const IssuedTable =
    "CREATE TABLE issued ("
    " id INTEGER PRIMARY KEY, chr TEXT NOT NULL, car TEXT NOT NULL, role TEXT NOT NULL, rights TEXT NOT NULL,"
    " effective INTEGER NOT NULL, expiry INTEGER NOT NULL, algorithm TEXT NOT NULL, key_reference TEXT NOT NULL,"
    " sha256 TEXT NOT NULL, path TEXT NOT NULL, bytes BLOB NOT NULL, time INTEGER NOT NULL, user TEXT NOT NULL)";
const char* const RequestsTable =
    "CREATE TABLE requests ("
    " id INTEGER PRIMARY KEY, chr TEXT NOT NULL, path TEXT NOT NULL, sha256 TEXT NOT NULL, checks TEXT NOT NULL,"
    " decision TEXT NOT NULL, time INTEGER NOT NULL, user TEXT NOT NULL)";
const char* const ImportsTable =
    "CREATE TABLE imports ("
    " id INTEGER PRIMARY KEY, kind TEXT NOT NULL, chr TEXT NOT NULL, path TEXT NOT NULL, sha256 TEXT NOT NULL,"
    " time INTEGER NOT NULL, user TEXT NOT NULL)";
// Needed to recognise a file of the first form before it is upgraded; its entries have no
// row_table, row_id and row_hash.
const char* const FirstAuditTable =
    "CREATE TABLE audit ("
    " sequence INTEGER PRIMARY KEY, time INTEGER NOT NULL, user TEXT NOT NULL, event TEXT NOT NULL,"
    " subject TEXT NOT NULL, detail TEXT NOT NULL, previous TEXT NOT NULL, hash TEXT NOT NULL)";
const char* const AuditTable =
    "CREATE TABLE audit ("
    " sequence INTEGER PRIMARY KEY, time INTEGER NOT NULL, user TEXT NOT NULL, event TEXT NOT NULL,"
    " subject TEXT NOT NULL, detail TEXT NOT NULL, previous TEXT NOT NULL, hash TEXT NOT NULL,"
    " row_table TEXT NOT NULL, row_id INTEGER NOT NULL, row_hash TEXT NOT NULL)";
// The number of audit entries and the last one's hash.
const char* const HeadTable =
    "CREATE TABLE head (id INTEGER PRIMARY KEY CHECK (id = 1), entries INTEGER NOT NULL, last TEXT NOT NULL)";

// The statements that make each form of the register; a file keeps its form in the
// database header's user_version.
const std::vector<const char*> Forms[] = {
    {IssuedTable, RequestsTable, ImportsTable, FirstAuditTable},
    {IssuedTable, RequestsTable, ImportsTable, AuditTable, HeadTable},
};
// Both the index into Forms and the user_version of a register written now. The first form is 0,
// which is also the user_version SQLite gives a database that never set one.
constexpr int CurrentForm = 1;
// Must carry the same number as CurrentForm, or the next load checks the file against the wrong
// form.
const char* const MarkCurrentForm = "PRAGMA user_version = 1";

// The tables whose rows audit entries tell of; each has the columns id and chr.
const char* const RowTables[] = {"issued", "requests", "imports"};

// The first form's audit entries become the current form's, telling of no row.
const char* const FromFirstForm[] = {
    "ALTER TABLE audit RENAME TO first_audit",
    AuditTable,
    HeadTable,
    "INSERT INTO audit SELECT sequence, time, user, event, subject, detail, previous, hash, '', 0, '' "
    "FROM first_audit",
    "DROP TABLE first_audit",
    "INSERT INTO head SELECT 1, count(*), coalesce((SELECT hash FROM audit ORDER BY sequence DESC LIMIT 1), '') "
    "FROM audit",
    MarkCurrentForm,
};

// IssuedRowOf reads these columns by position, 0 for chr to 12 for user, so the two must change
// together.
const char* const IssuedSelection = "SELECT chr, car, role, rights, effective, expiry, algorithm, key_reference, "
                                    "sha256, path, bytes, time, user FROM issued";

// The order is shared by ReadEntry, which reads by position, and by AddEntry, which binds ?1 to
// ?11 in the same order.
const char* const AuditColumns =
    "sequence, time, user, event, subject, detail, previous, hash, row_table, row_id, row_hash";

// The length in front keeps neighbouring fields apart: "ab" and "c" give "2:ab1:c", while "a" and
// "bc" give "1:a2:bc". Without it both pairs would hash alike.
void AppendField(std::string& text, const std::string& field)
{
    text += std::to_string(field.size()) + ":" + field;
}

// The content an entry's hash covers: every field but the hash, each with its length. The row
// an entry tells of comes last, and only when there is one, so that the entries of the first
// form keep their hashes.
std::string CanonicalContent(const AuditEntry& entry)
{
    // The order and form of the fields are fixed by the hashes already stored: a change here would
    // make VerifyAudit report existing entries as changed.
    std::string text;
    for (const std::string& field : {std::to_string(entry.sequence), std::to_string(entry.stamp.time), entry.stamp.user,
                                     entry.event, entry.subject, entry.detail, entry.previous})
        AppendField(text, field);
    // One filled field is enough to include all three, so a row reference that was partly blanked
    // still changes the hash. For row 7 of issued the text gains "6:issued1:7" and then the row's
    // hash with its length.
    if (!entry.rowTable.empty() || entry.rowId != 0 || !entry.rowHash.empty())
        for (const std::string& field : {entry.rowTable, std::to_string(entry.rowId), entry.rowHash})
            AppendField(text, field);
    return text;
}

// The positions are those of AuditColumns; columns 1 and 2 together make the stamp.
AuditEntry ReadEntry(const SqlStatement& row)
{
    return {row.Int(0), {row.Int(1), row.Text(2)}, row.Text(3), row.Text(4), row.Text(5), row.Text(6),
            row.Text(7), row.Text(8), row.Int(9), row.Text(10)};
}

// A row of one of the RowTables as it is stored: its holder reference for the findings and the
// SHA-256 of its table's name and every column.
struct StoredRow {
    // Used for naming the row in findings; the hash covers the reference separately, as one of the
    // row's columns.
    std::string chr;
    std::string hash;
};

// Expects a statement that selects id, chr and then *, as ReadRows builds it.
StoredRow ReadRow(const char* table, const SqlStatement& row)
{
    std::string content;
    // The table's name goes in first, so that equal columns in two tables do not give the same
    // hash.
    AppendField(content, table);
    // Columns 0 and 1 are the id and chr selected in front, and * yields them again, so the id is
    // hashed too. An imports row has 2 + 7 columns, of which 2 to 8 are hashed.
    for (int column = 2; column < row.Columns(); ++column)
        AppendField(content, row.Tagged(column));
    return {row.Text(1), Sha256Hex(content)};
}

// The rows of table by id, or the one row of the id given.
std::map<std::int64_t, StoredRow> ReadRows(sqlite3* database, const char* table,
                                           std::optional<std::int64_t> id = std::nullopt)
{
    // A table name cannot be a bound parameter in SQL, so it is joined into the text; the callers
    // pass fixed names of the register's own tables. The id is bound.
    SqlStatement rows(database, (std::string("SELECT id, chr, * FROM ") + table + (id ? " WHERE id = ?1" : "") +
                                 " ORDER BY id")
                                    .c_str());
    if (id)
        rows.Bind(1, *id);
    std::map<std::int64_t, StoredRow> result;
    while (rows.Step() == SQLITE_ROW)
        result.emplace(rows.Int(0), ReadRow(table, rows));
    return result;
}

// Gives for example "issued row 7 (DETEST00001)", or just "issued row 7" when the holder reference
// is empty.
std::string RowName(const std::string& table, std::int64_t id, const std::string& chr)
{
    return table + " row " + std::to_string(id) + (chr.empty() ? "" : " (" + chr + ")");
}

using StoredRows = std::map<std::string, std::map<std::int64_t, StoredRow>>;

// The row the entry tells of must be there as it was recorded. It is taken out of rows, so that
// the rows left at the end are those no entry tells of.
Fault CheckRow(StoredRows& rows, const AuditEntry& entry, const std::string& name)
{
    // Entries made by AddEvent, and those taken over from the first form, tell of no row.
    if (entry.rowTable.empty())
        return {};
    // An unknown table name yields a new empty map here, so such an entry ends in the finding
    // below that its row was removed.
    std::map<std::int64_t, StoredRow>& table = rows[entry.rowTable];
    const auto found = table.find(entry.rowId);
    if (found == table.end())
        return Fault(RowName(entry.rowTable, entry.rowId, entry.subject) + ": it was removed or its id changed (" +
                     name + " tells of it)");
    if (found->second.hash != entry.rowHash)
        return Fault(RowName(entry.rowTable, entry.rowId, found->second.chr) + ": it was changed since " + name +
                     " recorded it");
    // Since the row is gone from the map now, a second entry telling of the same row would be
    // reported as a removed row. A row may therefore have one entry only.
    table.erase(found);
    return {};
}

// The head must count the entries and hold the last one's hash.
Fault CheckHead(sqlite3* database, std::int64_t entries, const std::string& last)
{
    SqlStatement head(database, "SELECT entries, last FROM head");
    if (head.Step() != SQLITE_ROW)
        return Fault("audit log: the register's head, which counts the entries, was removed");
    // This finds what the chain alone cannot: with the last of five entries removed, the other
    // four still link up, but the head says 5.
    if (head.Int(0) != entries || head.Text(1) != last)
        return Fault("audit log: it ends at entry " + std::to_string(entries) + ", but the register's head counts " +
                     std::to_string(head.Int(0)) + " entries ending in " + head.Text(1) +
                     " (entries were removed from the end, or the head was changed)");
    if (head.Step() != SQLITE_DONE)
        return Fault("audit log: the register holds a second head");
    return {};
}

// What sqlite_master holds of one object.
struct SchemaObject {
    std::string type;
    std::string table;
    std::string sql;
    bool operator==(const SchemaObject& other) const
    {
        return type == other.type && table == other.table && sql == other.sql;
    }
};

// The objects of the database; failure is thrown when they cannot be read.
std::map<std::string, SchemaObject> SchemaOf(sqlite3* database, const std::string& failure)
{
    SqlStatement rows(database, "SELECT name, type, tbl_name, sql FROM sqlite_master");
    std::map<std::string, SchemaObject> objects;
    int step = SQLITE_ERROR;
    while ((step = rows.Step()) == SQLITE_ROW)
        objects[rows.Text(0)] = {rows.Text(1), rows.Text(2), rows.Text(3)};
    // The loop also stops on a read error; only SQLITE_DONE shows that the list of objects is
    // complete.
    if (step != SQLITE_DONE)
        throw std::runtime_error(failure);
    return objects;
}

// Built from the byte range, so zero bytes inside a certificate are kept.
std::string Blob(const SqlStatement& row, int column)
{
    const ByteString bytes = row.Blob(column);
    return std::string(bytes.begin(), bytes.end());
}

// The certificate of the row a statement that selects IssuedSelection's columns stands on.
IssuedCertificate IssuedRowOf(const SqlStatement& row)
{
    return {row.Text(0), row.Text(1), row.Text(2), row.Text(3), row.Int(4), row.Int(5), row.Text(6),
            row.Text(7), row.Text(8), row.Text(9), Blob(row, 10), {row.Int(11), row.Text(12)}};
}

// The certificates of a statement that selects IssuedSelection's columns.
std::vector<IssuedCertificate> ReadIssued(SqlStatement& rows)
{
    std::vector<IssuedCertificate> result;
    while (rows.Step() == SQLITE_ROW)
        result.push_back(IssuedRowOf(rows));
    return result;
}

// SQLite settings for a database file that anyone may have written: no triggers or views run,
// functions with side effects stay out of the schema, and nothing may write the schema or the
// file's pages directly.
const int SafeSettings[][2] = {
    {SQLITE_DBCONFIG_DEFENSIVE, 1},      {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
    {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0}, {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
    {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
};

// The caller owns the database returned and must close it. The settings are in place before any
// content of a file is loaded into it.
sqlite3* OpenMemory()
{
    sqlite3* database = nullptr;
    bool open = sqlite3_open(":memory:", &database) == SQLITE_OK;
    // After the first failure the remaining settings are skipped, because open stays false.
    for (const auto& setting : SafeSettings)
        open = open && sqlite3_db_config(database, setting[0], setting[1], nullptr) == SQLITE_OK;
    if (!open) {
        // SQLite may hand out a handle even when opening fails, so it is closed here too; closing
        // a null handle does nothing.
        sqlite3_close(database);
        throw std::runtime_error("the register cannot be opened in memory");
    }
    return database;
}

// The objects a register of the form holds, as SQLite keeps them once made.
std::map<std::string, SchemaObject> SchemaOfForm(int form)
{
    // The reference is made by running the form's own statements in the same SQLite library, so
    // stored texts are compared with stored texts and not with the C++ strings.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> reference(OpenMemory(), sqlite3_close);
    const char* const failure = "the register cannot be made in memory";
    for (const char* statement : Forms[form])
        if (sqlite3_exec(reference.get(), statement, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(failure);
    return SchemaOf(reference.get(), failure);
}

// Why the objects differ from those of the form, or nothing.
Fault SchemaDifference(const std::map<std::string, SchemaObject>& objects, int form)
{
    // The first loop finds objects that are foreign or altered, the second those that are missing.
    // Both are needed, as a file could lack a table and have nothing else wrong.
    const std::map<std::string, SchemaObject> expected = SchemaOfForm(form);
    for (const auto& [name, object] : objects) {
        const auto found = expected.find(name);
        if (found == expected.end())
            return Fault("it holds the " + object.type + " \"" + name + "\", which a register does not have");
        if (!(found->second == object))
            return Fault("its " + object.type + " \"" + name + "\" is not as the register makes it");
    }
    for (const auto& [name, object] : expected)
        if (objects.count(name) == 0)
            return Fault("its " + object.type + " \"" + name + "\" is missing");
    return {};
}

} // namespace

// Names the effective user, whose rights the process runs with. Without an account entry the
// number stands in, such as "1000". The name is copied at once, because getpwuid returns storage
// that a later call may overwrite.
RegisterStamp StampNow()
{
    const uid_t uid = ::geteuid();
    const passwd* account = ::getpwuid(uid);
    return {static_cast<std::int64_t>(std::time(nullptr)), account ? account->pw_name : std::to_string(uid)};
}

void Register::Close::operator()(sqlite3* database) const
{
    // sqlite3_close refuses while statements are still open on the database, so no SqlStatement
    // may outlive its Register.
    sqlite3_close(database);
}

// Takes over the handle, which Close releases with the object.
Register::Register(sqlite3* database) : m_database(database) {}
Register::Register(Register&&) noexcept = default;
Register& Register::operator=(Register&&) noexcept = default;
Register::~Register() = default;

Register Register::Load(const std::string& path)
{
    struct stat status {};
    // Only a file that does not exist starts a new register. Other failures of stat go on to the
    // read below, whose reason is then thrown.
    if (::stat(path.c_str(), &status) != 0 && errno == ENOENT)
        return FromImage("", path);
    ByteString bytes;
    if (const Fault unread = ReadWholeFileFault(path, FileLimit::Register, bytes))
        throw std::runtime_error(unread.Reason());
    // An empty image means a new register to FromImage, so an emptied file has to be stopped here;
    // otherwise the loss of its content would pass for a first start.
    if (bytes.empty())
        throw std::runtime_error(path + ": the register is empty");
    return FromImage(std::string(bytes.begin(), bytes.end()), path);
}

// An empty image makes a new register of the current form. The name serves the messages only; no
// file is opened here.
Register Register::FromImage(const std::string& image, const std::string& name)
{
    Register result(OpenMemory());
    if (image.empty()) {
        for (const char* statement : Forms[CurrentForm])
            result.Execute(statement);
        // AddEntry updates the head but never inserts it, so its one row must exist from the
        // start. Zero entries and an empty hash are what CheckHead expects of an empty log.
        result.Execute("INSERT INTO head VALUES (1, 0, '')");
        result.Execute(MarkCurrentForm);
        return result;
    }
    // The copy must come from SQLite's own allocator, because the flags below let SQLite enlarge
    // the buffer as rows are added and free it on closing.
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
    if (!copy)
        throw std::runtime_error(name + ": the register does not fit in memory");
    std::memcpy(copy, image.data(), image.size());
    // From this call on SQLite owns the copy, also when the call fails, so the error path must not
    // free it.
    if (sqlite3_deserialize(result.m_database.get(), "main", copy, static_cast<sqlite3_int64>(image.size()),
                            static_cast<sqlite3_int64>(image.size()),
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) != SQLITE_OK)
        throw std::runtime_error(name + ": the register cannot be read");
    // The check comes first because the upgrade relies on the tables being exactly those of the
    // first form.
    if (result.CheckSchema(name) < CurrentForm)
        result.Upgrade();
    return result;
}

// The schema is checked before any statement reads a table: the objects must be exactly those
// of the form the file names, and the pages must hold together. Gives the form.
int Register::CheckSchema(const std::string& name) const
{
    const std::string damaged = name + ": the file is no register or is damaged";
    SqlStatement version(m_database.get(), "PRAGMA user_version");
    if (version.Step() != SQLITE_ROW)
        throw std::runtime_error(damaged);
    const std::int64_t form = version.Int(0);
    // The number comes from the file and becomes an index into Forms, so its range is checked
    // before it is used. Only 0 and 1 pass.
    if (form < 0 || form > CurrentForm)
        throw std::runtime_error(name + ": the register is of an unknown form (" + std::to_string(form) +
                                 "), perhaps written by a newer version of the program");
    if (const Fault difference =
            SchemaDifference(SchemaOf(m_database.get(), damaged), static_cast<int>(form)))
        throw std::runtime_error(name + ": the file is no register as the program writes it: " + difference.Reason());
    // quick_check gives the single row "ok" for a sound database and otherwise rows that describe
    // the damage.
    SqlStatement check(m_database.get(), "PRAGMA quick_check");
    if (check.Step() != SQLITE_ROW || check.Text(0) != "ok")
        throw std::runtime_error(damaged);
    return static_cast<int>(form);
}

// A register of the first form gets the row hashes and the head; each row already there is
// told of by an "upgrade" entry at the end of the chain.
void Register::Upgrade()
{
    // The order matters: the old table is renamed to free its name, its entries are copied before
    // it is dropped, and the head is counted from the copy. Three old entries give a head of 3
    // with the third one's hash.
    for (const char* statement : FromFirstForm)
        Execute(statement);
    const RegisterStamp stamp = StampNow();
    // Runs after the head exists, as AddEntry updates it. Each table is read fully into a map
    // before entries are written, and its rows are taken in by ascending id.
    for (const char* table : RowTables)
        for (const auto& [id, row] : ReadRows(m_database.get(), table))
            AddEntry({0, stamp, "upgrade", row.chr, RowName(table, id, "") + " taken into the audit chain", "", "",
                      table, id, row.hash});
}

// Runs SQL that yields no needed result and throws with SQLite's own message on failure.
void Register::Execute(const char* sql) const
{
    char* message = nullptr;
    if (sqlite3_exec(m_database.get(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is copied first, because it belongs to SQLite and must be released with
        // sqlite3_free before the throw.
        const std::string text = message ? message : "unknown failure";
        sqlite3_free(message);
        throw std::runtime_error("the register: " + text);
    }
}

// Gives the database as the bytes of a database file, which FromImage accepts again. SQLite's
// buffer is copied and released here.
std::string Register::Image() const
{
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(m_database.get(), "main", &size, 0);
    if (!bytes)
        throw std::runtime_error("the register cannot be written out");
    std::string image(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    sqlite3_free(bytes);
    return image;
}

void Register::AddIssued(const IssuedCertificate& c)
{
    // The insert must come directly before AddRowEvent, which finds the row by the id inserted
    // last.
    InsertIssued(c);
    AddRowEvent("issued", c.stamp, "issue", c.chr,
                c.role + " certificate issued by " + c.car + " to " + c.path + " (SHA-256 " + c.sha256 + ")");
}

// For a certificate that was found and not issued now: the row is stored just as by AddIssued, but
// the audit event is "import".
void Register::AddExisting(const IssuedCertificate& c)
{
    InsertIssued(c);
    AddRowEvent("issued", c.stamp, "import", c.chr,
                c.role + " certificate of " + c.car + " found at " + c.path + " (SHA-256 " + c.sha256 + ")");
}

// Adds the row alone. The caller must follow it with AddRowEvent, or VerifyAudit reports a row
// that no entry tells of.
void Register::InsertIssued(const IssuedCertificate& c)
{
    SqlStatement insert(m_database.get(),
                        "INSERT INTO issued (chr, car, role, rights, effective, expiry, algorithm, key_reference, "
                        "sha256, path, bytes, time, user) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    insert.Bind(1, c.chr).Bind(2, c.car).Bind(3, c.role).Bind(4, c.rights).Bind(5, c.effective).Bind(6, c.expiry);
    insert.Bind(7, c.algorithm).Bind(8, c.keyReference).Bind(9, c.sha256).Bind(10, c.path);
    insert.Bind(11, ByteString(c.bytes)).Bind(12, c.stamp.time).Bind(13, c.stamp.user);
    if (!insert.Run())
        throw std::runtime_error("the register: the certificate " + c.chr + " cannot be added");
}

void Register::AddRequest(const ReceivedRequest& r)
{
    SqlStatement insert(m_database.get(), "INSERT INTO requests (chr, path, sha256, checks, decision, time, user) "
                                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    insert.Bind(1, r.chr).Bind(2, r.path).Bind(3, r.sha256).Bind(4, r.checks).Bind(5, r.decision);
    if (!insert.Bind(6, r.stamp.time).Bind(7, r.stamp.user).Run())
        throw std::runtime_error("the register: the request " + r.chr + " cannot be added");
    // The decision picks the audit event: Written gives "request written", Refused gives
    // "refused", and anything else counts as "request checked".
    const bool written = r.decision == std::string(RequestDecision::Written);
    const bool refused = r.decision == std::string(RequestDecision::Refused);
    // With checks "ok" the detail reads "path: ok; decision (SHA-256 ...)"; with empty checks
    // their part and the semicolon are left out.
    AddRowEvent("requests", r.stamp, written ? "request written" : refused ? "refused" : "request checked", r.chr,
                r.path + ": " + (r.checks.empty() ? "" : r.checks + "; ") + r.decision + " (SHA-256 " + r.sha256 + ")");
}

void Register::AddImport(const ImportedFile& f)
{
    SqlStatement insert(m_database.get(),
                        "INSERT INTO imports (kind, chr, path, sha256, time, user) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    insert.Bind(1, f.kind).Bind(2, f.chr).Bind(3, f.path).Bind(4, f.sha256).Bind(5, f.stamp.time);
    if (!insert.Bind(6, f.stamp.user).Run())
        throw std::runtime_error("the register: the import of " + f.path + " cannot be added");
    AddRowEvent("imports", f.stamp, "import", f.chr, f.kind + " " + f.path + " (SHA-256 " + f.sha256 + ")");
}

void Register::AddEvent(const RegisterStamp& stamp, const std::string& event, const std::string& subject,
                        const std::string& detail)
{
    // The empty table, 0 and empty hash mean that no row is told of, so CanonicalContent leaves
    // them out. AddEntry fills in the sequence, the previous hash and the hash.
    AddEntry({0, stamp, event, subject, detail, "", "", "", 0, ""});
}

void Register::AddRowEvent(const char* table, const RegisterStamp& stamp, const std::string& event,
                           const std::string& subject, const std::string& detail)
{
    // Must be read before AddEntry, whose own insert into audit replaces the last row id.
    const std::int64_t id = sqlite3_last_insert_rowid(m_database.get());
    // The row is read back instead of hashing the values passed in, so that the hash covers what
    // SQLite stored, by the same path VerifyAudit takes later.
    const std::map<std::int64_t, StoredRow> row = ReadRows(m_database.get(), table, id);
    if (row.size() != 1)
        throw std::runtime_error(std::string("the register: the row added to ") + table + " cannot be read back");
    AddEntry({0, stamp, event, subject, detail, "", "", table, id, row.begin()->second.hash});
}

// The entry goes at the end of the chain, and the head counts it.
void Register::AddEntry(AuditEntry entry)
{
    // The first entry has sequence 1 and an empty previous hash, which is where VerifyAudit starts
    // its walk.
    entry.sequence = 1;
    SqlStatement last(m_database.get(), "SELECT sequence, hash FROM audit ORDER BY sequence DESC LIMIT 1");
    // After four entries the new one gets sequence 5 and the fourth one's hash as previous, and
    // the head becomes 5 with the new hash.
    if (last.Step() == SQLITE_ROW) {
        entry.sequence = last.Int(0) + 1;
        entry.previous = last.Text(1);
    }
    // Must follow the two assignments above, since the hash covers both the sequence and the
    // previous hash.
    entry.hash = Sha256Hex(CanonicalContent(entry));
    SqlStatement insert(m_database.get(), (std::string("INSERT INTO audit (") + AuditColumns +
                                           ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)")
                                              .c_str());
    insert.Bind(1, entry.sequence).Bind(2, entry.stamp.time).Bind(3, entry.stamp.user).Bind(4, entry.event);
    insert.Bind(5, entry.subject).Bind(6, entry.detail).Bind(7, entry.previous).Bind(8, entry.hash);
    // The sequence can serve as the count because entries are numbered from 1 without gaps.
    SqlStatement head(m_database.get(), "UPDATE head SET entries = ?1, last = ?2");
    // The head is updated only once the entry is in; if the insert fails, the head keeps its old
    // count and hash.
    if (!insert.Bind(9, entry.rowTable).Bind(10, entry.rowId).Bind(11, entry.rowHash).Run() ||
        !head.Bind(1, entry.sequence).Bind(2, entry.hash).Run())
        throw std::runtime_error("the register: the audit entry \"" + entry.event + "\" cannot be added");
}

std::vector<IssuedCertificate> Register::Issued() const
{
    SqlStatement rows(m_database.get(), (std::string(IssuedSelection) + " ORDER BY id").c_str());
    return ReadIssued(rows);
}

// Compares the whole holder reference and gives the oldest row first. Several rows may carry the
// same reference, as chr is not unique; the result is empty when none does.
std::vector<IssuedCertificate> Register::IssuedTo(const std::string& chr) const
{
    SqlStatement rows(m_database.get(), (std::string(IssuedSelection) + " WHERE chr = ?1 ORDER BY id").c_str());
    rows.Bind(1, chr);
    return ReadIssued(rows);
}

std::vector<ReceivedRequest> Register::Requests() const
{
    SqlStatement rows(m_database.get(),
                      "SELECT chr, path, sha256, checks, decision, time, user FROM requests ORDER BY id");
    std::vector<ReceivedRequest> result;
    while (rows.Step() == SQLITE_ROW)
        result.push_back({rows.Text(0), rows.Text(1), rows.Text(2), rows.Text(3), rows.Text(4),
                          {rows.Int(5), rows.Text(6)}});
    return result;
}

std::vector<ImportedFile> Register::Imports() const
{
    SqlStatement rows(m_database.get(), "SELECT kind, chr, path, sha256, time, user FROM imports ORDER BY id");
    std::vector<ImportedFile> result;
    while (rows.Step() == SQLITE_ROW)
        result.push_back({rows.Text(0), rows.Text(1), rows.Text(2), rows.Text(3), {rows.Int(4), rows.Text(5)}});
    return result;
}

std::vector<AuditEntry> Register::Audit() const
{
    // sequence is the table's INTEGER PRIMARY KEY and thus its rowid, so the entries come in chain
    // order.
    SqlStatement rows(m_database.get(),
                      (std::string("SELECT ") + AuditColumns + " FROM audit ORDER BY rowid").c_str());
    std::vector<AuditEntry> result;
    while (rows.Step() == SQLITE_ROW)
        result.push_back(ReadEntry(rows));
    return result;
}

// Goes from the highest id down and stops at the first match: if rows 2 and 4 of five match, row 4
// is returned and the older ones are not read.
std::optional<IssuedCertificate> Register::LastIssued(const std::function<bool(const IssuedCertificate&)>& matches) const
{
    SqlStatement rows(m_database.get(), (std::string(IssuedSelection) + " ORDER BY id DESC").c_str());
    while (rows.Step() == SQLITE_ROW) {
        IssuedCertificate row = IssuedRowOf(rows);
        if (matches(row))
            return row;
    }
    return std::nullopt;
}

// A plain comparison of the leading bytes, not LIKE, so that % and _ in a path stand for
// themselves. With the start "a.req" the first five bytes of each detail are compared.
bool Register::HoldsAuditEntry(const std::string& event, const std::string& detailStart) const
{
    // Compared as bytes: substr and length of a blob count bytes, not characters.
    SqlStatement found(m_database.get(), "SELECT 1 FROM audit WHERE event = ?1 AND "
                                         "substr(CAST(detail AS BLOB), 1, length(?2)) = ?2 LIMIT 1");
    found.Bind(1, event).Bind(2, ByteString(detailStart));
    return found.Step() == SQLITE_ROW;
}

// Gives the first finding, or an empty Fault when chain, rows and head agree. It changes nothing
// in the database; the rows are ticked off in a local copy.
Fault Register::VerifyAudit() const
{
    StoredRows rows;
    for (const char* table : RowTables)
        rows[table] = ReadRows(m_database.get(), table);
    std::int64_t expected = 1;
    std::string previous;
    for (const AuditEntry& entry : Audit()) {
        const std::string name = "audit entry " + std::to_string(entry.sequence) + " (" + entry.event +
                                 (entry.subject.empty() ? "" : " " + entry.subject) + ")";
        // With entries 1, 2 and 4, the third one read has sequence 4 where 3 is expected, and
        // entry 3 is reported missing.
        if (entry.sequence != expected)
            return Fault(name + ": entry " + std::to_string(expected) + " is missing or out of order");
        if (entry.previous != previous)
            return Fault(name + ": it does not follow the entry before it (an entry was removed or moved)");
        // Entries taken over from the first form pass too, since their empty row fields are not
        // part of the content.
        if (Sha256Hex(CanonicalContent(entry)) != entry.hash)
            return Fault(name + ": its content was changed");
        if (const Fault finding = CheckRow(rows, entry, name))
            return finding;
        // The stored hash can be carried on because it was just found equal to the one computed
        // from the content.
        previous = entry.hash;
        ++expected;
    }
    // expected is one past the last entry, so expected - 1 is their number, 0 for an empty log.
    if (const Fault finding = CheckHead(m_database.get(), expected - 1, previous))
        return finding;
    // CheckRow has taken out the rows that entries tell of. Of those left over only one is
    // reported, the lowest id in the first such table by name.
    for (const auto& [table, stored] : rows)
        if (!stored.empty())
            return Fault(RowName(table, stored.begin()->first, stored.begin()->second.chr) +
                         ": no audit entry tells of it (the row was added behind the register's back)");
    return {};
}
