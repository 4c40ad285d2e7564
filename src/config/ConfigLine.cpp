/*
 * Reads and rewrites single lines of a settings file without disturbing their layout. Parsed cuts
 * away blanks and comment, decides between header and key line, and passes the pieces through
 * NameOf, which trims and unescapes them. The scanners and Unescape must agree on quotes and
 * backslashes, or a line would be split in one place and decoded in another. SetValue edits the
 * raw text and drops the remembered parts, while Escape produces what Unescape reverses.
 */
#include "config/ConfigLine.h"

#include <cctype>
#include <limits>
#include <utility>

namespace {

bool IsBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Where the meaningful part of text[from, end) stops: at a number sign outside quotes or
// at the end. A double quote flips the quoted state; a backslash steps over the next
// character.
std::size_t FindCommentStart(const std::string& text, std::size_t from)
{
    bool quoted = false;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            if (i + 1 >= text.size())
                return text.size();
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == '#' && !quoted) {
            return i;
        }
    }
    return text.size();
}

// The first equals sign outside quotes, scanning as FindCommentStart does.
std::size_t FindEquals(const std::string& text)
{
    // Stepping over escaped characters and quoted stretches lets a key contain an equals sign, as
    // in a\=b = 1.
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\')
            ++i;
        else if (c == '"')
            quoted = !quoted;
        else if (c == '=' && !quoted)
            return i;
    }
    return std::string::npos;
}

// [first, last) of the text without leading blanks, comment and trailing blanks.
std::pair<std::size_t, std::size_t> SignificantRange(const std::string& text)
{
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    std::size_t last = FindCommentStart(text, first);
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return {first, last};
}

std::string SignificantText(const std::string& text)
{
    const auto range = SignificantRange(text);
    return text.substr(range.first, range.second - range.first);
}

// Drops the quotes themselves. A backslash outside quotes vanishes and the next character is taken
// as it is, so a\#b gives a#b; inside quotes the backslash stays as well, so "a\b" keeps all three
// characters. Either way the next character is consumed here, so an escaped quote does not flip
// the state.
std::string Unescape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\') {
            if (quoted)
                out += c;
            if (i + 1 < text.size())
                out += text[++i];
        } else {
            out += c;
        }
    }
    return out;
}

std::string NameOf(const std::string& piece)
{
    return Unescape(SignificantText(piece));
}

} // namespace

CConfigLine::CConfigLine(std::string text) : m_text(std::move(text)) {}

// Fills m_parts on first use although it is const, so threads sharing a line need a lock even for
// reading.
const CConfigLine::Parts& CConfigLine::Parsed() const
{
    if (m_parts)
        return *m_parts;
    Parts parts;
    const std::string significant = SignificantText(m_text);
    // Tested before unescaping, so a line that starts with a quoted or escaped bracket is no
    // header. The length check keeps a lone bracket from serving as both ends.
    if (significant.size() >= 2 && significant.front() == '[' && significant.back() == ']') {
        parts.IsSection = true;
        parts.Section = NameOf(significant.substr(1, significant.size() - 2));
    } else if (significant.size() >= 3) {
        const std::size_t equals = FindEquals(significant);
        if (equals != std::string::npos) {
            parts.IsKey = true;
            parts.Key = NameOf(significant.substr(0, equals));
            parts.Value = NameOf(significant.substr(equals + 1));
        }
    }
    m_parts = std::move(parts);
    return *m_parts;
}

// Meant for key lines only, as the search for the equals sign covers a comment too. With "size =
// 10  # px" and the value 12, just the two digits are replaced, giving "size = 12  # px".
void CConfigLine::SetValue(const std::string& value)
{
    const std::size_t equals = FindEquals(m_text);
    if (equals == std::string::npos)
        return;
    std::size_t first = equals + 1;
    while (first < m_text.size() && IsBlank(m_text[first]))
        ++first;
    std::size_t last = FindCommentStart(m_text, first);
    while (last > first && IsBlank(m_text[last - 1]))
        --last;
    m_text.replace(first, last - first, value);
    // References obtained earlier from Section, Key or Value end here, as they point into the
    // remembered parts.
    m_parts.reset();
}

// Quotes only the blank ends, as a reader would trim them otherwise: a blank, a#1 and a blank
// become " "a\#1" ". For text of blanks alone, lead and trail both reach the end, so a single
// quoted stretch comes out.
std::string CConfigLine::Escape(const std::string& text)
{
    std::size_t lead = 0;
    while (lead < text.size() && IsBlank(text[lead]))
        ++lead;
    std::size_t trail = text.size();
    while (trail > lead && IsBlank(text[trail - 1]))
        --trail;

    std::string out;
    out.reserve(text.size() + 8);
    if (lead > 0)
        out.append("\"").append(text, 0, lead).append("\"");
    for (std::size_t i = lead; i < trail; ++i) {
        const char c = text[i];
        if (c == '\\' || c == '"' || c == '#')
            out += '\\';
        out += c;
    }
    if (trail < text.size())
        out.append("\"").append(text, trail, std::string::npos).append("\"");
    return out;
}

std::int64_t CConfigLine::ParseInteger(const std::string& text)
{
    constexpr std::int64_t Max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t Min = std::numeric_limits<std::int64_t>::min();
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Negative numbers are built downwards, since the magnitude of Min does not fit a positive
        // value. The limit is tested before multiplying, so the arithmetic itself cannot overflow.
        if (negative) {
            if (value < (Min + digit) / 10)
                return Min;
            value = value * 10 - digit;
        } else {
            if (value > (Max - digit) / 10)
                return Max;
            value = value * 10 + digit;
        }
    }
    return value;
}
