#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The PIN of a token for one login: held in a buffer of its own that is wiped when the PIN
// is dropped. Never copied, never written anywhere.
class Pin {
public:
    Pin() = default;
    // Takes the characters of text and wipes text.
    explicit Pin(std::string& text);
    ~Pin();
    Pin(Pin&& other) noexcept = default;
    Pin& operator=(Pin&& other) noexcept;
    Pin(const Pin&) = delete;
    Pin& operator=(const Pin&) = delete;

    const unsigned char* Data() const { return m_bytes.data(); }
    std::size_t Size() const { return m_bytes.size(); }

private:
    void Wipe();

    std::vector<unsigned char> m_bytes;
};

// Overwrites the characters of text with zero bytes where the compiler cannot drop it.
void WipeText(std::string& text);
