/*
 * Finds the chain of certificates above a given one in a folder, and checks a chain from its first
 * certificate down. FindChain works on the references alone, from the last certificate upwards,
 * and returns paths in the order that Verify expects. Verify decodes each path, compares the
 * certificate with the one before it and collects findings in a JSON entry; one error finding
 * makes the result invalid. WriteText prints that JSON and relies on the keys that Verify and
 * Summary set.
 */
#include "cli/ChainVerifier.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "cli/DisplayText.h"
#include "errors/FailureText.h"
#include "cli/KeyParameters.h"
#include "codec/CVCert.h"
#include "bytes/NullStream.h"
#include "bytes/WholeFile.h"

namespace {

using Json = nlohmann::ordered_json;

// The role byte reduced to what the order of a chain depends on.
enum class Level { TrustPoint, DocumentVerifier, InspectionSystem, Unknown };

// Domestic and foreign DVs share a level because both stand at the same place in a chain. A role
// outside the four becomes Unknown, which MayFollow accepts on neither side.
Level LevelOf(std::uint8_t role)
{
    switch (role) {
    case RoleCVCA:
        return Level::TrustPoint;
    case RoleDomesticDV:
    case RoleForeignDV:
        return Level::DocumentVerifier;
    case RoleInspectionSystem:
        return Level::InspectionSystem;
    default:
        return Level::Unknown;
    }
}

// Whether a certificate of level subject may follow one of level issuer.
bool MayFollow(Level issuer, Level subject)
{
    // A trust point under a trust point is a link certificate. An inspection system directly under
    // a trust point is refused, and nothing may follow an inspection system.
    if (issuer == Level::TrustPoint)
        return subject == Level::TrustPoint || subject == Level::DocumentVerifier;
    return issuer == Level::DocumentVerifier && subject == Level::InspectionSystem;
}

// Returns null with the reason in problem when the file cannot be read or decoded; on success
// problem is left untouched. Exceptions from decoding end here, so callers only have to test the
// pointer.
std::unique_ptr<CCVCert> LoadCertificate(const std::string& path, std::ostream& trace, std::string& problem)
{
    ByteString bytes;
    if (!ReadWholeFile(path, bytes)) {
        problem = "cannot read the file";
        return nullptr;
    }
    auto certificate = std::make_unique<CCVCert>(trace);
    try {
        certificate->Decode(bytes);
    } catch (const std::exception& error) {
        problem = FailureText(error);
        return nullptr;
    }
    return certificate;
}

// The check functions report through this and carry on, so one certificate can collect several
// findings.
void AddFinding(Json& entry, const std::string& severity, const std::string& text)
{
    entry["findings"].push_back({{"severity", severity}, {"text", text}});
}

// Sets every key that WriteText reads from a decoded entry, apart from "signature", which Verify
// adds later. A key added to the output there has to be set here too.
Json Summary(const std::string& path, const CCVCert& certificate)
{
    Json entry;
    entry["file"] = EscapeText(path);
    entry["chr"] = EscapeText(certificate.GetCHR());
    entry["car"] = EscapeText(certificate.GetCAR());
    entry["role"] = RoleName(certificate.HolderAuth().GetRole());
    entry["effective"] = FormatDay(certificate.EffectiveDate().GetDate());
    entry["expiry"] = FormatDay(certificate.ExpirationDate().GetDate());
    entry["rights"] = {{"dg3", certificate.HolderAuth().GetAccessDG3()},
                       {"dg4", certificate.HolderAuth().GetAccessDG4()}};
    entry["algorithm"] = AlgorithmName(certificate.PublicKey().GetAlgorithm());
    // The array must exist even when nothing is found: WriteText reads it from a const object,
    // where a missing key may not be accessed.
    entry["findings"] = Json::array();
    return entry;
}

// issuer is null for the first certificate, which is then tested only for the order of its own two
// dates.
void CheckValidity(Json& entry, const CCVCert& subject, const CCVCert* issuer)
{
    const std::int64_t effective = subject.EffectiveDate().GetDate();
    const std::int64_t expiry = subject.ExpirationDate().GetDate();
    // Equal dates are an error as well, since the effective date has to lie before the expiry.
    if (effective >= expiry)
        AddFinding(entry, "error", "the effective date " + FormatDay(effective) + " is not before the expiry " + FormatDay(expiry));
    if (!issuer)
        return;
    const std::int64_t issuerEffective = issuer->EffectiveDate().GetDate();
    const std::int64_t issuerExpiry = issuer->ExpirationDate().GetDate();
    if (effective < issuerEffective)
        AddFinding(entry, "error", "the effective date " + FormatDay(effective) + " is before the issuer's effective date " + FormatDay(issuerEffective));
    // Both limits are inclusive: a certificate that becomes effective exactly at the issuer's
    // expiry passes this test, as does one that expires together with the issuer.
    if (effective > issuerExpiry)
        AddFinding(entry, "error", "the effective date " + FormatDay(effective) + " is after the issuer's expiry " + FormatDay(issuerExpiry));
    // A link certificate carries the new trust point beyond the old key's validity.
    const bool link = LevelOf(subject.HolderAuth().GetRole()) == Level::TrustPoint;
    if (!link && expiry > issuerExpiry)
        AddFinding(entry, "error", "the validity exceeds the issuer's: expiry " + FormatDay(expiry) + " after " + FormatDay(issuerExpiry));
}

// The rights have to be a subset of the issuer's. Because each link is compared with the one above
// it, a right dropped by the DV cannot reappear in the terminal certificate without a finding.
void CheckRights(Json& entry, const CCVHolderAuth& subject, const CCVHolderAuth& issuer)
{
    if (subject.GetAccessDG3() && !issuer.GetAccessDG3())
        AddFinding(entry, "error", "the right to read data group 3 is not held by the issuer");
    if (subject.GetAccessDG4() && !issuer.GetAccessDG4())
        AddFinding(entry, "error", "the right to read data group 4 is not held by the issuer");
}

// With a null issuer the certificate is judged as the start of a chain, otherwise as a link below
// issuer.
void CheckRole(Json& entry, const CCVCert& subject, const CCVCert* issuer)
{
    const Level level = LevelOf(subject.HolderAuth().GetRole());
    // An unknown role ends the check, so the comparison of the references is not made for it.
    if (level == Level::Unknown) {
        AddFinding(entry, "error", "the role is unknown");
        return;
    }
    if (!issuer) {
        // Both tests run, so a DV certificate given first is reported for its role and for not
        // being self-signed.
        if (level != Level::TrustPoint)
            AddFinding(entry, "error", "the chain does not begin with a CVCA certificate");
        if (subject.GetCAR() != subject.GetCHR())
            AddFinding(entry, "error", "the first certificate is not self-signed (CAR " + EscapeText(subject.GetCAR()) + ")");
        return;
    }
    const std::string issuerRole = RoleName(issuer->HolderAuth().GetRole());
    if (!MayFollow(LevelOf(issuer->HolderAuth().GetRole()), level))
        AddFinding(entry, "error", "the role " + RoleName(subject.HolderAuth().GetRole()) + " cannot follow the role " + issuerRole);
    // The names have to agree in addition to the signature, which CheckSignature tests separately.
    if (subject.GetCAR() != issuer->GetCHR())
        AddFinding(entry, "error", "the CAR " + EscapeText(subject.GetCAR()) + " is not the issuer's CHR " + EscapeText(issuer->GetCHR()));
}

// Verifies subject with issuer's key; parameters completes a point-only key.
std::string CheckSignature(Json& entry, const CCVCert& subject, CCVCert& issuer,
                           const std::optional<DomainParameters>& parameters)
{
    // Has three outcomes. "INVALID" means the verification ran and failed; "NOT CHECKED" means it
    // could not run, for want of domain parameters or because of an exception. Both add an error
    // finding, so neither leaves the chain valid.
    try {
        if (!CompleteKey(issuer.PublicKey(), parameters)) {
            AddFinding(entry, "error", "the signature cannot be checked: no domain parameters for the issuer's key");
            return "NOT CHECKED";
        }
        if (subject.Verify(issuer))
            return "VALID";
        AddFinding(entry, "error", "the signature does not verify");
    } catch (const std::exception& error) {
        AddFinding(entry, "error", "the signature cannot be checked: " + FailureText(error));
        return "NOT CHECKED";
    }
    return "INVALID";
}

// Expects the rights object of Summary with both flags present. If neither is set, the text is
// still the bare word and becomes "no rights".
std::string RightsText(const Json& rights)
{
    std::string text = "rights";
    if (rights["dg3"].get<bool>())
        text += " DG3";
    if (rights["dg4"].get<bool>())
        text += " DG4";
    return text == "rights" ? "no rights" : text;
}

} // namespace

std::optional<std::vector<std::string>> ChainVerifier::FindChain(const std::string& directory,
                                                                 const std::string& last,
                                                                 std::string& problem)
{
    namespace fs = std::filesystem;
    NullStream trace;
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(directory, error)) {
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    }
    if (error) {
        problem = "cannot read the folder " + EscapeText(directory);
        return std::nullopt;
    }
    // The order of a directory iteration is unspecified. Sorting makes the choice between several
    // matching certificates the same on every run.
    std::sort(files.begin(), files.end());

    struct Candidate {
        std::string path;
        std::string car;
        std::string chr;
    };
    std::vector<Candidate> candidates;
    for (const auto& file : files) {
        std::string ignored;
        // A folder may hold keys, requests and other files. What does not decode as a certificate
        // is passed over and its reason dropped.
        if (const auto certificate = LoadCertificate(file, trace, ignored))
            candidates.push_back({file, certificate->GetCAR(), certificate->GetCHR()});
    }

    // The last certificate has to decode, since its CAR starts the search. It need not lie in the
    // folder.
    const auto lastCertificate = LoadCertificate(last, trace, problem);
    if (!lastCertificate) {
        problem = EscapeText(last) + ": " + problem;
        return std::nullopt;
    }
    std::vector<std::string> chain{last};
    // Compared in canonical form, so that "DV.cvcert" and "./DV.cvcert" count as one file.
    std::set<std::string> seen{fs::weakly_canonical(last, error).string()};
    std::string car = lastCertificate->GetCAR();
    std::string chr = lastCertificate->GetCHR();
    // Climbs until a self-signed certificate is reached. For an IS with CAR DV1, a DV1 with CAR
    // CA1 and a self-signed CA1, the chain grows from {IS} to {DV1, IS} and {CA1, DV1, IS}. If
    // last is itself self-signed, the loop does not run and the chain is that one file.
    while (car != chr) {
        const Candidate* next = nullptr;
        for (const auto& candidate : candidates) {
            // Leaving out files already in the chain keeps two certificates that name each other
            // from being followed in circles.
            if (candidate.chr != car || seen.count(fs::weakly_canonical(candidate.path, error).string()) != 0)
                continue;
            // The first match in sorted order is kept unless a self-signed one turns up later. If
            // both a link certificate and a self-signed certificate carry the wanted CHR, the
            // self-signed one wins and the chain ends there.
            if (!next || (candidate.car == candidate.chr && next->car != next->chr))
                next = &candidate;
        }
        if (!next) {
            problem = "no certificate with the CHR " + EscapeText(car) + " in " + EscapeText(directory);
            return std::nullopt;
        }
        // Inserted at the front because the search runs upwards while Verify needs the issuer
        // before its subject.
        chain.insert(chain.begin(), next->path);
        seen.insert(fs::weakly_canonical(next->path, error).string());
        car = next->car;
        chr = next->chr;
    }
    return chain;
}

nlohmann::ordered_json ChainVerifier::Verify(const std::vector<std::string>& paths)
{
    NullStream trace;
    Json result;
    result["certificates"] = Json::array();
    // An empty list of paths proves nothing and is therefore not valid.
    bool valid = !paths.empty();
    std::vector<std::unique_ptr<CCVCert>> chain;
    std::optional<DomainParameters> trustPointParameters;
    for (const auto& path : paths) {
        std::string problem;
        auto certificate = LoadCertificate(path, trace, problem);
        if (!certificate) {
            // This entry has no "chr", by which WriteText recognises that there are no fields to
            // print.
            Json entry{{"file", EscapeText(path)}, {"findings", Json::array()}};
            AddFinding(entry, "error", "cannot be decoded: " + problem);
            result["certificates"].push_back(entry);
            valid = false;
            // The certificates below would have no issuer to be checked against, so they get no
            // entries.
            break;
        }
        Json entry = Summary(path, *certificate);
        // The first certificate is its own issuer for the signature, while the role and validity
        // checks get null for it. The pointer into chain stays good when the vector grows, because
        // the certificates themselves are on the heap.
        CCVCert* issuer = chain.empty() ? certificate.get() : chain.back().get();
        CheckRole(entry, *certificate, chain.empty() ? nullptr : issuer);
        CheckValidity(entry, *certificate, chain.empty() ? nullptr : issuer);
        if (!chain.empty())
            CheckRights(entry, certificate->HolderAuth(), issuer->HolderAuth());

        // A trust point or link certificate with parameters sets them for the keys below.
        std::optional<DomainParameters> ownParameters;
        try {
            ownParameters = KnownDomainParameters(certificate->PublicKey());
        } catch (const std::exception& error) {
            // The loop goes on after this finding, so the signature check still runs and adds its
            // own result.
            AddFinding(entry, "error", "the public key is unusable: " + FailureText(error));
        }
        if (chain.empty())
            trustPointParameters = ownParameters;
        // Has to come before the parameters are replaced: a link certificate is signed with the
        // old key, which needs the parameters of the trust point above, while its own parameters
        // apply from the next certificate on.
        entry["signature"] = CheckSignature(entry, *certificate, *issuer, trustPointParameters);
        if (ownParameters)
            trustPointParameters = ownParameters;

        // Runs after the last check, so findings from all of them count.
        for (const auto& finding : entry["findings"]) {
            if (finding["severity"] == "error")
                valid = false;
        }
        result["certificates"].push_back(entry);
        chain.push_back(std::move(certificate));
    }
    result["valid"] = valid;
    return result;
}

void ChainVerifier::WriteText(std::ostream& out, const nlohmann::ordered_json& result)
{
    int position = 0;
    for (const auto& entry : result["certificates"]) {
        ++position;
        out << position << ' ';
        // Only entries from Summary have the fields below; for the others the line is just the
        // position and the file.
        if (entry.contains("chr")) {
            out << entry["chr"].get<std::string>() << ' ' << entry["role"].get<std::string>()
                << ", CAR " << entry["car"].get<std::string>() << ", " << entry["effective"].get<std::string>()
                << " to " << entry["expiry"].get<std::string>() << ", " << RightsText(entry["rights"]) << ", "
                << entry["algorithm"].get<std::string>()
                << ", signature " << entry["signature"].get<std::string>();
        }
        out << " (" << entry["file"].get<std::string>() << ")\n";
        for (const auto& finding : entry["findings"])
            out << "  " << finding["severity"].get<std::string>() << ": " << finding["text"].get<std::string>() << '\n';
    }
    out << (result["valid"].get<bool>() ? "chain valid\n" : "chain INVALID\n");
}
