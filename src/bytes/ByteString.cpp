/*
 * Keeps a byte sequence as a vector plus a start offset, so bytes can be consumed from the front
 * without moving the rest. Copy assignment goes through Assign, which stores just the source's
 * remaining bytes and resets the offset; move assignment takes over storage and offset together.
 * Hex conversion, slicing and comparison work on the remaining bytes alone.
 */
#include "bytes/ByteString.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

ByteString& ByteString::operator=(const ByteString& other)
{
    if (this != &other)
        Assign(other.data(), other.size());
    return *this;
}

ByteString& ByteString::operator=(ByteString&& other) noexcept
{
    if (this != &other) {
        m_bytes = std::move(other.m_bytes);
        // The offset belongs to the storage just taken; without it, bytes already dropped from the
        // source would reappear.
        m_start = other.m_start;
        other.Clear();
    }
    return *this;
}

ByteString ByteString::FromHex(const std::string& hex)
{
    ByteString out;
    // Holds the pending high digit, or -1 between bytes. Whitespace leaves it alone, so "4 F"
    // still gives 4 * 16 + 15 = 79.
    int high = -1;
    for (const char c : hex) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        const int value = HexValue(c);
        if (value < 0)
            throw std::invalid_argument("not a hexadecimal digit: " + std::string(1, c));
        if (high < 0) {
            high = value;
        } else {
            out.Append(static_cast<std::uint8_t>(high * 16 + value));
            high = -1;
        }
    }
    if (high >= 0)
        throw std::invalid_argument("odd number of hexadecimal digits");
    return out;
}

std::string ByteString::ToHex() const
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(size() * 2);
    for (const std::uint8_t b : *this) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

std::string ByteString::ToTextUntilZero() const
{
    // Without a zero byte, find returns end() and the whole content becomes the text.
    const auto zero = std::find(begin(), end(), 0);
    return std::string(begin(), zero);
}

ByteString ByteString::Sub(std::size_t pos, std::size_t count) const
{
    if (pos >= size())
        return {};
    // The check above keeps this subtraction from wrapping. With size 5, pos 3 and count 10, 2
    // bytes are taken.
    const std::size_t taken = std::min(count, size() - pos);
    return ByteString(data() + pos, taken);
}

void ByteString::DropFront(std::size_t count)
{
    // Clamped so that the offset never passes the end; dropping too many leaves an empty string.
    m_start += std::min(count, size());
}

void ByteString::Assign(const std::uint8_t* data, std::size_t size)
{
    // The source may lie in this string's own storage: copy it out before replacing it.
    std::vector<std::uint8_t> bytes(data, data + size);
    m_bytes.swap(bytes);
    m_start = 0;
}

bool ByteString::operator==(const ByteString& other) const
{
    return size() == other.size() && std::equal(begin(), end(), other.begin());
}
