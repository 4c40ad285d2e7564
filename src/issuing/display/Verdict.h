#pragma once

// The outcome of checking one signature or rule, and the word every front end shows for it.
enum class Verdict {
    Valid,
    Invalid,
    NotChecked,    // the check could not run (a key without domain parameters, an unusable key)
    NotApplicable, // there is nothing to check (a request without an outer signature)
};

// "VALID", "INVALID", "NOT CHECKED", "N/A".
const char* VerdictWord(Verdict verdict);
