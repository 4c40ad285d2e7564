#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "cli/FolderSession.h"
#include "online/TlsFiles.h"

// The register's requests received by a service that wait for an operator: `register
// pending` lists them with their checks' results, `register approve ID` issues for one as the
// service does, `register decline ID` records why not. A decision runs under the folder's
// lock through the operation runner and then makes the callbacks that are due (with the
// TLS files given: the service's, as its client certificate, and only where the service's
// policy file allows); without TLS files the callbacks are left to the service's next start
// or decision.
class PendingCommand {
public:
    PendingCommand(CommandFolder folder, TlsFiles callback, std::ostream& out, std::ostream& errors);

    // all: every asynchronous exchange with its state and callback, not only the pending.
    int List(bool all, bool json);
    // policyPath: the service's policy file, read when there are TLS files for the callback.
    int Decide(std::int64_t id, bool approve, const std::string& why, const std::string& policyPath);

private:
    CommandFolder m_folder;
    TlsFiles m_callback;
    std::ostream& m_out;
    std::ostream& m_errors;
};
