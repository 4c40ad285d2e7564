/*
 * Renders register entries as JSON and as text. Holder gathers everything on one CHR into a JSON
 * object, and WriteHolder prints its text from that object alone, so the two share key names and
 * value types and a change to one needs the same change in the other. Escaping and date formatting
 * happen while the JSON is built; WriteLine works straight from the certificate and does its own.
 * The time to judge expiry by is passed in, so one output can use the same moment throughout.
 */
#include "cli/RegisterPrinter.h"

#include "files/FileLimits.h"
#include "files/WholeFile.h"
#include "issuing/display/DisplayText.h"
#include "issuing/register/RegisterQuery.h"
#include "keys/Sha256.h"

namespace {

using Json = nlohmann::ordered_json;

// Pairs that start with a string become a JSON object, not an array; WriteHolder reads both
// members back by these names.
Json Stamp(const RegisterStamp& stamp)
{
    return {{"time", FormatDateTime(stamp.time)}, {"user", EscapeText(stamp.user)}};
}

// Whether the file a certificate was written to still holds it.
const char* FileState(const IssuedCertificate& certificate)
{
    ByteString bytes;
    // A false result from the read, whatever its cause, is shown as "missing".
    if (!ReadWholeFile(certificate.path, FileLimit::Certificate, bytes))
        return "missing";
    // Hex texts are compared, so the recorded hash must use the letter case that Sha256Hex writes.
    return Sha256Hex(std::string(bytes.begin(), bytes.end())) == certificate.sha256 ? "unchanged" : "changed";
}

} // namespace

Json RegisterPrinter::Certificate(const IssuedCertificate& certificate, std::int64_t now)
{
    // ordered_json keeps the order of insertion, so the order of these assignments is the order of
    // the members in the output.
    Json json;
    json["chr"] = EscapeText(certificate.chr);
    json["role"] = certificate.role;
    json["car"] = EscapeText(certificate.car);
    json["effective"] = FormatDay(certificate.effective);
    json["expiry"] = FormatDay(certificate.expiry);
    json["state"] = ExpiryWord(ExpiryAt(certificate, now));
    json["rights"] = certificate.rights;
    json["algorithm"] = certificate.algorithm;
    json["path"] = EscapeText(certificate.path);
    json["keyReference"] = EscapeText(certificate.keyReference);
    json["sha256"] = certificate.sha256;
    json["recorded"] = Stamp(certificate.stamp);
    return json;
}

void RegisterPrinter::WriteLine(std::ostream& out, const IssuedCertificate& certificate, std::int64_t now)
{
    out << EscapeText(certificate.chr) << ' ' << certificate.role << ", CAR " << EscapeText(certificate.car) << ", "
        << FormatDay(certificate.effective) << " to " << FormatDay(certificate.expiry) << " ("
        << ExpiryWord(ExpiryAt(certificate, now)) << "), rights " << certificate.rights << ", "
        << certificate.algorithm << " (" << EscapeText(certificate.path) << ")\n";
}

void RegisterPrinter::WriteHolder(std::ostream& out, const Json& holder)
{
    // The JSON is const here, so operator[] adds no absent key: each key read below must already
    // have been set by Holder.
    const auto stamp = [](const Json& recorded) {
        return recorded["time"].get<std::string>() + " by " + recorded["user"].get<std::string>();
    };
    out << "holder " << holder["chr"].get<std::string>() << '\n';
    for (const Json& c : holder["certificates"])
        out << "certificate " << c["role"].get<std::string>() << ", CAR " << c["car"].get<std::string>() << ", "
            << c["effective"].get<std::string>() << " to " << c["expiry"].get<std::string>() << " ("
            << c["state"].get<std::string>() << "), rights " << c["rights"].get<std::string>() << ", "
            << c["algorithm"].get<std::string>() << "\n  file " << c["path"].get<std::string>() << " ("
            << c["file"].get<std::string>() << "), SHA-256 " << c["sha256"].get<std::string>() << "\n  key "
            << c["keyReference"].get<std::string>() << "\n  recorded " << stamp(c["recorded"]) << '\n';
    // The comma after the checks is written only when there are some: checks "A" and decision "B"
    // give "A, B", empty checks give just "B".
    for (const Json& r : holder["requests"])
        out << "request " << r["path"].get<std::string>() << ": " << r["checks"].get<std::string>()
            << (r["checks"].get<std::string>().empty() ? "" : ", ") << r["decision"].get<std::string>() << ", "
            << stamp(r["recorded"]) << '\n';
    for (const Json& i : holder["imports"])
        out << "import " << i["kind"].get<std::string>() << ' ' << i["path"].get<std::string>() << ", "
            << stamp(i["recorded"]) << '\n';
    // The sequence is the one value stored as a number, so it is read as an integer;
    // get<std::string> would throw on it.
    for (const Json& a : holder["audit"])
        out << "audit " << a["sequence"].get<std::int64_t>() << ' ' << a["event"].get<std::string>() << ": "
            << a["detail"].get<std::string>() << ", " << stamp(a["recorded"]) << '\n';
}

Json RegisterPrinter::Holder(const Register& entries, const std::vector<IssuedCertificate>& certificates,
                             const std::string& chr, std::int64_t now)
{
    Json json;
    // Only the output is escaped; the comparisons below use chr as it was passed in.
    json["chr"] = EscapeText(chr);
    // Set to an array before the loop, so that a holder without entries gives [] and not null. The
    // same holds for the three lists below.
    json["certificates"] = Json::array();
    // Not filtered by chr, unlike the other lists: the caller passes just the holder's
    // certificates.
    for (const IssuedCertificate& certificate : certificates) {
        Json entry = Certificate(certificate, now);
        // Added here and not in Certificate, because it reads and hashes the file on disk for each
        // entry.
        entry["file"] = FileState(certificate);
        json["certificates"].push_back(entry);
    }
    json["requests"] = Json::array();
    for (const ReceivedRequest& request : entries.Requests())
        if (request.chr == chr)
            json["requests"].push_back({{"path", EscapeText(request.path)}, {"checks", request.checks},
                                        {"decision", request.decision}, {"sha256", request.sha256},
                                        {"recorded", Stamp(request.stamp)}});
    json["imports"] = Json::array();
    for (const ImportedFile& file : entries.Imports())
        if (file.chr == chr)
            json["imports"].push_back({{"kind", file.kind}, {"path", EscapeText(file.path)}, {"sha256", file.sha256},
                                       {"recorded", Stamp(file.stamp)}});
    json["audit"] = Json::array();
    for (const AuditEntry& entry : entries.Audit())
        if (entry.subject == chr)
            json["audit"].push_back({{"sequence", entry.sequence}, {"event", entry.event},
                                     {"detail", EscapeText(entry.detail)}, {"recorded", Stamp(entry.stamp)}});
    return json;
}
