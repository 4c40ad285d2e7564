/*
 * Builds certificate descriptions by hand as nested DER objects and holds DecodeDescription,
 * EncodeDescription and CheckDescription against them. Reading is tried on both ways of tagging
 * and on broken input. Writing is tried by decoding the output again and by searching its hex text
 * for expected objects. The check is tried by putting one bad text at a time into an otherwise
 * good document, and there the encoder has to refuse whatever the check refuses. The tests share
 * constant data and small helpers alone, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "bytes/DataObject.h"
#include "support/FileContent.h"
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

// Value bytes of the object identifier (tag 0x06) that opens a description. The last byte tells
// the format: 01 is plain text as it stands here, and the first test puts 02 for HTML or 03 for
// PDF into a copy.
const ByteString Prefix = ByteString::FromHex("04007F00070301030101");

} // namespace

TEST(DescriptionDocument, ReadsBothTaggingsAndTheThreeFormats)
{
    ByteString html = Prefix;
    html[html.size() - 1] = 0x02;
    ByteString pdf = Prefix;
    pdf[pdf.size() - 1] = 0x03;
    // The HTML and PDF cases leave out both URLs and mix implicit names with explicit terms, so
    // the reader has to settle the tagging field by field. The PDF case reads terms of just
    // "%PDF", which CheckDescription refuses further down: the reader takes more than the writer
    // gives.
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
    const ByteString openPace = ReadBytes(KESTRUM_TEST_DATA "/openpace/at_term_desc.desc");
    const auto document = DecodeDescription(openPace);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->issuerUrl, "https://issuer.example");
    EXPECT_EQ(document->subjectUrl, "https://subject.example");
}

TEST(DescriptionDocument, RefusesWhatIsNoDescription)
{
    const ByteString body = Tlv(0x06, Prefix) + Tlv(0x81, Text("I"));
    // In turn: a SET tag instead of the SEQUENCE, a byte left over after the outer object, an
    // OCTET STRING where the object identifier belongs, a field without a context tag, and an
    // outer length of 5 with three bytes behind it.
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
        const char* terms; // six bytes
    } cases[] = {{"plain text", 0x0C, "https://issuer.example", "terms\n"},
                 {"HTML", 0x16, "", "<p>ab\n"},
                 {"PDF", 0x04, "http://a.b", "%PDF-1"}};
    for (const auto& c : cases) {
        DescriptionDocument document;
        document.format = c.format;
        // Seven ASCII characters and one of two bytes make nine bytes, so the lengths searched for
        // below (0x09 inside 0x0B) count bytes, not characters.
        document.issuerName = "Issuer \xC3\x84";
        document.issuerUrl = c.issuerUrl;
        document.subjectName = "Subject";
        document.subjectUrl = "https://subject.example";
        document.terms = ByteString(std::string(c.terms));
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
        EXPECT_NE(hex.find("A10B0C09"), std::string::npos) << "issuer name [1] holding a UTF8String: " << hex;
        EXPECT_EQ(hex.find("A2021300"), std::string::npos) << "no empty issuer URL: " << hex;
        char terms[16];
        // With six bytes of terms the string object takes 8 bytes including its tag and length, so
        // plain text gives A5080C06, HTML A5081606 and PDF A5080406. Terms of another length in
        // the table would need another pattern.
        std::snprintf(terms, sizeof terms, "A508%02X06", c.termsTag);
        EXPECT_NE(hex.find(terms), std::string::npos) << c.format << ": " << hex;
    }
    DescriptionDocument unknown;
    unknown.format = "1.2.3";
    EXPECT_FALSE(EncodeDescription(unknown));
}

namespace {

// Gives a document without a fault as long as the terms suit the format, so a fault found after
// one field is replaced must come from that field. The URLs keep to the characters of
// PrintableString for that reason.
DescriptionDocument GoodDocument(const char* format, const std::string& terms)
{
    DescriptionDocument document;
    document.format = format;
    document.issuerName = "Issuer";
    document.issuerUrl = "https://issuer.example/about";
    document.subjectName = "Subject";
    document.subjectUrl = "https://subject.example";
    document.terms = ByteString(terms);
    return document;
}

} // namespace

// Each text goes into the string type its field has, and what that type cannot hold is
// named with its position; names and URLs hold no control or direction character; a text
// that is not UTF-8 is named by the offset of its first bad byte.
TEST(DescriptionDocument, RefusesTextsTheirStringTypeCannotHold)
{
    using Kind = DescriptionFault::Kind;
    const struct {
        const char* name;
        DescriptionField field;
        std::string text;
        const char* format;
        Kind kind;
        char32_t character;
        std::size_t position;
        const char* stringType;
    } cases[] = {
        {"newline in a name", DescriptionField::IssuerName, "Issuer\nsubjectName\tForged", "plain text",
         Kind::ControlCharacter, 0x0A, 7, ""},
        {"carriage return", DescriptionField::SubjectName, "S\r", "plain text", Kind::ControlCharacter, 0x0D, 2, ""},
        {"DEL", DescriptionField::SubjectName, "S\x7F", "plain text", Kind::ControlCharacter, 0x7F, 2, ""},
        {"C1 control NEL", DescriptionField::IssuerName, "\xC3\xBC\xC2\x85", "plain text", Kind::ControlCharacter, 0x85,
         2, ""},
        {"right-to-left override", DescriptionField::SubjectName, "Bank \xE2\x80\xAEgpj.exe", "plain text",
         Kind::ControlCharacter, 0x202E, 6, ""},
        {"first strong isolate", DescriptionField::IssuerName, "a\xE2\x81\xA8", "plain text", Kind::ControlCharacter,
         0x2068, 2, ""},
        {"right-to-left mark", DescriptionField::IssuerName, "\xE2\x80\x8F", "plain text", Kind::ControlCharacter,
         0x200F, 1, ""},
        {"line separator", DescriptionField::IssuerName, "a\xE2\x80\xA8z", "plain text", Kind::ControlCharacter, 0x2028,
         2, ""},
        {"tab in a URL", DescriptionField::IssuerUrl, "https://a\t", "plain text", Kind::ControlCharacter, 0x09, 10, ""},
        {"underscore in a URL", DescriptionField::IssuerUrl, "https://a.example/x_y", "plain text", Kind::DoesNotFit,
         '_', 20, "PrintableString"},
        {"ampersand in a URL", DescriptionField::SubjectUrl, "https://a/?a=1&b=2", "plain text", Kind::DoesNotFit, '&',
         15, "PrintableString"},
        {"tilde in a URL", DescriptionField::SubjectUrl, "https://a/~me", "plain text", Kind::DoesNotFit, '~', 11,
         "PrintableString"},
        {"umlaut in a URL", DescriptionField::SubjectUrl, "https://m\xC3\xBCnchen.de", "plain text", Kind::DoesNotFit,
         0xFC, 10, "PrintableString"},
        {"Latin-1 name", DescriptionField::IssuerName, "Gr\xFCn", "plain text", Kind::NotUtf8, 0, 2, ""},
        {"overlong slash", DescriptionField::SubjectName, "a\xC0\xAF", "plain text", Kind::NotUtf8, 0, 1, ""},
        {"surrogate", DescriptionField::SubjectName, "ab\xED\xA0\x80", "plain text", Kind::NotUtf8, 0, 2, ""},
        {"cut sequence", DescriptionField::SubjectName, "ab\xE2\x82", "plain text", Kind::NotUtf8, 0, 2, ""},
        {"Latin-1 text terms", DescriptionField::Terms, "Nutzungsbedingungen f\xFCr", "plain text", Kind::NotUtf8, 0, 21,
         ""},
        {"UTF-8 HTML terms", DescriptionField::Terms, "<p>f\xC3\xBCr</p>", "HTML", Kind::DoesNotFit, 0xFC, 5,
         "IA5String"},
        {"Latin-1 HTML terms", DescriptionField::Terms, "<p>f\xFCr</p>", "HTML", Kind::NotUtf8, 0, 4, ""},
        {"PDF terms that are text", DescriptionField::Terms, "Terms", "PDF", Kind::NotPdf, 0, 0, ""},
        {"PDF terms with a shorter head", DescriptionField::Terms, "%PDF", "PDF", Kind::NotPdf, 0, 0, ""},
    };
    for (const auto& c : cases) {
        DescriptionDocument document = GoodDocument(c.format, c.format == std::string("PDF") ? "%PDF-1.4" : "Terms");
        // Indexed by the value of c.field, so the pointers have to stand in the order of the
        // enumerators, issuer name first. The terms are a ByteString and not a string, hence their
        // own branch.
        std::string* const texts[] = {&document.issuerName, &document.issuerUrl, &document.subjectName,
                                      &document.subjectUrl};
        if (c.field == DescriptionField::Terms)
            document.terms = ByteString(c.text);
        else
            *texts[static_cast<int>(c.field)] = c.text;
        const std::optional<DescriptionFault> fault = CheckDescription(document);
        ASSERT_TRUE(fault) << c.name;
        EXPECT_EQ(fault->kind, c.kind) << c.name;
        EXPECT_EQ(fault->field, c.field) << c.name;
        EXPECT_EQ(fault->character, c.character) << c.name;
        EXPECT_EQ(fault->position, c.position) << c.name;
        EXPECT_STREQ(fault->stringType, c.stringType) << c.name;
        EXPECT_FALSE(EncodeDescription(document)) << c.name;
    }
}

// What fits is written in its field's string type, byte for byte: UTF-8 names (any script)
// as UTF8String, URLs with every PrintableString character as PrintableString, plain text
// terms with line breaks and tabs as UTF8String, ASCII HTML as IA5String, a PDF as OCTET
// STRING.
TEST(DescriptionDocument, WritesEachTextInItsStringType)
{
    // Has characters of two, three and four UTF-8 bytes, 21 bytes in all, and an ampersand, which
    // a name may hold although the table above refuses it in a URL.
    const std::string name = "M\xC3\xBCller & \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x94\x91";
    const std::string url = "https://a-b.example:443/x/(y),z+1='q'?a=b c.";
    // The PDF terms come with their length, 11, because the zero byte would end a plain literal
    // after nine. Their last byte, 0xFF, cannot occur in UTF-8, so PDF terms are shown not to be
    // held to it. The HTML spells its umlaut as an entity, since IA5String takes ASCII.
    const struct {
        const char* format;
        std::string terms;
        std::uint16_t termsTag;
    } cases[] = {
        {"plain text", "Zeile 1\r\n\tf\xC3\xBCr\n", 0x0C},
        {"HTML", "<p>f&uuml;r\n</p>", 0x16},
        {"PDF", std::string("%PDF-1.7\n\x00\xFF", 11), 0x04},
    };
    for (const auto& c : cases) {
        DescriptionDocument document = GoodDocument(c.format, c.terms);
        document.issuerName = name;
        document.subjectUrl = url;
        ASSERT_FALSE(CheckDescription(document)) << c.format;
        const std::optional<ByteString> encoded = EncodeDescription(document);
        ASSERT_TRUE(encoded) << c.format;
        const std::string hex = encoded->ToHex();
        // Searches for the complete nested object, so both tags, both lengths and the text must
        // match together: the name gives A1 17 0C 15 and then its 21 bytes.
        EXPECT_NE(hex.find(Tlv(0xA1, Tlv(0x0C, Text(name))).ToHex()), std::string::npos) << hex;
        EXPECT_NE(hex.find(Tlv(0xA4, Tlv(0x13, Text(url))).ToHex()), std::string::npos) << hex;
        EXPECT_NE(hex.find(Tlv(0xA5, Tlv(c.termsTag, Text(c.terms))).ToHex()), std::string::npos) << c.format << ": "
                                                                                                   << hex;
        EXPECT_EQ(DecodeDescription(*encoded)->issuerName, name);
    }
}
