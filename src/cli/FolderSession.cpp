/*
 * Connects a command's work, which returns an exit status, to OperationRunner, which takes a
 * success flag and returns an outcome. The status travels around the runner in a captured local,
 * and the outcome decides whether it or 1 is returned.
 */
#include "cli/FolderSession.h"

#include <utility>

#include "cli/ConsolePlatform.h"
#include "issuing/pages/OperationRunner.h"

FolderSession::FolderSession(ConsolePlatform& platform, CommandFolder folder, std::ostream& errors)
    : m_platform(platform), m_folder(std::move(folder)), m_errors(errors)
{
}

int FolderSession::Run(KestrumSheet::Use use, const std::function<int(KestrumSheet& sheet)>& work)
{
    std::ostream& errors = m_errors;
    // std::endl flushes, so the notice is visible at once even on a buffered stream.
    const OperationRunner runner({m_folder.lockWaitSeconds,
                                  [&errors](const std::string& notice) { errors << notice << std::endl; }});
    int status = 1;
    const OperationOutcome outcome = runner.RunOnNewSheet(m_platform, m_folder.directory, use, [&](KestrumSheet& sheet) {
        status = work(sheet);
        // The runner learns only success or failure; if work returns 2, it gets false, and a
        // NotCompleted outcome still returns 2.
        return status == 0;
    });
    switch (outcome.result) {
    case OperationOutcome::Result::Completed:
    case OperationOutcome::Result::NotCompleted:
        return status;
    case OperationOutcome::Result::NotLocked:
        m_errors << "The settings folder could not be locked.\n" << outcome.reason << '\n';
        return 1;
    case OperationOutcome::Result::Failed:
        m_errors << outcome.reason << '\n';
        return 1;
    case OperationOutcome::Result::OutOfMemory:
        m_errors << "kestrum-cli: there is not enough memory for this command.\n";
        return 1;
    // These return 1 without writing any text here.
    case OperationOutcome::Result::NotRead:
    case OperationOutcome::Result::ReadAgain:
        return 1;
    }
    return 1;
}
