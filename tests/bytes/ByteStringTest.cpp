/*
 * Checks ByteString's conversions, clipping, editing and value semantics, mostly by comparing
 * ToHex output with literal digits. The last test drops bytes from the front and then runs other
 * operations on the same object, so one that still counted from the old start would show the
 * dropped bytes.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "bytes/ByteString.h"

TEST(ByteString, HexAndTextConversions)
{
    EXPECT_EQ(ByteString::FromHex("7f 21\n00ab").ToHex(), "7F2100AB");
    EXPECT_TRUE(ByteString::FromHex("").empty());
    EXPECT_THROW(ByteString::FromHex("7"), std::invalid_argument);
    EXPECT_THROW(ByteString::FromHex("7g"), std::invalid_argument);

    const ByteString reference = ByteString::FromHex("4445434100313233");
    EXPECT_EQ(reference.size(), 8u);
    // The literal is split after \0 because the digits 1 and 2 would otherwise join the octal
    // escape, and the length 8 is given because a plain C string would end at the zero.
    EXPECT_EQ(reference.ToText(), std::string("DECA\0" "123", 8));
    EXPECT_EQ(reference.ToTextUntilZero(), "DECA");
    EXPECT_EQ(ByteString(std::string("AB")).ToHex(), "4142");
}

TEST(ByteString, SubClipsToTheEnd)
{
    const ByteString bytes{1, 2, 3, 4};
    // From position 3 nine bytes are asked for and the one left comes back; positions 4 and 9, at
    // and past the end, give an empty string rather than an exception.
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

// After DropFront every operation sees only the bytes left, and a copy holds only those.
TEST(ByteString, DroppedBytesAreGoneForEveryOperation)
{
    ByteString b = ByteString::FromHex("0102030405");
    b.DropFront(2);
    EXPECT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(*b.data(), 3);
    EXPECT_EQ(b.ToHex(), "030405");
    EXPECT_EQ(b.ToText(), std::string("\x03\x04\x05"));
    EXPECT_EQ(b.Sub(1).ToHex(), "0405");
    EXPECT_TRUE(b == ByteString::FromHex("030405"));
    const ByteString copy = b;
    EXPECT_EQ(copy.ToHex(), "030405");
    ByteString assigned;
    assigned = b;
    EXPECT_EQ(assigned.ToHex(), "030405");
    ByteString moved = std::move(assigned);
    EXPECT_EQ(moved.ToHex(), "030405");
    EXPECT_TRUE(assigned.empty());
    b.Prepend(ByteString{9}).Append(6);
    EXPECT_EQ(b.ToHex(), "0903040506");
    b.Resize(2);
    EXPECT_EQ(b.ToHex(), "0903");
    // The source lies inside b's own buffer, so Assign must cope with overlap: of 09 03 the second
    // byte is kept.
    b.Assign(b.data() + 1, 1);
    EXPECT_EQ(b.ToHex(), "03");
    b.DropFront(5);
    EXPECT_TRUE(b.empty());
    EXPECT_TRUE(b == ByteString());
}
