/*
 * Checks how a holder reference is put together, how the width of its serial is worked out, and
 * how it is taken apart again. The three functions fit together: the digit count from SerialDigits
 * or SplitHolderReference is what ComposeHolderReference takes as its last argument, so a serial
 * such as 00001 keeps its zeros through a round trip.
 */
#include <cstdint>
#include <utility>
#include <string>

#include <gtest/gtest.h>

#include "issuing/rules/HolderReference.h"

namespace {

TEST(HolderReference, ComposesCountryMnemonicAndTheSerialAsWritten)
{
    // The last argument is a minimum width: 5 pads serial 2 to 00002, 2 leaves 123 uncut, and 0
    // adds nothing.
    EXPECT_EQ(ComposeHolderReference("DE", "CVCATEST", 1, 0), "DECVCATEST1");
    EXPECT_EQ(ComposeHolderReference("DE", "CVCATEST", 2, 5), "DECVCATEST00002");
    EXPECT_EQ(ComposeHolderReference("DE", "CVCATEST", 123, 2), "DECVCATEST123");
    EXPECT_EQ(ComposeHolderReference("DE", "", 12345, 0), "DE12345");
    EXPECT_EQ(ComposeHolderReference("US", "X", 4294967295u, 0), "USX4294967295");
}

TEST(HolderReference, SerialDigitsAreKeptOnlyWithLeadingZeros)
{
    // The width counts only when zeros lead: "10" gives 0, "0" gives 1, and the blanks around 007
    // are not counted.
    const std::pair<const char*, std::uint8_t> cases[] = {
        {"1", 0}, {"00001", 5}, {" 007 ", 3}, {"10", 0}, {"0", 1}, {"", 0},
    };
    for (const auto& [text, digits] : cases)
        EXPECT_EQ(SerialDigits(text), digits) << text;
}

TEST(HolderReference, SplitsAsTheImportsDo)
{
    struct Case {
        const char* reference;
        const char* country;
        const char* mnemonic;
        std::uint32_t serial;
        std::uint8_t digits;
    };
    const Case cases[] = {
        {"DECVCATEST00001", "DE", "CVCATEST", 1, 5},
        {"DECVCA00001", "DE", "CVCA", 1, 5},
        {"DEABC1", "DE", "ABC", 1, 0},
        {"DEABCX", "DE", "ABC", 0, 0},     // the last character is taken as the serial
        {"DE12345", "DE", "", 12345, 0},
        {"DEX", "DE", "", 0, 0},
        {"deOPRCVCA01", "DE", "OPRCVCA", 1, 2},
        {"X12345", "X1", "2345", 12345, 0}, // the first character is the only non-digit
        {"123456", "12", "kept", 0, 0},     // no non-digit: the mnemonic keeps its value
        {"D", "D", "kept", 0, 0},
    };
    for (const Case& c : cases) {
        // Starting values that show which outputs were written; "kept" is expected back where the
        // reference has no mnemonic to find.
        std::string country = "??";
        std::string mnemonic = "kept";
        std::uint32_t serial = 99;
        std::uint8_t digits = 99;
        SplitHolderReference(c.reference, country, mnemonic, serial, digits);
        EXPECT_EQ(country, c.country) << c.reference;
        EXPECT_EQ(mnemonic, c.mnemonic) << c.reference;
        EXPECT_EQ(serial, c.serial) << c.reference;
        EXPECT_EQ(digits, c.digits) << c.reference;
    }
}

} // namespace
