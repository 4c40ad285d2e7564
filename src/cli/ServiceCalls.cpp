/*
 * Runs the client calls of RequestSending for the command line and turns their exceptions into a
 * line on errors and an empty or false result.
 */
#include "cli/ServiceCalls.h"

#include <exception>

namespace {

// Runs a client call; its failure goes to errors as a line. Whether it succeeded.
template <typename Call>
bool Reported(const Call& call, std::ostream& errors)
{
    try {
        call();
        // Reached only when call did not throw; both handlers fall through to the false below.
        return true;
    } catch (const ExistingFileError& existing) {
        errors << existing.Path() << " exists; --force writes over it.\n";
    } catch (const std::exception& failure) {
        errors << failure.what() << '\n';
    }
    return false;
}

} // namespace

std::vector<std::string> FetchCaCertificates(const ServiceAddress& service, const std::string& directory, bool force,
                                             std::ostream& errors)
{
    // Assigned only once both the fetch and the writing have returned, so a failure at a later
    // file leaves no earlier one listed.
    std::vector<std::string> written;
    const bool fetched = Reported(
        [&] { written = RequestSending::WriteCertificates(RequestSending(service).FetchCaCertificates(), directory, force); },
        errors);
    return fetched ? written : std::vector<std::string>{};
}

bool SendRequest(const ServiceAddress& service, const std::string& requestFile, const std::string& certificateFile,
                 bool force, std::ostream& errors)
{
    return Reported(
        [&] {
            // std::endl flushes, so the line is visible while the call is still waiting.
            RequestSending(service).Send(requestFile, certificateFile, force,
                                         [&errors](const std::string& line) { errors << line << std::endl; });
        },
        errors);
}
