#include "config/Register.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <sqlite3.h>
#include <sys/stat.h>

#include "bytes/FileLimits.h"
#include "bytes/WholeFile.h"
#include "config/SqlStatement.h"
#include "keys/Sha256.h"

const char* const Register::FileName = "halvern.register";

namespace {

const char* const Schema =
    "CREATE TABLE IF NOT EXISTS issued ("
    " id INTEGER PRIMARY KEY, chr TEXT NOT NULL, car TEXT NOT NULL, role TEXT NOT NULL, rights TEXT NOT NULL,"
    " effective INTEGER NOT NULL, expiry INTEGER NOT NULL, algorithm TEXT NOT NULL, key_reference TEXT NOT NULL,"
    " sha256 TEXT NOT NULL, path TEXT NOT NULL, bytes BLOB NOT NULL, time INTEGER NOT NULL, user TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS requests ("
    " id INTEGER PRIMARY KEY, chr TEXT NOT NULL, path TEXT NOT NULL, sha256 TEXT NOT NULL, checks TEXT NOT NULL,"
    " decision TEXT NOT NULL, time INTEGER NOT NULL, user TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS imports ("
    " id INTEGER PRIMARY KEY, kind TEXT NOT NULL, chr TEXT NOT NULL, path TEXT NOT NULL, sha256 TEXT NOT NULL,"
    " time INTEGER NOT NULL, user TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS audit ("
    " sequence INTEGER PRIMARY KEY, time INTEGER NOT NULL, user TEXT NOT NULL, event TEXT NOT NULL,"
    " subject TEXT NOT NULL, detail TEXT NOT NULL, previous TEXT NOT NULL, hash TEXT NOT NULL);";

const char* const AuditColumns = "sequence, time, user, event, subject, detail, previous, hash";

void AppendField(std::string& text, const std::string& field)
{
    text += std::to_string(field.size()) + ":" + field;
}

// The content an entry's hash covers: every field but the hash, each with its length.
std::string CanonicalContent(const AuditEntry& entry)
{
    std::string text;
    for (const std::string& field : {std::to_string(entry.sequence), std::to_string(entry.stamp.time), entry.stamp.user,
                                     entry.event, entry.subject, entry.detail, entry.previous})
        AppendField(text, field);
    return text;
}

AuditEntry ReadEntry(const SqlStatement& row)
{
    return {row.Int(0), {row.Int(1), row.Text(2)}, row.Text(3), row.Text(4), row.Text(5), row.Text(6), row.Text(7)};
}

std::string Blob(const SqlStatement& row, int column)
{
    const ByteString bytes = row.Blob(column);
    return std::string(bytes.begin(), bytes.end());
}

sqlite3* OpenMemory()
{
    sqlite3* database = nullptr;
    if (sqlite3_open(":memory:", &database) != SQLITE_OK) {
        sqlite3_close(database);
        throw std::runtime_error("the register cannot be opened in memory");
    }
    return database;
}

} // namespace

void Register::Close::operator()(sqlite3* database) const
{
    sqlite3_close(database);
}

Register::Register(sqlite3* database) : m_database(database) {}
Register::Register(Register&&) noexcept = default;
Register& Register::operator=(Register&&) noexcept = default;
Register::~Register() = default;

Register Register::Load(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 && errno == ENOENT)
        return FromImage("", path);
    ByteString bytes;
    std::string reason;
    if (!ReadWholeFile(path, FileLimit::Register, bytes, reason))
        throw std::runtime_error(reason);
    if (bytes.empty())
        throw std::runtime_error(path + ": the register is empty");
    return FromImage(std::string(bytes.begin(), bytes.end()), path);
}

Register Register::FromImage(const std::string& image, const std::string& name)
{
    Register result(OpenMemory());
    // A new register gets the tables; one read is checked to have them.
    if (image.empty()) {
        result.Execute(Schema);
        return result;
    }
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
    if (!copy)
        throw std::runtime_error(name + ": the register does not fit in memory");
    std::memcpy(copy, image.data(), image.size());
    if (sqlite3_deserialize(result.m_database.get(), "main", copy, static_cast<sqlite3_int64>(image.size()),
                            static_cast<sqlite3_int64>(image.size()),
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) != SQLITE_OK)
        throw std::runtime_error(name + ": the register cannot be read");
    SqlStatement check(result.m_database.get(), "PRAGMA quick_check");
    SqlStatement tables(result.m_database.get(),
                        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                        "('issued', 'requests', 'imports', 'audit')");
    if (check.Step() != SQLITE_ROW || check.Text(0) != "ok" || tables.Step() != SQLITE_ROW || tables.Int(0) != 4)
        throw std::runtime_error(name + ": the file is no register or is damaged");
    return result;
}

void Register::Execute(const char* sql) const
{
    char* message = nullptr;
    if (sqlite3_exec(m_database.get(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown failure";
        sqlite3_free(message);
        throw std::runtime_error("the register: " + text);
    }
}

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
    InsertIssued(c);
    AddEvent(c.stamp, "issue", c.chr,
             c.role + " certificate issued by " + c.car + " to " + c.path + " (SHA-256 " + c.sha256 + ")");
}

void Register::AddExisting(const IssuedCertificate& c)
{
    InsertIssued(c);
    AddEvent(c.stamp, "import", c.chr,
             c.role + " certificate of " + c.car + " found at " + c.path + " (SHA-256 " + c.sha256 + ")");
}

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
    const bool written = r.decision == std::string(RequestDecision::Written);
    const bool refused = r.decision == std::string(RequestDecision::Refused);
    AddEvent(r.stamp, written ? "request written" : refused ? "refused" : "request checked", r.chr,
             r.path + ": " + (r.checks.empty() ? "" : r.checks + "; ") + r.decision + " (SHA-256 " + r.sha256 + ")");
}

void Register::AddImport(const ImportedFile& f)
{
    SqlStatement insert(m_database.get(),
                        "INSERT INTO imports (kind, chr, path, sha256, time, user) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    insert.Bind(1, f.kind).Bind(2, f.chr).Bind(3, f.path).Bind(4, f.sha256).Bind(5, f.stamp.time);
    if (!insert.Bind(6, f.stamp.user).Run())
        throw std::runtime_error("the register: the import of " + f.path + " cannot be added");
    AddEvent(f.stamp, "import", f.chr, f.kind + " " + f.path + " (SHA-256 " + f.sha256 + ")");
}

void Register::AddEvent(const RegisterStamp& stamp, const std::string& event, const std::string& subject,
                        const std::string& detail)
{
    AuditEntry entry{1, stamp, event, subject, detail, "", ""};
    SqlStatement last(m_database.get(), "SELECT sequence, hash FROM audit ORDER BY sequence DESC LIMIT 1");
    if (last.Step() == SQLITE_ROW) {
        entry.sequence = last.Int(0) + 1;
        entry.previous = last.Text(1);
    }
    entry.hash = Sha256Hex(CanonicalContent(entry));
    SqlStatement insert(m_database.get(), "INSERT INTO audit (sequence, time, user, event, subject, detail, "
                                          "previous, hash) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    insert.Bind(1, entry.sequence).Bind(2, entry.stamp.time).Bind(3, entry.stamp.user).Bind(4, entry.event);
    if (!insert.Bind(5, entry.subject).Bind(6, entry.detail).Bind(7, entry.previous).Bind(8, entry.hash).Run())
        throw std::runtime_error("the register: the audit entry \"" + event + "\" cannot be added");
}

std::vector<IssuedCertificate> Register::Issued() const
{
    SqlStatement rows(m_database.get(), "SELECT chr, car, role, rights, effective, expiry, algorithm, key_reference, "
                                        "sha256, path, bytes, time, user FROM issued ORDER BY id");
    std::vector<IssuedCertificate> result;
    while (rows.Step() == SQLITE_ROW)
        result.push_back({rows.Text(0), rows.Text(1), rows.Text(2), rows.Text(3), rows.Int(4), rows.Int(5),
                          rows.Text(6), rows.Text(7), rows.Text(8), rows.Text(9), Blob(rows, 10),
                          {rows.Int(11), rows.Text(12)}});
    return result;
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
    SqlStatement rows(m_database.get(),
                      (std::string("SELECT ") + AuditColumns + " FROM audit ORDER BY rowid").c_str());
    std::vector<AuditEntry> result;
    while (rows.Step() == SQLITE_ROW)
        result.push_back(ReadEntry(rows));
    return result;
}

std::optional<std::string> Register::VerifyAudit() const
{
    std::int64_t expected = 1;
    std::string previous;
    for (const AuditEntry& entry : Audit()) {
        const std::string name = "audit entry " + std::to_string(entry.sequence) + " (" + entry.event + " " +
                                 entry.subject + ")";
        if (entry.sequence != expected)
            return name + ": entry " + std::to_string(expected) + " is missing or out of order";
        if (entry.previous != previous)
            return name + ": it does not follow the entry before it (an entry was removed or moved)";
        if (Sha256Hex(CanonicalContent(entry)) != entry.hash)
            return name + ": its content was changed";
        previous = entry.hash;
        ++expected;
    }
    return std::nullopt;
}
