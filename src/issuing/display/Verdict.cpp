/*
 * Maps a check outcome to a fixed word, with N/A for whatever the switch does not return.
 */
#include "issuing/display/Verdict.h"

const char* VerdictWord(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Valid:
        return "VALID";
    case Verdict::Invalid:
        return "INVALID";
    case Verdict::NotChecked:
        return "NOT CHECKED";
    case Verdict::NotApplicable:
        break;
    }
    return "N/A";
}
