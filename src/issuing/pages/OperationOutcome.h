#pragma once

#include <string>
#include <vector>

// What one run of the operation runner came to, for the front end to render: the window in
// its status line and message boxes, the command line on its error stream and exit status.
struct OperationOutcome {
    enum class Result {
        Completed,    // the operation ran and completed
        NotCompleted, // the operation ran and stopped (a check, a cancel, a No); it said why
        NotLocked,    // the folder's lock could not be had: reason names the file and the cause
        NotRead,      // the settings or the register could not be read; the sheet showed why
        ReadAgain,    // the pages showed no settings: they show them now, and the operation
                      // did not run, so that the operator checks them first
        Failed,       // the operation ended with an exception: reason is its text
        OutOfMemory,  // the operation ran out of memory
    };

    Result result = Result::NotCompleted;
    std::string reason;
    // The files the run wrote, in the order written.
    std::vector<std::string> written;

    // Whether the operation ran (to its end or to one of its own stops).
    bool Ran() const { return result == Result::Completed || result == Result::NotCompleted; }
};
