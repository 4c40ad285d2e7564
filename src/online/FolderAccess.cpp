/*
 * Runs a piece of work on the folder's sheet for one caller at a time. A call waits for its turn,
 * the runner then opens a new sheet for the work, and an outcome other than completed is thrown as
 * std::runtime_error.
 */
#include "online/FolderAccess.h"

#include <stdexcept>

#include "online/ServicePlatform.h"

FolderAccess::FolderAccess(std::string directory, int lockWaitSeconds)
    : m_directory(std::move(directory)), m_lockWaitSeconds(lockWaitSeconds), m_runner(LockWait{lockWaitSeconds, {}})
{
}

void FolderAccess::Run(ServicePlatform& platform, KestrumSheet::Use use,
                       const std::function<void(KestrumSheet&, Controls&)>& work)
{
    std::optional<TurnQueue::Turn> turn = m_turns.Wait(std::chrono::seconds(m_lockWaitSeconds));
    if (!turn)
        throw std::runtime_error("the calls before this one held the folder for " +
                                 std::to_string(m_lockWaitSeconds) +
                                 " s; try again when they have finished, or give a longer --lock-wait");
    // The controls live only as long as this lambda, so work must not keep references to them.
    const OperationOutcome outcome = m_runner.RunOnNewSheet(platform, m_directory, use, [&](KestrumSheet& sheet) {
        Controls controls;
        sheet.Open({controls[0], controls[1], controls[2], controls[3]});
        work(sheet, controls);
        return true;
    });
    // The turn is given up before the outcome is looked at, so the next caller need not wait for
    // that.
    turn.reset();
    if (outcome.result == OperationOutcome::Result::Completed)
        return;
    if (!outcome.reason.empty())
        throw std::runtime_error(outcome.reason);
    // Without a reason in the outcome, the platform's first message is used, or a fixed text if it
    // has none.
    throw std::runtime_error(platform.Messages().empty() ? std::string("the folder's settings cannot be read")
                                                         : platform.Messages().front());
}
