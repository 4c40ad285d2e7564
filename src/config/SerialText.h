#pragma once

#include <cstdint>
#include <string>

// The serial as written: in decimal, padded with leading zeros to digits characters (0:
// as many as the value needs). 2 with 5 digits gives 00002.
std::string FormatSerial(std::uint32_t serial, std::uint8_t digits);
// The length a serial text keeps: its length when it starts with a zero ("00001": 5),
// else 0.
std::uint8_t SerialDigits(const std::string& text);
