#pragma once

#include <functional>
#include <memory>
#include <string>

#include "files/FolderLock.h"
#include "issuing/pages/KestrumSheet.h"
#include "issuing/pages/OperationOutcome.h"

class Platform;

// The one way a front end (the window, the command line, a network service) runs anything on
// a hierarchy folder: one operation per folder at a time, under the folder's lock, on the
// settings and the register as they are on disk now. An operation writes through its sheet,
// which commits its files, settings and register together; its prompts let the lock go while
// they wait for a person. The outcome says what came of the run.
//
// Operations hold the lock alone. Readings share it and write nothing, not even the lock
// file; only one that finds an interrupted operation in a folder it may write finishes that
// first, under the lock of a writer.
//
// Threads: a runner holds nothing but how it waits and may be used by several threads at
// once; its wait's notice is called on the thread that waits, so it must then be safe to
// call from them. A sheet serves one run at a time: a front end that runs operations on
// several threads gives each run a sheet of its own (RunOnNewSheet). Runs on one folder take
// turns on its lock, between the threads of one process as between processes, since every
// run opens the lock anew. What the core shares between sheets is the display language, set
// once when the program starts, and the verifier cache, which guards itself.
class OperationRunner {
public:
    explicit OperationRunner(LockWait wait);

    // A sheet for a front end that keeps it open between operations, read from directory as
    // a reading reads. The sheet is made even when the lock could not be had in time
    // (outcome NotLocked): it has then read the folder without it.
    std::unique_ptr<KestrumSheet> Open(Platform& platform, const std::string& directory,
                                       OperationOutcome& outcome) const;

    // One operation on an open sheet: the lock, the settings and the register read again,
    // then operation (true when it completed). A sheet whose settings could not be read when
    // its pages were filled runs nothing: it reads them (ReadAgain).
    OperationOutcome Run(KestrumSheet& sheet, const std::function<bool()>& operation) const;

    // One operation on a sheet made for it: the lock, then the sheet read under it from
    // directory, then operation on it, all while the lock is held. Use::Reading shares the
    // lock and writes nothing (see KestrumSheet::ReadingUse).
    OperationOutcome RunOnNewSheet(Platform& platform, const std::string& directory, KestrumSheet::Use use,
                                   const std::function<bool(KestrumSheet&)>& operation) const;

    // Reads from directory (the register) under the shared lock; reading writes nothing.
    OperationOutcome Read(const std::string& directory, const std::function<void()>& reading) const;

private:
    FolderLock Lock(const std::string& directory, KestrumSheet::Use use) const;
    // Runs operation on sheet, which holds the lock, and collects the files it wrote.
    static OperationOutcome Perform(KestrumSheet& sheet, const std::function<bool()>& operation);

    LockWait m_wait;
};
