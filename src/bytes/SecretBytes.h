#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

// Secret bytes (the DER of a private key, a PIN): held in one buffer of their own, which is
// wiped before it is released, whether the bytes are cleared, replaced by a move or
// destroyed. Never copied implicitly: a move hands over the buffer itself, and Duplicate
// makes the one kind of copy there is, another wiping buffer. The buffer's size is fixed
// when it is made, so that no reallocation leaves a copy behind.
class SecretBytes {
public:
    SecretBytes() = default;
    // size zero bytes, to be filled through data().
    explicit SecretBytes(std::size_t size);
    SecretBytes(const std::uint8_t* data, std::size_t size);
    ~SecretBytes();
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    SecretBytes Duplicate() const { return SecretBytes(data(), size()); }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const std::uint8_t* data() const { return m_bytes.get(); }
    std::uint8_t* data() { return m_bytes.get(); }
    // The bytes as characters, valid while this holds them.
    std::string_view View() const { return {reinterpret_cast<const char*>(data()), m_size}; }

    // Wipes the bytes and releases the buffer.
    void Clear();

private:
    std::unique_ptr<std::uint8_t[]> m_bytes;
    std::size_t m_size = 0;
};

// Overwrites size bytes at data with zeros where the compiler cannot drop the writes.
void WipeBytes(void* data, std::size_t size);
