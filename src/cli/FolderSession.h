#pragma once

#include <optional>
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

// One command's hold on the settings folder: the folder's lock, then the sheet read under
// it. Commands that only read share the lock and open the sheet for reading, so that they
// write nothing; only an interrupted operation in a folder they may write is finished
// first, under the lock of a writer (KestrumSheet::ReadingUse). A lock held by another
// operation is waited for with one line on the error stream.
class FolderSession {
public:
    FolderSession(ConsolePlatform& platform, const CommandFolder& folder, KestrumSheet::Use asked,
                  std::ostream& errors);
    FolderSession(const FolderSession&) = delete;
    FolderSession& operator=(const FolderSession&) = delete;

    // The sheet; nullptr when the folder could not be locked (said on the error stream) or
    // the settings could not be read (shown as an error).
    KestrumSheet* Sheet() { return m_sheet ? &*m_sheet : nullptr; }

private:
    KestrumSheet::Use m_use;
    FolderLock m_lock;
    std::optional<KestrumSheet> m_sheet;
};
