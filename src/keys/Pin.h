#pragma once

#include <cstddef>
#include <string>

#include "bytes/SecretBytes.h"

// The PIN of a token for one login: held in a wiping buffer of its own (SecretBytes), so it
// is wiped when the PIN is dropped. Never copied, never written anywhere.
class Pin {
public:
    Pin() = default;
    // Takes the characters of text and wipes text.
    explicit Pin(std::string& text);

    const unsigned char* Data() const { return m_bytes.data(); }
    std::size_t Size() const { return m_bytes.size(); }

private:
    SecretBytes m_bytes;
};

// Overwrites the characters of text with zero bytes where the compiler cannot drop it.
void WipeText(std::string& text);
