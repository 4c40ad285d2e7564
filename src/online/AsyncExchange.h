#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/Register.h"
#include "online/SoapMessage.h"

// An asynchronous exchange of a service: a request answered ok_reception_ack, the decision
// on it (by the policy at once, or later by an operator) and the callback that delivers the
// answer to the requester's response URL (SendCertificates). The register's audit log holds
// each step as an entry of its own, written in the same locked step as the files; the
// exchange is read back from those entries, so it survives any restart.
struct AsyncExchange {
    enum class State { Pending, Approved, Declined };

    // The sequence number of the audit entry that records the request: the exchange's ID.
    std::int64_t id = 0;
    std::string chr;
    ServiceKind service = ServiceKind::DV;
    std::string fingerprint;
    // The client certificate's common name, when it is one a policy entry can name ("cn=").
    std::string commonName;
    std::string messageId;
    std::string responseUrl;
    // The request as kept in the folder ("received-HASH.cvreq").
    std::string requestFile;
    // The client and the checks' results, as recorded with the request.
    std::string checks;
    State state = State::Pending;
    // Who decided and why, and when it was recorded (seconds since 1970 UTC).
    std::string decision;
    std::int64_t decidedAt = 0;
    // Whether the requester answered the callback, and its answer or the last failure.
    bool delivered = false;
    std::string callback;
    // Whether the callback was refused because the policy no longer allows the response URL:
    // it is never made then.
    bool refused = false;

    // A decided exchange whose answer has not reached the requester and may still be sent.
    bool Outstanding() const { return state != State::Pending && !delivered && !refused; }
};

// How a callback ended: the requester answered, it could not be reached, or the service did
// not call because the policy does not allow the response URL (any more).
enum class CallbackOutcome { Answered, Failed, Refused };

// The audit entries of the exchanges, and the exchanges read back from a register.
namespace AsyncRecords {
// Records the request (every field but the decision and the callback's); its ID.
std::int64_t AddRequest(Register& entries, const RegisterStamp& stamp, const AsyncExchange& exchange);
void AddDecision(Register& entries, const RegisterStamp& stamp, const AsyncExchange& exchange, bool approved,
                 const std::string& why);
void AddCallback(Register& entries, const RegisterStamp& stamp, const AsyncExchange& exchange,
                 CallbackOutcome outcome, const std::string& what);
// Every exchange in the order of its request. Throws std::runtime_error naming the entry
// when an entry of an exchange cannot be read.
std::vector<AsyncExchange> Read(const Register& entries);
std::optional<AsyncExchange> Find(const Register& entries, std::int64_t id);
const char* StateName(AsyncExchange::State state);
} // namespace AsyncRecords
