#pragma once

#include <array>
#include <functional>
#include <string>

#include "issuing/frontend/ControlValues.h"
#include "issuing/pages/KestrumSheet.h"
#include "issuing/pages/OperationRunner.h"
#include "online/TurnQueue.h"

class ServicePlatform;

// The service's way into its hierarchy folder: the core's operation runner, which takes the
// folder's lock (as the window, the command line and other services do), reads a sheet of
// its own fresh under it for each call, and commits what the operation writes; here with
// the four pages open on controls in memory. Calls from several connections take their
// turns in the order they arrive, and then the lock with other processes: a call waits at
// most the lock wait for its turn, and then as long for the folder's lock.
class FolderAccess {
public:
    using Controls = std::array<ControlValues, KestrumSheet::PageCount>;

    FolderAccess(std::string directory, int lockWaitSeconds);

    const std::string& Directory() const { return m_directory; }

    // Runs work on the folder's sheet: Use::Operations may write, Use::Reading shares the
    // lock and writes nothing. Throws std::runtime_error with the reason when the folder
    // cannot be locked or read, or when work ends with an exception.
    void Run(ServicePlatform& platform, KestrumSheet::Use use, const std::function<void(KestrumSheet&, Controls&)>& work);

private:
    std::string m_directory;
    int m_lockWaitSeconds;
    OperationRunner m_runner;
    TurnQueue m_turns;
};
