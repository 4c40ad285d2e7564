#include "files/TransactionJournal.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

namespace {

using State = TransactionJournal::State;

const std::pair<State, const char*> StateNames[] = {
    {State::Prepared, "prepared"},
    {State::Committing, "committing"},
};

// A length has at most as many digits as MaxBytes.
constexpr std::size_t MaxLengthDigits = 5;
constexpr std::size_t HexDigits = 8;

void AppendName(std::string& text, const std::string& name)
{
    text += std::to_string(name.size()) + ":" + name;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLowerHex(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f');
}

// The next "<length>:<name>" at the start of text into name; text is left after the name.
// The fault when the text does not hold one.
Fault ReadName(std::string_view& text, std::string& name)
{
    if (text.empty())
        return Fault("an entry is cut short");
    std::size_t digits = 0;
    while (digits < text.size() && digits <= MaxLengthDigits && IsDigit(text[digits]))
        ++digits;
    if (digits == 0 || digits > MaxLengthDigits || text[0] == '0' || digits == text.size() || text[digits] != ':')
        return Fault("a length is not a decimal number followed by ':'");
    std::size_t length = 0;
    for (std::size_t at = 0; at < digits; ++at)
        length = length * 10 + static_cast<std::size_t>(text[at] - '0');
    if (length > text.size() - digits - 1)
        return Fault("an entry is cut short");
    name = std::string(text.substr(digits + 1, length));
    text.remove_prefix(digits + 1 + length);
    return {};
}

// A plain name of an entry in the journal's folder.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name.size() <= TransactionJournal::MaxNameBytes && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// The ending of a temporary for target: ".kestrum-new." and the hexadecimal part; empty
// when temporary is not target's name with such an ending.
std::string EndingOf(const std::string& temporary, const std::string& target)
{
    const std::string mark = std::string(TransactionJournal::TemporaryMark) + ".";
    if (temporary.size() != target.size() + mark.size() + HexDigits || temporary.compare(0, target.size(), target) != 0 ||
        temporary.compare(target.size(), mark.size(), mark) != 0)
        return "";
    const std::string ending = temporary.substr(target.size());
    return std::all_of(ending.end() - HexDigits, ending.end(), IsLowerHex) ? ending : "";
}

// Why an entry cannot be one the transaction wrote; nothing when it can.
Fault EntryFault(const TransactionJournal::Entry& entry, const std::string& ending)
{
    if (!IsPlainName(entry.target) || !IsPlainName(entry.temporary))
        return Fault("it names \"" + (IsPlainName(entry.target) ? entry.temporary : entry.target) +
                     "\", which is not a file in its own folder");
    if (entry.target.find(TransactionJournal::TemporaryMark) != std::string::npos)
        return Fault("it names a temporary file \"" + entry.target + "\" as a target");
    const std::string found = EndingOf(entry.temporary, entry.target);
    if (found.empty())
        return Fault("\"" + entry.temporary + "\" is not a temporary file of \"" + entry.target + "\"");
    if (!ending.empty() && found != ending)
        return Fault("\"" + entry.temporary + "\" is not a temporary file of the same operation as the others");
    return {};
}

} // namespace

const char* const TransactionJournal::TemporaryMark = ".kestrum-new";

std::string TransactionJournal::Text() const
{
    std::string text;
    for (const auto& [value, name] : StateNames)
        if (value == state)
            text = std::string(name) + "\n";
    for (const Entry& entry : entries) {
        AppendName(text, entry.temporary);
        AppendName(text, entry.target);
    }
    return text;
}

Fault TransactionJournal::Parse(std::string_view text, TransactionJournal& journal)
{
    if (text.size() > MaxBytes)
        return Fault("it is larger than " + std::to_string(MaxBytes) + " bytes");
    TransactionJournal parsed;
    const std::size_t lineEnd = text.find('\n');
    const std::string_view stateName = text.substr(0, lineEnd);
    const auto state = std::find_if(std::begin(StateNames), std::end(StateNames),
                                    [stateName](const auto& entry) { return stateName == entry.second; });
    if (lineEnd == std::string_view::npos || state == std::end(StateNames))
        return Fault("its first line is not \"prepared\" or \"committing\"");
    parsed.state = state->first;
    text.remove_prefix(lineEnd + 1);
    std::set<std::string> targets;
    std::string ending;
    while (!text.empty()) {
        Entry entry;
        if (Fault fault = ReadName(text, entry.temporary))
            return fault;
        if (Fault fault = ReadName(text, entry.target))
            return fault;
        if (Fault fault = EntryFault(entry, ending))
            return fault;
        if (!targets.insert(entry.target).second)
            return Fault("it names \"" + entry.target + "\" twice");
        ending = EndingOf(entry.temporary, entry.target);
        parsed.entries.push_back(std::move(entry));
    }
    journal = std::move(parsed);
    return {};
}
