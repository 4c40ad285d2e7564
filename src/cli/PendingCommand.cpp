/*
 * Lists the exchanges kept in a settings folder and records an operator's decision on one of them.
 * Both commands open the folder, build a CertificateService on it and turn an exception into a
 * message and exit code 1. Listing gives the service a log that drops its lines, while a decision
 * passes them on to the error stream. Results go to the output stream, so notes and failures do
 * not mix with them.
 */
#include "cli/PendingCommand.h"

#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "issuing/display/DisplayText.h"
#include "online/CertificateService.h"
#include "online/FolderAccess.h"
#include "online/ServicePolicy.h"

namespace {

nlohmann::ordered_json Described(const AsyncExchange& exchange)
{
    return {{"id", exchange.id},
            {"chr", exchange.chr},
            {"service", NamesOf(exchange.service).title},
            {"state", AsyncRecords::StateName(exchange.state)},
            {"checks", exchange.checks},
            {"messageID", exchange.messageId},
            {"responseURL", exchange.responseUrl},
            {"decision", exchange.decision},
            {"delivered", exchange.delivered},
            {"refused", exchange.refused},
            {"callback", exchange.callback}};
}

// The callback part appears only once the exchange is no longer pending. Delivered is tested
// before refused, and "due" means neither: with delivered false and refused true the line ends in
// "; callback refused", then a colon and the callback text if there is one.
void WriteLine(std::ostream& out, const AsyncExchange& exchange)
{
    out << exchange.id << ' ' << EscapeText(exchange.chr) << ' ' << NamesOf(exchange.service).title << ' '
        << AsyncRecords::StateName(exchange.state) << ": " << EscapeText(exchange.checks) << "; message "
        << EscapeText(exchange.messageId.empty() ? "none" : exchange.messageId) << ", callback "
        << EscapeText(exchange.responseUrl);
    if (!exchange.decision.empty())
        out << "; " << EscapeText(exchange.decision);
    if (exchange.state != AsyncExchange::State::Pending)
        out << "; callback " << (exchange.delivered ? "answered" : exchange.refused ? "refused" : "due")
            << (exchange.callback.empty() ? "" : ": ")
            << EscapeText(exchange.callback);
    out << '\n';
}

} // namespace

PendingCommand::PendingCommand(CommandFolder folder, TlsFiles callback, std::ostream& out, std::ostream& errors)
    : m_folder(std::move(folder)), m_callback(std::move(callback)), m_out(out), m_errors(errors)
{
}

int PendingCommand::List(bool all, bool json)
{
    try {
        FolderAccess folder(m_folder.directory.empty() ? "." : m_folder.directory, m_folder.lockWaitSeconds);
        CertificateService service(folder, ServicePolicy::Parse("", "none"), [](const std::string&) {});
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const AsyncExchange& exchange : service.Exchanges()) {
            if (!all && exchange.state != AsyncExchange::State::Pending)
                continue;
            if (json)
                list.push_back(Described(exchange));
            else
                WriteLine(m_out, exchange);
        }
        // The array is written in one piece after the loop, so no match still gives a valid "[]".
        // Text lines go out one by one, and no match prints nothing; both return 0.
        if (json)
            m_out << list.dump(2) << '\n';
        return 0;
    } catch (const std::exception& failure) {
        m_errors << failure.what() << '\n';
        return 1;
    }
}

int PendingCommand::Decide(std::int64_t id, bool approve, const std::string& why, const std::string& policyPath)
{
    try {
        FolderAccess folder(m_folder.directory.empty() ? "." : m_folder.directory, m_folder.lockWaitSeconds);
        const bool callBack = !m_callback.certificate.empty();
        // The certificate path alone decides whether callbacks are made. The policy file is loaded
        // before Decide is called, so a file that cannot be loaded ends the command with nothing
        // decided.
        ServicePolicy policy = callBack ? ServicePolicy::Load(policyPath) : ServicePolicy::Parse("", "none");
        CertificateService service(folder, std::move(policy),
                                   [this](const std::string& line) { m_errors << line << '\n'; });
        // Must come before Decide, which makes the callbacks that are due with these files.
        if (callBack)
            service.CallBackWith(m_callback);
        const AsyncExchange decided = service.Decide(id, approve, why);
        m_out << "request " << id << " (" << EscapeText(decided.chr) << ") " << AsyncRecords::StateName(decided.state)
              << '\n';
        if (!callBack)
            m_errors << "note: no --cert, --key and --ca given: the service makes the callback when it next starts "
                        "or decides\n";
        return 0;
    } catch (const std::exception& failure) {
        m_errors << failure.what() << '\n';
        return 1;
    }
}
