#include "issuing/Workflow.h"

#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "bytes/NullStream.h"
#include "bytes/WholeFile.h"
#include "codec/CVCert.h"
#include "codec/CVReqCert.h"
#include "errors/ExceptionTmpl.h"
#include "errors/FailureText.h"
#include "issuing/DisplayText.h"
#include "issuing/FileDialogs.h"
#include "issuing/HolderReference.h"
#include "issuing/HolderReferenceRules.h"
#include "issuing/KeyStore.h"
#include "issuing/StringTable.h"
#include "issuing/Verdict.h"
#include "keys/DomainParameters.h"
#include "keys/KeyGeneration.h"

using halvern::CKeyHolderException;
using halvern::CTokenException;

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
    platform.ShowError(LoadString(messageId) + " " + Sentence(reason));
}

// The holder reference of a new certificate or request, or nothing when its parts break a
// rule (the kind's failure message and the reason shown).
std::optional<std::string> CheckedHolderReference(Platform& platform, IssueKind kind, const std::string& country,
                                                  const std::string& mnemonic, std::uint32_t serial)
{
    const std::string sequence = std::to_string(serial);
    if (const std::optional<std::string> fault = HolderPartsFault(country, mnemonic, sequence, MnemonicLimit(kind))) {
        ShowRefusal(platform, GenerateFailureMessage(kind), *fault);
        return std::nullopt;
    }
    return ComposeHolderReference(country, mnemonic, serial);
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

// A key of that size that cannot sign with the algorithm is refused before any file is
// written.
void RefuseKeyThatCannotSign(SignatureAlgorithm algorithm, const std::string& keySize)
{
    if (CanSign(algorithm, keySize))
        return;
    const int bits = IsEcdsaAlgorithm(algorithm)
        ? static_cast<int>(GetCurveParameters(CurveIdFromName(keySize)).r.BitCount())
        : RsaKeyBits(keySize);
    throw HALVERN_ERROR(CKeyHolderException, 12).AddParameter(AlgorithmName(algorithm)).AddParameter(bits);
}

void WriteIssuedFile(const ByteString& bytes, const std::string& path)
{
    if (!WriteWholeFile(bytes, path))
        throw std::runtime_error("cannot write " + path);
}

// True when none of the files exists or the operator allows writing over them.
bool ConfirmNewFiles(Platform& platform, const IssueFiles& files)
{
    std::vector<std::string> existing;
    for (const std::string* path : {&files.privateKey, &files.publicKey, &files.output}) {
        std::error_code error;
        if (!KeyStore::IsTokenKey(*path) && std::filesystem::exists(*path, error))
            existing.push_back(*path);
    }
    return existing.empty() || platform.ConfirmOverwrite(existing);
}

// A new key pair: its files, and for a key on a token the public key to write beside the
// certificate (files.privateKey then holds the key's URI).
struct NewKey {
    IssueFiles files;
    std::optional<ByteString> tokenPublicKey;

    // The holder takes the new public key.
    void LoadPublicKey(CCVPubKeyHolder& holder) const
    {
        if (tokenPublicKey)
            holder.SetPublicKeyInfo(*tokenPublicKey);
        else
            holder.LoadPublicKeyFile(files.publicKey);
    }

    // The public key file of a key on a token, once everything is signed.
    void WritePublicKeyFile() const
    {
        if (tokenPublicKey)
            WriteIssuedFile(*tokenPublicKey, files.publicKey);
    }
};

// The files of an operation under base with a new key pair in them, or the key pair made on
// the token that tokenUri names; nothing when the operator keeps existing files. The key
// generation's own result is not needed: a key that was not written fails when it is loaded
// for signing.
std::optional<NewKey> NewKeyFiles(Platform& platform, RandomGenerator& random, KeyStore& keys,
                                  IssueOperation operation, const std::string& base, SignatureAlgorithm algorithm,
                                  const std::string& keySize, const std::string& tokenUri)
{
    RefuseKeyThatCannotSign(algorithm, keySize);
    const bool ecdsa = IsEcdsaAlgorithm(algorithm);
    NewKey key{IssueFileNames(operation, base, !ecdsa, RsaKeyBits(keySize)), std::nullopt};
    if (!tokenUri.empty())
        key.files.privateKey = tokenUri;
    if (!ConfirmNewFiles(platform, key.files))
        return std::nullopt;
    if (!tokenUri.empty())
        key.tokenPublicKey = keys.Generate(tokenUri, algorithm, keySize);
    else if (ecdsa)
        GenerateEcKeyPair(random, key.files.privateKey, key.files.publicKey, CurveIdFromName(keySize));
    else
        GenerateRsaKeyPair(random, key.files.privateKey, key.files.publicKey, RsaKeyBits(keySize));
    return key;
}

// Runs the part of a generate or request after its checks: any failure shows the kind's
// message, a token's refusal followed by its reason.
Outcome WithFailureMessage(Platform& platform, IssueKind kind, const std::function<Outcome()>& issue)
{
    try {
        return issue();
    } catch (const CTokenException& refusal) {
        platform.ShowError(LoadString(GenerateFailureMessage(kind)) + " " + refusal.GetMessage(halvern::LanguageEnglish));
        return Outcome::Failed;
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


// The subject of a new certificate: who issues it to whom, the holder's rights, the
// validity, and the algorithm of the holder's key.
struct Subject {
    const std::string& car;
    const std::string& chr;
    std::uint8_t role;
    bool accessDG3;
    bool accessDG4;
    const Validity& validity;
    SignatureAlgorithm keyAlgorithm;
};

void FillSubject(CCVCert& certificate, const Subject& subject)
{
    certificate.SetCAR(subject.car);
    certificate.SetCHR(subject.chr);
    certificate.HolderAuth().SetRole(subject.role);
    certificate.HolderAuth().SetAccessDG3(subject.accessDG3);
    certificate.HolderAuth().SetAccessDG4(subject.accessDG4);
    certificate.EffectiveDate().SetDate(subject.validity.effective);
    certificate.ExpirationDate().SetDate(subject.validity.expiry);
    certificate.PublicKey().SetAlgorithm(subject.keyAlgorithm);
}

// The issuer of a new certificate: its algorithm, private key and certificate file (empty:
// not known; not used when self-signed), and the trust point's curve or key size.
struct Signer {
    SignatureAlgorithm algorithm;
    const std::string& privateKeyFile;
    const std::string& certificateFile;
    const std::string& keySize;
    bool selfSigned;
};

// The new certificate's signature checked with its issuer's certificate (itself when
// self-signed); an issuer's point-only key takes the trust point's curve. Not checked when
// the issuer's certificate or its curve is not known.
void RefuseUnverifiable(const ByteString& encoded, const Signer& signer)
{
    NullStream trace;
    CCVCert issued(trace);
    issued.Decode(encoded);
    CCVCert issuer(trace);
    ByteString issuerBytes;
    if (signer.selfSigned)
        issuer.Decode(encoded);
    else if (!signer.certificateFile.empty() && ReadWholeFile(signer.certificateFile, issuerBytes))
        issuer.Decode(issuerBytes);
    else
        return;
    std::optional<DomainParameters> domain = issuer.PublicKey().KnownDomainParameters();
    if (!domain && IsEcdsaAlgorithm(issuer.PublicKey().GetAlgorithm()))
        domain = GetCurveParameters(CurveIdFromName(signer.keySize));
    if (!issuer.PublicKey().CompleteDomainParameters(domain))
        return;
    if (!issued.Verify(issuer))
        throw std::runtime_error("the new certificate does not verify with its issuer's certificate");
}

// Signs the certificate with the issuer's private key and checks it with the issuer's
// certificate; the encoded certificate.
ByteString SignedCertificate(CCVCert& certificate, const Signer& signer, KeyStore& keys)
{
    certificate.SigningKey().SetAlgorithm(signer.algorithm);
    keys.LoadSigningKey(certificate.SigningKey(), signer.privateKeyFile, signer.algorithm);
    const ByteString encoded = certificate.Encode();
    RefuseEmptySignature(certificate.GetSignature());
    RefuseUnverifiable(encoded, signer);
    return encoded;
}

// The issuer's private key must be a key and, when the issuer's certificate is known, its
// key; otherwise the message and the reason are shown. A key on a token is opened here, so
// that a token's refusal comes before anything is written.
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
    const std::optional<std::string> holder =
        CheckedHolderReference(platform, order.kind, order.country, order.mnemonic, order.serial);
    if (!holder)
        return Outcome::Stopped;
    const std::string& chr = *holder;
    KeyStore keys(platform, order.pkcs11Module);
    if (!selfSigned && !IssuerKeyBelongs(platform, keys, GenerateFailureMessage(order.kind), order.issuerPrivateKeyFile,
                                         order.issuerAlgorithm, order.issuerCertificateFile))
        return Outcome::Stopped;
    return WithFailureMessage(platform, order.kind, [&]() {
        const SignatureAlgorithm keyAlgorithm = KnownAlgorithm(order.keyAlgorithm);
        const SignatureAlgorithm issuerAlgorithm = selfSigned ? keyAlgorithm : KnownAlgorithm(order.issuerAlgorithm);
        RefuseUnencodableDates(order.validity);

        const std::optional<std::string> base = platform.ChooseFile(IssueSaveDialog(chr));
        if (!base)
            return Outcome::Stopped;
        const std::optional<NewKey> key =
            NewKeyFiles(platform, random, keys, selfSigned ? IssueOperation::GenerateCvca : IssueOperation::Generate,
                        *base, keyAlgorithm, order.keySize, KeyStore::NewKeyUri(order.newKeyToken, chr));
        if (!key)
            return Outcome::Stopped;
        const IssueFiles& files = key->files;

        NullStream trace;
        CCVCert certificate(trace);
        FillSubject(certificate, {selfSigned ? chr : order.car, chr, order.role, order.accessDG3, order.accessDG4,
                                  order.validity, keyAlgorithm});
        key->LoadPublicKey(certificate.PublicKey());
        certificate.PublicKey().SetWithDomainParameters(order.withDomainParameters);
        // A self-signed certificate: the new key signs it and its public key confirms the signature.
        if (selfSigned && !key->tokenPublicKey)
            certificate.SigningKey().LoadPublicKeyFile(files.publicKey);
        const ByteString encoded = SignedCertificate(
            certificate,
            {issuerAlgorithm, selfSigned ? files.privateKey : order.issuerPrivateKeyFile, order.issuerCertificateFile,
             order.keySize, selfSigned},
            keys);
        key->WritePublicKeyFile();
        WriteIssuedFile(encoded, files.output);

        commit(files);
        return Outcome::Completed;
    });
}

Outcome RunRequest(Platform& platform, RandomGenerator& random, const RequestOrder& order,
                   const std::function<void(const IssueFiles&)>& commit)
{
    const std::optional<std::string> holder =
        CheckedHolderReference(platform, order.kind, order.country, order.mnemonic, order.serial);
    if (!holder)
        return Outcome::Stopped;
    const std::string& chr = *holder;
    const std::optional<std::string> base = platform.ChooseFile(IssueSaveDialog(chr));
    if (!base)
        return Outcome::Stopped;
    return WithFailureMessage(platform, order.kind, [&]() {
        const SignatureAlgorithm algorithm = KnownAlgorithm(order.keyAlgorithm);
        KeyStore keys(platform, order.pkcs11Module);
        NullStream trace;
        CCVReqCert request(trace);
        // The previous key first: a token's refusal comes before any key is made.
        const bool authenticated = !order.previousPrivateKeyFile.empty();
        if (authenticated) {
            request.OuterSigningKey().SetAlgorithm(algorithm);
            keys.LoadSigningKey(request.OuterSigningKey(), order.previousPrivateKeyFile, algorithm);
            request.SetOuterCAR(order.previousHolderReference);
        }
        const std::optional<NewKey> key = NewKeyFiles(platform, random, keys, IssueOperation::Request, *base, algorithm,
                                                      order.keySize, KeyStore::NewKeyUri(order.newKeyToken, chr));
        if (!key)
            return Outcome::Stopped;

        request.SetProfileIdentifier(0);
        request.SetCHR(chr);
        request.PublicKey().SetAlgorithm(algorithm);
        key->LoadPublicKey(request.PublicKey());
        request.SigningKey().SetAlgorithm(algorithm);
        keys.LoadSigningKey(request.SigningKey(), key->files.privateKey, algorithm);
        const ByteString encoded = request.Encode(authenticated);
        RefuseEmptySignature(request.GetSignature());
        if (authenticated)
            RefuseEmptySignature(request.GetOuterSignature());
        key->WritePublicKeyFile();
        WriteIssuedFile(encoded, key->files.output);

        commit(key->files);
        return Outcome::Completed;
    });
}

bool RunCertificateImport(Platform& platform, const std::string& filter, ImportFailures failures,
                          const HolderFields& fields,
                          const std::function<void(const CCVCert&, const std::string& file)>& pageSteps)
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
        if (const std::optional<std::string> fault = HolderReferenceFault(certificate.GetCHR())) {
            platform.ShowError(Sentence(*fault));
            return false;
        }
        SplitHolderReference(certificate.GetCHR(), fields.country, fields.mnemonic, fields.serial);
        fields.accessDG3 = certificate.HolderAuth().GetAccessDG3();
        fields.accessDG4 = certificate.HolderAuth().GetAccessDG4();
        fields.effective = certificate.EffectiveDate().GetDate();
        fields.expiry = certificate.ExpirationDate().GetDate();
        pageSteps(certificate, *path);
        return true;
    } catch (const std::exception& failure) {
        if (failures == ImportFailures::LibraryMessage)
            platform.ShowError(FailureText(failure));
        return false;
    }
}

std::optional<std::string> RunPrivateKeyImport(Platform& platform, const std::string& certificateFile,
                                               SignatureAlgorithm algorithm, const std::string& pkcs11Module)
{
    std::optional<std::string> path = platform.ChooseFile(PrivateKeyOpenDialog());
    if (!path)
        return std::nullopt;
    KeyStore keys(platform, pkcs11Module);
    if (const std::optional<std::string> fault = keys.OwnershipFault(*path, algorithm, certificateFile)) {
        platform.ShowError(Sentence(*fault));
        return std::nullopt;
    }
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
    if (domain && IsEcdsaAlgorithm(order.trustPointAlgorithm) && previous.PublicKey().IsPointOnly())
        previous.PublicKey().SetDomainParameters(*domain);
    return request.VerifyOuter(previous) ? Verdict::Valid : Verdict::Invalid;
}

} // namespace

Outcome RunCertificateFromRequest(
    Platform& platform, const FromRequestOrder& order,
    const std::function<void(const std::string& requestHolderReference, const std::string& certificateFile)>& takeOver)
{
    KeyStore keys(platform, order.pkcs11Module);
    if (const std::optional<std::string> fault =
            keys.OwnershipFault(order.issuerPrivateKeyFile, order.issuerAlgorithm, order.issuerCertificateFile)) {
        platform.ShowError(Sentence(*fault));
        return Outcome::Stopped;
    }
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
        if (const std::optional<std::string> fault = HolderReferenceFault(request.GetCHR())) {
            platform.ShowError(Sentence(*fault));
            return Outcome::Stopped;
        }
        const SignatureAlgorithm requestAlgorithm = request.PublicKey().GetAlgorithm();
        std::optional<DomainParameters> domain;
        if (IsEcdsaAlgorithm(requestAlgorithm)) {
            if (!IsEcdsaAlgorithm(order.trustPointAlgorithm)) {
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
            "Cert: " + EscapeText(request.GetCHR()) + "\r\n" + summary + "\r\n\r\n" + LoadString(IDS_GENERATE_FOR_REQUEST);
        if (!platform.AskYesNo(question, "Generate certificate"))
            return Outcome::Declined;

        const std::optional<std::string> target =
            platform.ChooseFile(RequestCertificateSaveDialog(request.GetCHR()));
        if (!target)
            return Outcome::Stopped;

        CCVCert certificate(trace);
        FillSubject(certificate, {order.car, request.GetCHR(), order.role, order.accessDG3, order.accessDG4,
                                  order.validity, requestAlgorithm});
        if (IsRsaAlgorithm(requestAlgorithm))
            certificate.PublicKey().SetRsaKey(request.PublicKey().GetRsaKey());
        else
            certificate.PublicKey().SetPublicPoint(request.PublicKey().GetPublicPoint());
        const ByteString encoded =
            SignedCertificate(certificate, {KnownAlgorithm(order.issuerAlgorithm), order.issuerPrivateKeyFile,
                                            order.issuerCertificateFile, order.trustPointKeySize, false},
                              keys);
        if (!WriteWholeFile(encoded, *target)) {
            platform.ShowError("Can not write the file " + *target + ".");
            return Outcome::Stopped;
        }

        takeOver(request.GetCHR(), *target);
        return Outcome::Completed;
    } catch (const std::exception& failure) {
        platform.ShowError(FailureText(failure));
        return Outcome::Stopped;
    }
}
