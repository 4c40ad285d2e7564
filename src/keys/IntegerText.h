#pragma once

#include <string>

#include <cryptopp/ecp.h>
#include <cryptopp/integer.h>

// Big integers and curve points as text, for showing keys and curves.

// Unsigned big-endian hexadecimal without leading zero bytes ("00" for zero).
std::string IntegerHex(const CryptoPP::Integer& value);
// The decimal digits of a non-negative integer.
std::string IntegerDecimal(const CryptoPP::Integer& value);
// "04", x, y in hexadecimal (IntegerHex), the shorter coordinate padded with zeros to the
// length of the longer one.
std::string PointHex(const CryptoPP::ECPPoint& point);
