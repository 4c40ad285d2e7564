#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "keys/DomainParameters.h"
#include "online/AsyncExchange.h"
#include "online/BatchQueue.h"
#include "online/FolderAccess.h"
#include "online/RequestScreening.h"
#include "online/ServicePolicy.h"
#include "online/SoapMessage.h"
#include "online/TlsFiles.h"

class CCVReqCert;
struct SoapCall;
class ServicePlatform;

// The answer to one HTTP request: its status and SOAP envelope.
struct ServiceReply {
    int status = 200;
    std::string body;
};

// The DV service for terminals and the CVCA service for DVs over one hierarchy folder, in
// the roles its settings hold: the DV service while the folder holds a DV certificate and
// its key, the CVCA service while it holds a trust point and its key.
//
// RequestCertificate issues through the DV or IS page's operation for a received request,
// under the folder's lock; every call, refused or answered, is recorded in the register's
// audit log while that lock is held, with the client, the message identifier and the
// answer. A message identifier a client used before is refused, so a replayed message
// issues nothing. GetCACertificates answers the trust point's certificates (links
// included) and, from the DV service, the DV's certificate.
//
// Asynchronous answers: a request that says callback_possible, and an initial request the
// policy lets wait for an operator, are answered ok_reception_ack once checked. The first is
// issued at once, the second waits as a pending request until Decide. Either way the answer
// reaches the requester later by SendCertificates at its response URL, which the policy must
// allow for the client (else the request is refused and nothing is contacted); the service
// calls back over mutual TLS with its own certificate. A callback that fails is recorded and
// made again by the next DeliverCallbacks of every due callback (at the service's start and
// after each decision); a decision made elsewhere (the window, the command line without the
// service's files) leaves a callback never tried, which the running service makes when it
// next looks for those, once the deciding process has had ten seconds to make it itself.
// The response URL is checked against the policy again before each callback, as the
// register it is read from may have been changed, and so may the policy: a callback the
// policy does not allow then is recorded as refused and never made.
class CertificateService {
public:
    using Log = std::function<void(const std::string& line)>;

    CertificateService(FolderAccess& folder, ServicePolicy policy, Log log);

    // The answer to a POST of body to the service. Never throws.
    ServiceReply Answer(ServiceKind service, const std::string& body, const ClientIdentity& client);

    // The TLS files the service calls back with; without them it takes no callback.
    void CallBackWith(TlsFiles files);
    // Every asynchronous exchange of the register, pending ones included.
    std::vector<AsyncExchange> Exchanges();
    // An operator's decision on the pending request id: approve issues as the service does
    // for an allowed request (the checks run again), decline records why. Then the callbacks
    // are made. Throws std::runtime_error with the reason when nothing was decided.
    AsyncExchange Decide(std::int64_t id, bool approve, const std::string& why);
    // Which callbacks DeliverCallbacks makes: every one due, or those never tried yet.
    enum class Due { Every, Untried };
    // Calls back every requester whose decided exchange has not reached it (and, for
    // Due::Untried, was never called back before), and records each outcome; what keeps it
    // from that is logged. Never throws.
    void DeliverCallbacks(Due due);

private:
    struct Answered {
        std::string returnCode;
        std::vector<std::string> certificates;
        // Why, for the log: the holder and the decision's reason.
        std::string note;
    };
    // A RequestCertificate call on its way through a batch: what came, and the answer.
    struct ReceivedCall {
        ServiceKind service;
        const SoapCall& call;
        const ClientIdentity& client;
        CCVReqCert& request;
        std::string chr;
        std::string requestFile;
        std::string requestPath;
        std::string certificatePath;
        Answered answered;
        // Whether the answer goes to the requester's response URL.
        bool callBack = false;
        // What the call's answer is instead, when set (a SOAP fault, a failure).
        std::exception_ptr failure;
    };

    Answered RequestCertificate(ServiceKind service, const SoapCall& call, const ClientIdentity& client);
    // Settles the calls of a batch: together, in one commit, when there are several and
    // nothing keeps them from it; else one by one.
    void SettleBatch(const std::vector<ReceivedCall*>& batch);
    // Whether the calls were settled together (or all failed on the folder).
    bool SettleTogether(const std::vector<ReceivedCall*>& batch);
    void Settle(KestrumSheet& sheet, FolderAccess::Controls& controls, ServicePlatform& platform,
                ReceivedCall& received);
    // The curve of the last request screened (a public value), with which the signatures of
    // a request whose key is a bare point are checked ahead of the folder's lock.
    std::optional<DomainParameters> LastCurve() const;
    void RememberCurve(const DomainParameters& curve);
    Answered CaCertificates(ServiceKind service);
    // The verdict on the call: a replayed message ID, the checks of the request, then those of
    // the exchange; the curve the request was screened on is remembered.
    RequestVerdict Screen(const KestrumSheet& sheet, ReceivedCall& received, std::int64_t now);
    // The verdict on an allowed request for the exchange: a refusal when the request would
    // wait without a callback, names a callback the policy does not allow, or its holder
    // reference waits already.
    RequestVerdict Asynchronous(ServiceKind service, const SoapCall& call, const ClientIdentity& client,
                                const Register& entries, const std::string& chr, RequestVerdict verdict) const;
    // The work of DeliverCallbacks, which may throw when the folder cannot be read or written.
    void DeliverOutstanding(Due due);
    void Approve(KestrumSheet& sheet, FolderAccess::Controls& controls, ServicePlatform& platform,
                 const AsyncExchange& exchange, const std::string& why);

    FolderAccess& m_folder;
    ServicePolicy m_policy;
    Log m_log;
    std::optional<TlsFiles> m_callback;
    std::mutex m_delivering;
    mutable std::mutex m_curveGuard;
    std::optional<DomainParameters> m_lastCurve;
    // The calls that came while others were settled wait here to be settled together.
    BatchQueue<ReceivedCall> m_received{BatchLimit};
    static constexpr std::size_t BatchLimit = 32;
};
