#include "issuing/inspection/ChainCheck.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "bytes/NullStream.h"
#include "files/FileLimits.h"
#include "files/WholeFile.h"
#include "codec/CVCert.h"
#include "codec/CVHolderAuth.h"
#include "text/DisplayLanguage.h"
#include "errors/FailureText.h"
#include "issuing/rules/PointCompletion.h"
#include "issuing/display/DisplayText.h"
#include "issuing/inspection/FolderFiles.h"
#include "issuing/rules/FileContent.h"
#include "issuing/rules/HolderReferenceRules.h"
#include "issuing/rules/IssueRules.h"
#include "issuing/rules/RightsRule.h"

namespace {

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

const DateFinding DateFindings[] = {
    {DateRule::EffectiveNotBeforeExpiry,
     [](const Validity& subject, const Validity&) {
         return TranslateFilled("the effective date %1 is not before the expiry %2",
                                {FormatDay(subject.effective), FormatDay(subject.expiry)});
     }},
    {DateRule::EffectiveBeforeIssuerEffective,
     [](const Validity& subject, const Validity& issuer) {
         return TranslateFilled("the effective date %1 is before the issuer's effective date %2",
                                {FormatDay(subject.effective), FormatDay(issuer.effective)});
     }},
    {DateRule::EffectiveAfterIssuerExpiry,
     [](const Validity& subject, const Validity& issuer) {
         return TranslateFilled("the effective date %1 is after the issuer's expiry %2",
                                {FormatDay(subject.effective), FormatDay(issuer.expiry)});
     }},
    {DateRule::ExpiryAfterIssuerExpiry,
     [](const Validity& subject, const Validity& issuer) {
         return TranslateFilled("the validity exceeds the issuer's: expiry %1 after %2",
                                {FormatDay(subject.expiry), FormatDay(issuer.expiry)});
     }},
};

const char* const UnreadableFile = "cannot read the file";

// Reads the certificate in the file into certificate; the fault when it cannot be read, or,
// naming the file and what it holds instead, when it is not a certificate.
Fault LoadCertificate(const std::string& path, std::ostream& trace, std::unique_ptr<CCVCert>& certificate)
{
    ByteString bytes;
    if (const Fault unread = ReadWholeFileFault(path, FileLimit::Certificate, bytes))
        return Fault(std::string(UnreadableFile) + " (" + EscapeText(unread.Reason()) + ")");
    auto decoded = std::make_unique<CCVCert>(trace);
    if (const Fault notCertificate = CertificateFileFault(path, bytes, *decoded))
        return notCertificate;
    certificate = std::move(decoded);
    return {};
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
    link.terminalType = certificate.HolderAuth().GetTerminalType();
    link.rights = certificate.HolderAuth().GetRights();
    link.accessDG3 = certificate.HolderAuth().GetAccessDG3();
    link.accessDG4 = certificate.HolderAuth().GetAccessDG4();
    link.algorithm = certificate.PublicKey().GetAlgorithm();
    return link;
}

Validity ValidityOf(const CCVCert& certificate)
{
    return {certificate.EffectiveDate().GetDate(), certificate.ExpirationDate().GetDate()};
}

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

// The type must be the issuer's, and every right one the issuer holds.
void CheckRights(ChainLink& link, const CCVHolderAuth& subject, const CCVHolderAuth& issuer)
{
    const std::vector<std::string> findings = RightsNotHeld(subject, issuer);
    link.findings.insert(link.findings.end(), findings.begin(), findings.end());
}

void CheckRole(ChainLink& link, const CCVCert& subject, const CCVCert* issuer)
{
    const Level level = LevelOf(subject.HolderAuth().GetRole()).level;
    if (level == Level::Unknown) {
        link.findings.push_back(Translate("the role is unknown"));
        return;
    }
    if (!issuer) {
        if (level != Level::TrustPoint)
            link.findings.push_back(Translate("the chain does not begin with a CVCA certificate"));
        if (subject.GetCAR() != subject.GetCHR())
            link.findings.push_back(
                TranslateFilled("the first certificate is not self-signed (CAR %1)", {EscapeText(subject.GetCAR())}));
        return;
    }
    if (level == Level::DocumentVerifier && subject.GetCAR() == subject.GetCHR())
        link.findings.push_back(
            TranslateFilled("the DV names itself as its issuer (CHR and CAR %1)", {EscapeText(subject.GetCHR())}));
    const std::uint8_t issuerRole = issuer->HolderAuth().GetRole();
    if (!MayFollow(LevelOf(issuerRole).level, level))
        link.findings.push_back(TranslateFilled(
            "the role %1 cannot follow the role %2",
            {ShownRoleName(subject.HolderAuth().GetRole(), link.terminalType),
             ShownRoleName(issuerRole, issuer->HolderAuth().GetTerminalType())}));
    if (subject.GetCAR() != issuer->GetCHR())
        link.findings.push_back(TranslateFilled("the CAR %1 is not the issuer's CHR %2",
                                                {EscapeText(subject.GetCAR()), EscapeText(issuer->GetCHR())}));
}

// No holder reference may hold a control character, as none is issued with one.
void CheckReferences(ChainLink& link, const CCVCert& subject)
{
    if (HoldsControlCharacter(subject.GetCHR()))
        link.findings.push_back(Translate("the CHR holds a control character"));
    if (subject.GetCAR() != subject.GetCHR() && HoldsControlCharacter(subject.GetCAR()))
        link.findings.push_back(Translate("the CAR holds a control character"));
}

// The first moment after a day: a certificate is valid through its expiry day.
std::int64_t EndOfDay(std::int64_t day)
{
    const auto value = static_cast<std::time_t>(day);
    std::tm local{};
    if (localtime_r(&value, &local) == nullptr)
        return day;
    local.tm_mday += 1;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}

void CheckMoment(ChainLink& link, std::int64_t at)
{
    if (at < link.effective) {
        link.validityAt = ValidityAt::NotYetValid;
        link.findings.push_back(
            TranslateFilled("not yet valid at %1: effective from %2", {FormatDateTime(at), FormatDay(link.effective)}));
    } else if (at >= EndOfDay(link.expiry)) {
        link.validityAt = ValidityAt::Expired;
        link.findings.push_back(TranslateFilled("expired at %1: valid until %2", {FormatDateTime(at), FormatDay(link.expiry)}));
    }
}

// A bare point must lie on the curve whose parameters complete it.
void CheckPoint(ChainLink& link, const CCVPubKeyHolder& key, const std::optional<DomainParameters>& parameters)
{
    if (const Fault fault = PointCompletionProblem(key, parameters))
        link.findings.push_back(fault.Reason());
}

// Verifies subject with issuer's key; parameters completes a point-only key.
Verdict CheckSignature(ChainLink& link, const CCVCert& subject, CCVCert& issuer,
                       const std::optional<DomainParameters>& parameters)
{
    try {
        if (!issuer.PublicKey().CompleteDomainParameters(parameters)) {
            link.findings.push_back(Translate("the signature cannot be checked: no domain parameters for the issuer's key"));
            return Verdict::NotChecked;
        }
        if (subject.Verify(issuer))
            return Verdict::Valid;
        link.findings.push_back(Translate("the signature does not verify"));
    } catch (const std::exception& error) {
        link.findings.push_back(TranslateFilled("the signature cannot be checked: %1", {FailureText(error)}));
        return Verdict::NotChecked;
    }
    return Verdict::Invalid;
}

// Keeps the domain parameters a key carries, once each, to complete bare points later.
void AddCurve(std::vector<DomainParameters>& curves, const CCVPubKeyHolder& key)
{
    if (!IsEcdsaAlgorithm(key.GetAlgorithm()) || key.IsPointOnly())
        return;
    try {
        const std::optional<DomainParameters> parameters = key.KnownDomainParameters();
        const auto same = [&parameters](const DomainParameters& curve) { return SameCurve(curve, *parameters); };
        if (parameters && std::none_of(curves.begin(), curves.end(), same))
            curves.push_back(*parameters);
    } catch (const std::exception&) {
        // A key whose parameters cannot be read completes nothing.
    }
}

// A certificate of the folder, or the last one of a chain, by what a chain search needs.
struct Candidate {
    std::string path;
    std::string car;
    std::string chr;
    std::optional<std::string> canonical; // the path with links resolved, once asked for
};

// The path of candidate with symbolic links resolved, found once.
const std::string& CanonicalPath(Candidate& candidate)
{
    if (!candidate.canonical) {
        std::error_code error;
        candidate.canonical = std::filesystem::weakly_canonical(candidate.path, error).string();
    }
    return *candidate.canonical;
}

// Whether the key of the certificate in issuerPath verifies subject; a bare point is tried
// with each curve known.
bool VerifiesBelow(const std::string& issuerPath, const CCVCert& subject, const std::vector<DomainParameters>& curves)
{
    NullStream trace;
    std::vector<std::optional<DomainParameters>> completions{std::nullopt};
    completions.insert(completions.end(), curves.begin(), curves.end());
    for (const auto& completion : completions) {
        std::unique_ptr<CCVCert> issuer;
        LoadCertificate(issuerPath, trace, issuer);
        try {
            if (issuer && issuer->PublicKey().CompleteDomainParameters(completion) && subject.Verify(*issuer))
                return true;
        } catch (const std::exception&) {
            // Another completion may fit.
        }
    }
    return false;
}

// The certificates of a folder read once, indexed by CHR (in file name order) and by path,
// and which of them verify which, for the chains of several certificates.
struct Folder {
    std::vector<Candidate> candidates;
    std::map<std::string, std::vector<std::size_t>> byChr;
    std::map<std::string, std::size_t> byPath;
    std::vector<DomainParameters> curves;
    std::map<std::pair<std::string, std::string>, bool> verifies; // (issuer, subject) paths
    std::map<std::size_t, bool> upward; // whether a certificate's signatures verify up to a trust point
};

void AddCandidate(Folder& folder, Candidate candidate)
{
    const std::size_t index = folder.candidates.size();
    folder.byChr[candidate.chr].push_back(index);
    folder.byPath.emplace(candidate.path, index);
    folder.candidates.push_back(std::move(candidate));
}

// Whether the key of the certificate in issuerPath verifies the one in subjectPath, found
// once per pair, into verifies; the fault when the subject cannot be decoded.
Fault Verifies(Folder& folder, const std::string& issuerPath, const std::string& subjectPath, bool& verifies)
{
    const auto key = std::make_pair(issuerPath, subjectPath);
    auto known = folder.verifies.find(key);
    if (known == folder.verifies.end()) {
        NullStream trace;
        std::unique_ptr<CCVCert> subject;
        if (const Fault fault = LoadCertificate(subjectPath, trace, subject))
            return Fault(EscapeText(subjectPath) + ": " + fault.Reason());
        known = folder.verifies.emplace(key, VerifiesBelow(issuerPath, *subject, folder.curves)).first;
    }
    verifies = known->second;
    return {};
}

// Whether the key of the certificate in issuerPath verifies the one in subjectPath; false
// when the subject cannot be decoded.
bool VerifiesOrNot(Folder& folder, const std::string& issuerPath, const std::string& subjectPath)
{
    bool verifies = false;
    return !Verifies(folder, issuerPath, subjectPath, verifies) && verifies;
}

// Whether the signatures from the folder's certificate at index up to a self-signed one all
// verify through certificates of the folder, found once per certificate. A certificate
// already on the way up (open) ends that way: a loop of references reaches no trust point.
bool VerifiesUpward(Folder& folder, std::size_t index, std::set<std::size_t>& open)
{
    const auto known = folder.upward.find(index);
    if (known != folder.upward.end())
        return known->second;
    if (!open.insert(index).second)
        return false;
    const Candidate& candidate = folder.candidates[index];
    bool verifies = false;
    if (candidate.car == candidate.chr) {
        verifies = VerifiesOrNot(folder, candidate.path, candidate.path);
    } else if (const auto issuers = folder.byChr.find(candidate.car); issuers != folder.byChr.end()) {
        for (const std::size_t issuer : issuers->second) {
            if (VerifiesOrNot(folder, folder.candidates[issuer].path, candidate.path) &&
                VerifiesUpward(folder, issuer, open)) {
                verifies = true;
                break;
            }
        }
    }
    open.erase(index);
    folder.upward[index] = verifies;
    return verifies;
}

// The issuer among options (the folder's certificates with one CHR, in file name order) for
// the certificate in subjectPath, by rank: one whose key verifies it, then one whose own
// signatures verify up to a trust point, then a self-signed one (it ends the chain); among
// equals the first by file name. Into chosen, which stays null without options; the fault
// when the subject must be decoded to choose and cannot be.
Fault ChooseIssuer(const std::vector<std::size_t>& options, const std::string& subjectPath, Folder& folder,
                   const Candidate*& chosen)
{
    // A single option is taken whether or not it verifies: the chain check reports that.
    if (options.size() == 1) {
        chosen = &folder.candidates[options.front()];
        return {};
    }
    int best = -1;
    for (const std::size_t index : options) {
        const Candidate& option = folder.candidates[index];
        bool verifies = false;
        if (Fault fault = Verifies(folder, option.path, subjectPath, verifies)) {
            chosen = nullptr;
            return fault;
        }
        std::set<std::size_t> open;
        const int rank = (verifies ? 4 : 0) + (verifies && VerifiesUpward(folder, index, open) ? 2 : 0) +
                         (option.car == option.chr ? 1 : 0);
        if (rank > best) {
            chosen = &option;
            best = rank;
        }
    }
    return {};
}

// The last certificate of a chain: the folder's entry when it is one of the folder's files,
// else the one read from its file into outside; into lastCandidate. The fault when it
// cannot be decoded.
Fault LastOfChain(Folder& folder, const std::string& last, std::optional<Candidate>& outside,
                  Candidate*& lastCandidate)
{
    const auto found = folder.byPath.find(last);
    if (found != folder.byPath.end()) {
        lastCandidate = &folder.candidates[found->second];
        return {};
    }
    NullStream trace;
    std::unique_ptr<CCVCert> certificate;
    if (const Fault fault = LoadCertificate(last, trace, certificate))
        return fault.Reason().rfind(UnreadableFile, 0) == 0 ? Fault(EscapeText(last) + ": " + fault.Reason()) : fault;
    outside = Candidate{last, certificate->GetCAR(), certificate->GetCHR(), std::nullopt};
    lastCandidate = &*outside;
    return {};
}

// The chain that ends in last, built backwards through the folder's certificates.
ChainSearch ChainIn(const std::string& directory, Folder& folder, const std::string& last)
{
    ChainSearch search;
    std::optional<Candidate> outside;
    Candidate* lastCandidate = nullptr;
    search.problem = LastOfChain(folder, last, outside, lastCandidate);
    if (search.problem)
        return search;
    std::vector<std::string> chain{last};
    std::set<std::string> seen{CanonicalPath(*lastCandidate)};
    const Candidate* below = lastCandidate;
    while (below->car != below->chr) {
        std::vector<std::size_t> options;
        const auto issuers = folder.byChr.find(below->car);
        if (issuers != folder.byChr.end()) {
            for (const std::size_t index : issuers->second) {
                if (seen.count(CanonicalPath(folder.candidates[index])) == 0)
                    options.push_back(index);
            }
        }
        const Candidate* next = nullptr;
        search.problem = ChooseIssuer(options, below->path, folder, next);
        if (!search.problem && !next)
            search.problem = Fault(TranslateFilled("no certificate with the CHR %1 in %2",
                                                   {EscapeText(below->car), EscapeText(directory)}));
        if (search.problem)
            return search;
        chain.insert(chain.begin(), next->path);
        seen.insert(*next->canonical); // found when it became an option
        below = next;
    }
    search.chain = chain;
    return search;
}

} // namespace

ChainSearch ChainCheck::FindChain(const std::string& directory, const std::string& last,
                                  const ChainProgress& progress)
{
    return FindChains(directory, {last}, progress).front();
}

std::vector<ChainSearch> ChainCheck::FindChains(const std::string& directory, const std::vector<std::string>& lasts,
                                                const ChainProgress& progress)
{
    NullStream trace;
    ChainSearch folderSearch;
    std::vector<std::string> files;
    folderSearch.problem = FolderFiles(directory, folderSearch.notes, files);
    if (folderSearch.problem)
        return std::vector<ChainSearch>(std::max<std::size_t>(lasts.size(), 1), folderSearch);

    Folder folder;
    for (std::size_t done = 0; done < files.size(); ++done) {
        const std::string& file = files[done];
        std::unique_ptr<CCVCert> certificate;
        if (const Fault problem = LoadCertificate(file, trace, certificate)) {
            if (problem.Reason().rfind(UnreadableFile, 0) == 0)
                folderSearch.notes.push_back("skipped " + EscapeText(file) + ": " + problem.Reason());
        } else {
            AddCandidate(folder, {file, certificate->GetCAR(), certificate->GetCHR(), std::nullopt});
            AddCurve(folder.curves, certificate->PublicKey());
        }
        if (progress)
            progress(done + 1, files.size());
    }

    std::vector<ChainSearch> searches;
    for (const std::string& last : lasts) {
        searches.push_back(ChainIn(directory, folder, last));
        searches.back().notes = folderSearch.notes;
    }
    return searches;
}

// A certificate checked at the head of a chain, and the domain parameters for the keys below.
struct CheckedPrefix {
    ChainLink link;
    std::shared_ptr<CCVCert> certificate;
    std::optional<DomainParameters> parameters;
};

ChainResult ChainCheck::Check(const std::vector<std::string>& paths, std::int64_t at, CheckedPrefixes* known)
{
    NullStream trace;
    ChainResult result;
    result.at = at;
    std::vector<std::shared_ptr<CCVCert>> chain;
    std::optional<DomainParameters> trustPointParameters;
    for (std::size_t index = 0; index < paths.size(); ++index) {
        const std::string& path = paths[index];
        const std::vector<std::string> prefix(paths.begin(), paths.begin() + static_cast<std::ptrdiff_t>(index) + 1);
        if (known) {
            const auto found = known->find(prefix);
            if (found != known->end()) {
                result.certificates.push_back(found->second->link);
                chain.push_back(found->second->certificate);
                trustPointParameters = found->second->parameters;
                continue;
            }
        }
        std::unique_ptr<CCVCert> loaded;
        if (const Fault problem = LoadCertificate(path, trace, loaded)) {
            ChainLink link;
            link.file = path;
            link.findings.push_back(TranslateFilled("cannot be decoded: %1", {problem.Reason()}));
            result.certificates.push_back(link);
            break;
        }
        std::shared_ptr<CCVCert> certificate = std::move(loaded);
        ChainLink link = Summary(path, *certificate);
        const CCVCert* issuerAbove = chain.empty() ? nullptr : chain.back().get();
        CheckReferences(link, *certificate);
        CheckRole(link, *certificate, issuerAbove);
        CheckValidity(link, *certificate, issuerAbove);
        CheckMoment(link, at);
        if (issuerAbove)
            CheckRights(link, certificate->HolderAuth(), issuerAbove->HolderAuth());

        // A trust point or link certificate with parameters sets them for the keys below.
        std::optional<DomainParameters> ownParameters;
        try {
            ownParameters = certificate->PublicKey().KnownDomainParameters();
        } catch (const std::exception& error) {
            link.findings.push_back(TranslateFilled("the public key is unusable: %1", {FailureText(error)}));
        }
        if (chain.empty())
            trustPointParameters = ownParameters;
        CheckPoint(link, certificate->PublicKey(), trustPointParameters);
        CCVCert& issuer = chain.empty() ? *certificate : *chain.back();
        link.signature = CheckSignature(link, *certificate, issuer, trustPointParameters);
        if (ownParameters)
            trustPointParameters = ownParameters;

        // Issuers are kept for the chains that follow; the last certificate is seldom met again.
        if (known && index + 1 < paths.size())
            (*known)[prefix] = std::make_shared<const CheckedPrefix>(CheckedPrefix{link, certificate, trustPointParameters});
        result.certificates.push_back(link);
        chain.push_back(std::move(certificate));
    }
    result.valid = !result.certificates.empty() &&
        std::all_of(result.certificates.begin(), result.certificates.end(),
                    [](const ChainLink& link) { return link.findings.empty(); });
    return result;
}

namespace {

// How the validity at the moment checked is shown, after the dates.
struct ValidityText {
    ValidityAt validity;
    const char* word;
};

const ValidityText ValidityTexts[] = {
    {ValidityAt::Valid, "valid"},
    {ValidityAt::NotYetValid, "not yet valid"},
    {ValidityAt::Expired, "expired"},
};

} // namespace

LinkVerdict VerdictOf(const ChainLink& link)
{
    if (link.findings.empty())
        return LinkVerdict::Sound;
    // The moment's finding is the only one.
    if (link.decoded && link.findings.size() == 1 && link.validityAt != ValidityAt::Valid)
        return link.validityAt == ValidityAt::NotYetValid ? LinkVerdict::NotYetValid : LinkVerdict::Expired;
    return LinkVerdict::Broken;
}

const char* LinkVerdictWord(LinkVerdict verdict)
{
    const char* const words[] = {"sound", "not yet valid", "expired", "broken"};
    return words[static_cast<int>(verdict)];
}

bool ChainResult::NotYetValid() const
{
    const auto soundOrLater = [](const ChainLink& link) {
        const LinkVerdict verdict = VerdictOf(link);
        return verdict == LinkVerdict::Sound || verdict == LinkVerdict::NotYetValid;
    };
    return !valid && !certificates.empty() && std::all_of(certificates.begin(), certificates.end(), soundOrLater);
}

const char* ValidityWord(ValidityAt validity)
{
    for (const ValidityText& row : ValidityTexts) {
        if (row.validity == validity)
            return row.word;
    }
    return "unknown";
}
