#pragma once

#include "issuing/rules/IssueRules.h"

// How a procedure ended.
enum class Outcome {
    Completed, // everything written and the page's commit ran
    Stopped,   // ended at a check, a cancel or a message before anything was written
    Failed,    // ended with the page's failure message; the page writes its fields back
    Declined,  // the operator answered No; the page writes its fields back
};

// The message a generate or request of that kind shows on any failure (143, 142, 141, 144).
int GenerateFailureMessage(IssueKind kind);
