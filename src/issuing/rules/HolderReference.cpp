/*
 * Joins country, mnemonic and serial into a holder reference and takes one apart again. Splitting
 * scans backwards for the last non-digit before the final character: what follows it is the
 * serial, what lies between the country and it, itself included, is the mnemonic.
 */
#include "issuing/rules/HolderReference.h"

#include <cctype>

namespace {

bool IsDigit(char c)
{
    // The cast matters where char is signed: isdigit is undefined for negative values other than
    // EOF.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The leading decimal digits of a text; 0 when there are none.
std::uint32_t LeadingNumber(const std::string& text)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < text.size() && IsDigit(text[i]); ++i)
        value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
    return value;
}

} // namespace

std::string ComposeHolderReference(const std::string& country, const std::string& mnemonic,
                                   std::uint32_t serial, std::uint8_t digits)
{
    return country + mnemonic + FormatSerial(serial, digits);
}

void SplitHolderReference(const std::string& reference, std::string& country, std::string& mnemonic,
                          std::uint32_t& serial, std::uint8_t& digits)
{
    country = reference.substr(0, 2);
    for (char& c : country)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    // The last character is always part of the serial; search before it.
    const std::size_t n = reference.size();
    // The condition decrements before the body runs, so i starts at n - 2 and the last pass has i
    // = 0; a text of fewer than two characters skips the loop. For DECVCATEST00001 (n = 15) the
    // scan stops at i = 9, the last T: the serial is read from index 10 as 1, and the mnemonic is
    // the 8 characters from index 2, CVCATEST.
    for (std::size_t i = n < 2 ? 0 : n - 1; i-- > 0;) {
        if (IsDigit(reference[i]))
            continue;
        serial = LeadingNumber(reference.substr(i + 1));
        digits = SerialDigits(reference.substr(i + 1));
        if (i == 0)
            mnemonic = reference.substr(2);
        else
            mnemonic = reference.substr(2, i - 1);
        return;
    }
    serial = 0;
    digits = 0;
}
