#pragma once

#include <cstdint>
#include <string>

#include "codec/TerminalType.h"

// How the front ends show values taken from files: texts with their control and non-ASCII
// bytes escaped, calendar days and roles.

// Bytes below 0x20, 0x7F and above are written as \xNN, a backslash as \\: no control
// character, and no bidirectional override or isolate (U+202A..U+202E, U+2066..U+2069 in
// UTF-8), reaches the screen as such.
std::string EscapeText(const std::string& text);
// A UTF-8 text (the names, URLs and terms of a certificate description) as its characters,
// with what cannot be shown as such escaped: a byte that begins no UTF-8 character as \xNN,
// a control or direction character (IsControlOrDirectionCharacter) as \xNN below U+0080
// and \uNNNN above, a backslash as \\.
std::string EscapeUtf8Text(const std::string& text);
// The local calendar day of a time stamp as the display language writes it: YYYY-MM-DD in
// English, DD.MM.YYYY in German; "invalid" when it has none.
std::string FormatDay(std::int64_t timestamp);
// The same for the UTC calendar day, the day a certificate date names.
std::string FormatDayUtc(std::int64_t timestamp);
// The local date and time of a time stamp: that day and HH:MM:SS; "invalid" when it has none.
std::string FormatDateTime(std::int64_t timestamp);
// "CVCA", "DV (domestic)", "DV (foreign)", the terminal type's "IS", "AT" or "ST", or
// "unknown" for a holder role byte.
std::string RoleName(std::uint8_t role, TerminalType type);
// The same name in the display language, for what the operator reads; records keep RoleName.
std::string ShownRoleName(std::uint8_t role, TerminalType type);
