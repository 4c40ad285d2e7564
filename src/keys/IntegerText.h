#pragma once

#include <string>

#include <cryptopp/integer.h>

// Big integers as text, for showing keys and curves.

// Unsigned big-endian hexadecimal without leading zero bytes ("00" for zero).
std::string IntegerHex(const CryptoPP::Integer& value);
// The decimal digits of a non-negative integer.
std::string IntegerDecimal(const CryptoPP::Integer& value);
