#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "codec/TerminalRights.h"
#include "codec/TerminalType.h"
#include "config/Register.h"
#include "issuing/procedures/IssueFiles.h"
#include "issuing/rules/IssueRules.h"
#include "issuing/frontend/Platform.h"
#include "issuing/procedures/TerminalExtensions.h"
#include "keys/Catalogue.h"

class CCVCert;
class FileTransaction;
class RandomGenerator;

// The procedures every issuing button runs, written over plain values so that the pages
// only supply their fields and keep what comes back. The orders carry algorithm codes: the
// pages convert their list selections before they hand them over. Texts are UTF-8.

// The message a generate or request of that kind shows on any failure (143, 142, 141, 144).
int GenerateFailureMessage(IssueKind kind);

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
    std::uint8_t serialDigits = 0; // the serial's written length; 0: as its value needs
    Validity validity;
    std::uint8_t role = 0;
    TerminalType type = TerminalType::InspectionSystem;
    RightBits rights = 0;
    // The new key: algorithm and key size text (curve name or RSA size). A curve outside the
    // catalogue is that of the trust point's certificate.
    SignatureAlgorithm keyAlgorithm = SignatureAlgorithm::None;
    std::string keySize;
    std::string trustPointCertificateFile;
    bool withDomainParameters = false;
    // The issuer (not used for the self-signed CVCA certificate): its holder reference,
    // validity, algorithm, private key file and certificate file (empty: not known).
    std::string car;
    Validity issuerValidity;
    SignatureAlgorithm issuerAlgorithm = SignatureAlgorithm::None;
    std::string issuerPrivateKeyFile;
    std::string issuerCertificateFile;
    // Where the new key goes: a token label or PKCS#11 URI (KeyStore::NewKeyUri); empty:
    // key files. The module reaches the tokens of new and issuer keys.
    std::string newKeyToken;
    std::string pkcs11Module;
    // A terminal certificate's description and sector: the description is written beside
    // the certificate, and both are referred to by their hashes in its extensions.
    TerminalExtensionsOrder extensions;
    // The register: a holder reference it holds as issued is issued again only when the
    // operator answers Yes to the question naming where and when. None: not asked.
    const Register* issued = nullptr;
    // A new trust point in place of the current one: the question asked after that one, No
    // proposed (TrustPointReplacementQuestion); nothing when there is no current one.
    std::optional<std::string> replacementQuestion;
};
// Precondition (message 140), the issuer's certificate, date rules, holder reference rules,
// the issuer's key against its certificate, the question when the holder reference was
// issued before and the one of a replaced trust point (No declines), issue save dialog, the
// confirmation of what will be signed (No declines), overwrite question, key pair,
// certificate, signature,
// the new certificate against its issuer's; then commit (with the files written) runs. Any
// failure after the checks shows the kind's failure message with its reason; nothing is
// written. The new files are staged in transaction; after commit (which stages the settings)
// they are all written together, and on a failure none is. A new key on a token stages no
// private key file: the committed private key is its URI.
Outcome RunGenerate(Platform& platform, RandomGenerator& random, FileTransaction& transaction,
                    const GenerateOrder& order, const std::function<void(const IssueFiles&)>& commit);

// A certificate request with a new key pair (DV, IS). The page has read its controls.
struct RequestOrder {
    IssueKind kind = IssueKind::DV;
    std::string country;
    std::string mnemonic;
    std::uint32_t serial = 0;
    std::uint8_t serialDigits = 0;
    SignatureAlgorithm keyAlgorithm = SignatureAlgorithm::None;
    std::string keySize;
    std::string trustPointCertificateFile;
    // The full form names the expected issuer (car, empty when not known) and carries an EC
    // key's domain parameters, so that peers can check the request; the older form has neither.
    bool fullForm = true;
    std::string car;
    // The holder's previous private key; when not empty the request is authenticated with
    // it under the outer CAR previousHolderReference.
    std::string previousPrivateKeyFile;
    std::string previousHolderReference;
    // As in GenerateOrder.
    std::string newKeyToken;
    std::string pkcs11Module;
};
Outcome RunRequest(Platform& platform, RandomGenerator& random, FileTransaction& transaction,
                   const RequestOrder& order, const std::function<void(const IssueFiles&)>& commit);

// The page fields a certificate import fills.
struct HolderFields {
    std::string& country;
    std::string& mnemonic;
    std::uint32_t& serial;
    std::uint8_t& serialDigits;
    RightBits& rights;
    std::int64_t& effective;
    std::int64_t& expiry;
};
// Certificate open dialog, file, decoding, the holder reference rules, the page's admission
// (a reason to refuse the certificate, which it may complete), then the holder, rights and
// dates into fields; pageSteps (the page's own steps with the certificate and its file,
// commit and writing the controls) runs last. Every failure shows its message. true when
// everything ran.
bool RunCertificateImport(Platform& platform, IssueKind kind, const HolderFields& fields,
                          const std::function<std::optional<std::string>(CCVCert&)>& admit,
                          const std::function<void(const CCVCert&, const std::string& file)>& pageSteps);

// The private key open dialog; the chosen path (or PKCS#11 URI of a key on a token),
// nothing on cancel. A file that is no readable private key, a token key that cannot sign
// with the algorithm, or a key that is not the key of certificateFile (when that
// certificate is known), or the key of one of otherRoleCertificateFiles (the current
// certificates of the other roles: a CVCA's key is no IS key), is refused with the reason.
std::optional<std::string> RunPrivateKeyImport(Platform& platform, IssueKind kind, const std::string& certificateFile,
                                               SignatureAlgorithm algorithm, const std::string& pkcs11Module,
                                               const std::vector<std::string>& otherRoleCertificateFiles);

// A certificate for a received request (DV, IS): checks the inner and outer signatures,
// asks the operator (first whether to issue the holder reference again when the register
// holds it as issued; a No to either declines), writes the certificate to the chosen path and hands the request's
// holder reference to takeOver (which splits it and commits). Library failures show
// their English message. checked is told the outcome of the checks and the decision:
// refused, declined, or accepted (before the certificate is made).
struct FromRequestOrder {
    IssueKind kind = IssueKind::DV;
    std::string previousCertificateTitle; // "Open previous DV certificate"
    // The trust point: key type check and the domain parameters of EC keys.
    SignatureAlgorithm trustPointAlgorithm = SignatureAlgorithm::None;
    std::string trustPointKeySize;
    std::string trustPointCertificateFile;
    // The new certificate.
    std::string car;
    std::uint8_t role = 0;
    TerminalType type = TerminalType::InspectionSystem;
    RightBits rights = 0;
    Validity validity;
    SignatureAlgorithm issuerAlgorithm = SignatureAlgorithm::None;
    std::string issuerPrivateKeyFile;
    std::string issuerCertificateFile;
    // The holder references of the issuers above the new certificate (the trust point's, and
    // for an IS the DV's), which a request may not take.
    std::vector<std::string> issuerHolderReferences;
    std::string pkcs11Module;
    // As in GenerateOrder: the description goes beside the certificate file; the register
    // to ask by when the request's holder reference was issued before.
    TerminalExtensionsOrder extensions;
    const Register* issued = nullptr;
};
Outcome RunCertificateFromRequest(
    Platform& platform, FileTransaction& transaction, const FromRequestOrder& order,
    const std::function<void(const ReceivedRequest&)>& checked,
    const std::function<void(const CCVCert& issued, const std::string& certificateFile)>& takeOver);
