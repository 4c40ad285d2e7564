#pragma once

#include <cstddef>
#include <string>

#include <cryptopp/ecp.h>
#include <cryptopp/integer.h>

// Big integers and curve points as text, for showing keys and curves.

// Unsigned big-endian hexadecimal without leading zero bytes ("00" for zero).
std::string IntegerHex(const CryptoPP::Integer& value);
// The decimal digits of a non-negative integer.
std::string IntegerDecimal(const CryptoPP::Integer& value);
// "04", x, y in hexadecimal (IntegerHex), each coordinate padded with zeros to the field's
// byte length coordinateBytes (0 when the curve is not known), and never shorter than the
// longer coordinate.
std::string PointHex(const CryptoPP::ECPPoint& point, std::size_t coordinateBytes);
