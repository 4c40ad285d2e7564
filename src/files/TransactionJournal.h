#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "errors/Fault.h"

// The journal of a file transaction, as its text: the state on the first line, then each
// temporary and its target as "<length>:<name>", so that any byte but '/' may stand in a
// name. Every name is a plain name in the journal's own folder (no '/', not "." or ".."),
// and every temporary is its target's name followed by the transaction's ending:
// ".kestrum-new." and eight lowercase hexadecimal digits, one ending for the whole journal.
//
// Whatever lies in the folder may have been put there by someone else, so parsing is
// total and exact: a length is plain decimal digits, a text longer than MaxBytes, with any
// byte more or less than the entries, or naming anything the transaction could not have
// written is refused with the reason.
class TransactionJournal {
public:
    enum class State { Prepared, Committing };
    struct Entry {
        std::string temporary;
        std::string target;
    };

    // No transaction writes a longer journal, and none longer is read.
    static constexpr std::size_t MaxBytes = 64 * 1024;
    // The longest name a folder entry may have.
    static constexpr std::size_t MaxNameBytes = 255;
    // The part every temporary's ending starts with.
    static const char* const TemporaryMark; // ".kestrum-new"

    State state = State::Prepared;
    std::vector<Entry> entries;

    std::string Text() const;
    // Reads the journal text describes into journal; the fault when it is not exactly one,
    // with journal as it was.
    static Fault Parse(std::string_view text, TransactionJournal& journal);
};
