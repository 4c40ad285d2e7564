/*
 * Converts serials to padded decimal text and finds the width of such text again, so that leading
 * zeros survive a load and a save.
 */
#include "config/SerialText.h"

#include <algorithm>
#include <climits>

std::string FormatSerial(std::uint32_t serial, std::uint8_t digits)
{
    const std::string text = std::to_string(serial);
    // The size is compared first because the unsigned difference would wrap for a longer text.
    return text.size() < digits ? std::string(digits - text.size(), '0') + text : text;
}

std::uint8_t SerialDigits(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || text[first] != '0')
        return 0;
    const std::size_t last = text.find_last_not_of(" \t");
    // Widths above 255 are capped, as the cast alone would wrap them.
    return static_cast<std::uint8_t>(std::min<std::size_t>(last - first + 1, UINT8_MAX));
}
