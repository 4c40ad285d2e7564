/*
 * Takes an https URL apart into host, port, path and service, or refuses it with an error that
 * quotes it. Parse wants the path of a service and ParseOrigin wants no path; both leave host and
 * port to SplitAuthority.
 */
#include "online/ServiceUrl.h"

#include <stdexcept>

namespace {

const std::string Scheme = "https://";

// HOST[:PORT] into url; false when it is not written so.
bool SplitAuthority(const std::string& authority, ServiceUrl& url)
{
    const std::size_t colon = authority.rfind(':');
    url.host = authority.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        // Length and digits are tested before stoi, so it cannot throw: the largest value it sees
        // is 99999. 0 and 65536 are refused.
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(port) > 65535 || std::stoi(port) == 0)
            return false;
        url.port = std::stoi(port);
        url.portGiven = true;
    }
    return !url.host.empty() && url.host.find_first_of("/?#@") == std::string::npos;
}

} // namespace

ServiceUrl ServiceUrl::Parse(const std::string& url)
{
    // The search starts behind the scheme's own slashes. With host h and port 8443 it finds index
    // 14, which leaves 14 - 8 = 6 characters for the authority.
    const std::size_t slash = url.find('/', Scheme.size());
    if (url.rfind(Scheme, 0) != 0 || slash == std::string::npos || slash == Scheme.size())
        throw std::runtime_error("the URL " + url + " is not https://HOST[:PORT]/dv or /cvca");
    ServiceUrl parsed;
    if (!SplitAuthority(url.substr(Scheme.size(), slash - Scheme.size()), parsed))
        throw std::runtime_error("the URL " + url + " names no host and port");
    parsed.path = url.substr(slash);
    const std::optional<ServiceKind> service = ServiceAtPath(parsed.path);
    if (!service)
        throw std::runtime_error("the URL " + url + " names neither the DV service (/dv) nor the CVCA service (/cvca)");
    parsed.service = *service;
    return parsed;
}

ServiceUrl ServiceUrl::ParseOrigin(const std::string& origin)
{
    ServiceUrl parsed;
    // The scheme is tested first because substr throws out_of_range on a shorter text.
    if (origin.rfind(Scheme, 0) != 0 || !SplitAuthority(origin.substr(Scheme.size()), parsed))
        throw std::runtime_error("\"" + origin + "\" is not https://HOST[:PORT]");
    return parsed;
}
