#pragma once

#include <ostream>
#include <string>

#include "online/ListenAddress.h"
#include "online/TlsService.h"

// What `kestrum-cli serve` takes: where to listen (HOST:PORT, port 0 for one the system
// chooses), the hierarchy folder, the TLS files and the policy file.
struct ServeOptions {
    std::string listen = "127.0.0.1:8443";
    std::string folder = ".";
    TlsFiles tls;
    std::string policy;
    int lockWaitSeconds = 0;
};

// Serves the folder's web services in the foreground until SIGINT or SIGTERM, with a log
// line per call on errors; the first line says where it listens ("listening on
// https://HOST:PORT"). 0 after a stop by signal, 1 when it cannot start.
int RunServe(const ServeOptions& options, std::ostream& errors);
