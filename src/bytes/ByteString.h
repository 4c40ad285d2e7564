#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// An owned sequence of 8-bit bytes with value semantics; zero bytes are content.
class ByteString {
public:
    using value_type = std::uint8_t;
    using const_iterator = std::vector<std::uint8_t>::const_iterator;

    ByteString() = default;
    ByteString(std::initializer_list<std::uint8_t> bytes) : m_bytes(bytes) {}
    ByteString(const std::uint8_t* data, std::size_t size) : m_bytes(data, data + size) {}
    ByteString(const_iterator first, const_iterator last) : m_bytes(first, last) {}
    explicit ByteString(const std::string& text) : m_bytes(text.begin(), text.end()) {}

    // Reads hexadecimal digits; blanks between them are skipped. Throws std::invalid_argument.
    static ByteString FromHex(const std::string& hex);
    std::string ToHex() const;
    // The bytes as 8-bit characters.
    std::string ToText() const { return std::string(m_bytes.begin(), m_bytes.end()); }
    // The bytes up to the first zero byte, as the references of certificates are read.
    std::string ToTextUntilZero() const;

    std::size_t size() const { return m_bytes.size(); }
    bool empty() const { return m_bytes.empty(); }
    const std::uint8_t* data() const { return m_bytes.data(); }
    std::uint8_t* data() { return m_bytes.data(); }
    std::uint8_t operator[](std::size_t i) const { return m_bytes[i]; }
    std::uint8_t& operator[](std::size_t i) { return m_bytes[i]; }
    const_iterator begin() const { return m_bytes.begin(); }
    const_iterator end() const { return m_bytes.end(); }

    ByteString& Append(std::uint8_t byte)
    {
        m_bytes.push_back(byte);
        return *this;
    }
    ByteString& Append(const ByteString& other)
    {
        m_bytes.insert(m_bytes.end(), other.m_bytes.begin(), other.m_bytes.end());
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
        m_bytes.insert(m_bytes.begin(), other.m_bytes.begin(), other.m_bytes.end());
        return *this;
    }
    // The bytes from pos to the end, or count bytes from pos (clipped to the end).
    ByteString Sub(std::size_t pos, std::size_t count = static_cast<std::size_t>(-1)) const;
    void Assign(const std::uint8_t* data, std::size_t size) { m_bytes.assign(data, data + size); }
    void Resize(std::size_t size) { m_bytes.resize(size); }
    void Clear() { m_bytes.clear(); }

    bool operator==(const ByteString& other) const { return m_bytes == other.m_bytes; }
    bool operator!=(const ByteString& other) const { return m_bytes != other.m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Concatenation, for building data objects: EncodeTag(t) + EncodeLength(n) + value.
inline ByteString operator+(ByteString left, const ByteString& right)
{
    return left.Append(right);
}
