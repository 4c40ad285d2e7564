/*
 * Issues a certificate for a received request. The run checks the issuer, has the operator choose
 * the request, tests its key and holder reference, verifies its signatures, asks for consent and
 * then signs, so the later steps rely on the earlier ones. Faults and cancelled dialogs end it
 * with a return, exceptions through the one catch, both as Stopped. The callback checked receives
 * the decision on the request at most once per run; takeOver is called only after an accepted
 * decision, when the certificate is signed and its files are staged.
 */
#include "issuing/procedures/CertificateFromRequest.h"

#include "bytes/NullStream.h"
#include "codec/CVCert.h"
#include "codec/CVReqCert.h"
#include "errors/FailureText.h"
#include "files/FileLimits.h"
#include "files/FileTransaction.h"
#include "files/WholeFile.h"
#include "issuing/display/DisplayText.h"
#include "issuing/display/StringTable.h"
#include "issuing/display/Verdict.h"
#include "issuing/procedures/FileDialogs.h"
#include "issuing/procedures/KeyStore.h"
#include "issuing/procedures/ProcedureSteps.h"
#include "issuing/procedures/SignedCertificate.h"
#include "issuing/procedures/SigningConfirmation.h"
#include "issuing/register/RegisterRecords.h"
#include "issuing/rules/FileContent.h"
#include "issuing/rules/HolderReferenceRules.h"
#include "issuing/rules/Issuer.h"
#include "issuing/rules/IssuerPresence.h"
#include "issuing/rules/RequestChecks.h"
#include "issuing/rules/RightsRule.h"
#include "text/DisplayLanguage.h"

namespace {

// The checks before the request is opened: the issuer's certificate is known, the new
// certificate's rights within the issuer's, and the issuer's key against its certificate.
// False when one stopped the operation with its reason shown.
bool IssuerAdmitsRequests(Platform& platform, KeyStore& store, const FromRequestOrder& order, const Issuer& issuer)
{
    // All three checks run before the loop looks at the first result, so the later two are also
    // called when the issuer's certificate is missing. The first fault in this order is the one
    // shown.
    for (const Fault& fault :
         {MissingIssuerFault(order.kind, order.car, order.issuerCertificateFile),
          RightsBeyondIssuerFault(order.type, order.rights, issuer), store.OwnershipFault(issuer, order.provenKeys)}) {
        if (fault) {
            platform.ShowError(Sentence(fault.Reason()));
            return false;
        }
    }
    return true;
}

// The outer signature of a request: "N/A" without one, else whether it holds. Nothing when
// the operator does not pick the previous certificate or it cannot be read (message 146
// shown): a request whose outer signature is not checked is not issued.
std::optional<Verdict> CheckOuterSignature(Platform& platform, const FromRequestOrder& order,
                                           const CCVReqCert& request, const std::optional<DomainParameters>& domain)
{
    if (request.GetOuterCAR().empty() || request.GetOuterSignedData().empty() ||
        request.GetOuterSignature().empty())
        return Verdict::NotApplicable;
    // The dialog proposes a file named after the outer CAR: for DEDV00001 it is DEDV00001.cvcert.
    const std::optional<std::string> path = platform.ChooseFile(
        PreviousCertificateDialog(order.previousCertificateTitle, request.GetOuterCAR() + ".cvcert"));
    if (!path)
        return std::nullopt;
    ByteString bytes;
    if (const Fault unread = ReadWholeFileFault(*path, FileLimit::Certificate, bytes)) {
        platform.ShowStringFailure(IDS_CANNOT_LOAD_FILE, unread.Reason());
        return std::nullopt;
    }
    NullStream trace;
    CCVCert previous(trace);
    if (const Fault fault = CertificateFileFault(*path, bytes, previous)) {
        platform.ShowError(fault.Reason());
        return std::nullopt;
    }
    // An EC certificate may carry its key as a bare point, which cannot verify anything without a
    // curve; one with parameters of its own keeps them.
    if (domain && IsEcdsaAlgorithm(order.trustPointAlgorithm) && previous.PublicKey().IsPointOnly())
        previous.PublicKey().SetDomainParameters(*domain);
    return request.VerifyOuter(previous) ? Verdict::Valid : Verdict::Invalid;
}

} // namespace

Outcome RunCertificateFromRequest(Platform& platform, FileTransaction& transaction, const FromRequestOrder& order,
                                  const std::function<void(const ReceivedRequest&)>& checked,
                                  const std::function<void(const CCVCert& certificate, const Issued& issued)>& takeOver)
{
    Issuer issuer(order.issuerCertificateFile, order.issuerPrivateKeyFile, order.issuerAlgorithm);
    KeyStore store(platform, order.pkcs11Module);
    if (!IssuerAdmitsRequests(platform, store, order, issuer))
        return Outcome::Stopped;
    const std::optional<std::string> path = platform.ChooseFile(RequestOpenDialog(order.kind));
    if (!path)
        return Outcome::Stopped;
    ByteString bytes;
    if (const Fault unread = ReadWholeFileFault(*path, FileLimit::Certificate, bytes)) {
        platform.ShowStringFailure(IDS_CANNOT_LOAD_FILE, unread.Reason());
        return Outcome::Stopped;
    }
    try {
        NullStream trace;
        CCVReqCert request(trace);
        if (const Fault fault = RequestFileFault(*path, bytes, request)) {
            platform.ShowError(fault.Reason());
            return Outcome::Stopped;
        }

        // Refused before its signatures are checked: the register keeps the reason.
        const auto refuse = [&](const std::string& reason) {
            checked(RequestRow(request.GetCHR(), Text(bytes), *path, reason, RequestDecision::Refused, StampNow()));
        };
        const SignatureAlgorithm requestAlgorithm = request.PublicKey().GetAlgorithm();
        // Compares families only: an RSA request under an ECDSA trust point is refused here, while
        // two different ECDSA algorithms pass on to the key check below.
        if (IsEcdsaAlgorithm(requestAlgorithm) != IsEcdsaAlgorithm(order.trustPointAlgorithm)) {
            refuse(LoadString(IDS_KEY_TYPE_MISMATCH));
            platform.ShowStringError(IDS_KEY_TYPE_MISMATCH);
            return Outcome::Stopped;
        }
        // Stays empty for RSA, and the steps below that set a curve are then skipped.
        std::optional<DomainParameters> domain;
        if (IsEcdsaAlgorithm(requestAlgorithm))
            domain = issuer.HierarchyCurve(order.trustPointKeySize, order.trustPointCertificateFile);
        // As with the issuer's checks, all are evaluated before the loop starts, and only the
        // first fault is recorded and shown.
        for (const Fault& fault :
             {HolderReferenceFault(request.GetCHR()), HolderTakenFault(request.GetCHR(), order.issuerHolderReferences),
              RequestKeyFault(request.PublicKey(), order.trustPointAlgorithm, domain)}) {
            if (fault) {
                refuse(fault.Reason());
                platform.ShowError(Sentence(fault.Reason()));
                return Outcome::Stopped;
            }
        }
        CCVExtensions extensions(trace);
        const ByteString description = AddTerminalExtensions(order.extensions, requestAlgorithm, extensions);
        // A key known only as its point gets the trust point's curve to be verifiable.
        if (domain && request.PublicKey().IsPointOnly())
            request.PublicKey().SetDomainParameters(*domain);

        // The request is checked with its own public key, which shows that whoever made it held
        // the private key. A missing curve has to be set before this.
        const Verdict inner = request.Verify(request) ? Verdict::Valid : Verdict::Invalid;
        const std::optional<Verdict> outer = CheckOuterSignature(platform, order, request, domain);
        // Ends without a call to checked, so giving up the choice of the previous certificate
        // records no decision.
        if (!outer)
            return Outcome::Stopped;
        const std::string summary = TranslateFilled("Inner Sign::%1", {Translate(VerdictWord(inner))}) + "\r\n" +
                                    TranslateFilled("Outer Sign::%1", {Translate(VerdictWord(*outer))});
        const auto decide = [&](const char* decision) {
            checked(RequestRow(request.GetCHR(), Text(bytes), *path,
                               std::string("inner ") + VerdictWord(inner) + ", outer " + VerdictWord(*outer), decision,
                               StampNow()));
        };
        // Only Invalid refuses: a valid inner signature with an outer one that is not applicable
        // goes on to the operator.
        if (inner == Verdict::Invalid || *outer == Verdict::Invalid) {
            decide(RequestDecision::Refused);
            platform.ShowError(summary);
            return Outcome::Stopped;
        }
        // A No to the first question skips the second, and either No is recorded as declined.
        if (!ConfirmIssuedAgain(platform, order.issued, request.GetCHR()) ||
            !ConfirmRequestSigning(platform, order, request, summary)) {
            decide(RequestDecision::Declined);
            return Outcome::Declined;
        }
        // Accepted stands for the decision, not for a written certificate: the save dialog can
        // still be cancelled, or a later step fail.
        decide(RequestDecision::Accepted);

        const std::optional<std::string> target =
            platform.ChooseFile(RequestCertificateSaveDialog(order.kind, request.GetCHR()));
        if (!target)
            return Outcome::Stopped;

        // This call and RefuseKeptFiles have no result that is tested, so they can stop the run
        // only by throwing into the catch below.
        RefuseUnstorable({request.GetCHR(), *target});
        const std::string descriptionFile = description.empty() ? "" : DescriptionPath(*target);
        RefuseKeptFiles(transaction, {*target, descriptionFile});
        if (!description.empty()) {
            // Asks about the description alone, as its name is derived from the target and the
            // operator did not choose it.
            if (!ConfirmNewFiles(platform, {"", "", "", descriptionFile}))
                return Outcome::Stopped;
            transaction.Stage(descriptionFile, Text(description));
        }
        CCVCert certificate(trace);
        // Only the holder reference and the algorithm come from the request here; issuer, role,
        // rights and dates are the order's, whatever the request states.
        FillSubject(certificate, {order.car, request.GetCHR(), order.role, order.type, order.rights,
                                  order.validity, requestAlgorithm});
        certificate.Extensions() = extensions;
        if (IsRsaAlgorithm(requestAlgorithm))
            certificate.PublicKey().SetRsaKey(request.PublicKey().GetRsaKey());
        else
            certificate.PublicKey().SetPublicPoint(request.PublicKey().GetPublicPoint());
        // The issuer's key, not the holder's, loaded once the questions are answered; a refused or
        // declined request does not get this far.
        store.LoadSigningKey(certificate.SigningKey(), order.issuerPrivateKeyFile, order.issuerAlgorithm);
        Issued issued =
            SignedCertificate(certificate, {KnownAlgorithm(order.issuerAlgorithm), issuer, domain, false});
        // Set before takeOver, which gets the file names through issued.
        issued.files.output = *target;
        issued.files.description = descriptionFile;
        transaction.Stage(*target, issued.bytes);

        // Placed between staging and committing: if takeOver throws, CommitFiles is not reached.
        takeOver(certificate, issued);
        CommitFiles(transaction);
        return Outcome::Completed;
    } catch (const std::exception& failure) {
        platform.ShowError(FailureText(failure));
        return Outcome::Stopped;
    }
}
