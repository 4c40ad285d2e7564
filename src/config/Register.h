#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "errors/Fault.h"

struct sqlite3;

// Who did something and when: seconds since 1970 UTC and the system user's name.
struct RegisterStamp {
    std::int64_t time = 0;
    std::string user;
};

// Now, by the user the process runs as (the name of the account, else its number).
RegisterStamp StampNow();

// A certificate the program issued: its bytes and what they hold, the SHA-256 of the file,
// where it was written and the private key file of its holder (empty when the key stays with
// the requester).
struct IssuedCertificate {
    std::string chr;
    std::string car;
    std::string role;
    std::string rights;
    std::int64_t effective = 0;
    std::int64_t expiry = 0;
    std::string algorithm;
    std::string keyReference;
    std::string sha256;
    std::string path;
    std::string bytes;
    RegisterStamp stamp;
};

// What became of a request.
namespace RequestDecision {
constexpr const char* Written = "written";   // made here, to be sent to the issuer
constexpr const char* Refused = "refused";   // a signature check failed
constexpr const char* Declined = "declined"; // the operator answered No
constexpr const char* Accepted = "accepted"; // a certificate was issued for it
constexpr const char* Pending = "pending";   // received by a service, waiting for an operator
} // namespace RequestDecision

// A request: written here (decision "written") or received and checked, with the outcome of
// its signature checks and the operator's decision.
struct ReceivedRequest {
    std::string chr;
    std::string path;
    std::string sha256;
    std::string checks;
    std::string decision;
    RegisterStamp stamp;
};

// A certificate or private key file taken over from elsewhere.
struct ImportedFile {
    std::string kind; // "certificate" or "private key"
    std::string chr;
    std::string path;
    std::string sha256;
    RegisterStamp stamp;
};

// One entry of the audit log. hash is the SHA-256 of the entry's canonical content, which
// includes previous, the hash of the entry before (empty for the first). An entry that tells of
// a row (a certificate issued, a request, an import) names it by table and id and holds the
// SHA-256 of the row's whole content as it was added; other entries leave these empty.
struct AuditEntry {
    std::int64_t sequence = 0;
    RegisterStamp stamp;
    std::string event;
    std::string subject;
    std::string detail;
    std::string previous;
    std::string hash;
    std::string rowTable;
    std::int64_t rowId = 0;
    std::string rowHash;
};

// The register of one hierarchy folder: the SQLite database "halvern.register" beside the
// settings file, with the certificates issued, the requests written and received, the files
// imported and an append-only audit log whose entries are chained by their hashes.
//
// Every row of every table is told of by exactly one audit entry holding the row's hash, and a
// head row counts the entries and holds the last hash; so a row edited, removed, added or moved
// behind the program's back breaks the chain. Whoever may write the file can still forge a
// whole consistent register, or cut entries from the end together with the head: the count and
// the last hash, compared against a copy, show that.
//
// A register file is read as data: SQLite runs with its defensive settings (no triggers, no
// views, an untrusted schema), and the file's schema must be exactly the one the program makes
// before any statement reads a table. A register of the first form (without row hashes and
// head) is brought to the current form when read, which the audit records; the next operation
// writes it so.
//
// The register is worked on in memory and written as a whole: Image gives the database file's
// bytes, which the caller writes in the same file transaction as the files and the settings
// of the operation (see KestrumSheet). So the register on disk always belongs to the files
// and settings on disk; a kill at any moment leaves all three old or all three new.
class Register {
public:
    static const char* const FileName; // "halvern.register"

    // The register of the file at path, read into memory; an empty register when the file
    // does not exist. Throws std::runtime_error naming the file when it cannot be read or is
    // no register; the file is left as it is.
    static Register Load(const std::string& path);
    // A register from a database file's bytes; name is used in the failure.
    static Register FromImage(const std::string& image, const std::string& name);

    Register(Register&&) noexcept;
    Register& operator=(Register&&) noexcept;
    ~Register();

    // The database file's bytes.
    std::string Image() const;

    // Each adds its row and the audit entry that tells of it.
    void AddIssued(const IssuedCertificate& certificate);
    // A certificate issued before the register kept them, found in a folder.
    void AddExisting(const IssuedCertificate& certificate);
    void AddRequest(const ReceivedRequest& request);
    void AddImport(const ImportedFile& file);
    // An audit entry of its own (settings changed, link rollover).
    void AddEvent(const RegisterStamp& stamp, const std::string& event, const std::string& subject,
                  const std::string& detail);

    std::vector<IssuedCertificate> Issued() const;
    // The certificates issued to this CHR, in the order they were recorded, read without the
    // rows of other holders.
    std::vector<IssuedCertificate> IssuedTo(const std::string& chr) const;
    // The certificate recorded last of those that match, read from the newest back to it.
    std::optional<IssuedCertificate> LastIssued(const std::function<bool(const IssuedCertificate&)>& matches) const;
    std::vector<ReceivedRequest> Requests() const;
    std::vector<ImportedFile> Imports() const;
    std::vector<AuditEntry> Audit() const;
    // Whether an audit entry of the event has a detail that begins with these bytes, found
    // without reading the log into memory.
    bool HoldsAuditEntry(const std::string& event, const std::string& detailStart) const;

    // The first audit entry or row that was edited, removed, inserted or moved: nothing when
    // the chain holds and covers every row, else a sentence naming the entry or the table and
    // row.
    Fault VerifyAudit() const;

private:
    explicit Register(sqlite3* database);
    int CheckSchema(const std::string& name) const;
    void Upgrade();
    void InsertIssued(const IssuedCertificate& certificate);
    // The audit entry that tells of the row just added to table.
    void AddRowEvent(const char* table, const RegisterStamp& stamp, const std::string& event,
                     const std::string& subject, const std::string& detail);
    void AddEntry(AuditEntry entry);
    void Execute(const char* sql) const;

    struct Close {
        void operator()(sqlite3* database) const;
    };
    std::unique_ptr<sqlite3, Close> m_database;
};
