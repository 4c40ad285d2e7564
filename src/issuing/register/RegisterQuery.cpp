#include "issuing/register/RegisterQuery.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <set>

#include "files/FileLimits.h"
#include "bytes/NullStream.h"
#include "files/WholeFile.h"
#include "codec/CVCert.h"
#include "issuing/display/DisplayText.h"
#include "issuing/inspection/FolderFiles.h"
#include "issuing/inspection/IssuerPool.h"
#include "issuing/rules/IssueRules.h"
#include "issuing/register/RegisterRecords.h"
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
const RoleWord RoleWords[] = {{"CVCA", "CVCA"}, {"DV", "DV "}, {"IS", "IS"}, {"AT", "AT"}, {"ST", "ST"}};

bool RolePasses(const std::string& role, const std::string& filter)
{
    for (const RoleWord& entry : RoleWords)
        if (Upper(filter) == entry.word)
            return role.rfind(entry.prefix, 0) == 0;
    return false;
}

bool Passes(const IssuedCertificate& certificate, const RegisterFilter& filter, std::int64_t now)
{
    if (filter.role && !RolePasses(certificate.role, *filter.role))
        return false;
    if (filter.holder && Upper(certificate.chr).find(Upper(*filter.holder)) == std::string::npos)
        return false;
    if (filter.expired && ExpiryAt(certificate, now) != ExpiryState::Expired)
        return false;
    if (filter.notYetValid && ExpiryAt(certificate, now) != ExpiryState::NotYetValid)
        return false;
    if (filter.expiringWithinDays && ExpiryAt(certificate, now, *filter.expiringWithinDays) != ExpiryState::ExpiringSoon)
        return false;
    return true;
}

} // namespace

ExpiryState ExpiryAt(const IssuedCertificate& certificate, std::int64_t now, int soonDays)
{
    if (certificate.expiry < now)
        return ExpiryState::Expired;
    if (now < certificate.effective)
        return ExpiryState::NotYetValid;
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
    case ExpiryState::NotYetValid:
        return "not yet valid";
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
    return entries.IssuedTo(chr);
}

std::vector<std::string> ChainFiles(const Register& entries, const IssuedCertificate& certificate)
{
    const std::vector<IssuedCertificate> issued = entries.Issued();
    std::vector<std::string> chain{certificate.path};
    const IssuedCertificate* current = &certificate;
    // A chain no longer than the register: a loop of references ends it.
    while (current->car != current->chr && chain.size() <= issued.size()) {
        const IssuedCertificate* issuer = nullptr;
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

std::vector<std::string> ChainFilesOf(const Register& entries, const std::string& chr)
{
    const std::vector<IssuedCertificate> held = CertificatesOf(entries, chr);
    return held.empty() ? std::vector<std::string>() : ChainFiles(entries, held.back());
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

namespace {

// A certificate of the folder that waits for its issuer.
struct Pending {
    std::string file;
    std::string bytes;
    std::shared_ptr<CCVCert> certificate;
    Fault fault; // why it verifies with no issuer known so far
};

std::shared_ptr<CCVCert> Decoded(std::ostream& trace, const std::string& bytes)
{
    auto certificate = std::make_shared<CCVCert>(trace);
    certificate->Decode(ByteString(bytes));
    return certificate;
}

// The register's certificates, as the issuers of those of the folder: each after its issuer
// where the register holds it, whatever the order of the rows, so that its key is completed
// along its chain.
void TrustRegister(IssuerPool& pool, std::ostream& trace, const std::vector<IssuedCertificate>& issued)
{
    std::vector<std::shared_ptr<CCVCert>> waiting;
    for (const IssuedCertificate& row : issued) {
        try {
            waiting.push_back(Decoded(trace, row.bytes));
        } catch (const std::exception&) {
            // A row whose bytes are no certificate issues nothing.
        }
    }
    for (bool progress = true; progress;) {
        progress = false;
        for (auto certificate = waiting.begin(); certificate != waiting.end();) {
            if ((*certificate)->GetCAR() != (*certificate)->GetCHR() && !pool.Holds((*certificate)->GetCAR())) {
                ++certificate;
                continue;
            }
            pool.Trust(*certificate);
            certificate = waiting.erase(certificate);
            progress = true;
        }
    }
    for (const std::shared_ptr<CCVCert>& certificate : waiting)
        pool.Trust(certificate);
}

// The key file beside a certificate file, if there is one.
std::string KeyReferenceBeside(const std::filesystem::path& file)
{
    std::filesystem::path key = file;
    key.replace_extension(".pkcs8");
    std::error_code error;
    return std::filesystem::is_regular_file(key, error) ? RegisterPathOf(key.string()) : std::string();
}

} // namespace

FolderImport ImportFolder(Register& entries, const std::string& directory, const RegisterStamp& stamp)
{
    FolderImport result;
    std::vector<std::string> files;
    result.problem = FolderFiles(directory, result.notes, files);
    if (result.problem)
        return result;
    const std::vector<IssuedCertificate> issued = entries.Issued();
    std::set<std::string> known;
    for (const IssuedCertificate& certificate : issued)
        known.insert(certificate.sha256);
    NullStream trace; // outlives the pool's certificates
    IssuerPool pool;
    TrustRegister(pool, trace, issued);

    std::vector<Pending> pending;
    for (const std::string& file : files) {
        ByteString bytes;
        if (const Fault unread = ReadWholeFileFault(file, FileLimit::Certificate, bytes)) {
            result.notes.push_back("skipped " + EscapeText(file) + ": " + unread.Reason());
            continue;
        }
        std::string text(bytes.begin(), bytes.end());
        if (known.count(Sha256Hex(text)) != 0) {
            result.known.push_back(file);
            continue;
        }
        try {
            std::shared_ptr<CCVCert> certificate = Decoded(trace, text);
            pending.push_back({file, std::move(text), std::move(certificate), Fault()});
        } catch (const std::exception&) {
            result.skipped.push_back(file);
        }
    }

    // Whether a certificate is taken in: its signature verifies with an issuer taken so far.
    const auto takeIn = [&](Pending& waiting) {
        waiting.fault = pool.Admit(waiting.certificate);
        if (waiting.fault)
            return false;
        const IssuedCertificate row = IssuedRow(waiting.bytes, waiting.file, KeyReferenceBeside(waiting.file), stamp);
        if (known.insert(row.sha256).second) {
            entries.AddExisting(row);
            result.added.push_back(waiting.file);
        } else {
            result.known.push_back(waiting.file);
        }
        return true;
    };
    // Rounds over the certificates still waiting, until one takes none in: an issuer may sort
    // after the certificates it issued.
    for (std::size_t before = 0; before != pending.size();) {
        before = pending.size();
        std::vector<Pending> still;
        for (Pending& waiting : pending)
            if (!takeIn(waiting))
                still.push_back(std::move(waiting));
        pending.swap(still);
    }
    for (const Pending& waiting : pending)
        result.refused.emplace_back(waiting.file, waiting.fault.Reason());
    return result;
}
