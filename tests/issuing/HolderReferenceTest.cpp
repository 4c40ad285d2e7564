#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "issuing/HolderReference.h"

namespace {

TEST(HolderReference, ComposesCountryMnemonicAndPlainSerial)
{
    EXPECT_EQ(ComposeHolderReference("DE", "CVCATEST", 1), "DECVCATEST1");
    EXPECT_EQ(ComposeHolderReference("DE", "", 12345), "DE12345");
    EXPECT_EQ(ComposeHolderReference("US", "X", 4294967295u), "USX4294967295");
}

TEST(HolderReference, SplitsAsTheImportsDo)
{
    struct Case {
        const char* reference;
        const char* country;
        const char* mnemonic;
        std::uint32_t serial;
    };
    const Case cases[] = {
        {"DECVCATEST00001", "DE", "CVCATEST", 1},
        {"DECVCA00001", "DE", "CVCA", 1},
        {"DEABC1", "DE", "ABC", 1},
        {"DEABCX", "DE", "ABC", 0},     // the last character is taken as the serial
        {"DE12345", "DE", "", 12345},
        {"DEX", "DE", "", 0},
        {"deOPRCVCA01", "DE", "OPRCVCA", 1},
        {"X12345", "X1", "2345", 12345}, // the first character is the only non-digit
        {"123456", "12", "kept", 0},     // no non-digit: the mnemonic keeps its value
        {"D", "D", "kept", 0},
    };
    for (const Case& c : cases) {
        std::string country = "??";
        std::string mnemonic = "kept";
        std::uint32_t serial = 99;
        SplitHolderReference(c.reference, country, mnemonic, serial);
        EXPECT_EQ(country, c.country) << c.reference;
        EXPECT_EQ(mnemonic, c.mnemonic) << c.reference;
        EXPECT_EQ(serial, c.serial) << c.reference;
    }
}

} // namespace
