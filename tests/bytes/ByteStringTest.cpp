/*
 * Fixes how ByteString converts to and from hex and text, cuts ranges and edits copies.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "bytes/ByteString.h"

TEST(ByteString, HexAndTextConversions)
{
    // Blanks and line breaks between the digits are skipped and lower case is taken, but the
    // output is in upper case.
    EXPECT_EQ(ByteString::FromHex("7f 21\n00ab").ToHex(), "7F2100AB");
    EXPECT_TRUE(ByteString::FromHex("").empty());
    EXPECT_THROW(ByteString::FromHex("7"), std::invalid_argument);
    EXPECT_THROW(ByteString::FromHex("7g"), std::invalid_argument);

    const ByteString reference = ByteString::FromHex("4445434100313233");
    EXPECT_EQ(reference.size(), 8u);
    // The literal is split because "\0123" would be read as the octal escape \012 followed by 3.
    // The length 8 keeps the zero inside the string.
    EXPECT_EQ(reference.ToText(), std::string("DECA\0" "123", 8));
    EXPECT_EQ(reference.ToTextUntilZero(), "DECA");
    EXPECT_EQ(ByteString(std::string("AB")).ToHex(), "4142");
}

TEST(ByteString, SubClipsToTheEnd)
{
    const ByteString bytes{1, 2, 3, 4};
    // {3, 9} asks for nine bytes where one is left and gets 04; a start at or past the end gives
    // an empty result.
    const struct {
        std::size_t pos;
        std::size_t count;
        const char* hex;
    } cases[] = {{0, 4, "01020304"}, {1, 2, "0203"}, {3, 9, "04"}, {4, 1, ""}, {9, 1, ""}, {2, 0, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(bytes.Sub(c.pos, c.count).ToHex(), c.hex) << c.pos << "," << c.count;
    EXPECT_EQ(bytes.Sub(1).ToHex(), "020304");
}

TEST(ByteString, ValueSemanticsAndEditing)
{
    ByteString a{1, 2};
    ByteString b = a;
    b.Append(3).Append(ByteString{4, 5}).Prepend(ByteString{0});
    EXPECT_EQ(a.ToHex(), "0102");
    EXPECT_EQ(b.ToHex(), "000102030405");
    EXPECT_TRUE(a != b);
    EXPECT_TRUE((ByteString{0, 1, 2} + ByteString{3, 4, 5}) == b);
    b.Assign(a.data(), a.size());
    EXPECT_TRUE(a == b);
    b.Clear();
    EXPECT_TRUE(b.empty());
}
