/*
 * Turns certificate files into a chain, issuer before subject, and collects broken rules as
 * sentences. FindChain works upwards from the last file by matching CAR to CHR and returns the
 * paths in the order Check takes them. Check decodes each path and runs the role, date, rights and
 * signature helpers against the certificate just above; the first certificate's signature is
 * checked with its own key. The helpers append to the link's findings without stopping one
 * another. Domain parameters are carried down the loop, because a key may hold only its point.
 */
#include "issuing/ChainCheck.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <set>

#include "bytes/NullStream.h"
#include "bytes/WholeFile.h"
#include "codec/CVCert.h"
#include "codec/CVHolderAuth.h"
#include "errors/FailureText.h"
#include "issuing/DisplayText.h"
#include "issuing/IssueRules.h"

namespace {

// Unknown is the level of a role that RoleLevels does not list; MayFollow refuses it both as
// issuer and as subject.
enum class Level { TrustPoint, DocumentVerifier, InspectionSystem, Unknown };

// The level of each role, and the issuing kind whose date rules a certificate of the role
// meets below an issuer: a CVCA certificate there is a link certificate. An unknown role
// meets every rule against the issuer.
struct RoleLevel {
    std::uint8_t role;
    Level level;
    IssueKind kind;
};

const RoleLevel RoleLevels[] = {
    {RoleCVCA, Level::TrustPoint, IssueKind::Link},
    {RoleDomesticDV, Level::DocumentVerifier, IssueKind::DV},
    {RoleForeignDV, Level::DocumentVerifier, IssueKind::DV},
    {RoleInspectionSystem, Level::InspectionSystem, IssueKind::IS},
};

RoleLevel LevelOf(std::uint8_t role)
{
    for (const RoleLevel& row : RoleLevels) {
        if (row.role == role)
            return row;
    }
    return {role, Level::Unknown, IssueKind::DV};
}

// Whether a certificate of level subject may follow one of level issuer.
bool MayFollow(Level issuer, Level subject)
{
    // A CVCA may be followed by another CVCA (a link certificate) or a DV, and a DV only by an IS.
    // So CVCA, CVCA, DV, IS passes, while CVCA to IS, DV to DV and anything below an IS are
    // refused.
    if (issuer == Level::TrustPoint)
        return subject == Level::TrustPoint || subject == Level::DocumentVerifier;
    return issuer == Level::DocumentVerifier && subject == Level::InspectionSystem;
}

// The finding of each failed date rule, in the order they are reported. The year rule
// cannot fail for a decoded date, which is a local day from 2000 on.
struct DateFinding {
    DateRule rule;
    std::string (*text)(const Validity& subject, const Validity& issuer);
};

// CheckValidity walks this table rather than the failures, so the order here is the order shown,
// and a failed rule without a row gives no finding.
const DateFinding DateFindings[] = {
    {DateRule::EffectiveNotBeforeExpiry,
     [](const Validity& subject, const Validity&) {
         return "the effective date " + FormatDay(subject.effective) + " is not before the expiry " +
             FormatDay(subject.expiry);
     }},
    {DateRule::EffectiveBeforeIssuerEffective,
     [](const Validity& subject, const Validity& issuer) {
         return "the effective date " + FormatDay(subject.effective) + " is before the issuer's effective date " +
             FormatDay(issuer.effective);
     }},
    {DateRule::EffectiveAfterIssuerExpiry,
     [](const Validity& subject, const Validity& issuer) {
         return "the effective date " + FormatDay(subject.effective) + " is after the issuer's expiry " +
             FormatDay(issuer.expiry);
     }},
    {DateRule::ExpiryAfterIssuerExpiry,
     [](const Validity& subject, const Validity& issuer) {
         return "the validity exceeds the issuer's: expiry " + FormatDay(subject.expiry) + " after " +
             FormatDay(issuer.expiry);
     }},
};

// Gives null with the reason in problem when reading or decoding fails, and leaves problem alone
// on success. Decode's exceptions end here, so FindChain can go on with the next file.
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

ChainLink Summary(const std::string& path, const CCVCert& certificate)
{
    ChainLink link;
    link.file = path;
    link.decoded = true;
    link.chr = certificate.GetCHR();
    link.car = certificate.GetCAR();
    link.role = certificate.HolderAuth().GetRole();
    link.effective = certificate.EffectiveDate().GetDate();
    link.expiry = certificate.ExpirationDate().GetDate();
    link.accessDG3 = certificate.HolderAuth().GetAccessDG3();
    link.accessDG4 = certificate.HolderAuth().GetAccessDG4();
    link.algorithm = certificate.PublicKey().GetAlgorithm();
    return link;
}

Validity ValidityOf(const CCVCert& certificate)
{
    return {certificate.EffectiveDate().GetDate(), certificate.ExpirationDate().GetDate()};
}

// Without an issuer the certificate is judged as kind CVCA and issuerValidity stays empty. Below
// an issuer the kind follows the subject's role, so a CVCA certificate gets the link rules.
void CheckValidity(ChainLink& link, const CCVCert& subject, const CCVCert* issuer)
{
    const Validity validity = ValidityOf(subject);
    const Validity issuerValidity = issuer ? ValidityOf(*issuer) : Validity{};
    const IssueKind kind = issuer ? LevelOf(subject.HolderAuth().GetRole()).kind : IssueKind::CVCA;
    const std::vector<DateRuleFailure> failures = IssueDateFailures(kind, validity, issuerValidity);
    for (const DateFinding& finding : DateFindings) {
        const auto failed = [&finding](const DateRuleFailure& failure) { return failure.rule == finding.rule; };
        if (std::any_of(failures.begin(), failures.end(), failed))
            link.findings.push_back(finding.text(validity, issuerValidity));
    }
}

// Only a right the subject claims is compared; holding fewer rights than the issuer gives no
// finding.
void CheckRights(ChainLink& link, const CCVHolderAuth& subject, const CCVHolderAuth& issuer)
{
    if (subject.GetAccessDG3() && !issuer.GetAccessDG3())
        link.findings.push_back("the right to read data group 3 is not held by the issuer");
    if (subject.GetAccessDG4() && !issuer.GetAccessDG4())
        link.findings.push_back("the right to read data group 4 is not held by the issuer");
}

void CheckRole(ChainLink& link, const CCVCert& subject, const CCVCert* issuer)
{
    const Level level = LevelOf(subject.HolderAuth().GetRole()).level;
    if (level == Level::Unknown) {
        link.findings.push_back("the role is unknown");
        return;
    }
    if (!issuer) {
        if (level != Level::TrustPoint)
            link.findings.push_back("the chain does not begin with a CVCA certificate");
        if (subject.GetCAR() != subject.GetCHR())
            link.findings.push_back("the first certificate is not self-signed (CAR " + EscapeText(subject.GetCAR()) + ")");
        return;
    }
    const std::uint8_t issuerRole = issuer->HolderAuth().GetRole();
    if (!MayFollow(LevelOf(issuerRole).level, level))
        link.findings.push_back("the role " + RoleName(subject.HolderAuth().GetRole()) + " cannot follow the role " +
                                RoleName(issuerRole));
    if (subject.GetCAR() != issuer->GetCHR())
        link.findings.push_back("the CAR " + EscapeText(subject.GetCAR()) + " is not the issuer's CHR " +
                                EscapeText(issuer->GetCHR()));
}

// Verifies subject with issuer's key; parameters completes a point-only key.
Verdict CheckSignature(ChainLink& link, const CCVCert& subject, CCVCert& issuer,
                       const std::optional<DomainParameters>& parameters)
{
    try {
        // A point-only issuer key is completed before Verify uses it, which is why issuer is not
        // const. When it cannot be completed the verdict is NotChecked, not Invalid.
        if (!issuer.PublicKey().CompleteDomainParameters(parameters)) {
            link.findings.push_back("the signature cannot be checked: no domain parameters for the issuer's key");
            return Verdict::NotChecked;
        }
        if (subject.Verify(issuer))
            return Verdict::Valid;
        link.findings.push_back("the signature does not verify");
    } catch (const std::exception& error) {
        // An exception means that no answer was reached, so it gives NotChecked; only a Verify
        // that returns false leads to Invalid. Both leave a finding and so make the chain invalid.
        link.findings.push_back("the signature cannot be checked: " + FailureText(error));
        return Verdict::NotChecked;
    }
    return Verdict::Invalid;
}

} // namespace

std::optional<std::vector<std::string>> ChainCheck::FindChain(const std::string& directory, const std::string& last,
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
    // Directory order is unspecified; sorting makes the choice among equally good candidates
    // repeatable.
    std::sort(files.begin(), files.end());

    struct Candidate {
        std::string path;
        std::string car;
        std::string chr;
    };
    std::vector<Candidate> candidates;
    for (const auto& file : files) {
        std::string ignored;
        if (const auto certificate = LoadCertificate(file, trace, ignored))
            candidates.push_back({file, certificate->GetCAR(), certificate->GetCHR()});
    }

    const auto lastCertificate = LoadCertificate(last, trace, problem);
    if (!lastCertificate) {
        problem = EscapeText(last) + ": " + problem;
        return std::nullopt;
    }
    std::vector<std::string> chain{last};
    // Canonical paths recognise a file under another spelling or through a symbolic link. As each
    // used file is recorded, two certificates that name each other as issuer cannot keep the loop
    // running.
    std::set<std::string> seen{fs::weakly_canonical(last, error).string()};
    std::string car = lastCertificate->GetCAR();
    std::string chr = lastCertificate->GetCHR();
    // car and chr belong to the topmost certificate so far; equal ones mean self-signed and end
    // the search. A self-signed last gives a chain of just itself.
    while (car != chr) {
        const Candidate* next = nullptr;
        for (const auto& candidate : candidates) {
            if (candidate.chr != car || seen.count(fs::weakly_canonical(candidate.path, error).string()) != 0)
                continue;
            // The first match is kept unless a later one is self-signed and it is not. For the CAR
            // DECVCA2, a link certificate (CAR DECVCA1, CHR DECVCA2) gives way to the self-signed
            // DECVCA2, and the chain ends there.
            if (!next || (candidate.car == candidate.chr && next->car != next->chr))
                next = &candidate;
        }
        if (!next) {
            problem = "no certificate with the CHR " + EscapeText(car) + " in " + EscapeText(directory);
            return std::nullopt;
        }
        // Issuers go in front: from IS1 the list grows to DV1, IS1 and then to CVCA1, DV1, IS1.
        chain.insert(chain.begin(), next->path);
        seen.insert(fs::weakly_canonical(next->path, error).string());
        car = next->car;
        chr = next->chr;
    }
    return chain;
}

ChainResult ChainCheck::Check(const std::vector<std::string>& paths)
{
    NullStream trace;
    ChainResult result;
    std::vector<std::unique_ptr<CCVCert>> chain;
    std::optional<DomainParameters> trustPointParameters;
    for (const auto& path : paths) {
        std::string problem;
        auto certificate = LoadCertificate(path, trace, problem);
        if (!certificate) {
            ChainLink link;
            link.file = path;
            link.findings.push_back("cannot be decoded: " + problem);
            result.certificates.push_back(link);
            // The certificates below have no issuer to be checked against, so they get no entry in
            // the result.
            break;
        }
        ChainLink link = Summary(path, *certificate);
        const CCVCert* issuerAbove = chain.empty() ? nullptr : chain.back().get();
        CheckRole(link, *certificate, issuerAbove);
        CheckValidity(link, *certificate, issuerAbove);
        if (issuerAbove)
            CheckRights(link, certificate->HolderAuth(), issuerAbove->HolderAuth());

        // A trust point or link certificate with parameters sets them for the keys below.
        std::optional<DomainParameters> ownParameters;
        // An unusable key becomes a finding and leaves ownParameters empty; the signature check
        // still runs.
        try {
            ownParameters = certificate->PublicKey().KnownDomainParameters();
        } catch (const std::exception& error) {
            link.findings.push_back("the public key is unusable: " + FailureText(error));
        }
        // The first certificate is verified with its own key, so its parameters must be in place
        // before CheckSignature.
        if (chain.empty())
            trustPointParameters = ownParameters;
        CCVCert& issuer = chain.empty() ? *certificate : *chain.back();
        link.signature = CheckSignature(link, *certificate, issuer, trustPointParameters);
        // This comes after the signature check: a link certificate that moves to a new curve is
        // signed with the old key, whose parameters were still needed there. A certificate without
        // parameters leaves the inherited ones in force.
        if (ownParameters)
            trustPointParameters = ownParameters;

        result.certificates.push_back(link);
        chain.push_back(std::move(certificate));
    }
    // all_of is true for an empty list, hence the separate test: no paths give an invalid result.
    result.valid = !result.certificates.empty() &&
        std::all_of(result.certificates.begin(), result.certificates.end(),
                    [](const ChainLink& link) { return link.findings.empty(); });
    return result;
}
