/*
 * Makes a key pair and a certificate for it, signed by the new key itself for a CVCA or by the
 * issuer's key for the other kinds. CheckedGenerateOrder settles what can be refused from the
 * order and the issuer, then come the operator's questions, and only then are keys made. One
 * Issuer and one KeyStore serve the checks as well as the signing. New files are staged in the
 * transaction and written by CommitFiles at the end, after the caller's commit. Stopped means a
 * check failed or a file choice or key step gave nothing; Declined means the operator answered No.
 */
#include "issuing/procedures/GenerateCertificate.h"

#include "bytes/NullStream.h"
#include "codec/CVCert.h"
#include "files/FileTransaction.h"
#include "issuing/display/StringTable.h"
#include "issuing/procedures/FileDialogs.h"
#include "issuing/procedures/KeyStore.h"
#include "issuing/procedures/NewKeys.h"
#include "issuing/procedures/ProcedureSteps.h"
#include "issuing/procedures/SignedCertificate.h"
#include "issuing/procedures/SigningConfirmation.h"
#include "issuing/rules/Issuer.h"
#include "issuing/rules/IssuerPresence.h"
#include "issuing/rules/RightsRule.h"
#include "text/DisplayLanguage.h"

namespace {

// The issuer's private key must be a key and, when the issuer's certificate is known, its
// key; otherwise the message and the reason are shown.
bool IssuerKeyBelongs(Platform& platform, KeyStore& keys, int messageId, const Issuer& issuer)
{
    const Fault fault = keys.OwnershipFault(issuer, nullptr);
    if (fault)
        ShowRefusal(platform, messageId, fault.Reason());
    return !fault;
}

// The checks before anything is made: the issuer's key and certificate are known, the
// dates, the holder reference, the rights within the issuer's, and the issuer's key against its certificate.
// The holder reference when they pass; nothing when one stopped the operation with its
// message.
std::optional<std::string> CheckedGenerateOrder(Platform& platform, KeyStore& store, const GenerateOrder& order,
                                                const Issuer& issuer)
{
    // Only CVCA is self-signed. A link certificate also carries a new CVCA key, but it is signed
    // by an issuer and goes through all the issuer checks.
    const bool selfSigned = order.kind == IssueKind::CVCA;
    if (!selfSigned && order.issuerPrivateKeyFile.empty()) {
        platform.ShowStringError(IDS_NO_ISSUER_KEY);
        return std::nullopt;
    }
    if (const Fault fault = MissingIssuerFault(order.kind, order.car, order.issuerCertificateFile)) {
        ShowRefusal(platform, GenerateFailureMessage(order.kind), fault.Reason());
        return std::nullopt;
    }
    if (const auto failure = CheckIssueDates(order.kind, order.validity, order.issuerValidity)) {
        platform.ShowStringError(failure->messageId, failure->arguments);
        return std::nullopt;
    }
    std::optional<std::string> holder =
        CheckedHolderReference(platform, order.kind, order.country, order.mnemonic, order.serial, order.serialDigits);
    // This returns in two cases: without a value when the holder reference was refused, and with
    // it for a CVCA, which has no issuer whose rights or key could be compared.
    if (!holder || selfSigned)
        return holder;
    const int failureMessage = GenerateFailureMessage(order.kind);
    if (const Fault fault = RightsBeyondIssuerFault(order.type, order.rights, issuer)) {
        ShowRefusal(platform, failureMessage, fault.Reason());
        return std::nullopt;
    }
    if (!IssuerKeyBelongs(platform, store, failureMessage, issuer))
        return std::nullopt;
    return holder;
}

// A certificate writes two-digit years: a date outside 2000 to 2099 is refused by the date
// encoding, here before any file is written.
void RefuseUnencodableDates(const Validity& validity)
{
    NullStream trace;
    CCVDate date(trace);
    for (const std::int64_t value : {validity.effective, validity.expiry}) {
        // The encoded bytes are not used; Encode is called only for the exception it raises on a
        // date it cannot write. The year 2099 passes, 2100 does not.
        date.SetDate(value);
        date.Encode();
    }
}

} // namespace

Outcome RunGenerate(Platform& platform, RandomGenerator& random, FileTransaction& transaction,
                    const GenerateOrder& order, const std::function<void(const Issued&)>& commit)
{
    const bool selfSigned = order.kind == IssueKind::CVCA;
    // For a CVCA the certificate path is blanked, so a path left in the order is not taken for an
    // issuer's certificate.
    Issuer issuer(selfSigned ? std::string() : order.issuerCertificateFile, order.issuerPrivateKeyFile,
                  order.issuerAlgorithm);
    KeyStore store(platform, order.pkcs11Module);
    const std::optional<std::string> holder = CheckedGenerateOrder(platform, store, order, issuer);
    if (!holder)
        return Outcome::Stopped;
    const std::string& chr = *holder;
    // The order of the operands is the order of the questions: a No about the repeated holder
    // reference ends the operation before the replacement question is put.
    if (!ConfirmIssuedAgain(platform, order.issued, chr) ||
        (order.replacementQuestion &&
         !platform.AskYesNoProposingNo(*order.replacementQuestion, Translate("Replace the trust point"))))
        return Outcome::Declined;
    return WithFailureMessage(platform, order.kind, store, [&]() {
        const SignatureAlgorithm keyAlgorithm = KnownAlgorithm(order.keyAlgorithm);
        // A self-signed certificate is signed with its own new key, so the order's issuer
        // algorithm is ignored.
        const SignatureAlgorithm issuerAlgorithm = selfSigned ? keyAlgorithm : KnownAlgorithm(order.issuerAlgorithm);
        // Dates are tried before the save dialog and before any key is made, so a bad date leaves
        // no new key behind on a token.
        RefuseUnencodableDates(order.validity);
        NullStream trace;
        CCVCert certificate(trace);
        const ByteString description = AddTerminalExtensions(order.extensions, keyAlgorithm, certificate.Extensions());

        const std::optional<std::string> base = platform.ChooseFile(IssueSaveDialog(order.kind, chr));
        if (!base)
            return Outcome::Stopped;
        // A cancelled dialog counts as Stopped, but a No to the signing question as Declined.
        if (!ConfirmGenerateSigning(platform, order, chr, *base))
            return Outcome::Declined;
        // The curve lookup is passed as a function, so the trust point's certificate is consulted
        // only if NewKeySize calls it.
        const KeySize size = NewKeySize(keyAlgorithm, order.keySize, [&]() {
            return issuer.HierarchyCurve(order.keySize, order.trustPointCertificateFile);
        });
        std::optional<NewKeys> keys =
            NewKeyFiles(platform, random, transaction, store,
                        selfSigned ? IssueOperation::GenerateCvca : IssueOperation::Generate, *base, keyAlgorithm, size,
                        KeyStore::NewKeyUri(order.newKeyToken, chr), !description.empty());
        // No keys means the operation ends here, before anything is put into the certificate or
        // signed.
        if (!keys)
            return Outcome::Stopped;
        const IssueFiles& files = keys->files;
        RefuseUnstorable({chr, files.privateKey, files.publicKey, files.output});
        if (!description.empty())
            transaction.Stage(files.description, Text(description));

        // In a self-signed certificate the issuer reference and the holder reference are the same
        // text, chr.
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
        // The subject, public key and signing key must all be set by now, because the signature
        // covers the finished content.
        Issued issued = SignedCertificate(certificate, {issuerAlgorithm, issuer, size.curve, selfSigned});
        // SignedCertificate is given no file names, so they are added here, before commit reads
        // them.
        issued.files = files;
        transaction.Stage(files.output, issued.bytes);

        // If commit throws, CommitFiles is not reached.
        commit(issued);
        CommitFiles(transaction);
        return Outcome::Completed;
    });
}
