#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "files/FolderLock.h"
#include "issuing/pages/KestrumSheet.h"

class ConsolePlatform;

// The settings folder a command works in, and how long it waits for the folder's lock.
struct CommandFolder {
    std::string directory;
    int lockWaitSeconds = LockWait::DefaultSeconds;
};

// How a command runs on its settings folder: through the operation runner, on a sheet of its
// own read under the folder's lock. A lock held by another operation is waited for with one
// line on the error stream, and what kept the command from running is told there too.
class FolderSession {
public:
    FolderSession(ConsolePlatform& platform, CommandFolder folder, std::ostream& errors);

    // work's status (0 for success), or 1 when the folder could not be locked, its settings
    // or register could not be read, or work failed. Use::Reading shares the lock and writes
    // nothing.
    int Run(KestrumSheet::Use use, const std::function<int(KestrumSheet& sheet)>& work);

private:
    ConsolePlatform& m_platform;
    CommandFolder m_folder;
    std::ostream& m_errors;
};
