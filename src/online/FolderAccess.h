#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <string>

#include "issuing/frontend/ControlValues.h"
#include "issuing/pages/KestrumSheet.h"

class ServicePlatform;

// The service's one way into its hierarchy folder: the folder's lock (which the window,
// the command line and other services take too), the sheet read fresh under it with its
// four pages open on controls in memory, one piece of work, and the lock let go. Calls
// from the service's connections take their turns on a mutex, since the folder's lock
// belongs to the process.
class FolderAccess {
public:
    using Controls = std::array<ControlValues, KestrumSheet::PageCount>;

    FolderAccess(std::string directory, int lockWaitSeconds);

    const std::string& Directory() const { return m_directory; }

    // Runs work on the folder's sheet. Throws std::runtime_error when the folder cannot be
    // locked or its settings cannot be read.
    void Run(ServicePlatform& platform, const std::function<void(KestrumSheet&, Controls&)>& work);

private:
    std::string m_directory;
    int m_lockWaitSeconds;
    std::mutex m_turn;
};
