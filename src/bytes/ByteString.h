#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// An owned sequence of 8-bit bytes with value semantics; zero bytes are content.
// DropFront takes bytes off the front in constant time, so that a reader removing one data
// object after another from a buffer does not copy the rest each time: the dropped bytes
// stay allocated until the string is assigned, cleared or copied (a copy holds only the
// bytes that are left).
class ByteString {
public:
    using value_type = std::uint8_t;
    using const_iterator = std::vector<std::uint8_t>::const_iterator;

    ByteString() = default;
    ByteString(std::initializer_list<std::uint8_t> bytes) : m_bytes(bytes) {}
    ByteString(const std::uint8_t* data, std::size_t size) : m_bytes(data, data + size) {}
    ByteString(const_iterator first, const_iterator last) : m_bytes(first, last) {}
    explicit ByteString(const std::string& text) : m_bytes(text.begin(), text.end()) {}
    ByteString(const ByteString& other) : m_bytes(other.begin(), other.end()) {}
    ByteString(ByteString&& other) noexcept : m_bytes(std::move(other.m_bytes)), m_start(other.m_start)
    {
        other.Clear();
    }
    ByteString& operator=(const ByteString& other);
    ByteString& operator=(ByteString&& other) noexcept;

    // Reads hexadecimal digits; blanks between them are skipped. Throws std::invalid_argument.
    static ByteString FromHex(const std::string& hex);
    std::string ToHex() const;
    // The bytes as 8-bit characters.
    std::string ToText() const { return std::string(begin(), end()); }
    // The bytes up to the first zero byte, as the references of certificates are read.
    std::string ToTextUntilZero() const;

    std::size_t size() const { return m_bytes.size() - m_start; }
    bool empty() const { return size() == 0; }
    const std::uint8_t* data() const { return m_bytes.data() + m_start; }
    std::uint8_t* data() { return m_bytes.data() + m_start; }
    std::uint8_t operator[](std::size_t i) const { return m_bytes[m_start + i]; }
    std::uint8_t& operator[](std::size_t i) { return m_bytes[m_start + i]; }
    const_iterator begin() const { return m_bytes.begin() + static_cast<std::ptrdiff_t>(m_start); }
    const_iterator end() const { return m_bytes.end(); }

    ByteString& Append(std::uint8_t byte)
    {
        m_bytes.push_back(byte);
        return *this;
    }
    ByteString& Append(const ByteString& other)
    {
        m_bytes.insert(m_bytes.end(), other.begin(), other.end());
        return *this;
    }
    ByteString& Append(const std::uint8_t* data, std::size_t size)
    {
        m_bytes.insert(m_bytes.end(), data, data + size);
        return *this;
    }
    ByteString& Append(const std::string& text)
    {
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return *this;
    }
    ByteString& Prepend(const ByteString& other)
    {
        m_bytes.insert(begin(), other.begin(), other.end());
        return *this;
    }
    // The bytes from pos to the end, or count bytes from pos (clipped to the end).
    ByteString Sub(std::size_t pos, std::size_t count = static_cast<std::size_t>(-1)) const;
    // Takes count bytes (at most all of them) off the front without moving the others.
    void DropFront(std::size_t count);
    void Assign(const std::uint8_t* data, std::size_t size);
    void Resize(std::size_t size) { m_bytes.resize(m_start + size); }
    void Clear()
    {
        m_bytes.clear();
        m_start = 0;
    }

    bool operator==(const ByteString& other) const;
    bool operator!=(const ByteString& other) const { return !(*this == other); }

private:
    std::vector<std::uint8_t> m_bytes;
    // Where the content starts in m_bytes: the bytes before it were dropped.
    std::size_t m_start = 0;
};

// Concatenation, for building data objects: EncodeTag(t) + EncodeLength(n) + value.
inline ByteString operator+(ByteString left, const ByteString& right)
{
    return left.Append(right);
}
