#pragma once

#include <cstddef>
#include <optional>
#include <string>

// UTF-8 texts as certificate descriptions hold them, read strictly (RFC 3629): shortest
// forms only, no surrogates, nothing above U+10FFFF.

// One character of a UTF-8 text: its code point and the bytes it takes.
struct Utf8Character {
    char32_t code = 0;
    std::size_t length = 0;
};

// The character that begins at offset; nothing when the bytes there begin no valid sequence
// (or offset lies at the end).
std::optional<Utf8Character> Utf8CharacterAt(const std::string& text, std::size_t offset);
// The offset of the first byte that is no part of a valid sequence; nothing for valid UTF-8.
std::optional<std::size_t> FirstInvalidUtf8Byte(const std::string& text);

// Characters that change how the text around them is shown: the C0 and C1 controls, DEL,
// the line and paragraph separators, and the marks, embeddings, overrides and isolates that
// set the text direction. Names and URLs hold none of them, and nothing shows them as such.
bool IsControlOrDirectionCharacter(char32_t code);

// "U+005F '_'", or only "U+000A" for a character that IsControlOrDirectionCharacter names.
std::string CharacterName(char32_t code);
