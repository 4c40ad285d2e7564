#include "keys/IntegerBytes.h"

CryptoPP::Integer IntegerFromBytes(const std::uint8_t* bytes, std::size_t length)
{
    CryptoPP::Integer value;
    // The most significant byte first, so that the integer grows to its size once.
    for (std::size_t index = 0; index < length; ++index)
        value.SetByte(length - 1 - index, bytes[index]);
    return value;
}

void WriteIntegerBytes(const CryptoPP::Integer& value, std::uint8_t* out, std::size_t length)
{
    for (std::size_t index = 0; index < length; ++index)
        out[index] = value.GetByte(length - 1 - index);
}
