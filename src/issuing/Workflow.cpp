#include "issuing/Workflow.h"

#include <cctype>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "codec/CVCert.h"
#include "codec/CVReqCert.h"
#include "bytes/NullStream.h"
#include "bytes/WholeFile.h"
#include "errors/ExceptionTmpl.h"
#include "errors/FailureText.h"
#include "errors/Windows1252.h"
#include "keys/KeyGeneration.h"
#include "issuing/StringTable.h"
#include "issuing/Verdict.h"

using halvern::CKeyHolderException;

const char* const CertificateFilter = "CV Cert (*.cvcert)|*.cvcert||";
const char* const CertificateFilterWithAll = "CV Cert (*.cvcert)|*.cvcert|all (*.*)|*.*||";
const char* const PrivateKeyFilter = "pkcs8 (*.pkcs8)|*.pkcs8|all (*.*)|*.*||";

namespace {

constexpr int EnglishLanguage = 1;

// The rules against the issuer of one kind: the message of each, 0 where the kind has none.
struct IssuerRules {
    IssueKind kind;
    int effectiveAfterIssuerExpiry;
    int effectiveBeforeIssuerEffective;
    int expiryAfterIssuerExpiry;
};

const IssuerRules IssuerRuleTable[] = {
    {IssueKind::Link, IDS_LINK_EFFECTIVE_AFTER_CVCA_EXPIRY, IDS_LINK_EFFECTIVE_BEFORE_CVCA_EFFECTIVE, 0},
    {IssueKind::DV, IDS_DV_EFFECTIVE_AFTER_CVCA_EXPIRY, IDS_DV_EFFECTIVE_BEFORE_CVCA_EFFECTIVE,
     IDS_DV_EXPIRY_AFTER_CVCA_EXPIRY},
    {IssueKind::IS, IDS_IS_EFFECTIVE_AFTER_DV_EXPIRY, IDS_IS_EFFECTIVE_BEFORE_DV_EFFECTIVE,
     IDS_IS_EXPIRY_AFTER_DV_EXPIRY},
};

struct FailureMessage {
    IssueKind kind;
    int messageId;
};

const FailureMessage FailureMessages[] = {
    {IssueKind::CVCA, IDS_CVCA_GENERATE_FAILED},
    {IssueKind::Link, IDS_LINK_GENERATE_FAILED},
    {IssueKind::DV, IDS_DV_GENERATE_FAILED},
    {IssueKind::IS, IDS_IS_GENERATE_FAILED},
};

std::string FormatDate(std::int64_t timestamp, bool utc)
{
    const auto value = static_cast<std::time_t>(timestamp);
    std::tm calendar{};
    if ((utc ? gmtime_r(&value, &calendar) : localtime_r(&value, &calendar)) == nullptr)
        return {};
    char text[128];
    const std::size_t length = std::strftime(text, sizeof text, "%d.%m.%y", &calendar);
    return length == 0 ? std::string() : std::string(text, length);
}

DateRuleFailure Failure(DateRule rule, int messageId, std::int64_t first, std::int64_t second)
{
    return {rule, messageId, {FormatDisplayDate(first), FormatDisplayDate(second)}};
}

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The leading decimal digits of a text; 0 when there are none.
std::uint32_t LeadingNumber(const std::string& text)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < text.size() && IsDigit(text[i]); ++i)
        value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
    return value;
}

// An algorithm index that names no algorithm would sign nothing: refused before any file
// is written.
SignatureAlgorithm KnownAlgorithm(int index)
{
    const SignatureAlgorithm algorithm = AlgorithmFromIndex(index);
    if (algorithm == 0)
        throw HALVERN_ERROR(CKeyHolderException, 21).AddParameter(index);
    return algorithm;
}

// A certificate writes two-digit years: a date outside 2000 to 2099 is refused by the date
// encoding, here before any file is written.
void RefuseUnencodableDates(const Validity& validity)
{
    NullStream trace;
    CCVDate date(trace);
    for (const std::int64_t value : {validity.effective, validity.expiry}) {
        date.SetDate(value);
        date.Encode();
    }
}

// True when none of the files exists or the operator allows writing over them.
bool ConfirmNewFiles(Platform& platform, const IssueFiles& files)
{
    std::vector<std::string> existing;
    for (const std::string* path : {&files.privateKey, &files.publicKey, &files.output}) {
        std::error_code error;
        if (std::filesystem::exists(*path, error))
            existing.push_back(*path);
    }
    return existing.empty() || platform.ConfirmOverwrite(existing);
}

// The files of an operation under base with a new key pair in them; nothing when the
// operator keeps existing files. The key generation's own result is not needed: a key that
// was not written fails when it is loaded for signing.
std::optional<IssueFiles> NewKeyFiles(Platform& platform, RandomGenerator& random, IssueOperation operation,
                                      const std::string& base, int algorithmIndex, const std::string& keySize)
{
    const bool ecdsa = IsEcdsaIndex(algorithmIndex);
    const IssueFiles files = IssueFileNames(operation, base, !ecdsa, RsaKeyBits(keySize));
    if (!ConfirmNewFiles(platform, files))
        return std::nullopt;
    if (ecdsa)
        GenerateEcKeyPair(random, files.privateKey, files.publicKey, CurveIdFromName(keySize));
    else
        GenerateRsaKeyPair(random, files.privateKey, files.publicKey, RsaKeyBits(keySize));
    return files;
}

// Runs the part of a generate or request after its checks: any failure shows the kind's
// message.
Outcome WithFailureMessage(Platform& platform, IssueKind kind, const std::function<Outcome()>& issue)
{
    try {
        return issue();
    } catch (...) {
        platform.ShowStringError(GenerateFailureMessage(kind));
        return Outcome::Failed;
    }
}

// No certificate or request leaves without its signature.
void RefuseEmptySignature(const ByteString& signature)
{
    if (signature.empty())
        throw HALVERN_ERROR(CKeyHolderException, 11);
}

void WriteIssuedFile(const ByteString& bytes, const std::string& path)
{
    if (!WriteWholeFile(bytes, path))
        throw std::runtime_error("cannot write " + path);
}

} // namespace

const std::vector<std::string>& CountryCodes()
{
    static const std::vector<std::string> codes = {"DE", "US", "FR", "NL", "AT", "UK",
                                                   "PL", "ES", "PT", "CH", "GR"};
    return codes;
}

const std::vector<std::string>& ResourceKeySizes()
{
    static const std::vector<std::string> sizes = {"192", "224", "256", "384", "512"};
    return sizes;
}

std::vector<std::string> AlgorithmNames()
{
    std::vector<std::string> names;
    for (int index = 0; index < 7; ++index)
        names.push_back(AlgorithmNameFromIndex(index));
    return names;
}

std::string ComposeHolderReference(const std::string& country, const std::string& mnemonic,
                                   std::uint32_t serial)
{
    return country + mnemonic + std::to_string(serial);
}

void SplitHolderReference(const std::string& reference, std::string& country, std::string& mnemonic,
                          std::uint32_t& serial)
{
    country = reference.substr(0, 2);
    for (char& c : country)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    // The last character is always part of the serial; search before it.
    const std::size_t n = reference.size();
    for (std::size_t i = n < 2 ? 0 : n - 1; i-- > 0;) {
        if (IsDigit(reference[i]))
            continue;
        serial = LeadingNumber(reference.substr(i + 1));
        if (i == 0)
            mnemonic = reference.substr(2);
        else
            mnemonic = reference.substr(2, i - 1);
        return;
    }
    serial = 0;
}

std::string FormatDisplayDate(std::int64_t timestamp)
{
    return FormatDate(timestamp, false);
}

std::string FormatDisplayDateUtc(std::int64_t timestamp)
{
    return FormatDate(timestamp, true);
}

std::string KeyFileName(const std::string& path)
{
    const std::size_t separator = path.rfind('/');
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::vector<DateRuleFailure> IssueDateFailures(IssueKind kind, const Validity& subject, const Validity& issuer)
{
    std::vector<DateRuleFailure> failures;
    if (subject.effective >= subject.expiry)
        failures.push_back(Failure(DateRule::EffectiveNotBeforeExpiry, IDS_EFFECTIVE_NOT_BEFORE_EXPIRY,
                                   subject.effective, subject.expiry));

    const auto effective = static_cast<std::time_t>(subject.effective);
    std::tm local{};
    if (localtime_r(&effective, &local) == nullptr || local.tm_year + 1900 < CCVDate::FirstYear)
        failures.push_back({DateRule::EffectiveYearBeforeFirst, IDS_YEAR_BEFORE_2000, {}});

    for (const IssuerRules& rules : IssuerRuleTable) {
        if (rules.kind != kind)
            continue;
        if (subject.effective > issuer.expiry)
            failures.push_back(Failure(DateRule::EffectiveAfterIssuerExpiry, rules.effectiveAfterIssuerExpiry,
                                       subject.effective, issuer.expiry));
        if (subject.effective < issuer.effective)
            failures.push_back(Failure(DateRule::EffectiveBeforeIssuerEffective, rules.effectiveBeforeIssuerEffective,
                                       subject.effective, issuer.effective));
        if (rules.expiryAfterIssuerExpiry != 0 && subject.expiry > issuer.expiry)
            failures.push_back(Failure(DateRule::ExpiryAfterIssuerExpiry, rules.expiryAfterIssuerExpiry,
                                       subject.expiry, issuer.expiry));
    }
    return failures;
}

std::optional<DateRuleFailure> CheckIssueDates(IssueKind kind, const Validity& subject, const Validity& issuer)
{
    const std::vector<DateRuleFailure> failures = IssueDateFailures(kind, subject, issuer);
    if (failures.empty())
        return std::nullopt;
    return failures.front();
}

IssueFiles IssueFileNames(IssueOperation operation, const std::string& base, bool rsaFamily, int rsaBits)
{
    if (operation == IssueOperation::GenerateCvca && rsaFamily) {
        const std::string stem = base + "_RSA" + std::to_string(rsaBits);
        return {stem + ".pkcs8", stem + ".pub", stem + ".cvcert"};
    }
    const std::string output = operation == IssueOperation::Request ? base + "_Req.cvcert" : base + ".cvcert";
    return {base + ".pkcs8", base + ".pub", output};
}

int GenerateFailureMessage(IssueKind kind)
{
    for (const FailureMessage& entry : FailureMessages)
        if (entry.kind == kind)
            return entry.messageId;
    return IDS_CVCA_GENERATE_FAILED;
}

FileDialogRequest IssueSaveDialog(const std::string& holderReference)
{
    FileDialogRequest request;
    request.open = false;
    request.initialName = holderReference;
    return request;
}

FileDialogRequest CertificateOpenDialog(const std::string& filter, const std::string& title,
                                        const std::string& initialName)
{
    FileDialogRequest request;
    request.title = title;
    request.defaultExtension = "cvcert";
    request.initialName = initialName;
    request.filter = filter;
    return request;
}

FileDialogRequest PrivateKeyOpenDialog()
{
    FileDialogRequest request;
    request.defaultExtension = "pkcs8";
    request.filter = PrivateKeyFilter;
    return request;
}

FileDialogRequest RequestCertificateSaveDialog(const std::string& requestHolderReference)
{
    FileDialogRequest request;
    request.open = false;
    request.defaultExtension = "cvcert";
    request.initialName = requestHolderReference + ".cvcert";
    request.filter = CertificateFilter;
    request.overwritePrompt = true;
    return request;
}

Outcome RunGenerate(Platform& platform, RandomGenerator& random, const GenerateOrder& order,
                    const std::function<void(const IssueFiles&)>& commit)
{
    const bool selfSigned = order.kind == IssueKind::CVCA;
    if (!selfSigned && order.issuerPrivateKeyFile.empty()) {
        platform.ShowStringError(IDS_NO_ISSUER_KEY);
        return Outcome::Stopped;
    }
    if (const auto failure = CheckIssueDates(order.kind, order.validity, order.issuerValidity)) {
        platform.ShowStringError(failure->messageId, failure->arguments);
        return Outcome::Stopped;
    }
    return WithFailureMessage(platform, order.kind, [&]() {
        const SignatureAlgorithm keyAlgorithm = KnownAlgorithm(order.keyAlgorithm);
        const SignatureAlgorithm issuerAlgorithm = selfSigned ? keyAlgorithm : KnownAlgorithm(order.issuerAlgorithm);
        RefuseUnencodableDates(order.validity);

        const std::string chr = ComposeHolderReference(order.country, order.mnemonic, order.serial);
        const std::optional<std::string> base = platform.ChooseFile(IssueSaveDialog(chr));
        if (!base)
            return Outcome::Stopped;
        const std::optional<IssueFiles> files =
            NewKeyFiles(platform, random, selfSigned ? IssueOperation::GenerateCvca : IssueOperation::Generate, *base,
                        order.keyAlgorithm, order.keySize);
        if (!files)
            return Outcome::Stopped;

        NullStream trace;
        CCVCert certificate(trace);
        certificate.SetCAR(selfSigned ? chr : order.car);
        certificate.SetCHR(chr);
        certificate.HolderAuth().SetRole(order.role);
        certificate.HolderAuth().SetAccessDG3(order.accessDG3);
        certificate.HolderAuth().SetAccessDG4(order.accessDG4);
        certificate.EffectiveDate().SetDate(order.validity.effective);
        certificate.ExpirationDate().SetDate(order.validity.expiry);
        certificate.PublicKey().SetAlgorithm(keyAlgorithm);
        certificate.PublicKey().LoadPublicKeyFile(files->publicKey);
        certificate.PublicKey().SetWithDomainParameters(order.withDomainParameters);
        certificate.SigningKey().SetAlgorithm(issuerAlgorithm);
        if (selfSigned) {
            certificate.SigningKey().LoadPrivateKeyFile(files->privateKey);
            certificate.SigningKey().LoadPublicKeyFile(files->publicKey);
        } else {
            certificate.SigningKey().LoadPrivateKeyFile(order.issuerPrivateKeyFile);
        }
        const ByteString encoded = certificate.Encode();
        RefuseEmptySignature(certificate.GetSignature());
        WriteIssuedFile(encoded, files->output);

        commit(*files);
        return Outcome::Completed;
    });
}

Outcome RunRequest(Platform& platform, RandomGenerator& random, const RequestOrder& order,
                   const std::function<void(const IssueFiles&)>& commit)
{
    const std::string chr = ComposeHolderReference(order.country, order.mnemonic, order.serial);
    const std::optional<std::string> base = platform.ChooseFile(IssueSaveDialog(chr));
    if (!base)
        return Outcome::Stopped;
    return WithFailureMessage(platform, order.kind, [&]() {
        const SignatureAlgorithm algorithm = KnownAlgorithm(order.keyAlgorithm);
        const std::optional<IssueFiles> files =
            NewKeyFiles(platform, random, IssueOperation::Request, *base, order.keyAlgorithm, order.keySize);
        if (!files)
            return Outcome::Stopped;

        NullStream trace;
        CCVReqCert request(trace);
        request.SetProfileIdentifier(0);
        request.SetCHR(chr);
        request.PublicKey().SetAlgorithm(algorithm);
        request.PublicKey().LoadPublicKeyFile(files->publicKey);
        request.SigningKey().SetAlgorithm(algorithm);
        request.SigningKey().LoadPrivateKeyFile(files->privateKey);
        const bool authenticated = !order.previousPrivateKeyFile.empty();
        if (authenticated) {
            request.OuterSigningKey().SetAlgorithm(algorithm);
            request.OuterSigningKey().LoadPrivateKeyFile(order.previousPrivateKeyFile);
            request.SetOuterCAR(ComposeHolderReference(order.country, order.mnemonic, order.serial - 1));
        }
        const ByteString encoded = request.Encode(authenticated);
        RefuseEmptySignature(request.GetSignature());
        if (authenticated)
            RefuseEmptySignature(request.GetOuterSignature());
        WriteIssuedFile(encoded, files->output);

        commit(*files);
        return Outcome::Completed;
    });
}

bool RunCertificateImport(Platform& platform, const std::string& filter, ImportFailures failures,
                          const HolderFields& fields, const std::function<void(const CCVCert&)>& pageSteps)
{
    const std::optional<std::string> path = platform.ChooseFile(CertificateOpenDialog(filter));
    if (!path)
        return false;
    ByteString bytes;
    if (!ReadWholeFile(*path, bytes))
        return false;
    try {
        NullStream trace;
        CCVCert certificate(trace);
        certificate.Decode(bytes);
        SplitHolderReference(certificate.GetCHR(), fields.country, fields.mnemonic, fields.serial);
        fields.accessDG3 = certificate.HolderAuth().GetAccessDG3();
        fields.accessDG4 = certificate.HolderAuth().GetAccessDG4();
        fields.effective = certificate.EffectiveDate().GetDate();
        fields.expiry = certificate.ExpirationDate().GetDate();
        pageSteps(certificate);
        return true;
    } catch (const std::exception& failure) {
        if (failures == ImportFailures::LibraryMessage)
            platform.ShowError(FailureText(failure));
        return false;
    }
}

std::optional<std::string> RunPrivateKeyImport(Platform& platform, bool mustBeReadable)
{
    std::optional<std::string> path = platform.ChooseFile(PrivateKeyOpenDialog());
    ByteString content;
    if (path && mustBeReadable && !ReadWholeFile(*path, content))
        return std::nullopt;
    return path;
}

namespace {

// The outer signature of a request: "N/A" without one, "NOT CHECKED" when the operator
// does not pick the previous certificate, else whether it holds. Nothing when the
// previous certificate cannot be read (message 146 shown).
std::optional<Verdict> CheckOuterSignature(Platform& platform, const FromRequestOrder& order,
                                               const CCVReqCert& request,
                                               const std::optional<DomainParameters>& domain)
{
    if (request.GetOuterCAR().empty() || request.GetOuterSignedData().empty() ||
        request.GetOuterSignature().empty())
        return Verdict::NotApplicable;
    const std::optional<std::string> path = platform.ChooseFile(
        CertificateOpenDialog(CertificateFilter, order.previousCertificateTitle, request.GetOuterCAR() + ".cvcert"));
    if (!path)
        return Verdict::NotChecked;
    ByteString bytes;
    if (!ReadWholeFile(*path, bytes)) {
        platform.ShowStringError(IDS_CANNOT_LOAD_FILE);
        return std::nullopt;
    }
    NullStream trace;
    CCVCert previous(trace);
    previous.Decode(bytes);
    if (domain && IsEcdsaIndex(order.trustPointAlgorithm) && previous.PublicKey().IsPointOnly())
        previous.PublicKey().SetDomainParameters(*domain);
    return request.VerifyOuter(previous) ? Verdict::Valid : Verdict::Invalid;
}

} // namespace

Outcome RunCertificateFromRequest(Platform& platform, const FromRequestOrder& order,
                                  const std::function<void(const std::string& requestHolderReference)>& takeOver)
{
    const std::optional<std::string> path = platform.ChooseFile(CertificateOpenDialog(CertificateFilter));
    if (!path)
        return Outcome::Stopped;
    ByteString bytes;
    if (!ReadWholeFile(*path, bytes)) {
        platform.ShowStringError(IDS_CANNOT_LOAD_FILE);
        return Outcome::Stopped;
    }
    try {
        NullStream trace;
        CCVReqCert request(trace);
        request.Decode(bytes);

        // A key known only as its point gets the trust point's curve to be verifiable.
        const SignatureAlgorithm requestAlgorithm = request.PublicKey().GetAlgorithm();
        std::optional<DomainParameters> domain;
        if (IsEcdsaAlgorithm(requestAlgorithm)) {
            if (!IsEcdsaIndex(order.trustPointAlgorithm)) {
                platform.ShowStringError(IDS_KEY_TYPE_MISMATCH);
                return Outcome::Stopped;
            }
            domain = GetCurveParameters(CurveIdFromName(order.trustPointKeySize));
            if (request.PublicKey().IsPointOnly())
                request.PublicKey().SetDomainParameters(*domain);
        }

        const Verdict inner = request.Verify(request) ? Verdict::Valid : Verdict::Invalid;
        const std::optional<Verdict> outer = CheckOuterSignature(platform, order, request, domain);
        if (!outer)
            return Outcome::Stopped;
        const std::string summary =
            std::string("Inner Sign::") + VerdictWord(inner) + "\r\nOuter Sign::" + VerdictWord(*outer);
        if (inner == Verdict::Invalid || *outer == Verdict::Invalid) {
            platform.ShowError(summary);
            return Outcome::Stopped;
        }
        const std::string question =
            "Cert: " + request.GetCHR() + "\r\n" + summary + "\r\n\r\n" + LoadString(IDS_GENERATE_FOR_REQUEST);
        if (!platform.AskYesNo(question, "Generate certificate"))
            return Outcome::Declined;

        const std::optional<std::string> target =
            platform.ChooseFile(RequestCertificateSaveDialog(request.GetCHR()));
        if (!target)
            return Outcome::Stopped;

        CCVCert certificate(trace);
        certificate.SetCAR(order.car);
        certificate.SetCHR(request.GetCHR());
        certificate.HolderAuth().SetRole(order.role);
        certificate.HolderAuth().SetAccessDG3(order.accessDG3);
        certificate.HolderAuth().SetAccessDG4(order.accessDG4);
        certificate.EffectiveDate().SetDate(order.validity.effective);
        certificate.ExpirationDate().SetDate(order.validity.expiry);
        certificate.PublicKey().SetAlgorithm(requestAlgorithm);
        if (IsRsaAlgorithm(requestAlgorithm))
            certificate.PublicKey().SetRsaKey(request.PublicKey().GetRsaKey());
        else
            certificate.PublicKey().SetPublicPoint(request.PublicKey().GetPublicPoint());
        certificate.SigningKey().SetAlgorithm(KnownAlgorithm(order.issuerAlgorithm));
        certificate.SigningKey().LoadPrivateKeyFile(order.issuerPrivateKeyFile);
        const ByteString encoded = certificate.Encode();
        RefuseEmptySignature(certificate.GetSignature());
        if (!WriteWholeFile(encoded, *target)) {
            platform.ShowError("Can not write the file " + *target + ".");
            return Outcome::Stopped;
        }

        takeOver(request.GetCHR());
        return Outcome::Completed;
    } catch (const std::exception& failure) {
        platform.ShowError(FailureText(failure));
        return Outcome::Stopped;
    }
}
