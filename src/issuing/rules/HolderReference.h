#pragma once

#include <cstdint>
#include <string>

#include "config/SerialText.h"

// Country, mnemonic and serial as written: DE, CVCATEST, 1 give DECVCATEST1; with 5
// digits DECVCATEST00001.
std::string ComposeHolderReference(const std::string& country, const std::string& mnemonic,
                                   std::uint32_t serial, std::uint8_t digits);
// The parts of a holder reference: the first two characters (upper case) are the country,
// the digits at the end the serial (the last character is taken as serial even when it
// is no digit). When no character before the last one is a non-digit, the serial is 0
// and mnemonic keeps its value. digits is the length the serial is written with.
void SplitHolderReference(const std::string& reference, std::string& country, std::string& mnemonic,
                          std::uint32_t& serial, std::uint8_t& digits);
