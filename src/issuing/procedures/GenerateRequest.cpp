/*
 * Makes a new key pair and a certificate request signed with it, and adds an outer signature by
 * the holder's previous key when the order names one. The holder reference and the save path are
 * settled first; the rest runs under WithFailureMessage. As with a generated certificate, files
 * are staged, the caller's commit runs, and CommitFiles writes them last.
 */
#include "issuing/procedures/GenerateRequest.h"

#include "bytes/NullStream.h"
#include "codec/CVReqCert.h"
#include "files/FileTransaction.h"
#include "issuing/procedures/FileDialogs.h"
#include "issuing/procedures/KeyStore.h"
#include "issuing/procedures/NewKeys.h"
#include "issuing/procedures/ProcedureSteps.h"
#include "issuing/rules/HierarchyCurve.h"

Outcome RunRequest(Platform& platform, RandomGenerator& random, FileTransaction& transaction,
                   const RequestOrder& order, const std::function<void(const Issued&)>& commit)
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
        // The outer signature uses the algorithm chosen for the new key, so the previous key has
        // to work with it. The outer reference names the holder of that previous key.
        if (authenticated) {
            request.OuterSigningKey().SetAlgorithm(algorithm);
            store.LoadSigningKey(request.OuterSigningKey(), order.previousPrivateKeyFile, algorithm);
            request.SetOuterCAR(order.previousHolderReference);
        }
        std::optional<NewKeys> keys = NewKeyFiles(
            platform, random, transaction, store, IssueOperation::Request, *base, algorithm,
            NewKeySize(algorithm, order.keySize,
                       [&]() { return HierarchyCurve(order.keySize, order.trustPointCertificateFile); }),
            KeyStore::NewKeyUri(order.newKeyToken, chr));
        if (!keys)
            return Outcome::Stopped;
        const IssueFiles& files = keys->files;
        RefuseUnstorable({chr, files.privateKey, files.publicKey, files.output});

        request.SetProfileIdentifier(0);
        // The full form decides two things together: whether the request names an issuer, and
        // whether its public key carries domain parameters.
        if (order.fullForm)
            request.SetCAR(order.car);
        request.SetCHR(chr);
        request.PublicKey().SetAlgorithm(algorithm);
        request.PublicKey().SetKeyBytes(keys->publicKey);
        request.PublicKey().SetWithDomainParameters(order.fullForm);
        request.SigningKey().SetAlgorithm(algorithm);
        keys->SignWith(request.SigningKey(), store, algorithm);
        // Encode makes the signatures, so both signing keys must be loaded before it and can be
        // forgotten right after it.
        const ByteString encoded = request.Encode(authenticated);
        request.SigningKey().ForgetPrivateKey();
        request.OuterSigningKey().ForgetPrivateKey();
        // An empty signature is refused before the request is staged; the outer one is examined
        // only when it was asked for.
        RefuseEmptySignature(request.GetSignature());
        if (authenticated)
            RefuseEmptySignature(request.GetOuterSignature());
        Issued issued{files, Text(encoded), {}};
        issued.subject.chr = chr;
        // The issuer reference is read back from the request, not the order, so a short-form
        // request does not report an order.car it never received.
        issued.subject.car = request.GetCAR();
        issued.subject.keyAlgorithm = algorithm;
        transaction.Stage(files.output, issued.bytes);

        commit(issued);
        CommitFiles(transaction);
        return Outcome::Completed;
    });
}
