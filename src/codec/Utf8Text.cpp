#include "codec/Utf8Text.h"

#include <cstdint>
#include <cstdio>

namespace {

// A sequence by its first byte: its length and the range its second byte may take (which
// excludes overlong forms, surrogates and code points above U+10FFFF).
struct SequenceStart {
    std::uint8_t firstLow, firstHigh;
    std::size_t length;
    std::uint8_t secondLow, secondHigh;
    std::uint8_t leadBits; // the mask of the code point's bits in the first byte
};

const SequenceStart SequenceStarts[] = {
    {0x00, 0x7F, 1, 0, 0, 0x7F},          {0xC2, 0xDF, 2, 0x80, 0xBF, 0x1F}, {0xE0, 0xE0, 3, 0xA0, 0xBF, 0x0F},
    {0xE1, 0xEC, 3, 0x80, 0xBF, 0x0F},    {0xED, 0xED, 3, 0x80, 0x9F, 0x0F}, {0xEE, 0xEF, 3, 0x80, 0xBF, 0x0F},
    {0xF0, 0xF0, 4, 0x90, 0xBF, 0x07},    {0xF1, 0xF3, 4, 0x80, 0xBF, 0x07}, {0xF4, 0xF4, 4, 0x80, 0x8F, 0x07},
};

struct CodeRange {
    char32_t first, last;
};

const CodeRange ControlOrDirection[] = {
    {0x0000, 0x001F}, // C0 controls
    {0x007F, 0x009F}, // DEL and the C1 controls
    {0x061C, 0x061C}, // arabic letter mark
    {0x200E, 0x200F}, // left-to-right and right-to-left marks
    {0x2028, 0x2029}, // line and paragraph separators
    {0x202A, 0x202E}, // embeddings and overrides
    {0x2066, 0x2069}, // isolates
};

// The UTF-8 bytes of a code point.
std::string Utf8Of(char32_t code)
{
    if (code < 0x80)
        return std::string(1, static_cast<char>(code));
    const std::size_t length = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    const std::uint8_t leads[] = {0, 0, 0xC0, 0xE0, 0xF0};
    std::string bytes(length, '\0');
    for (std::size_t k = length - 1; k > 0; --k) {
        bytes[k] = static_cast<char>(0x80 | (code & 0x3F));
        code >>= 6;
    }
    bytes[0] = static_cast<char>(leads[length] | code);
    return bytes;
}

std::uint8_t ByteAt(const std::string& text, std::size_t offset)
{
    return static_cast<std::uint8_t>(text[offset]);
}

} // namespace

std::optional<Utf8Character> Utf8CharacterAt(const std::string& text, std::size_t offset)
{
    if (offset >= text.size())
        return std::nullopt;
    const std::uint8_t first = ByteAt(text, offset);
    for (const SequenceStart& start : SequenceStarts) {
        if (first < start.firstLow || first > start.firstHigh)
            continue;
        if (offset + start.length > text.size())
            return std::nullopt;
        Utf8Character character{static_cast<char32_t>(first & start.leadBits), start.length};
        for (std::size_t k = 1; k < start.length; ++k) {
            const std::uint8_t next = ByteAt(text, offset + k);
            const bool inRange = k == 1 ? next >= start.secondLow && next <= start.secondHigh : (next & 0xC0) == 0x80;
            if (!inRange)
                return std::nullopt;
            character.code = (character.code << 6) | (next & 0x3F);
        }
        return character;
    }
    return std::nullopt;
}

std::optional<std::size_t> FirstInvalidUtf8Byte(const std::string& text)
{
    for (std::size_t offset = 0; offset < text.size();) {
        const std::optional<Utf8Character> character = Utf8CharacterAt(text, offset);
        if (!character)
            return offset;
        offset += character->length;
    }
    return std::nullopt;
}

bool IsControlOrDirectionCharacter(char32_t code)
{
    for (const CodeRange& range : ControlOrDirection) {
        if (code >= range.first && code <= range.last)
            return true;
    }
    return false;
}

std::string CharacterName(char32_t code)
{
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    if (IsControlOrDirectionCharacter(code))
        return name;
    return std::string(name) + " '" + Utf8Of(code) + "'";
}
