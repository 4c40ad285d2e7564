/*
 * Turns bytes, time stamps and role codes into text for display. The helpers keep no state, and
 * the local-time formats share FormatLocal.
 */
#include "issuing/DisplayText.h"

#include <cstdio>
#include <ctime>

#include "codec/CVHolderAuth.h"
#include "errors/DisplayLanguage.h"

std::string EscapeText(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        // Plain char may be signed; without the cast, byte 0xE9 would be negative and print as
        // more than two hex digits.
        const auto byte = static_cast<unsigned char>(c);
        // Doubling the backslash keeps an escape distinguishable from the same characters standing
        // literally in the text.
        if (byte == '\\') {
            escaped += "\\\\";
        } else if (byte < 0x20 || byte >= 0x7F) {
            // Four characters such as \x0A and the terminator.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            escaped += hex;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

namespace {

std::string FormatLocal(std::int64_t timestamp, const char* format)
{
    const auto value = static_cast<std::time_t>(timestamp);
    std::tm local{};
    char text[64];
    if (localtime_r(&value, &local) == nullptr || std::strftime(text, sizeof text, format, &local) == 0)
        return "invalid";
    return text;
}

} // namespace

std::string FormatDay(std::int64_t timestamp)
{
    return FormatLocal(timestamp, "%Y-%m-%d");
}

std::string FormatDateTime(std::int64_t timestamp)
{
    return FormatLocal(timestamp, "%Y-%m-%d %H:%M:%S");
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
        // The terminal type matters for this role alone.
        return InfoOf(type).shortName;
    default:
        return "unknown";
    }
}

std::string ShownRoleName(std::uint8_t role, TerminalType type)
{
    // The English name serves as the key for the translation.
    return Translate(RoleName(role, type).c_str());
}
