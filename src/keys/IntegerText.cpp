/*
 * Renders big integers and curve points as text; the point form is built on the hexadecimal one.
 */
#include "keys/IntegerText.h"

#include <algorithm>

#include "bytes/ByteString.h"

std::string IntegerHex(const CryptoPP::Integer& value)
{
    const std::size_t size = value.MinEncodedSize();
    ByteString bytes;
    bytes.Resize(size == 0 ? 1 : size);
    value.Encode(bytes.data(), bytes.size());
    return bytes.ToHex();
}

std::string IntegerDecimal(const CryptoPP::Integer& value)
{
    if (value.IsZero())
        return "0";
    std::string digits;
    CryptoPP::Integer rest = value;
    while (!rest.IsZero()) {
        CryptoPP::word remainder = 0;
        CryptoPP::Integer quotient;
        CryptoPP::Integer::Divide(remainder, quotient, rest, 10);
        // Division by 10 yields the lowest digit first, so each goes in front: 120 gives 0, then
        // 2, then 1.
        digits.insert(digits.begin(), static_cast<char>('0' + remainder));
        rest = quotient;
    }
    return digits;
}

std::string PointHex(const CryptoPP::ECPPoint& point, std::size_t coordinateBytes)
{
    std::string x = IntegerHex(point.x);
    std::string y = IntegerHex(point.y);
    // Both halves get one width, so the text splits in the middle: 32 coordinate bytes give 64
    // digits each, 0 leaves the longer coordinate to decide.
    const std::size_t width = std::max({2 * coordinateBytes, x.size(), y.size()});
    x.insert(0, width - x.size(), '0');
    y.insert(0, width - y.size(), '0');
    return "04" + x + y;
}
