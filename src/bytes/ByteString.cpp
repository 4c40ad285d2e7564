/*
 * Converts byte sequences to and from hexadecimal text and copies parts out of them. Parsing takes
 * the digits in pairs and throws on malformed input, while cutting out a range clips it to the
 * bytes present.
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

ByteString ByteString::FromHex(const std::string& hex)
{
    ByteString out;
    int high = -1;
    for (const char c : hex) {
        // isspace is undefined for negative char values, hence the cast.
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        const int value = HexValue(c);
        if (value < 0)
            throw std::invalid_argument("not a hexadecimal digit: " + std::string(1, c));
        // A negative high means no digit is waiting. For "41", 4 is held and 1 completes 4 * 16 +
        // 1 = 0x41.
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
    out.reserve(m_bytes.size() * 2);
    for (const std::uint8_t b : m_bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

std::string ByteString::ToTextUntilZero() const
{
    // Without a zero byte, find returns the end and the whole content is taken.
    const auto zero = std::find(m_bytes.begin(), m_bytes.end(), 0);
    return std::string(m_bytes.begin(), zero);
}

ByteString ByteString::Sub(std::size_t pos, std::size_t count) const
{
    // Keeps the subtraction below from wrapping. Comparing count with what is left also avoids
    // overflow in pos + count: 5 bytes from pos 3 with the default count give 2.
    if (pos >= m_bytes.size())
        return {};
    const std::size_t available = m_bytes.size() - pos;
    const std::size_t taken = std::min(count, available);
    return ByteString(m_bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                      m_bytes.begin() + static_cast<std::ptrdiff_t>(pos + taken));
}
