/*
 * Stores the steps of asynchronous exchanges as text in the audit log and rebuilds the exchanges
 * from that text. The Add functions write a detail of key=value words, then "; " and free text.
 * Read replays the log in order, opens an exchange at each request entry and applies later
 * decisions and callbacks to the one their request= word names. No state is kept between calls, so
 * the event names and keys are the storage format: writer and reader must change together, and
 * entries already logged must stay readable.
 */
#include "online/AsyncExchange.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <stdexcept>

#include "online/ServicePolicy.h"

namespace {

const char* const RequestEvent = "asynchronous request";
const char* const DecisionEvent = "asynchronous decision";
const char* const CallbackEvent = "callback";

// An entry's detail: "key=value ...; free text". The values hold no blanks (message IDs and
// URLs are visible ASCII); the free text after "; " is shown, never read.
struct Detail {
    std::map<std::string, std::string> values;
    std::string text;
};

Detail ReadDetail(const AuditEntry& entry)
{
    // Without a "; " the position is npos: the text stays empty, and substr(0, npos) below takes
    // the whole detail as words.
    const std::size_t end = entry.detail.find("; ");
    Detail detail;
    detail.text = end == std::string::npos ? std::string() : entry.detail.substr(end + 2);
    std::istringstream words(entry.detail.substr(0, end));
    for (std::string word; words >> word;) {
        // The first equals sign splits the word, so url=x?a=b yields the key url and the value
        // x?a=b. A word without the sign, or a key that comes twice (emplace then inserts
        // nothing), makes the entry unreadable.
        const std::size_t equals = word.find('=');
        if (equals == std::string::npos || !detail.values.emplace(word.substr(0, equals), word.substr(equals + 1)).second)
            throw std::runtime_error("the register's audit entry " + std::to_string(entry.sequence) + " (" + entry.event +
                                     ") cannot be read");
    }
    return detail;
}

const std::string& Value(const Detail& detail, const AuditEntry& entry, const char* key)
{
    const auto found = detail.values.find(key);
    if (found == detail.values.end())
        throw std::runtime_error("the register's audit entry " + std::to_string(entry.sequence) + " (" + entry.event +
                                 ") has no " + key);
    return found->second;
}

std::int64_t IdOf(const Detail& detail, const AuditEntry& entry)
{
    const std::string& text = Value(detail, entry, "request");
    // Eighteen digits at most keep stoll from overflowing (the largest 64-bit value has nineteen),
    // and the digit test refuses a sign or a blank that stoll would accept.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error("the register's audit entry " + std::to_string(entry.sequence) +
                                 " names no request");
    return std::stoll(text);
}

// "received-" and 16 lower-case hex digits ".cvreq": a file in the folder, never a path.
bool IsRequestFileName(const std::string& name)
{
    const std::string start = "received-";
    const std::string end = ".cvreq";
    // The length must be 9 + 16 + 6 = 31, and the first character from position 9 on that is no
    // hex digit must stand at 25, the dot of the ending.
    return name.size() == start.size() + 16 + end.size() && name.rfind(start, 0) == 0 &&
           name.compare(name.size() - end.size(), end.size(), end) == 0 &&
           name.find_first_not_of("0123456789abcdef", start.size()) == start.size() + 16;
}

// The words of the callback entries' outcomes, in the order of CallbackOutcome.
const char* const OutcomeWords[] = {"answered", "failed", "refused"};

std::string Head(const AsyncExchange& exchange)
{
    return "request=" + std::to_string(exchange.id);
}

} // namespace

namespace AsyncRecords {

// Ignores exchange.id, which the caller sets from the result. The cn word is left out for a name
// that IsClientName refuses; Read then gives an empty common name.
std::int64_t AddRequest(Register& entries, const RegisterStamp& stamp, const AsyncExchange& exchange)
{
    entries.AddEvent(stamp, RequestEvent, exchange.chr,
                     std::string("service=") + (exchange.service == ServiceKind::DV ? "dv" : "cvca") +
                         " sha256=" + exchange.fingerprint +
                         (ServicePolicy::IsClientName(exchange.commonName) ? " cn=" + exchange.commonName : "") +
                         " message=" + exchange.messageId +
                         " url=" + exchange.responseUrl + " file=" + exchange.requestFile + "; " + exchange.checks);
    // The entry just added is the last one, so its sequence number is the new ID; nothing may be
    // added in between.
    return entries.Audit().back().sequence;
}

void AddDecision(Register& entries, const RegisterStamp& stamp, const AsyncExchange& exchange, bool approved,
                 const std::string& why)
{
    // Head writes exchange.id as the link to the request, so the ID from AddRequest must be set by
    // now.
    entries.AddEvent(stamp, DecisionEvent, exchange.chr,
                     Head(exchange) + " decision=" + (approved ? "approved" : "declined") + "; " + why);
}

void AddCallback(Register& entries, const RegisterStamp& stamp, const AsyncExchange& exchange,
                 CallbackOutcome outcome, const std::string& what)
{
    // The enum value is the index into OutcomeWords, so a new outcome needs its word at the same
    // place.
    entries.AddEvent(stamp, CallbackEvent, exchange.chr,
                     Head(exchange) + " outcome=" + OutcomeWords[static_cast<int>(outcome)] + "; " + what);
}

std::vector<AsyncExchange> Read(const Register& entries)
{
    std::vector<AsyncExchange> exchanges;
    // The reference points into the vector and holds until the next push_back, so it is used
    // within one turn of the loop only.
    const auto exchangeOf = [&](const Detail& detail, const AuditEntry& entry) -> AsyncExchange& {
        const std::int64_t id = IdOf(detail, entry);
        const auto found = std::find_if(exchanges.begin(), exchanges.end(),
                                        [id](const AsyncExchange& exchange) { return exchange.id == id; });
        if (found == exchanges.end())
            throw std::runtime_error("the register's audit entry " + std::to_string(entry.sequence) +
                                     " names the request " + std::to_string(id) + ", which it does not hold");
        return *found;
    };
    for (const AuditEntry& entry : entries.Audit()) {
        const std::string& event = entry.event;
        // Skipped before parsing: the details of other events need not be key=value words, and
        // ReadDetail would throw on them.
        if (event != RequestEvent && event != DecisionEvent && event != CallbackEvent)
            continue;
        const Detail detail = ReadDetail(entry);
        if (event == RequestEvent) {
            AsyncExchange exchange;
            exchange.id = entry.sequence;
            exchange.chr = entry.subject;
            const std::string& service = Value(detail, entry, "service");
            if (service != "dv" && service != "cvca")
                throw std::runtime_error("the register's audit entry " + std::to_string(entry.sequence) +
                                         " names no service");
            exchange.service = service == "dv" ? ServiceKind::DV : ServiceKind::CVCA;
            exchange.fingerprint = Value(detail, entry, "sha256");
            // Requests recorded before the common name was kept have none.
            const auto name = detail.values.find("cn");
            exchange.commonName = name == detail.values.end() ? std::string() : name->second;
            exchange.messageId = Value(detail, entry, "message");
            exchange.responseUrl = Value(detail, entry, "url");
            exchange.requestFile = Value(detail, entry, "file");
            // The name is later joined to the folder's path to read the request, so a name like
            // ../x.cvreq stops here.
            if (!IsRequestFileName(exchange.requestFile))
                throw std::runtime_error("the register's audit entry " + std::to_string(entry.sequence) +
                                         " names no request file of the folder");
            exchange.checks = detail.text;
            exchanges.push_back(exchange);
        } else if (event == DecisionEvent) {
            AsyncExchange& exchange = exchangeOf(detail, entry);
            const std::string& decision = Value(detail, entry, "decision");
            // An exchange is decided once: a second decision would replace the first, so it
            // throws. A word other than the two fails the same test.
            if (exchange.state != AsyncExchange::State::Pending || (decision != "approved" && decision != "declined"))
                throw std::runtime_error("the register's audit entry " + std::to_string(entry.sequence) +
                                         " decides the request " + std::to_string(exchange.id) + " again");
            exchange.state = decision == "approved" ? AsyncExchange::State::Approved : AsyncExchange::State::Declined;
            exchange.decision = detail.text;
            exchange.decidedAt = entry.stamp.time;
        } else {
            AsyncExchange& exchange = exchangeOf(detail, entry);
            const std::string& outcome = Value(detail, entry, "outcome");
            const auto is = [&](CallbackOutcome kind) { return outcome == OutcomeWords[static_cast<int>(kind)]; };
            // Both flags only go from false to true, so a failure logged after an answer does not
            // make the exchange outstanding again. A failed outcome sets neither, which leaves the
            // exchange due for another try.
            exchange.delivered = exchange.delivered || is(CallbackOutcome::Answered);
            exchange.refused = exchange.refused || is(CallbackOutcome::Refused);
            exchange.callback = detail.text;
        }
    }
    return exchanges;
}

std::optional<AsyncExchange> Find(const Register& entries, std::int64_t id)
{
    // Replays the whole log, so an unreadable entry of another exchange makes this throw too.
    const std::vector<AsyncExchange> exchanges = Read(entries);
    const auto found = std::find_if(exchanges.begin(), exchanges.end(),
                                    [id](const AsyncExchange& exchange) { return exchange.id == id; });
    return found == exchanges.end() ? std::nullopt : std::optional<AsyncExchange>(*found);
}

const char* StateName(AsyncExchange::State state)
{
    switch (state) {
    case AsyncExchange::State::Pending: return "pending";
    case AsyncExchange::State::Approved: return "approved";
    case AsyncExchange::State::Declined: return "declined";
    }
    return "pending";
}

} // namespace AsyncRecords
