#pragma once

#include <string>

#include "online/SoapMessage.h"

// The URL of a TR-03129 service: "https://HOST[:PORT]/dv" or ".../cvca" (port 443 when it
// names none).
struct ServiceUrl {
    std::string host;
    int port = 443;
    bool portGiven = false;
    std::string path;
    ServiceKind service = ServiceKind::DV;

    // Throws std::runtime_error naming the URL when it is not written so.
    static ServiceUrl Parse(const std::string& url);
    // "https://HOST[:PORT]" without a path, as the policy names a client's callback host.
    static ServiceUrl ParseOrigin(const std::string& origin);
};
