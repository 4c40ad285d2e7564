/*
 * Checks DecodeDescription and EncodeDescription against hand-built DER, a stored OpenPACE file
 * and each other. The decoding inputs are nested from Tlv, Text and Prefix, so they do not depend
 * on EncodeDescription. The writing test encodes a document, decodes the result and compares the
 * fields, then searches the hex for tags that a round trip alone would not prove. A refusal comes
 * back as an empty optional, so the tests assert on the result before they read through it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "bytes/DataObject.h"
#include "bytes/WholeFile.h"
#include "codec/DescriptionDocument.h"

namespace {

ByteString Tlv(std::uint16_t tag, const ByteString& value)
{
    return EncodeDataObject(tag, value);
}

ByteString Text(const std::string& text)
{
    return ByteString(text);
}

// The value of the object identifier for plain text. Its last byte selects the format: 01 is plain
// text, and the tests overwrite it with 02 for HTML and 03 for PDF.
const ByteString Prefix = ByteString::FromHex("04007F00070301030101");

} // namespace

TEST(DescriptionDocument, ReadsBothTaggingsAndTheThreeFormats)
{
    ByteString html = Prefix;
    html[html.size() - 1] = 0x02;
    ByteString pdf = Prefix;
    pdf[pdf.size() - 1] = 0x03;
    // Tags 0x81 to 0x85 hold the text directly, while 0xA1 to 0xA5 wrap a complete string object
    // with its own tag. The HTML and PDF rows also leave out both URLs and mix the two taggings in
    // one description.
    const struct {
        const char* name;
        ByteString bytes;
        const char* format;
        std::string terms;
    } cases[] = {
        {"implicit, as cvc-create writes it",
         Tlv(0x30, Tlv(0x06, Prefix) + Tlv(0x81, Text("I")) + Tlv(0x82, Text("https://i")) + Tlv(0x83, Text("S")) +
                       Tlv(0x84, Text("https://s")) + Tlv(0x85, Text("Terms"))),
         "plain text", "Terms"},
        {"explicit, the strings inside their context tags",
         Tlv(0x30, Tlv(0x06, Prefix) + Tlv(0xA1, Tlv(0x0C, Text("I"))) + Tlv(0xA2, Tlv(0x13, Text("https://i"))) +
                       Tlv(0xA3, Tlv(0x0C, Text("S"))) + Tlv(0xA4, Tlv(0x13, Text("https://s"))) +
                       Tlv(0xA5, Tlv(0x0C, Text("Terms")))),
         "plain text", "Terms"},
        {"HTML", Tlv(0x30, Tlv(0x06, html) + Tlv(0x81, Text("I")) + Tlv(0x83, Text("S")) + Tlv(0xA5, Tlv(0x16, Text("<p>")))),
         "HTML", "<p>"},
        {"PDF", Tlv(0x30, Tlv(0x06, pdf) + Tlv(0x81, Text("I")) + Tlv(0x83, Text("S")) + Tlv(0xA5, Tlv(0x04, Text("%PDF")))),
         "PDF", "%PDF"},
    };
    for (const auto& c : cases) {
        const auto document = DecodeDescription(c.bytes);
        ASSERT_TRUE(document) << c.name;
        EXPECT_EQ(document->format, c.format) << c.name;
        EXPECT_EQ(document->issuerName, "I") << c.name;
        EXPECT_EQ(document->subjectName, "S") << c.name;
        EXPECT_EQ(document->terms.ToText(), c.terms) << c.name;
    }
    ByteString openPace;
    ASSERT_TRUE(ReadWholeFile(KESTRUM_TEST_DATA "/openpace/at_term_desc.desc", openPace));
    const auto document = DecodeDescription(openPace);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->issuerUrl, "https://issuer.example");
    EXPECT_EQ(document->subjectUrl, "https://subject.example");
}

TEST(DescriptionDocument, RefusesWhatIsNoDescription)
{
    const ByteString body = Tlv(0x06, Prefix) + Tlv(0x81, Text("I"));
    // In order: a wrong outer tag, a byte left over after the sequence, a format tagged 0x04
    // instead of 0x06, a string without a context tag, and a sequence that announces five bytes
    // but has three.
    for (const ByteString& bytes : {Tlv(0x31, body), Tlv(0x30, body) + Text("X"), Tlv(0x30, Tlv(0x04, Prefix)),
                                    Tlv(0x30, body + Tlv(0x0C, Text("x"))), ByteString::FromHex("3005060100")})
        EXPECT_FALSE(DecodeDescription(bytes)) << bytes.ToHex();
}

// A description we write reads back field for field in each format, with every field tagged
// explicitly and the terms in the format's string type; URLs left empty are left out.
TEST(DescriptionDocument, WritesEachFormatAsItReadsBack)
{
    const struct {
        const char* format;
        std::uint8_t termsTag;
        const char* issuerUrl;
    } cases[] = {{"plain text", 0x0C, "https://issuer.example"}, {"HTML", 0x16, ""}, {"PDF", 0x04, "http://a.b"}};
    for (const auto& c : cases) {
        DescriptionDocument document;
        document.format = c.format;
        document.issuerName = "Issuer \xC3\x84";
        document.issuerUrl = c.issuerUrl;
        document.subjectName = "Subject";
        document.subjectUrl = "https://subject.example";
        document.terms = ByteString(std::string("terms\n"));
        const std::optional<ByteString> encoded = EncodeDescription(document);
        ASSERT_TRUE(encoded) << c.format;
        const std::optional<DescriptionDocument> read = DecodeDescription(*encoded);
        ASSERT_TRUE(read) << c.format;
        EXPECT_EQ(read->format, c.format);
        EXPECT_EQ(read->issuerName, document.issuerName);
        EXPECT_EQ(read->issuerUrl, document.issuerUrl);
        EXPECT_EQ(read->subjectName, document.subjectName);
        EXPECT_EQ(read->subjectUrl, document.subjectUrl);
        EXPECT_EQ(read->terms, document.terms);
        const std::string hex = encoded->ToHex();
        // "Issuer " is seven bytes and the UTF-8 letter two, so the string has length 09 and its
        // wrapper 2 + 9 = 0B.
        EXPECT_NE(hex.find("A10B0C09"), std::string::npos) << "issuer name [1] holding a UTF8String: " << hex;
        EXPECT_EQ(hex.find("A2021300"), std::string::npos) << "no empty issuer URL: " << hex;
        char terms[16];
        // The terms are six bytes, so the wrapper holds 2 + 6 = 08 with the format's string tag in
        // between, as in A5081606 for HTML.
        std::snprintf(terms, sizeof terms, "A508%02X06", c.termsTag);
        EXPECT_NE(hex.find(terms), std::string::npos) << c.format << ": " << hex;
    }
    DescriptionDocument unknown;
    unknown.format = "1.2.3";
    EXPECT_FALSE(EncodeDescription(unknown));
}
