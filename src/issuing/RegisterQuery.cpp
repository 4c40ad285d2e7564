/*
 * Answers questions about the certificates in a register and adds a folder of files to it.
 * Filtering works on a list the caller passes in, while the lookups by holder, chain and file
 * content fetch the rows from the register anew. A certificate's car names the chr of its issuer,
 * and files are recognised by the SHA-256 of their content, not by path. Only ImportFolder changes
 * the register.
 */
#include "issuing/RegisterQuery.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "bytes/FileLimits.h"
#include "bytes/WholeFile.h"
#include "issuing/IssueRules.h"
#include "issuing/RegisterRecords.h"
#include "keys/Sha256.h"

namespace {

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The role filter words and the start of the role names they take.
struct RoleWord {
    const char* word;
    const char* prefix;
};
// The blank in "DV " is part of the match, so a role that is just "DV" does not pass.
const RoleWord RoleWords[] = {{"CVCA", "CVCA"}, {"DV", "DV "}, {"IS", "IS"}};

// The filter word counts in upper or lower case, the role name only as written; an unknown word
// lets no role through.
bool RolePasses(const std::string& role, const std::string& filter)
{
    for (const RoleWord& entry : RoleWords)
        if (Upper(filter) == entry.word)
            return role.rfind(entry.prefix, 0) == 0;
    return false;
}

// The filters that are set must all hold. Expired and expiringWithinDays together select nothing,
// since ExpiryAt gives a certificate a single state.
bool Passes(const IssuedCertificate& certificate, const RegisterFilter& filter, std::int64_t now)
{
    if (filter.role && !RolePasses(certificate.role, *filter.role))
        return false;
    if (filter.holder && Upper(certificate.chr).find(Upper(*filter.holder)) == std::string::npos)
        return false;
    if (filter.expired && ExpiryAt(certificate, now) != ExpiryState::Expired)
        return false;
    if (filter.expiringWithinDays && ExpiryAt(certificate, now, *filter.expiringWithinDays) != ExpiryState::ExpiringSoon)
        return false;
    return true;
}

} // namespace

ExpiryState ExpiryAt(const IssuedCertificate& certificate, std::int64_t now, int soonDays)
{
    // An expiry equal to now is not yet expired; with soonDays 0 it is the one moment that counts
    // as expiring soon.
    if (certificate.expiry < now)
        return ExpiryState::Expired;
    // Widened to 64 bits before multiplying, so that a large number of days does not overflow int.
    if (certificate.expiry - now <= static_cast<std::int64_t>(soonDays) * SecondsPerDay)
        return ExpiryState::ExpiringSoon;
    return ExpiryState::Valid;
}

const char* ExpiryWord(ExpiryState state)
{
    switch (state) {
    case ExpiryState::ExpiringSoon:
        return "expiring soon";
    case ExpiryState::Expired:
        return "expired";
    default:
        return "valid";
    }
}

std::vector<IssuedCertificate> SelectCertificates(const std::vector<IssuedCertificate>& certificates,
                                                  const RegisterFilter& filter, std::int64_t now)
{
    std::vector<IssuedCertificate> selected;
    for (const IssuedCertificate& certificate : certificates)
        if (Passes(certificate, filter, now))
            selected.push_back(certificate);
    return selected;
}

std::vector<IssuedCertificate> CertificatesOf(const Register& entries, const std::string& chr)
{
    std::vector<IssuedCertificate> found;
    for (IssuedCertificate& certificate : entries.Issued())
        if (certificate.chr == chr)
            found.push_back(std::move(certificate));
    return found;
}

// Walks from the certificate up to a self-signed one and returns the paths with the topmost issuer
// first. An issuer missing from the register ends the chain early, without an error.
std::vector<std::string> ChainFiles(const Register& entries, const IssuedCertificate& certificate)
{
    const std::vector<IssuedCertificate> issued = entries.Issued();
    std::vector<std::string> chain{certificate.path};
    const IssuedCertificate* current = &certificate;
    // A chain no longer than the register: a loop of references ends it.
    while (current->car != current->chr && chain.size() <= issued.size()) {
        const IssuedCertificate* issuer = nullptr;
        // There is no break: of several rows with the same chr, the last one becomes the issuer.
        for (const IssuedCertificate& candidate : issued)
            if (candidate.chr == current->car)
                issuer = &candidate;
        if (!issuer)
            break;
        chain.insert(chain.begin(), issuer->path);
        current = issuer;
    }
    return chain;
}

std::string IssuerFile(const Register& entries, const IssuedCertificate& certificate)
{
    const std::vector<std::string> chain = ChainFiles(entries, certificate);
    // With the paths A, B, C the size is 3 and index 1 gives B, the issuer of C. A chain of one,
    // self-signed or without a known issuer, gives an empty string.
    return chain.size() >= 2 ? chain[chain.size() - 2] : std::string();
}

std::optional<IssuedCertificate> RegisteredAs(const Register& entries, const std::string& file)
{
    ByteString bytes;
    if (!ReadWholeFile(file, FileLimit::Certificate, bytes))
        return std::nullopt;
    const std::string sha256 = Sha256Hex(std::string(bytes.begin(), bytes.end()));
    for (IssuedCertificate& certificate : entries.Issued())
        if (certificate.sha256 == sha256)
            return certificate;
    return std::nullopt;
}

FolderImport ImportFolder(Register& entries, const std::string& directory, const RegisterStamp& stamp)
{
    std::set<std::string> known;
    for (const IssuedCertificate& certificate : entries.Issued())
        known.insert(certificate.sha256);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    // Directory order is unspecified; sorting settles which of several identical files is added
    // and which are reported as known.
    std::sort(files.begin(), files.end());

    FolderImport result;
    for (const std::filesystem::path& file : files) {
        ByteString bytes;
        if (!ReadWholeFile(file.string(), FileLimit::Certificate, bytes)) {
            result.skipped.push_back(file.string());
            continue;
        }
        const std::string text(bytes.begin(), bytes.end());
        if (known.count(Sha256Hex(text)) != 0) {
            result.known.push_back(file.string());
            continue;
        }
        std::filesystem::path key = file;
        // For "x.cvcert" the key is looked for as "x.pkcs8" beside it; without that file the row
        // gets an empty key path.
        key.replace_extension(".pkcs8");
        try {
            const IssuedCertificate row =
                IssuedRow(text, file.string(), std::filesystem::exists(key) ? RegisterPathOf(key.string()) : "", stamp);
            entries.AddExisting(row);
            // Noted only once AddExisting has succeeded: a later copy of the same content then
            // counts as known, while a copy of a file that failed is tried again.
            known.insert(row.sha256);
            result.added.push_back(file.string());
        } catch (const std::exception&) {
            result.skipped.push_back(file.string());
        }
    }
    return result;
}
