#pragma once

#include <cstddef>
#include <cstdint>

#include <cryptopp/integer.h>

// Unsigned big-endian bytes and big integers, converted word by word in memory: Crypto++'s
// own conversions pass every byte through a stream, which costs as much as a signature check
// for an RSA modulus.

// The non-negative integer whose big-endian bytes these are; zero for none.
CryptoPP::Integer IntegerFromBytes(const std::uint8_t* bytes, std::size_t length);

// Writes value big-endian into exactly length bytes, with leading zeros; the value must fit.
void WriteIntegerBytes(const CryptoPP::Integer& value, std::uint8_t* out, std::size_t length);
