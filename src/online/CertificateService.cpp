/*
 * Answers SOAP calls for certificates by working an issuing folder as an operator would on its
 * pages. A certificate request is decoded, kept as a file and queued; one of the waiting threads
 * settles the batch under the folder's lock, where each request is screened, then refused, left
 * pending or issued, and recorded in the register. Pending requests are decided later through
 * Decide, and decided exchanges are delivered by callback. The register, not memory, holds the
 * state of the exchanges, so each step reads it again inside its own folder run. Callbacks are
 * made between folder runs, never within one.
 */
#include "online/CertificateService.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <stdexcept>

#include <openssl/evp.h>

#include "bytes/ByteString.h"
#include "bytes/NullStream.h"
#include "codec/CVCert.h"
#include "codec/CVHolderAuth.h"
#include "codec/CVReqCert.h"
#include "files/FileLimits.h"
#include "files/FileWriter.h"
#include "files/WholeFile.h"
#include "issuing/display/DisplayText.h"
#include "issuing/frontend/ControlIds.h"
#include "issuing/pages/ISCertificatePage.h"
#include "issuing/pages/DVCertificatePage.h"
#include "issuing/pages/RightsExchange.h"
#include "issuing/register/RegisterQuery.h"
#include "issuing/register/RegisterRecords.h"
#include "issuing/rules/IssueRules.h"
#include "online/RequestScreening.h"
#include "online/ServiceClient.h"
#include "online/ServicePlatform.h"

namespace {

// Replayed searches for entries under this name, so calls logged under another one would no longer
// count as used message IDs.
const char* const AuditEvent = "service request";
// How long a decision made by another process is left to it to call back.
constexpr std::int64_t DecidersTurnSeconds = 10;

// What a service issues with: the page, its issuer and the role's period.
struct ServiceIssuer {
    ServiceKind service;
    // The page's index in the sheet, which is also its index in the folder's controls.
    int page;
    std::int64_t period;
};
// IssuerOf dereferences the row it finds, so a new ServiceKind needs its row here first.
const ServiceIssuer Issuers[] = {
    {ServiceKind::DV, 3, NextIsValidity},
    {ServiceKind::CVCA, 2, NextDvValidity},
};

const ServiceIssuer& IssuerOf(ServiceKind service)
{
    return *std::find_if(std::begin(Issuers), std::end(Issuers),
                         [service](const ServiceIssuer& row) { return row.service == service; });
}

// The issuer's certificate, key and validity as the folder's settings hold them.
struct IssuerFiles {
    // Both strings are references into the IssuingState given to FilesOf: they follow its changes
    // and must not outlive it.
    const std::string& certificate;
    const std::string& key;
    std::int64_t expiry;
};
IssuerFiles FilesOf(ServiceKind service, const IssuingState& state)
{
    if (service == ServiceKind::DV)
        return {state.DV.CertificateFile, state.DV.PrivateKeyFile, state.DV.ExpiryDate};
    return {state.CVCA.CertificateFile, state.CVCA.PrivateKeyFile, state.CVCA.ExpiryDate};
}

// Gives 64 lower-case digits, the high half of each byte first: 0x3a becomes "3a". The case
// matters, because the request's file name is built from these digits and IsRequestFileName
// accepts no capitals.
std::string Sha256Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* const Hex = "0123456789abcdef";
    std::string text;
    for (unsigned int index = 0; index < length; ++index) {
        text += Hex[digest[index] >> 4];
        text += Hex[digest[index] & 15];
    }
    return text;
}

std::string ReadFileText(const std::string& path)
{
    // An empty path means the settings name no such file; it is caught here so that the error says
    // so rather than reporting a failed read.
    if (path.empty())
        throw std::runtime_error("a certificate of the chain is not known");
    ByteString bytes;
    if (const Fault unread = ReadWholeFileFault(path, FileLimit::Certificate, bytes))
        throw std::runtime_error(unread.Reason());
    return bytes.ToText();
}

RightBits RightsOf(const std::string& bytes)
{
    NullStream trace;
    CCVCert certificate(trace);
    certificate.Decode(ByteString(bytes));
    return certificate.HolderAuth().GetRights();
}

// "client cn=NAME sha256=HEX, message ID," begins every audit entry of a call.
std::string CallPrefix(const ClientIdentity& client, const std::string& messageId)
{
    // The comma closes the message ID, so that a search for the ID 12 does not match an entry of
    // the ID 123.
    return "client " + client.Text() + " sha256=" + client.fingerprint + ", message " +
           (messageId.empty() ? std::string("none") : messageId) + ",";
}

// An ID counts as used per client, since the prefix holds the client's name and fingerprint: two
// clients may use the same one. A refused call uses up its ID as well, because Settle records its
// answer under the same prefix. A call without an ID cannot be told from another and is never a
// replay.
bool Replayed(const Register& entries, const ClientIdentity& client, const std::string& messageId)
{
    if (messageId.empty())
        return false;
    return entries.HoldsAuditEntry(AuditEvent, CallPrefix(client, messageId));
}

// Why the folder serves no such service: it holds no issuer with its key; nothing when it does.
std::optional<std::string> MissingRole(ServiceKind service, const IssuingState& state)
{
    const IssuerFiles files = FilesOf(service, state);
    if (!files.certificate.empty() && !files.key.empty())
        return std::nullopt;
    return "this folder holds no " + std::string(service == ServiceKind::DV ? "DV" : "trust point") +
           " certificate with its key: it serves no " + NamesOf(service).title;
}

// Runs work in the folder when it holds the service's issuer; a SOAP fault when not. The
// fault is raised after the run, which turns what escapes its work into a failure.
void RunAsIssuer(FolderAccess& folder, ServicePlatform& platform, ServiceKind service, KestrumSheet::Use use,
                 const std::function<void(KestrumSheet&, FolderAccess::Controls&)>& work)
{
    std::optional<std::string> missing;
    folder.Run(platform, use, [&](KestrumSheet& sheet, FolderAccess::Controls& controls) {
        missing = MissingRole(service, sheet.State);
        if (!missing)
            work(sheet, controls);
    });
    if (missing)
        throw SoapFault(*missing);
}

// What the page's operation for a received request is given.
struct IssueOrder {
    // The members refer to objects of the caller, so an order serves only the IssueOnPage call it
    // is built for.
    ServiceKind service;
    const RequestVerdict& verdict;
    const std::string& requestPath;
    const std::string& certificatePath;
    std::int64_t now;
};

// Issues through the DV or IS page's operation for a received request: the validity from now
// for the role's period within the issuer's, a renewal's rights within the issuer's, the
// signer's certificate for the outer signature. The reason when it did not issue; nothing
// when the certificate is in the register.
std::optional<std::string> IssueOnPage(KestrumSheet& sheet, FolderAccess::Controls& controls,
                                       ServicePlatform& platform, const IssueOrder& order)
{
    const ServiceIssuer& issuer = IssuerOf(order.service);
    const IssuerFiles files = FilesOf(order.service, sheet.State);
    // An issuer that ends exactly now counts as expired; otherwise the validity set below would be
    // empty.
    if (files.expiry <= order.now)
        return std::string("the issuer's certificate has expired");
    if (!sheet.SetActivePage(issuer.page))
        return std::string("the page of the issuer cannot be opened");
    ControlValues& page = controls[static_cast<std::size_t>(issuer.page)];
    page.SetDate(IDC_EFFECTIVE_DATE, order.now);
    // The certificate may not outlast its issuer: with now at 1000, a period of 500 and an issuer
    // that ends at 1200, the expiry is 1200 and not 1500.
    page.SetDate(IDC_EXPIRY_DATE, std::min(order.now + issuer.period, files.expiry));
    if (order.verdict.current) {
        page.SetSaving(false);
        // A right stays only when both the verdict and the issuer's certificate hold it: the bits
        // 110 and 011 leave 010.
        RightBits rights = order.verdict.rights & RightsOf(ReadFileText(files.certificate));
        ExchangeRights(page, sheet.State.CVCA.Type, rights);
        // The middle path is absent in the answers that Settle and Approve give; a renewal names
        // the holder's current certificate there, for the outer signature.
        platform.Answer({order.requestPath, order.verdict.current->path, order.certificatePath});
    }
    const bool issued = order.service == ServiceKind::DV ? sheet.IsPage().OnCertificateFromRequest()
                                                         : sheet.DvPage().OnCertificateFromRequest();
    // The last message the platform collected is the best account of why the operation stopped;
    // there may be none.
    if (!issued)
        return platform.Messages().empty() ? std::string("the operation did not complete") : platform.Messages().back();
    sheet.OnOK();
    return std::nullopt;
}

// Checks the request's signatures before the call waits for the folder, on the call's own
// thread, so that the checks under the folder's lock find their verdicts made in the
// verifier cache: the inner one, and the outer one with the certificate its CAR names in the
// folder; a bare point is taken on curve, the curve of the last request screened. Only the
// checks under the lock count, on the curve of the trust point and the certificate the
// register holds: a verdict here on other bytes (a file changed, another curve) is never
// theirs. What cannot be checked here is left to them.
void CheckSignaturesAhead(const std::string& bytes, const std::string& directory,
                          const std::optional<DomainParameters>& curve)
{
    try {
        NullStream trace;
        CCVReqCert request(trace);
        request.Decode(ByteString(bytes));
        // Tells whether the key has its full domain parameters, after lending it the remembered
        // curve when it is a bare point. With no curve remembered yet, as for the first request
        // after a start, a bare point stays incomplete and the check is left out.
        const auto complete = [&curve](CCVPubKeyHolder& key) {
            if (key.IsPointOnly() && curve)
                key.SetDomainParameters(*curve);
            return !key.IsPointOnly();
        };
        if (!complete(request.PublicKey()))
            return;
        // The inner signature is made with the key that the request itself carries, so the request
        // is its own signer here.
        request.Verify(request);
        // The CAR comes from the request and becomes part of a path. FileNameFault must therefore
        // judge it first; the short circuit keeps the file from being read when the name is
        // refused.
        const std::string car = request.GetOuterCAR();
        ByteString signerBytes;
        if (FileNameFault(car) ||
            ReadWholeFileFault(directory + "/" + car + ".cvcert", FileLimit::Certificate, signerBytes))
            return;
        CCVCert signer(trace);
        signer.Decode(signerBytes);
        if (complete(signer.PublicKey()))
            request.VerifyOuter(signer);
    } catch (const std::exception&) {
        // The checks under the lock raise it again and answer for it.
    }
}

// Whether a decided exchange was left to the service: never called back, and decided long
// enough ago that the process that decided it, which calls back itself when it holds the
// service's files, has had its turn.
bool LeftToTheService(const AsyncExchange& exchange)
{
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    // A decision recorded at 100 is left alone at 109 and taken up at 110. Once a callback entry
    // exists, its text is no longer empty and the exchange is not counted as untried.
    return exchange.callback.empty() && now - exchange.decidedAt >= DecidersTurnSeconds;
}

// Turns an absent register into an exception, so that the callers can work with a reference and
// need no null test of their own.
const Register& RegisterOf(const KestrumSheet& sheet)
{
    const Register* entries = sheet.GetRegister();
    if (entries == nullptr)
        throw std::runtime_error("the register cannot be read");
    return *entries;
}

} // namespace

CertificateService::CertificateService(FolderAccess& folder, ServicePolicy policy, Log log)
    : m_folder(folder), m_policy(std::move(policy)), m_log(std::move(log))
{
}

// Each way a call can end becomes a reply here. A SoapFault gives status 500 with a fault
// envelope; a syntax failure or any other standard exception gives status 200 with a result code,
// since the SOAP exchange itself worked. The reason goes to the log only, except for a fault,
// whose text the client sees too. The handler for std::exception stands last, as it would
// otherwise take the special kinds derived from it.
ServiceReply CertificateService::Answer(ServiceKind service, const std::string& body, const ClientIdentity& client)
{
    const std::string who = client.Text() + " " + NamesOf(service).title;
    // ParseSoapCall may throw before the operation is known; the result then still needs a name,
    // and this is the one it gets.
    std::string operation = "RequestCertificate";
    try {
        const SoapCall call = ParseSoapCall(service, body);
        operation = call.operation;
        const Answered answered =
            call.operation == "GetCACertificates" ? CaCertificates(service) : RequestCertificate(service, call, client);
        m_log(who + " " + operation + ": " + answered.returnCode + (answered.note.empty() ? "" : " (" + answered.note + ")"));
        return {200, SoapResult(service, operation, answered.returnCode, answered.certificates)};
    } catch (const SoapFault& fault) {
        m_log(who + ": SOAP fault: " + fault.what());
        return {500, SoapFaultEnvelope(true, fault.what())};
    } catch (const SoapSyntaxFailure& failure) {
        m_log(who + " " + operation + ": failure_syntax: " + failure.what());
        return {200, SoapResult(service, operation, "failure_syntax", {})};
    } catch (const std::exception& failure) {
        m_log(who + " " + operation + ": failure_internal_error: " + failure.what());
        return {200, SoapResult(service, operation, "failure_internal_error", {})};
    }
}

// Does what needs no folder lock on the call's own thread, then joins the queue. SettleBatch, run
// by this thread or by another caller's, fills in the answer, the failure and the wish for a
// callback, which are read once Run returns.
CertificateService::Answered CertificateService::RequestCertificate(ServiceKind service, const SoapCall& call,
                                                                    const ClientIdentity& client)
{
    NullStream trace;
    CCVReqCert request(trace);
    try {
        request.Decode(ByteString(call.certificateRequest));
    } catch (const std::exception& failure) {
        throw SoapSyntaxFailure(std::string("certReq is no certificate request: ") + failure.what());
    }
    CheckSignaturesAhead(call.certificateRequest, m_folder.Directory(), LastCurve());
    const std::string chr = request.GetCHR();
    // The first 16 of the 64 hash digits make a name of the form IsRequestFileName accepts. The
    // same bytes always get the same name, so a repeated request meets its own file.
    const std::string requestFile = "received-" + Sha256Hex(call.certificateRequest).substr(0, 16) + ".cvreq";
    // The request is kept as it came, under the name of its bytes' hash, before the call
    // waits for the folder: written on the call's own thread, beside the others' writes, as a
    // file that holds these bytes whoever writes it.
    const std::string requestPath = m_folder.Directory() + "/" + requestFile;
    if (const std::optional<FileWriter::Failure> failure = FileWriter().Write(requestPath, call.certificateRequest))
        throw std::runtime_error(failure->text);
    // The queue keeps only the address of this local object. That holds because Run does not
    // return before a batch with it has run.
    ReceivedCall received{service, call, client, request, chr, requestFile, requestPath,
                          m_folder.Directory() + "/" + chr + ".cvcert", {}, false, nullptr};
    m_received.Run(received, [this](const std::vector<ReceivedCall*>& batch) { SettleBatch(batch); });
    // The failure may have been caught on another caller's thread, so it travels as an
    // exception_ptr and is raised again here, where Answer turns it into this client's reply.
    if (received.failure)
        std::rethrow_exception(received.failure);
    // Comes after the batch has left the folder, because the delivery enters the folder itself. It
    // sends every outstanding answer, not only this call's, and logs its failures instead of
    // throwing them.
    if (received.callBack)
        DeliverCallbacks(Due::Every);
    return received.answered;
}

// Tries to settle several calls with one write of the folder. When that fails, or for a single
// call, each gets a folder run of its own, and its exception is kept with it so that the calls
// after it still get their turn.
void CertificateService::SettleBatch(const std::vector<ReceivedCall*>& batch)
{
    if (batch.size() > 1 && SettleTogether(batch))
        return;
    for (ReceivedCall* received : batch) {
        try {
            ServicePlatform platform({});
            m_folder.Run(platform, KestrumSheet::Use::Operations,
                         [&](KestrumSheet& sheet, FolderAccess::Controls& controls) {
                             Settle(sheet, controls, platform, *received);
                         });
        } catch (...) {
            received->failure = std::current_exception();
        }
    }
}

// Returns true when every call of the batch has its answer or its failure, and false when the
// common write did not come about. The answers set so far then count for nothing, and the caller
// must settle each call anew.
bool CertificateService::SettleTogether(const std::vector<ReceivedCall*>& batch)
{
    ServicePlatform platform({});
    // Tells a folder that could not be entered, where trying one by one would fail the same way,
    // from a failure during the work, where a single call may be to blame.
    bool entered = false;
    Fault unwritten;
    try {
        m_folder.Run(platform, KestrumSheet::Use::Operations, [&](KestrumSheet& sheet, FolderAccess::Controls& controls) {
            entered = true;
            std::vector<std::function<void()>> operations;
            for (ReceivedCall* received : batch)
                operations.push_back([&, received] { Settle(sheet, controls, platform, *received); });
            unwritten = sheet.WriteTogether(operations);
        });
    } catch (const std::exception& failure) {
        // A folder that cannot be had or read fails every call as it would fail each alone.
        if (!entered) {
            for (ReceivedCall* received : batch)
                received->failure = std::current_exception();
            return true;
        }
        // What escapes after the folder was entered is treated like a failed write, so the calls
        // are tried singly.
        unwritten = Fault(failure.what());
    }
    if (!unwritten)
        return true;
    m_log("the " + std::to_string(batch.size()) + " calls that came together are settled one by one: " +
          unwritten.Reason());
    return false;
}

// Settles one call on the folder's sheet: checks, records and issues (or lets it wait)
// under the lock the sheet holds.
void CertificateService::Settle(KestrumSheet& sheet, FolderAccess::Controls& controls, ServicePlatform& platform,
                                ReceivedCall& received)
{
    // A call may be settled a second time after its batch failed; nothing of the first attempt may
    // show in its answer or trigger a callback.
    received.answered = {};
    received.callBack = false;
    received.failure = nullptr;
    if (const std::optional<std::string> missing = MissingRole(received.service, sheet.State)) {
        // Kept with the call rather than thrown, so the other calls of the batch go on.
        // RequestCertificate raises it again, and Answer makes it a SOAP fault.
        received.failure = std::make_exception_ptr(SoapFault(*missing));
        return;
    }
    const SoapCall& call = received.call;
    const ClientIdentity& client = received.client;
    const std::string& chr = received.chr;
    const std::string& requestPath = received.requestPath;
    const std::string& certificatePath = received.certificatePath;
    const ServiceKind service = received.service;
    platform.Answer({requestPath, std::nullopt, certificatePath});
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    const RequestVerdict verdict = Screen(sheet, received, now);
    // A refusal is answered directly, even to a client that takes callbacks; only an accepted
    // request becomes an exchange.
    const bool asynchronous = verdict.refusal.empty() && call.callbackPossible;
    AsyncExchange exchange{0, chr, service, client.fingerprint, client.commonName,
                           call.messageId, call.responseUrl, received.requestFile, client.Text() + ": " + verdict.reason,
                           AsyncExchange::State::Pending, "", 0, false, ""};
    const auto event = [&](Register& log, const std::string& code, const std::string& reason) {
        log.AddEvent(StampNow(), AuditEvent, chr, CallPrefix(client, call.messageId) + " answer " + code + ", " + reason);
    };
    // A refusal or a request that waits stands at once, with the request's row.
    const auto record = [&](const std::string& code, const std::string& reason, const char* decision) {
        sheet.RecordNow([&](Register& log) {
            log.AddRequest(RequestRow(chr, call.certificateRequest, requestPath, reason, decision, StampNow()));
            // Only a request that waits becomes an exchange here; a refusal leaves just its row
            // and the event. The ID must be taken now, since the answer's note names it.
            if (code == "ok_reception_ack")
                exchange.id = AsyncRecords::AddRequest(log, StampNow(), exchange);
            event(log, code, reason);
        });
    };
    // The answer of an issue is recorded with the certificate, in the operation's transaction.
    platform.OnIssue([&] {
        sheet.Record([&](Register& log) {
            if (asynchronous) {
                // The order counts: AddDecision writes the ID that AddRequest returns. With both
                // entries recorded the exchange reads back as approved and not delivered, which is
                // what DeliverOutstanding looks for.
                exchange.id = AsyncRecords::AddRequest(log, StampNow(), exchange);
                AsyncRecords::AddDecision(log, StampNow(), exchange, true, "issued by the policy");
            }
            event(log, asynchronous ? "ok_reception_ack" : "ok_cert_available", verdict.reason);
        });
    });
    if (verdict.refusal.empty() && verdict.waits) {
        record("ok_reception_ack", verdict.reason, RequestDecision::Pending);
        received.answered = {"ok_reception_ack", {}, chr + ": " + verdict.reason + ", pending as request " +
                                                         std::to_string(exchange.id)};
        return;
    }
    std::string code = verdict.refusal;
    std::string reason = verdict.reason;
    if (code.empty()) {
        // The checks passed, so a failure here lies with the service and not with the request. It
        // is still recorded as refused, together with the reason the page gave.
        if (const std::optional<std::string> failure =
                IssueOnPage(sheet, controls, platform, {service, verdict, requestPath, certificatePath, now})) {
            code = "failure_internal_error";
            reason = *failure;
        }
    }
    if (!code.empty()) {
        record(code, reason, RequestDecision::Refused);
        received.answered = {code, {}, chr + ": " + reason};
        return;
    }
    // The certificate is taken from the register and not from the written file. A renewed holder
    // has several rows; the last one is the certificate just issued.
    const std::vector<IssuedCertificate> made = CertificatesOf(RegisterOf(sheet), chr);
    if (made.empty())
        throw std::runtime_error("the issued certificate is not in the register");
    received.callBack = asynchronous;
    // An asynchronous client gets no certificate in this reply, only the acknowledgement; the
    // certificate follows by callback.
    received.answered = asynchronous ? Answered{"ok_reception_ack", {}, chr + ": " + verdict.reason + ", sent later"}
                                     : Answered{"ok_cert_available", {made.back().bytes}, chr + ": " + verdict.reason};
}

std::optional<DomainParameters> CertificateService::LastCurve() const
{
    // The calls' threads read the curve while a batch on another thread may set it, hence a guard
    // of its own and a copy as the result.
    const std::lock_guard<std::mutex> lock(m_curveGuard);
    return m_lastCurve;
}

void CertificateService::RememberCurve(const DomainParameters& curve)
{
    const std::lock_guard<std::mutex> lock(m_curveGuard);
    m_lastCurve = curve;
}

RequestVerdict CertificateService::Screen(const KestrumSheet& sheet, ReceivedCall& received, std::int64_t now)
{
    const Register& entries = RegisterOf(sheet);
    // Comes first, so that a repeated message is refused whatever its request holds, and before
    // the work of screening.
    if (Replayed(entries, received.client, received.call.messageId))
        return {"failure_request_not_accepted", "the message ID was used before", std::nullopt, 0};
    RequestVerdict verdict = ScreenRequest(received.request, {received.service, sheet.State, entries, m_policy,
                                                              received.client, now});
    // Remembered before the refusal is looked at: a refused request still tells which curve the
    // folder's keys are on, and CheckSignaturesAhead can use it for the next call.
    if (const std::optional<DomainParameters> curve = received.request.PublicKey().KnownDomainParameters())
        RememberCurve(*curve);
    if (!verdict.refusal.empty())
        return verdict;
    return Asynchronous(received.service, received.call, received.client, entries, received.chr, std::move(verdict));
}

// Matches an accepted verdict with the way the client can be answered. A request that must wait
// needs a callback; a client that asks for a callback must be allowed its response URL, even if
// the certificate could be issued at once. Whatever passes comes back unchanged, and Settle then
// decides by its waits flag.
RequestVerdict CertificateService::Asynchronous(ServiceKind service, const SoapCall& call, const ClientIdentity& client,
                                                const Register& entries, const std::string& chr,
                                                RequestVerdict verdict) const
{
    if (!call.callbackPossible && verdict.waits)
        return {"failure_synchronous_processing_not_possible",
                verdict.reason + ", and the client takes no callback", std::nullopt, 0};
    // Without the files given to CallBackWith no callback can be made, so accepting the request
    // would promise an answer that never comes.
    if (call.callbackPossible && (!m_callback || !m_policy.AllowsCallback(service, client, call.responseUrl)))
        return {"failure_request_not_accepted",
                "the policy allows " + client.Text() + " no callback to " +
                    (call.responseUrl.empty() ? std::string("an absent response URL") : call.responseUrl),
                std::nullopt, 0};
    if (verdict.waits) {
        // One holder reference may have one pending request at a time. Approving two would issue
        // twice for the same holder and write the same certificate file, which is named after the
        // reference.
        for (const AsyncExchange& exchange : AsyncRecords::Read(entries)) {
            if (exchange.chr == chr && exchange.state == AsyncExchange::State::Pending)
                return {"failure_request_not_accepted",
                        "the holder reference " + chr + " waits for an operator as request " +
                            std::to_string(exchange.id),
                        std::nullopt, 0};
        }
    }
    return verdict;
}

void CertificateService::CallBackWith(TlsFiles files)
{
    // Until this is set, calls that ask for a callback are refused and DeliverCallbacks does
    // nothing. The calls read it without a lock, so it belongs before the service starts to
    // answer.
    m_callback = std::move(files);
}

std::vector<AsyncExchange> CertificateService::Exchanges()
{
    ServicePlatform platform({});
    std::vector<AsyncExchange> exchanges;
    m_folder.Run(platform, KestrumSheet::Use::Reading, [&](KestrumSheet& sheet, FolderAccess::Controls&) {
        exchanges = AsyncRecords::Read(RegisterOf(sheet));
    });
    return exchanges;
}

// Finds the request, checks that it is still pending and records the decision in one folder run,
// so the state that was checked is the state that is decided. What fails is thrown to the caller.
// The callback follows after the run, and its failure does not undo the decision.
AsyncExchange CertificateService::Decide(std::int64_t id, bool approve, const std::string& why)
{
    AsyncExchange decided;
    ServicePlatform platform({});
    m_folder.Run(platform, KestrumSheet::Use::Operations, [&](KestrumSheet& sheet, FolderAccess::Controls& controls) {
        const std::optional<AsyncExchange> found = AsyncRecords::Find(RegisterOf(sheet), id);
        if (!found)
            throw std::runtime_error("the register holds no request " + std::to_string(id) + " of a service");
        if (found->state != AsyncExchange::State::Pending)
            throw std::runtime_error("the request " + std::to_string(id) + " was " +
                                     AsyncRecords::StateName(found->state) + " before");
        decided = *found;
        const std::string stamp = why + " (by " + StampNow().user + ")";
        // Declining needs neither the issuer nor the request file, so it works even in a folder
        // that has lost its key.
        if (!approve) {
            decided.state = AsyncExchange::State::Declined;
            sheet.RecordNow([&](Register& log) { AsyncRecords::AddDecision(log, StampNow(), decided, false, stamp); });
            return;
        }
        if (const std::optional<std::string> missing = MissingRole(decided.service, sheet.State))
            throw std::runtime_error(*missing);
        Approve(sheet, controls, platform, decided, stamp);
        decided.state = AsyncExchange::State::Approved;
    });
    DeliverCallbacks(Due::Every);
    return decided;
}

// Issues a request that waited. It is read again from the folder and screened again, because the
// policy, the issuer and the register may have changed since it came in. Any obstacle throws
// before a decision is recorded, so the request stays pending and can be decided again.
void CertificateService::Approve(KestrumSheet& sheet, FolderAccess::Controls& controls, ServicePlatform& platform,
                                 const AsyncExchange& exchange, const std::string& why)
{
    const std::string requestPath = m_folder.Directory() + "/" + exchange.requestFile;
    const std::string bytes = ReadFileText(requestPath);
    NullStream trace;
    CCVReqCert request(trace);
    request.Decode(ByteString(bytes));
    // The register row names the holder whose certificate file is written: it must be the
    // request's own, which the checks below see.
    if (request.GetCHR() != exchange.chr)
        throw std::runtime_error("the request " + std::to_string(exchange.id) + " in " + exchange.requestFile +
                                 " is not one of " + exchange.chr);
    // The validity starts at the approval, not at the arrival of the request.
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    const ClientIdentity client{"", exchange.fingerprint};
    const RequestVerdict verdict = ScreenRequest(request, {exchange.service, sheet.State, RegisterOf(sheet), m_policy,
                                                           client, now, true});
    if (!verdict.refusal.empty())
        throw std::runtime_error("the request " + std::to_string(exchange.id) + " cannot be issued (" +
                                 verdict.refusal + "): " + verdict.reason);
    platform.Answer({requestPath, std::nullopt, m_folder.Directory() + "/" + exchange.chr + ".cvcert"});
    platform.OnIssue([&] {
        // Recorded from within the issue, so the approval and the certificate stand or fall
        // together.
        sheet.Record([&](Register& log) { AsyncRecords::AddDecision(log, StampNow(), exchange, true, why); });
    });
    if (const std::optional<std::string> failure = IssueOnPage(
            sheet, controls, platform,
            {exchange.service, verdict, requestPath, m_folder.Directory() + "/" + exchange.chr + ".cvcert", now}))
        throw std::runtime_error("the request " + std::to_string(exchange.id) + " cannot be issued: " + *failure);
}

// Makes the callbacks that are due, one thread at a time: two threads reading the register
// together would both find the same exchange outstanding and send its answer twice. Failures are
// logged and not thrown, because the caller's own work is already recorded by then.
void CertificateService::DeliverCallbacks(Due due)
{
    if (!m_callback)
        return;
    const std::lock_guard<std::mutex> one(m_delivering);
    try {
        DeliverOutstanding(due);
    } catch (const std::exception& failure) {
        m_log("the callbacks that are due cannot be made now: " + std::string(failure.what()));
    }
}

// Works in three steps: it collects the deliveries in a reading run, makes the calls with the
// folder released, and records the outcomes in a second run. A slow requester thus does not keep
// others out of the folder.
void CertificateService::DeliverOutstanding(Due due)
{
    struct Delivery {
        AsyncExchange exchange;
        SentCertificates sent;
        CallbackOutcome result = CallbackOutcome::Failed;
        std::string outcome;
    };
    std::vector<Delivery> deliveries;
    ServicePlatform reading({});
    m_folder.Run(reading, KestrumSheet::Use::Reading, [&](KestrumSheet& sheet, FolderAccess::Controls&) {
        const Register& entries = RegisterOf(sheet);
        for (const AsyncExchange& exchange : AsyncRecords::Read(entries)) {
            // Due::Untried narrows the choice to decisions that were never called back and are old
            // enough; any other value takes every outstanding exchange, failed ones included.
            if (!exchange.Outstanding() || (due == Due::Untried && !LeftToTheService(exchange)))
                continue;
            // Starts as the answer for a declined request. It becomes ok_cert_available only when
            // the exchange is approved and the register holds a certificate for the holder.
            Delivery delivery{exchange, {exchange.messageId, "failure_request_not_accepted", {}},
                              CallbackOutcome::Failed, ""};
            const std::vector<IssuedCertificate> issued = CertificatesOf(entries, exchange.chr);
            if (exchange.state == AsyncExchange::State::Approved && !issued.empty())
                delivery.sent = {exchange.messageId, "ok_cert_available", {issued.back().bytes}};
            // The address comes from the folder, which others may write to: the policy in
            // force now must allow it, as it had to when the request came in.
            const ClientIdentity client{exchange.commonName, exchange.fingerprint};
            // A refused delivery is not sent but is still recorded. Read then sets the refused
            // flag, so the exchange is no longer outstanding and is not tried again.
            if (!m_policy.AllowsCallback(exchange.service, client, exchange.responseUrl))
                delivery = {exchange, delivery.sent, CallbackOutcome::Refused,
                            delivery.sent.statusInfo + " not sent to " + exchange.responseUrl +
                                ": the policy allows no callback there for " + client.Text() + " (sha256=" +
                                exchange.fingerprint + ")"};
            deliveries.push_back(delivery);
        }
    });
    for (Delivery& delivery : deliveries) {
        if (delivery.result == CallbackOutcome::Refused)
            continue;
        try {
            const SoapAnswer answer = ServiceClient(delivery.exchange.responseUrl, *m_callback).SendCertificates(delivery.sent);
            // Any answer counts as delivered, whatever its return code. Only an exception leaves
            // the result at Failed, and the exchange is then tried again by a later delivery.
            delivery.result = CallbackOutcome::Answered;
            delivery.outcome = delivery.sent.statusInfo + " sent to " + delivery.exchange.responseUrl + ", answered " +
                               answer.returnCode;
        } catch (const std::exception& failure) {
            delivery.outcome = delivery.sent.statusInfo + " not sent to " + delivery.exchange.responseUrl + ": " +
                               failure.what();
        }
    }
    // Without a delivery there is nothing to record, and the folder need not be opened for
    // operations.
    if (deliveries.empty())
        return;
    ServicePlatform writing({});
    m_folder.Run(writing, KestrumSheet::Use::Operations, [&](KestrumSheet& sheet, FolderAccess::Controls&) {
        // All outcomes go into one record, so a round of callbacks costs a single write.
        sheet.RecordNow([&](Register& log) {
            for (const Delivery& delivery : deliveries)
                AsyncRecords::AddCallback(log, StampNow(), delivery.exchange, delivery.result, delivery.outcome);
        });
    });
    // Logged once recorded: whoever reads the log line finds the outcome in the register.
    for (const Delivery& delivery : deliveries)
        m_log("callback of request " + std::to_string(delivery.exchange.id) + " (" + delivery.exchange.chr +
              "): " + delivery.outcome);
}

// Builds the chain inside a reading run: the register's certificates of the trust point's role in
// their order there, then the current trust point if it is not among them, and for the DV service
// the DV's own certificate last. With A and B in the register and B current, a DV client gets A, B
// and the DV's.
CertificateService::Answered CertificateService::CaCertificates(ServiceKind service)
{
    ServicePlatform platform({});
    Answered answered{"ok_cert_available", {}, ""};
    RunAsIssuer(m_folder, platform, service, KestrumSheet::Use::Reading, [&](KestrumSheet& sheet, FolderAccess::Controls&) {
        std::vector<std::string>& chain = answered.certificates;
        // A folder without a readable register still serves the current trust point from its file.
        if (const Register* entries = sheet.GetRegister()) {
            for (const IssuedCertificate& row : entries->Issued()) {
                if (row.role == RoleName(RoleCVCA, sheet.State.CVCA.Type))
                    chain.push_back(row.bytes);
            }
        }
        const std::string trustPoint = ReadFileText(sheet.State.CVCA.CertificateFile);
        // Compares whole certificates byte for byte, so the trust point is not sent twice when the
        // register already lists it.
        if (std::find(chain.begin(), chain.end(), trustPoint) == chain.end())
            chain.push_back(trustPoint);
        if (service == ServiceKind::DV)
            chain.push_back(ReadFileText(sheet.State.DV.CertificateFile));
    });
    return answered;
}
