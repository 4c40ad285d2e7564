#include "issuing/procedures/Workflow.h"

#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "files/FileTransaction.h"
#include "bytes/NullStream.h"
#include "bytes/SecretBytes.h"
#include "files/FileLimits.h"
#include "files/WholeFile.h"
#include "codec/CVCert.h"
#include "codec/CVReqCert.h"
#include "text/DisplayLanguage.h"
#include "errors/ExceptionTmpl.h"
#include "errors/FailureText.h"
#include "issuing/display/DisplayText.h"
#include "issuing/procedures/FileDialogs.h"
#include "issuing/rules/FileContent.h"
#include "issuing/rules/HierarchyCurve.h"
#include "issuing/rules/HolderReference.h"
#include "issuing/rules/HolderReferenceRules.h"
#include "issuing/rules/IssuerCertificate.h"
#include "issuing/procedures/KeyStore.h"
#include "issuing/register/RegisterQuery.h"
#include "issuing/register/RegisterRecords.h"
#include "issuing/rules/RequestChecks.h"
#include "issuing/rules/RightsRule.h"
#include "issuing/display/StringTable.h"
#include "issuing/display/Verdict.h"
#include "issuing/procedures/WriteFailure.h"
#include "keys/DomainParameters.h"
#include "keys/KeyGeneration.h"

using halvern::CKeyHolderException;

namespace {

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

// The longest mnemonic of a kind: the trust point's holder reference may take 10 characters
// when the whole stays within 16.
std::size_t MnemonicLimit(IssueKind kind)
{
    return kind == IssueKind::CVCA || kind == IssueKind::Link ? MaxMnemonicChars + 1 : MaxMnemonicChars;
}

// A reason as a sentence of its own.
std::string Sentence(const std::string& reason)
{
    std::string sentence = reason;
    if (!sentence.empty())
        sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    return sentence + ".";
}

// A message of the string table followed by the reason.
void ShowRefusal(Platform& platform, int messageId, const std::string& reason)
{
    platform.ShowStringFailure(messageId, Sentence(reason));
}

// The holder reference of a new certificate or request, or nothing when its parts break a
// rule (the kind's failure message and the reason shown).
std::optional<std::string> CheckedHolderReference(Platform& platform, IssueKind kind, const std::string& country,
                                                  const std::string& mnemonic, std::uint32_t serial,
                                                  std::uint8_t digits)
{
    const std::string sequence = FormatSerial(serial, digits);
    if (const std::optional<std::string> fault = HolderPartsFault(country, mnemonic, sequence, MnemonicLimit(kind))) {
        ShowRefusal(platform, GenerateFailureMessage(kind), *fault);
        return std::nullopt;
    }
    return country + mnemonic + sequence;
}

// An algorithm the catalogue does not know would sign nothing: refused before any file is
// written.
SignatureAlgorithm KnownAlgorithm(SignatureAlgorithm algorithm)
{
    if (algorithm == SignatureAlgorithm::None)
        throw HALVERN_ERROR(CKeyHolderException, 21).AddParameter(static_cast<int>(algorithm));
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

// The size of a new key: an RSA size text, or for ECDSA the hierarchy's curve.
struct KeySize {
    const std::string& text;
    std::optional<DomainParameters> curve;
};
KeySize NewKeySize(SignatureAlgorithm algorithm, const std::string& keySize, const std::string& trustPointCertificateFile)
{
    if (!IsEcdsaAlgorithm(algorithm))
        return {keySize, std::nullopt};
    return {keySize, HierarchyCurve(keySize, trustPointCertificateFile)};
}

// A key of that size that cannot sign with the algorithm is refused before any file is
// written.
void RefuseKeyThatCannotSign(SignatureAlgorithm algorithm, const KeySize& size)
{
    const int bits = size.curve ? static_cast<int>(size.curve->r.BitCount()) : RsaKeyBits(size.text);
    const bool signs = size.curve ? CanSignOn(algorithm, size.curve->r) : CanSign(algorithm, size.text);
    if (!signs)
        throw HALVERN_ERROR(CKeyHolderException, 12).AddParameter(AlgorithmName(algorithm)).AddParameter(bits);
}

// A new EC key pair on the catalogue curve the size names, or on a curve outside the
// catalogue by its parameters.
std::optional<KeyPairDer> NewEcKeyPairOn(RandomGenerator& random, const KeySize& size)
{
    const CurveId named = IdentifyCurve(*size.curve);
    return named != 0 ? NewEcKeyPair(random, named) : NewEcKeyPair(random, *size.curve);
}

// The key size text a token makes the key by: the catalogue name of the hierarchy's curve.
// A curve outside the catalogue keeps its text, which names no curve to the token.
std::string TokenKeySize(const KeySize& size)
{
    const std::string name = size.curve ? CurveNameFromId(IdentifyCurve(*size.curve)) : std::string();
    return name.empty() ? size.text : name;
}

// An output may not name a file the program keeps, nor one the operation writes already:
// refused before anything is made or written.
void RefuseKeptFiles(const FileTransaction& transaction, const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        if (const std::optional<std::string> fault = path.empty() ? std::nullopt : transaction.OutputFault(path))
            throw std::runtime_error(*fault);
}

// True when none of the files exists or the operator allows writing over them.
bool ConfirmNewFiles(Platform& platform, const IssueFiles& files)
{
    std::vector<std::string> existing;
    for (const std::string* path : {&files.privateKey, &files.publicKey, &files.output, &files.description}) {
        if (path->empty())
            continue;
        // A symbolic link counts, even one that points nowhere: it is replaced.
        std::error_code error;
        if (!KeyStore::IsTokenKey(*path) && std::filesystem::exists(std::filesystem::symlink_status(*path, error)))
            existing.push_back(*path);
    }
    return existing.empty() || platform.ConfirmOverwrite(existing);
}

std::string Text(const ByteString& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The files of an operation under base and a new key pair for them, staged in transaction
// and not yet written; nothing when the operator keeps existing files. A key made on the
// token that tokenUri names stages only its public key file, and files.privateKey is its URI.
struct NewKeys {
    IssueFiles files;
    SecretBytes privateKey; // empty for a key on a token
    ByteString publicKey;

    // The holder signs with the new key: its bytes move into the holder, kept nowhere else
    // but in the transaction.
    void SignWith(CCVSignKeyHolder& holder, KeyStore& keys, SignatureAlgorithm algorithm)
    {
        if (KeyStore::IsTokenKey(files.privateKey))
            keys.LoadSigningKey(holder, files.privateKey, algorithm);
        else
            holder.SetPrivateKey(std::move(privateKey));
    }
};
// A certificate with a description writes it beside itself.
std::optional<NewKeys> NewKeyFiles(Platform& platform, RandomGenerator& random, FileTransaction& transaction,
                                   KeyStore& keys, IssueOperation operation, const std::string& base,
                                   SignatureAlgorithm algorithm, const KeySize& size, const std::string& tokenUri,
                                   bool withDescription = false)
{
    RefuseKeyThatCannotSign(algorithm, size);
    const bool ecdsa = IsEcdsaAlgorithm(algorithm);
    const std::string& keySize = size.text;
    IssueFiles files = IssueFileNames(operation, base, !ecdsa, RsaKeyBits(keySize));
    if (withDescription)
        files.description = DescriptionPath(files.output);
    RefuseKeptFiles(transaction, {tokenUri.empty() ? files.privateKey : "", files.publicKey, files.output,
                                  files.description});
    if (!tokenUri.empty())
        files.privateKey = tokenUri;
    if (!ConfirmNewFiles(platform, files))
        return std::nullopt;
    if (!tokenUri.empty()) {
        const ByteString publicKey = keys.Generate(tokenUri, algorithm, TokenKeySize(size));
        transaction.Stage(files.publicKey, Text(publicKey));
        return NewKeys{files, SecretBytes(), publicKey};
    }
    std::optional<KeyPairDer> pair =
        ecdsa ? NewEcKeyPairOn(random, size) : NewRsaKeyPair(random, RsaKeyBits(keySize));
    if (!pair)
        throw std::runtime_error(TranslateFilled("no key pair could be made on the curve %1", {CurveDescription(*size.curve)}));
    transaction.Stage(files.privateKey, pair->privateKey.Duplicate());
    transaction.Stage(files.publicKey, pair->publicKey);
    return NewKeys{files, std::move(pair->privateKey), ByteString(pair->publicKey)};
}

// Every text the operation stores (holder reference, file paths) must read back as
// written: one holding a line break stops the operation before anything is signed.
void RefuseUnstorable(const std::vector<std::string>& texts)
{
    for (const std::string& text : texts)
        if (text.find_first_of("\r\n") != std::string::npos)
            throw std::runtime_error("\"" + text.substr(0, text.find_first_of("\r\n")) +
                                     "...\" holds a line break and cannot be stored");
}

// Writes the staged files, then the settings, together.
void CommitFiles(FileTransaction& transaction)
{
    if (const auto failure = transaction.Commit())
        throw WriteFailure(*failure);
}

// text, and below it more when there is more.
std::string WithLine(const std::string& text, const std::string& more)
{
    return more.empty() ? text : text + "\n" + more;
}

// Runs the part of a generate or request after its checks: any failure shows the kind's
// message, but files that could not be written their own. An operation that does not
// complete leaves no key it made on a token.
Outcome WithFailureMessage(Platform& platform, IssueKind kind, KeyStore& keys, const std::function<Outcome()>& issue)
{
    try {
        const Outcome outcome = issue();
        if (outcome != Outcome::Completed)
            if (const std::string left = keys.RemoveNewKeys(); !left.empty())
                platform.ShowError(left);
        return outcome;
    } catch (const WriteFailure& failure) {
        platform.ShowError(WithLine(failure.what(), keys.RemoveNewKeys()));
        return Outcome::Failed;
    } catch (const std::exception& failure) {
        platform.ShowStringFailure(GenerateFailureMessage(kind), WithLine(FailureText(failure), keys.RemoveNewKeys()));
        return Outcome::Failed;
    } catch (...) {
        if (const std::string left = keys.RemoveNewKeys(); !left.empty())
            platform.ShowStringFailure(GenerateFailureMessage(kind), left);
        else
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

// The subject of a new certificate: who issues it to whom, the holder's rights, the
// validity, and the algorithm of the holder's key.
struct Subject {
    const std::string& car;
    const std::string& chr;
    std::uint8_t role;
    TerminalType type;
    RightBits rights;
    const Validity& validity;
    SignatureAlgorithm keyAlgorithm;
};

void FillSubject(CCVCert& certificate, const Subject& subject)
{
    certificate.SetCAR(subject.car);
    certificate.SetCHR(subject.chr);
    certificate.HolderAuth().SetRole(subject.role);
    certificate.HolderAuth().SetTerminalType(subject.type);
    certificate.HolderAuth().SetRights(subject.rights);
    certificate.EffectiveDate().SetDate(subject.validity.effective);
    certificate.ExpirationDate().SetDate(subject.validity.expiry);
    certificate.PublicKey().SetAlgorithm(subject.keyAlgorithm);
}

// The issuer of a new certificate: its algorithm, its certificate file (empty: not known; not
// used when self-signed), and the hierarchy's curve (EC keys).
struct Signer {
    SignatureAlgorithm algorithm;
    const std::string& certificateFile;
    std::optional<DomainParameters> curve;
    bool selfSigned;
};
// The new certificate's signature checked with its issuer's certificate (itself when
// self-signed); an issuer's point-only key takes the trust point's curve, and a new
// point-only key must lie on the issuer's curve. Not checked when no issuer's certificate
// is named; one named that cannot be had stops the operation.
void RefuseUnverifiable(const ByteString& encoded, const Signer& signer)
{
    NullStream trace;
    CCVCert issued(trace);
    issued.Decode(encoded);
    CCVCert issuer(trace);
    if (signer.selfSigned)
        issuer.Decode(encoded);
    else if (signer.certificateFile.empty())
        return;
    else if (const std::optional<std::string> fault = IssuerCertificateFault(signer.certificateFile, issuer))
        throw std::runtime_error(*fault);
    std::optional<DomainParameters> domain = issuer.PublicKey().KnownDomainParameters();
    if (!domain && IsEcdsaAlgorithm(issuer.PublicKey().GetAlgorithm()))
        domain = signer.curve;
    if (!issuer.PublicKey().CompleteDomainParameters(domain) || !issued.Verify(issuer))
        throw std::runtime_error(Translate("the new certificate does not verify with its issuer's certificate"));
    if (!issued.PublicKey().FitsDomainParameters(domain))
        throw std::runtime_error(Translate("the new certificate's public point does not lie on its issuer's curve"));
}

// Signs the certificate with the issuer's private key, loaded into its signing key holder
// and wiped there once the signature is made, and checks it with the issuer's certificate;
// the encoded certificate.
ByteString SignedCertificate(CCVCert& certificate, const Signer& signer)
{
    certificate.SigningKey().SetAlgorithm(signer.algorithm);
    const ByteString encoded = certificate.Encode();
    certificate.SigningKey().ForgetPrivateKey();
    RefuseEmptySignature(certificate.GetSignature());
    RefuseUnverifiable(encoded, signer);
    return encoded;
}

// Whether a certificate for chr may be issued: yes when the register holds none of that
// holder reference (or there is no register); otherwise the operator's answer to the
// question naming the file and the time of each earlier one.
bool ConfirmIssuedAgain(Platform& platform, const Register* issued, const std::string& chr)
{
    if (issued == nullptr)
        return true;
    const std::vector<IssuedCertificate> earlier = CertificatesOf(*issued, chr);
    if (earlier.empty())
        return true;
    std::string places;
    for (const IssuedCertificate& certificate : earlier)
        places += "\r\n  " + TranslateFilled("%1 on %2", {EscapeText(certificate.path),
                                                           FormatDateTime(certificate.stamp.time)});
    return platform.AskYesNo(TranslateFilled("The holder reference %1 was issued before:", {EscapeText(chr)}) + places +
                                 "\r\n\r\n" + Translate("Issue another certificate for it?"),
                             Translate("Holder reference issued before"));
}

// The issuer's private key must be a key and, when the issuer's certificate is known, its
// key; otherwise the message and the reason are shown.
bool IssuerKeyBelongs(Platform& platform, KeyStore& keys, int messageId, const std::string& privateKeyFile,
                      SignatureAlgorithm algorithm, const std::string& certificateFile)
{
    const std::optional<std::string> fault = keys.OwnershipFault(privateKeyFile, algorithm, certificateFile);
    if (fault)
        ShowRefusal(platform, messageId, *fault);
    return !fault;
}

} // namespace

int GenerateFailureMessage(IssueKind kind)
{
    for (const FailureMessage& entry : FailureMessages)
        if (entry.kind == kind)
            return entry.messageId;
    return IDS_CVCA_GENERATE_FAILED;
}

Outcome RunGenerate(Platform& platform, RandomGenerator& random, FileTransaction& transaction,
                    const GenerateOrder& order, const std::function<void(const IssueFiles&)>& commit)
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
    const std::optional<std::string> holder =
        CheckedHolderReference(platform, order.kind, order.country, order.mnemonic, order.serial, order.serialDigits);
    if (!holder)
        return Outcome::Stopped;
    const std::string& chr = *holder;
    KeyStore store(platform, order.pkcs11Module);
    if (const std::optional<std::string> fault =
            selfSigned ? std::nullopt
                       : RightsBeyondIssuerFault(order.type, order.rights, order.issuerCertificateFile)) {
        ShowRefusal(platform, GenerateFailureMessage(order.kind), *fault);
        return Outcome::Stopped;
    }
    if (!selfSigned && !IssuerKeyBelongs(platform, store, GenerateFailureMessage(order.kind), order.issuerPrivateKeyFile,
                                         order.issuerAlgorithm, order.issuerCertificateFile))
        return Outcome::Stopped;
    if (!ConfirmIssuedAgain(platform, order.issued, chr))
        return Outcome::Declined;
    return WithFailureMessage(platform, order.kind, store, [&]() {
        const SignatureAlgorithm keyAlgorithm = KnownAlgorithm(order.keyAlgorithm);
        const SignatureAlgorithm issuerAlgorithm = selfSigned ? keyAlgorithm : KnownAlgorithm(order.issuerAlgorithm);
        RefuseUnencodableDates(order.validity);
        NullStream trace;
        CCVCert certificate(trace);
        const ByteString description = AddTerminalExtensions(order.extensions, keyAlgorithm, certificate.Extensions());

        const std::optional<std::string> base = platform.ChooseFile(IssueSaveDialog(order.kind, chr));
        if (!base)
            return Outcome::Stopped;
        const KeySize size = NewKeySize(keyAlgorithm, order.keySize, order.trustPointCertificateFile);
        std::optional<NewKeys> keys =
            NewKeyFiles(platform, random, transaction, store,
                        selfSigned ? IssueOperation::GenerateCvca : IssueOperation::Generate, *base, keyAlgorithm, size,
                        KeyStore::NewKeyUri(order.newKeyToken, chr), !description.empty());
        if (!keys)
            return Outcome::Stopped;
        const IssueFiles& files = keys->files;
        RefuseUnstorable({chr, files.privateKey, files.publicKey, files.output});
        if (!description.empty())
            transaction.Stage(files.description, Text(description));

        FillSubject(certificate, {selfSigned ? chr : order.car, chr, order.role, order.type, order.rights,
                                  order.validity, keyAlgorithm});
        certificate.PublicKey().SetKeyBytes(keys->publicKey);
        certificate.PublicKey().SetWithDomainParameters(order.withDomainParameters);
        // A self-signed certificate: the new key signs it and its public key confirms the signature.
        if (selfSigned) {
            certificate.SigningKey().SetPublicKey(keys->publicKey);
            keys->SignWith(certificate.SigningKey(), store, keyAlgorithm);
        } else {
            store.LoadSigningKey(certificate.SigningKey(), order.issuerPrivateKeyFile, issuerAlgorithm);
        }
        transaction.Stage(files.output, Text(SignedCertificate(
            certificate, {issuerAlgorithm, order.issuerCertificateFile, size.curve, selfSigned})));

        commit(files);
        CommitFiles(transaction);
        return Outcome::Completed;
    });
}

Outcome RunRequest(Platform& platform, RandomGenerator& random, FileTransaction& transaction,
                   const RequestOrder& order, const std::function<void(const IssueFiles&)>& commit)
{
    const std::optional<std::string> holder =
        CheckedHolderReference(platform, order.kind, order.country, order.mnemonic, order.serial, order.serialDigits);
    if (!holder)
        return Outcome::Stopped;
    const std::string& chr = *holder;
    const std::optional<std::string> base = platform.ChooseFile(RequestSaveDialog(order.kind, chr));
    if (!base)
        return Outcome::Stopped;
    KeyStore store(platform, order.pkcs11Module);
    return WithFailureMessage(platform, order.kind, store, [&]() {
        const SignatureAlgorithm algorithm = KnownAlgorithm(order.keyAlgorithm);
        NullStream trace;
        CCVReqCert request(trace);
        // The previous key first, so that a token refuses it before a new key is made there.
        const bool authenticated = !order.previousPrivateKeyFile.empty();
        if (authenticated) {
            request.OuterSigningKey().SetAlgorithm(algorithm);
            store.LoadSigningKey(request.OuterSigningKey(), order.previousPrivateKeyFile, algorithm);
            request.SetOuterCAR(order.previousHolderReference);
        }
        std::optional<NewKeys> keys =
            NewKeyFiles(platform, random, transaction, store, IssueOperation::Request, *base, algorithm,
                        NewKeySize(algorithm, order.keySize, order.trustPointCertificateFile),
                        KeyStore::NewKeyUri(order.newKeyToken, chr));
        if (!keys)
            return Outcome::Stopped;
        const IssueFiles& files = keys->files;
        RefuseUnstorable({chr, files.privateKey, files.publicKey, files.output});

        request.SetProfileIdentifier(0);
        if (order.fullForm)
            request.SetCAR(order.car);
        request.SetCHR(chr);
        request.PublicKey().SetAlgorithm(algorithm);
        request.PublicKey().SetKeyBytes(keys->publicKey);
        request.PublicKey().SetWithDomainParameters(order.fullForm);
        request.SigningKey().SetAlgorithm(algorithm);
        keys->SignWith(request.SigningKey(), store, algorithm);
        const ByteString encoded = request.Encode(authenticated);
        request.SigningKey().ForgetPrivateKey();
        request.OuterSigningKey().ForgetPrivateKey();
        RefuseEmptySignature(request.GetSignature());
        if (authenticated)
            RefuseEmptySignature(request.GetOuterSignature());
        transaction.Stage(files.output, Text(encoded));

        commit(files);
        CommitFiles(transaction);
        return Outcome::Completed;
    });
}

bool RunCertificateImport(Platform& platform, IssueKind kind, const HolderFields& fields,
                          const std::function<std::optional<std::string>(CCVCert&)>& admit,
                          const std::function<void(const CCVCert&, const std::string& file)>& pageSteps)
{
    const std::optional<std::string> path = platform.ChooseFile(CertificateImportDialog(kind));
    if (!path)
        return false;
    ByteString bytes;
    std::string reason;
    if (!ReadWholeFile(*path, FileLimit::Certificate, bytes, reason)) {
        platform.ShowStringFailure(IDS_CANNOT_LOAD_FILE, reason);
        return false;
    }
    try {
        NullStream trace;
        CCVCert certificate(trace);
        if (const std::optional<std::string> fault = CertificateFileFault(*path, bytes, certificate)) {
            platform.ShowError(*fault);
            return false;
        }
        for (const std::optional<std::string>& fault : {HolderReferenceFault(certificate.GetCHR()), admit(certificate)}) {
            if (fault) {
                platform.ShowError(Sentence(*fault));
                return false;
            }
        }
        SplitHolderReference(certificate.GetCHR(), fields.country, fields.mnemonic, fields.serial,
                             fields.serialDigits);
        fields.rights = certificate.HolderAuth().GetRights();
        fields.effective = certificate.EffectiveDate().GetDate();
        fields.expiry = certificate.ExpirationDate().GetDate();
        pageSteps(certificate, *path);
        return true;
    } catch (const std::exception& failure) {
        platform.ShowError(FailureText(failure));
        return false;
    }
}

namespace {

// Why the key may not be taken: it is the key of one of the certificates of other roles.
std::optional<std::string> OtherRoleKeyFault(KeyStore& store, const std::string& reference, SignatureAlgorithm algorithm,
                                             const std::vector<std::string>& otherRoleCertificateFiles)
{
    for (const std::string& file : otherRoleCertificateFiles) {
        NullStream trace;
        CCVCert certificate(trace);
        if (file.empty() || IssuerCertificateFault(file, certificate) || store.OwnershipFault(reference, algorithm, file))
            continue;
        return TranslateFilled("the key %1 belongs to the %2 certificate %3, not to this role",
                               {KeyStore::KeyName(reference),
                                ShownRoleName(certificate.HolderAuth().GetRole(), certificate.HolderAuth().GetTerminalType()),
                                EscapeText(certificate.GetCHR())});
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> RunPrivateKeyImport(Platform& platform, IssueKind kind, const std::string& certificateFile,
                                               SignatureAlgorithm algorithm, const std::string& pkcs11Module,
                                               const std::vector<std::string>& otherRoleCertificateFiles)
{
    std::optional<std::string> path = platform.ChooseFile(PrivateKeyOpenDialog(kind));
    if (!path)
        return std::nullopt;
    KeyStore store(platform, pkcs11Module);
    std::optional<std::string> fault = store.OwnershipFault(*path, algorithm, certificateFile);
    if (!fault)
        fault = OtherRoleKeyFault(store, *path, algorithm, otherRoleCertificateFiles);
    if (fault) {
        platform.ShowError(Sentence(*fault));
        return std::nullopt;
    }
    return KeyStore::StoredReference(*path);
}

namespace {

// The outer signature of a request: "N/A" without one, "NOT CHECKED" when the operator
// does not pick the previous certificate, else whether it holds. Nothing when the
// previous certificate cannot be read or is no certificate (a message shown).
std::optional<Verdict> CheckOuterSignature(Platform& platform, const FromRequestOrder& order,
                                               const CCVReqCert& request,
                                               const std::optional<DomainParameters>& domain)
{
    if (request.GetOuterCAR().empty() || request.GetOuterSignedData().empty() ||
        request.GetOuterSignature().empty())
        return Verdict::NotApplicable;
    const std::optional<std::string> path = platform.ChooseFile(
        PreviousCertificateDialog(order.previousCertificateTitle, request.GetOuterCAR() + ".cvcert"));
    if (!path)
        return Verdict::NotChecked;
    ByteString bytes;
    std::string reason;
    if (!ReadWholeFile(*path, FileLimit::Certificate, bytes, reason)) {
        platform.ShowStringFailure(IDS_CANNOT_LOAD_FILE, reason);
        return std::nullopt;
    }
    NullStream trace;
    CCVCert previous(trace);
    if (const std::optional<std::string> fault = CertificateFileFault(*path, bytes, previous)) {
        platform.ShowError(*fault);
        return std::nullopt;
    }
    if (domain && IsEcdsaAlgorithm(order.trustPointAlgorithm) && previous.PublicKey().IsPointOnly())
        previous.PublicKey().SetDomainParameters(*domain);
    return request.VerifyOuter(previous) ? Verdict::Valid : Verdict::Invalid;
}

} // namespace

Outcome RunCertificateFromRequest(
    Platform& platform, FileTransaction& transaction, const FromRequestOrder& order,
    const std::function<void(const ReceivedRequest&)>& checked,
    const std::function<void(const CCVCert& issued, const std::string& certificateFile)>& takeOver)
{
    KeyStore store(platform, order.pkcs11Module);
    for (const std::optional<std::string>& fault :
         {RightsBeyondIssuerFault(order.type, order.rights, order.issuerCertificateFile),
          store.OwnershipFault(order.issuerPrivateKeyFile, order.issuerAlgorithm, order.issuerCertificateFile)}) {
        if (fault) {
            platform.ShowError(Sentence(*fault));
            return Outcome::Stopped;
        }
    }
    const std::optional<std::string> path = platform.ChooseFile(RequestOpenDialog(order.kind));
    if (!path)
        return Outcome::Stopped;
    ByteString bytes;
    std::string reason;
    if (!ReadWholeFile(*path, FileLimit::Certificate, bytes, reason)) {
        platform.ShowStringFailure(IDS_CANNOT_LOAD_FILE, reason);
        return Outcome::Stopped;
    }
    try {
        NullStream trace;
        CCVReqCert request(trace);
        if (const std::optional<std::string> fault = RequestFileFault(*path, bytes, request)) {
            platform.ShowError(*fault);
            return Outcome::Stopped;
        }

        // Refused before its signatures are checked: the register keeps the reason.
        const auto refuse = [&](const std::string& reason) {
            checked(RequestRow(request.GetCHR(), Text(bytes), *path, reason, RequestDecision::Refused, StampNow()));
        };
        const SignatureAlgorithm requestAlgorithm = request.PublicKey().GetAlgorithm();
        if (IsEcdsaAlgorithm(requestAlgorithm) != IsEcdsaAlgorithm(order.trustPointAlgorithm)) {
            refuse(LoadString(IDS_KEY_TYPE_MISMATCH));
            platform.ShowStringError(IDS_KEY_TYPE_MISMATCH);
            return Outcome::Stopped;
        }
        std::optional<DomainParameters> domain;
        if (IsEcdsaAlgorithm(requestAlgorithm))
            domain = HierarchyCurve(order.trustPointKeySize, order.trustPointCertificateFile);
        for (const std::optional<std::string>& fault :
             {HolderReferenceFault(request.GetCHR()), HolderTakenFault(request.GetCHR(), order.issuerHolderReferences),
              RequestKeyFault(request.PublicKey(), order.trustPointAlgorithm, domain)}) {
            if (fault) {
                refuse(*fault);
                platform.ShowError(Sentence(*fault));
                return Outcome::Stopped;
            }
        }
        CCVExtensions extensions(trace);
        const ByteString description = AddTerminalExtensions(order.extensions, requestAlgorithm, extensions);
        // A key known only as its point gets the trust point's curve to be verifiable.
        if (domain && request.PublicKey().IsPointOnly())
            request.PublicKey().SetDomainParameters(*domain);

        const Verdict inner = request.Verify(request) ? Verdict::Valid : Verdict::Invalid;
        const std::optional<Verdict> outer = CheckOuterSignature(platform, order, request, domain);
        if (!outer)
            return Outcome::Stopped;
        const std::string summary = TranslateFilled("Inner Sign::%1", {Translate(VerdictWord(inner))}) + "\r\n" +
                                    TranslateFilled("Outer Sign::%1", {Translate(VerdictWord(*outer))});
        const auto decide = [&](const char* decision) {
            checked(RequestRow(request.GetCHR(), Text(bytes), *path,
                               std::string("inner ") + VerdictWord(inner) + ", outer " + VerdictWord(*outer), decision,
                               StampNow()));
        };
        if (inner == Verdict::Invalid || *outer == Verdict::Invalid) {
            decide(RequestDecision::Refused);
            platform.ShowError(summary);
            return Outcome::Stopped;
        }
        const std::string question =
            TranslateFilled("Cert: %1", {EscapeText(request.GetCHR())}) + "\r\n" + summary + "\r\n\r\n" +
            LoadString(IDS_GENERATE_FOR_REQUEST);
        if (!ConfirmIssuedAgain(platform, order.issued, request.GetCHR()) ||
            !platform.AskYesNo(question, Translate("Generate certificate"))) {
            decide(RequestDecision::Declined);
            return Outcome::Declined;
        }
        decide(RequestDecision::Accepted);

        const std::optional<std::string> target =
            platform.ChooseFile(RequestCertificateSaveDialog(order.kind, request.GetCHR()));
        if (!target)
            return Outcome::Stopped;

        RefuseUnstorable({request.GetCHR(), *target});
        const std::string descriptionFile = description.empty() ? "" : DescriptionPath(*target);
        RefuseKeptFiles(transaction, {*target, descriptionFile});
        if (!description.empty()) {
            if (!ConfirmNewFiles(platform, {"", "", "", descriptionFile}))
                return Outcome::Stopped;
            transaction.Stage(descriptionFile, Text(description));
        }
        CCVCert certificate(trace);
        FillSubject(certificate, {order.car, request.GetCHR(), order.role, order.type, order.rights,
                                  order.validity, requestAlgorithm});
        certificate.Extensions() = extensions;
        if (IsRsaAlgorithm(requestAlgorithm))
            certificate.PublicKey().SetRsaKey(request.PublicKey().GetRsaKey());
        else
            certificate.PublicKey().SetPublicPoint(request.PublicKey().GetPublicPoint());
        store.LoadSigningKey(certificate.SigningKey(), order.issuerPrivateKeyFile, order.issuerAlgorithm);
        transaction.Stage(*target, Text(SignedCertificate(certificate, {KnownAlgorithm(order.issuerAlgorithm),
                                                                        order.issuerCertificateFile, domain, false})));

        takeOver(certificate, *target);
        CommitFiles(transaction);
        return Outcome::Completed;
    } catch (const std::exception& failure) {
        platform.ShowError(FailureText(failure));
        return Outcome::Stopped;
    }
}
