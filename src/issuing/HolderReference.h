#pragma once

#include <cstdint>
#include <string>

// Country, mnemonic and serial in decimal ("%s%s%d"): DE, CVCATEST, 1 give DECVCATEST1.
std::string ComposeHolderReference(const std::string& country, const std::string& mnemonic,
                                   std::uint32_t serial);
// The parts of a holder reference: the first two characters (upper case) are the country,
// the digits at the end the serial (the last character is taken as serial even when it
// is no digit). When no character before the last one is a non-digit, the serial is 0
// and mnemonic keeps its value.
void SplitHolderReference(const std::string& reference, std::string& country, std::string& mnemonic,
                          std::uint32_t& serial);
