/*
 * Checks the encoding and reading of tag, length and value objects. EncodeLength and EncodeTag are
 * compared with literal hex; ReadDataObject is given hand-written bytes, including length forms
 * the encoder does not produce, and objects built with EncodeDataObject. A read takes its object
 * off the front of the buffer, so the tests read again from the same buffer to walk a sequence and
 * then look at what is left. Failures go through ExpectCode11, which checks code, parameters and
 * message together.
 */
#include <gtest/gtest.h>

#include <string>

#include "bytes/DataObject.h"
#include "errors/ExceptionTmpl.h"

using halvern::BaseException;
using halvern::CCVCertException;

namespace {

std::string Repeat(const std::string& hexByte, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += hexByte;
    return out;
}

// Code 11 of the certificate module, the only failure of ReadDataObject.
void ExpectCode11(ByteString buffer, const std::string& label)
{
    std::uint16_t tag = 0;
    std::uint32_t length = 0;
    ByteString value;
    try {
        ReadDataObject(buffer, tag, length, value);
        ADD_FAILURE() << label << ": no exception";
    } catch (const CCVCertException& e) {
        EXPECT_EQ(e.GetCode(), 11) << label;
        EXPECT_TRUE(e.GetParameters().empty()) << label;
        EXPECT_EQ(e.GetMessage(halvern::LanguageEnglish), "Not enough bytes in buffer or data object length invalid.");
    }
}

} // namespace

TEST(EncodeLength, UsesTheShortestDerForm)
{
    // The rows sit on both sides of each change of form: 127 is the last length in one byte, 128
    // needs 81 and one byte, 256 needs 82 and two, 65536 needs 83 and three, 0x1000000 needs 84
    // and four.
    const struct {
        std::uint32_t length;
        const char* hex;
    } cases[] = {
        {0, "00"},        {127, "7F"},          {128, "8180"},        {254, "81FE"},
        {255, "81FF"},  {256, "820100"},      {65535, "82FFFF"},    {65536, "83010000"},
        {0xFFFFFF, "83FFFFFF"}, {0x1000000, "8401000000"}, {0xFFFFFFFF, "84FFFFFFFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeLength(c.length).ToHex(), c.hex) << c.length;
}

TEST(EncodeTag, WritesTheHighByteOnlyWhenNotZero)
{
    // 0x0100 keeps its zero low byte because the high byte is set, while 0x00 still gives one
    // byte, not none.
    const struct {
        std::uint16_t tag;
        const char* hex;
    } cases[] = {{0x42, "42"}, {0x00, "00"}, {0x7F4E, "7F4E"}, {0x5F24, "5F24"}, {0x0100, "0100"}, {0xFFFF, "FFFF"}};
    for (const auto& c : cases)
        EXPECT_EQ(EncodeTag(c.tag).ToHex(), c.hex) << c.tag;
}

TEST(ReadDataObject, ReadsTheFirstObjectAndShortensTheBuffer)
{
    // Tags 7F and 5F take a second byte, while 9F and BF stand alone: 9F0100 is tag 9F, length 1,
    // value 00. After 80 no length bytes follow and the length is 0; a padded length such as 84
    // 00000001 is read as 1.
    const struct {
        std::string input;
        std::uint16_t tag;
        std::uint32_t length;
        std::string value;
        std::string rest;
    } cases[] = {
        {"4200", 0x42, 0, "", ""},
        {"5380", 0x53, 0, "", ""},
        {"9F0100", 0x9F, 1, "00", ""},
        {"BF0100", 0xBF, 1, "00", ""},
        {"7F4900", 0x7F49, 0, "", ""},
        {"420201020304", 0x42, 2, "0102", "0304"},
        {"5F2500AA", 0x5F25, 0, "", "AA"},
        {"7F218180" + Repeat("AB", 128), 0x7F21, 128, Repeat("AB", 128), ""},
        {"53820100" + Repeat("00", 256) + "42", 0x53, 256, Repeat("00", 256), "42"},
        {"4284" "00000001" "CC", 0x42, 1, "CC", ""},
        {"4283000002" "CCDD", 0x42, 2, "CCDD", ""},
    };
    for (const auto& c : cases) {
        ByteString buffer = ByteString::FromHex(c.input);
        std::uint16_t tag = 0;
        // Length and value start with contents no row expects, so an output the read leaves
        // untouched fails the comparison.
        std::uint32_t length = 99;
        ByteString value = ByteString::FromHex("FF");
        ReadDataObject(buffer, tag, length, value);
        EXPECT_EQ(tag, c.tag) << c.input;
        EXPECT_EQ(length, c.length) << c.input;
        EXPECT_EQ(value.ToHex(), c.value) << c.input;
        EXPECT_EQ(buffer.ToHex(), c.rest) << c.input;
    }
}

TEST(ReadDataObject, RejectsTruncatedObjectsWithCode11)
{
    // The inputs run out in the tag, the length or the value. 7F218180 announces 128 bytes and 127
    // follow; 4285 is refused for having five length bytes, although they spell 1 and one value
    // byte follows.
    const std::string cases[] = {
        "",
        "42",
        "5F",
        "5F29",                            // length byte missing
        "4281",                            // one length byte announced, none there
        "5F208201",                        // one of two length bytes missing
        "4202AA",                          // value one byte short
        "7F218180" + Repeat("AB", 127),    // value one byte short
        "4284FFFFFFFF",                    // length beyond the buffer
        "4285000000000101",                // five length bytes do not fit 32 bits
        "42FF" + Repeat("00", 127),        // 127 length bytes
    };
    for (const auto& input : cases)
        ExpectCode11(ByteString::FromHex(input), input);
}

TEST(ReadDataObject, LargeLengthsRoundTripThroughEncodeLength)
{
    // 65535 is the last length in two bytes and 65536 the first in three; 70000 is 0x011170, three
    // different bytes, so a wrong byte order would show.
    for (const std::uint32_t size : {65535u, 65536u, 70000u}) {
        ByteString value;
        value.Resize(size);
        value[size - 1] = 0x5A;
        ByteString buffer = EncodeDataObject(0x7F21, value);
        std::uint16_t tag = 0;
        std::uint32_t length = 0;
        ByteString read;
        ReadDataObject(buffer, tag, length, read);
        EXPECT_EQ(tag, 0x7F21);
        EXPECT_EQ(length, size);
        EXPECT_TRUE(read == value);
        EXPECT_TRUE(buffer.empty());
    }
}

TEST(ReadDataObject, ReadsAConcatenationInOrder)
{
    const struct {
        std::uint16_t tag;
        std::size_t size;
    } objects[] = {{0x5F29, 1}, {0x42, 10}, {0x7F49, 200}, {0x5F20, 0}, {0x06, 9}, {0x5F37, 256}};

    ByteString buffer;
    for (const auto& o : objects) {
        ByteString value;
        // The bytes count up from the tag's low byte and wrap at 256: for 0x7F49 they start at 49
        // and after FF go on with 00.
        for (std::size_t i = 0; i < o.size; ++i)
            value.Append(static_cast<std::uint8_t>(o.tag + i));
        buffer.Append(EncodeDataObject(o.tag, value));
    }

    for (const auto& o : objects) {
        std::uint16_t tag = 0;
        std::uint32_t length = 0;
        ByteString value;
        ReadDataObject(buffer, tag, length, value);
        EXPECT_EQ(tag, o.tag);
        EXPECT_EQ(length, o.size);
        ASSERT_EQ(value.size(), o.size);
        for (std::size_t i = 0; i < o.size; ++i)
            EXPECT_EQ(value[i], static_cast<std::uint8_t>(o.tag + i));
    }
    EXPECT_TRUE(buffer.empty());
    // An empty buffer is a failure, not an end mark, so a caller walking a sequence has to test
    // empty() first.
    ExpectCode11(buffer, "after the last object");
}

TEST(ReadDataObject, FailureIsCaughtAsTheFamilysBase)
{
    ByteString buffer = ByteString::FromHex("5F29");
    std::uint16_t tag = 0;
    std::uint32_t length = 0;
    ByteString value;
    EXPECT_THROW(ReadDataObject(buffer, tag, length, value), BaseException);
}

// Each read takes one object off the front however many follow: twenty thousand objects of
// every length form come back in order with their tags and values, and nothing is left.
TEST(ReadDataObject, ManyObjectsReadBackInOrder)
{
    const std::uint16_t tags[] = {0x80, 0x5F20, 0x7F49, 0x53};
    const std::size_t sizes[] = {0, 1, 127, 128, 300};
    const std::size_t count = 20000;
    ByteString buffer;
    // Four tags and five sizes share no factor, so the pairs repeat only after 20 objects and each
    // tag meets each size. Object 7, for example, has tag 0x53 and 127 bytes of 07.
    for (std::size_t i = 0; i < count; ++i) {
        const ByteString value(std::string(sizes[i % 5], static_cast<char>(i)));
        buffer.Append(EncodeDataObject(tags[i % 4], value));
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::uint16_t tag = 0;
        std::uint32_t length = 0;
        ByteString value;
        ReadDataObject(buffer, tag, length, value);
        ASSERT_EQ(tag, tags[i % 4]) << "object " << i;
        ASSERT_EQ(length, sizes[i % 5]) << "object " << i;
        ASSERT_TRUE(value == ByteString(std::string(sizes[i % 5], static_cast<char>(i)))) << "object " << i;
    }
    EXPECT_TRUE(buffer.empty());
}

// The whole object is kept as it stood, a longer length form than DER's included, since
// signatures cover those bytes.
TEST(ReadDataObject, WholeKeepsTheObjectAsItStood)
{
    // The length 3 is written as 82 0003 where the shortest form is 03, so whole would differ if
    // it were encoded anew from tag and value.
    ByteString buffer = ByteString::FromHex("5F37 82 0003 AABBCC 42 01 07");
    std::uint16_t tag = 0;
    std::uint32_t length = 0;
    ByteString value;
    ByteString whole;
    ReadDataObject(buffer, tag, length, value, whole);
    EXPECT_EQ(tag, 0x5F37);
    EXPECT_EQ(value.ToHex(), "AABBCC");
    EXPECT_EQ(whole.ToHex(), "5F37820003AABBCC");
    EXPECT_EQ(buffer.ToHex(), "420107");
    ByteString truncated = ByteString::FromHex("5F37 82 0004 AABBCC");
    EXPECT_THROW(ReadDataObject(truncated, tag, length, value, whole), CCVCertException);
    // The failed read takes nothing off the buffer: 4 bytes are announced, 3 follow, and the input
    // stands as before.
    EXPECT_EQ(truncated.ToHex(), "5F37820004AABBCC");
}
