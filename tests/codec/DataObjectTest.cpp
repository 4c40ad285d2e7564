/*
 * Pins the hex bytes EncodeLength gives for lengths on both sides of each change of form, up to
 * the 32-bit maximum.
 */
#include <gtest/gtest.h>

#include "codec/DataObject.h"
#include "errors/ExceptionTmpl.h"

TEST(EncodeLength, UsesTheShortestFormWithThe255Threshold)
{
    // Up to 127 the length is its own byte; 65536 needs three, so 0x83 comes before 010000.
    const struct {
        std::uint32_t length;
        const char* hex;
    } cases[] = {
        {0, "00"},        {127, "7F"},          {128, "8180"},        {254, "81FE"},
        {255, "8200FF"},  {256, "820100"},      {65535, "82FFFF"},    {65536, "83010000"},
        {0xFFFFFF, "83FFFFFF"}, {0x1000000, "8401000000"}, {0xFFFFFFFF, "84FFFFFFFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeLength(c.length).ToHex(), c.hex) << c.length;
}
