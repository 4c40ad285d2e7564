#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "issuing/Platform.h"

class CCVCert;
class RandomGenerator;

// The procedures every issuing button runs, written over plain values so that the pages
// only supply their fields and keep what comes back. Texts are UTF-8.

// Which certificate a procedure issues: it selects the date rules, the failure message and
// the file names.
enum class IssueKind { CVCA, Link, DV, IS };

// A validity period: time stamps in seconds since 1970 UTC.
struct Validity {
    std::int64_t effective = 0;
    std::int64_t expiry = 0;
};

constexpr std::int64_t SecondsPerDay = 86400;
// A new trust point proposes its first DV certificates for 95 days from its start.
constexpr std::int64_t NextDvValidity = 95 * SecondsPerDay;

// The fixed contents of the page lists: the country codes and the key sizes in the order of
// the dialog resources (the lists sort them), and the seven algorithm display names.
const std::vector<std::string>& CountryCodes();
const std::vector<std::string>& ResourceKeySizes();
std::vector<std::string> AlgorithmNames();

// Country, mnemonic and serial in decimal ("%s%s%d"): DE, CVCATEST, 1 give DECVCATEST1.
std::string ComposeHolderReference(const std::string& country, const std::string& mnemonic,
                                   std::uint32_t serial);
// The parts of a holder reference: the first two characters (upper case) are the country,
// the digits at the end the serial (the last character is taken as serial even when it
// is no digit). When no character before the last one is a non-digit, the serial is 0
// and mnemonic keeps its value.
void SplitHolderReference(const std::string& reference, std::string& country, std::string& mnemonic,
                          std::uint32_t& serial);

// "%d.%m.%y" of the local (FormatDisplayDate) or UTC (FormatDisplayDateUtc) calendar date;
// empty when the time stamp cannot be converted.
std::string FormatDisplayDate(std::int64_t timestamp);
std::string FormatDisplayDateUtc(std::int64_t timestamp);

// The file name part of a key path: the text after the last '/', the whole text without one.
std::string KeyFileName(const std::string& path);

// The date rules, in the order they are tested.
enum class DateRule {
    EffectiveNotBeforeExpiry,
    EffectiveYearBeforeFirst,
    EffectiveAfterIssuerExpiry,
    EffectiveBeforeIssuerEffective,
    ExpiryAfterIssuerExpiry,
};
// A failed date rule: the string table entry and its "%s" arguments (FormatDisplayDate texts).
struct DateRuleFailure {
    DateRule rule = DateRule::EffectiveNotBeforeExpiry;
    int messageId = 0;
    std::vector<std::string> arguments;
};
// The date rules of a kind, in order: effective before expiry (130), effective year from
// 2000 on (131), then the rules against the issuer (link 132, 133; DV 135, 136, 134;
// IS 138, 139, 137). The CVCA kind has no issuer. The pages stop at the first failure;
// a chain check reports them all.
std::vector<DateRuleFailure> IssueDateFailures(IssueKind kind, const Validity& subject, const Validity& issuer = {});
std::optional<DateRuleFailure> CheckIssueDates(IssueKind kind, const Validity& subject,
                                               const Validity& issuer = {});

// What a procedure writes: the private key file, the public key file and the certificate
// or request file, named after the base path the operator chose.
enum class IssueOperation {
    GenerateCvca, // "%s.cvcert"; RSA keys "%s_RSA%d.cvcert"
    Generate,     // "%s.cvcert" (link, DV, IS certificates)
    Request,      // "%s_Req.cvcert"
};
struct IssueFiles {
    std::string privateKey;
    std::string publicKey;
    std::string output;
};
IssueFiles IssueFileNames(IssueOperation operation, const std::string& base, bool rsaFamily, int rsaBits);

// The message a generate or request of that kind shows on any failure (143, 142, 141, 144).
int GenerateFailureMessage(IssueKind kind);

// The filters of the file dialogs.
extern const char* const CertificateFilter;        // "CV Cert (*.cvcert)|*.cvcert||"
extern const char* const CertificateFilterWithAll; // the same with "all (*.*)"
extern const char* const PrivateKeyFilter;         // "pkcs8 (*.pkcs8)|*.pkcs8|all (*.*)|*.*||"

FileDialogRequest IssueSaveDialog(const std::string& holderReference);
FileDialogRequest CertificateOpenDialog(const std::string& filter, const std::string& title = {},
                                        const std::string& initialName = {});
FileDialogRequest PrivateKeyOpenDialog();
FileDialogRequest RequestCertificateSaveDialog(const std::string& requestHolderReference);

// How a procedure ended.
enum class Outcome {
    Completed, // everything written and the page's commit ran
    Stopped,   // ended at a check, a cancel or a message before anything was written
    Failed,    // ended with the page's failure message; the page writes its fields back
    Declined,  // the operator answered No; the page writes its fields back
};

// A certificate with a new key pair (CVCA, link, DV, IS). The page has read its controls.
struct GenerateOrder {
    IssueKind kind = IssueKind::CVCA;
    // The subject: holder reference parts, validity and holder authorization.
    std::string country;
    std::string mnemonic;
    std::uint32_t serial = 0;
    Validity validity;
    std::uint8_t role = 0;
    bool accessDG3 = false;
    bool accessDG4 = false;
    // The new key: algorithm index and key size text (curve name or RSA size).
    int keyAlgorithm = 0;
    std::string keySize;
    bool withDomainParameters = false;
    // The issuer (not used for the self-signed CVCA certificate): its holder reference,
    // validity, algorithm index and private key file.
    std::string car;
    Validity issuerValidity;
    int issuerAlgorithm = 0;
    std::string issuerPrivateKeyFile;
};
// Precondition (message 140), date rules, issue save dialog, overwrite question, key pair,
// certificate, signature, file; then commit (with the files written) runs. Any failure
// after the checks shows the kind's failure message; files already written stay.
Outcome RunGenerate(Platform& platform, RandomGenerator& random, const GenerateOrder& order,
                    const std::function<void(const IssueFiles&)>& commit);

// A certificate request with a new key pair (DV, IS). The page has read its controls.
struct RequestOrder {
    IssueKind kind = IssueKind::DV;
    std::string country;
    std::string mnemonic;
    std::uint32_t serial = 0;
    int keyAlgorithm = 0;
    std::string keySize;
    // The holder's previous private key; when not empty the request is authenticated with
    // it under the outer CAR of serial - 1.
    std::string previousPrivateKeyFile;
};
Outcome RunRequest(Platform& platform, RandomGenerator& random, const RequestOrder& order,
                   const std::function<void(const IssueFiles&)>& commit);

// The page fields a certificate import fills.
struct HolderFields {
    std::string& country;
    std::string& mnemonic;
    std::uint32_t& serial;
    bool& accessDG3;
    bool& accessDG4;
    std::int64_t& effective;
    std::int64_t& expiry;
};
enum class ImportFailures {
    Silent,         // CVCA page: any failure ends the import without a message
    LibraryMessage, // DV and IS pages: a decoding failure shows its English message
};
// Certificate open dialog, file, decoding, then the holder, rights and dates into fields;
// pageSteps (the page's own steps, commit and writing the controls) runs last. true when
// everything ran.
bool RunCertificateImport(Platform& platform, const std::string& filter, ImportFailures failures,
                          const HolderFields& fields, const std::function<void(const CCVCert&)>& pageSteps);

// The private key open dialog; the chosen path, nothing on cancel. When mustBeReadable,
// a file that cannot be read counts as cancelled.
std::optional<std::string> RunPrivateKeyImport(Platform& platform, bool mustBeReadable);

// A certificate for a received request (DV, IS): checks the inner and outer signatures,
// asks the operator, writes the certificate to the chosen path and hands the request's
// holder reference to takeOver (which splits it and commits). Library failures show
// their English message.
struct FromRequestOrder {
    std::string previousCertificateTitle; // "Open previous DV certificate"
    // The trust point: key type check and the domain parameters of EC keys.
    int trustPointAlgorithm = 0;
    std::string trustPointKeySize;
    // The new certificate.
    std::string car;
    std::uint8_t role = 0;
    bool accessDG3 = false;
    bool accessDG4 = false;
    Validity validity;
    int issuerAlgorithm = 0;
    std::string issuerPrivateKeyFile;
};
Outcome RunCertificateFromRequest(Platform& platform, const FromRequestOrder& order,
                                  const std::function<void(const std::string& requestHolderReference)>& takeOver);
