#pragma once

#include <string>

namespace halvern {

// Converts a Windows-1252 text (the message tables) to UTF-8 for display.
std::string Windows1252ToUtf8(const std::string& text);

} // namespace halvern
