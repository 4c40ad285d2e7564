/*
 * Prepares values for the screen. The two escaping functions walk their input once and build a new
 * text, one byte by byte and the other character by character, sharing the helper that writes a
 * single byte. The day and time functions pass a pattern chosen by the display language and a zone
 * flag to FormatTime. Role names are looked up untranslated, and a separate function translates
 * them.
 */
#include "issuing/display/DisplayText.h"

#include <cstdio>
#include <ctime>

#include "codec/CVHolderAuth.h"
#include "codec/Utf8Text.h"
#include "text/DisplayLanguage.h"

namespace {

std::string EscapedByte(unsigned char byte)
{
    // Room for four characters, such as \x1B, and the terminating null.
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    return text;
}

// \xNN below U+0080, \uNNNN above.
std::string EscapedCharacter(char32_t code)
{
    if (code < 0x80)
        return EscapedByte(static_cast<unsigned char>(code));
    // %04X sets only a minimum width: U+202E gives four digits, a code above U+FFFF more. Even
    // eight digits fit with the prefix and the null.
    char text[12];
    std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(code));
    return text;
}

} // namespace

std::string EscapeText(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Doubling the backslash keeps the result unambiguous: a literal \x41 in the input shows
        // as \\x41, not as an escaped byte.
        if (byte == '\\')
            escaped += "\\\\";
        else if (byte < 0x20 || byte >= 0x7F)
            escaped += EscapedByte(byte);
        else
            escaped += c;
    }
    return escaped;
}

std::string EscapeUtf8Text(const std::string& text)
{
    std::string escaped;
    for (std::size_t offset = 0; offset < text.size();) {
        const std::optional<Utf8Character> character = Utf8CharacterAt(text, offset);
        if (!character) {
            // Consumes just one byte, so decoding resumes at the next one and a valid character
            // after a broken byte is kept.
            escaped += EscapedByte(static_cast<unsigned char>(text[offset++]));
            continue;
        }
        if (character->code == '\\')
            escaped += "\\\\";
        else if (IsControlOrDirectionCharacter(character->code))
            escaped += EscapedCharacter(character->code);
        else
            escaped.append(text, offset, character->length);
        offset += character->length;
    }
    return escaped;
}

namespace {

std::string FormatTime(std::int64_t timestamp, const char* format, bool utc)
{
    const auto value = static_cast<std::time_t>(timestamp);
    std::tm calendar{};
    char text[64];
    // The conversion has to come first, because strftime reads the calendar it fills.
    if ((utc ? gmtime_r(&value, &calendar) : localtime_r(&value, &calendar)) == nullptr ||
        std::strftime(text, sizeof text, format, &calendar) == 0)
        return "invalid";
    return text;
}

// The calendar day as each display language writes it: German with the day first, English
// as ISO 8601, as the command line writes it.
std::string DayFormat()
{
    return DisplayLanguage() == halvern::LanguageGerman ? "%d.%m.%Y" : "%Y-%m-%d";
}

} // namespace

std::string FormatDay(std::int64_t timestamp)
{
    return FormatTime(timestamp, DayFormat().c_str(), false);
}

std::string FormatDayUtc(std::int64_t timestamp)
{
    return FormatTime(timestamp, DayFormat().c_str(), true);
}

std::string FormatDateTime(std::int64_t timestamp)
{
    // The temporary pattern string lives until the call has returned, so its c_str() pointer stays
    // valid inside FormatTime.
    return FormatTime(timestamp, (DayFormat() + " %H:%M:%S").c_str(), false);
}

std::string RoleName(std::uint8_t role, TerminalType type)
{
    switch (role) {
    case RoleCVCA:
        return "CVCA";
    case RoleDomesticDV:
        return "DV (domestic)";
    case RoleForeignDV:
        return "DV (foreign)";
    case RoleInspectionSystem:
        return InfoOf(type).shortName;
    default:
        return "unknown";
    }
}

std::string ShownRoleName(std::uint8_t role, TerminalType type)
{
    return Translate(RoleName(role, type).c_str());
}
