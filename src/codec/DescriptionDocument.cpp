/*
 * Reads, checks and writes certificate descriptions. FieldsOf turns a document into an ordered
 * table of field numbers, string types and values, and both CheckDescription and EncodeDescription
 * walk that table, so what is checked is what is written. DecodeDescription goes its own, more
 * tolerant way and does not run these checks, so a document that was read successfully may still
 * be refused for writing.
 */
#include "codec/DescriptionDocument.h"

#include <cstdint>
#include <vector>

#include "bytes/DataObject.h"
#include "codec/ObjectIdentifier.h"
#include "codec/Utf8Text.h"
#include "errors/BaseException.h"

namespace {

constexpr std::uint16_t TagSequence = 0x30;
constexpr std::uint16_t TagObjectIdentifier = 0x06;
constexpr std::uint8_t ContextClass = 0x80;
constexpr std::uint8_t Constructed = 0x20;

constexpr std::uint16_t TagUtf8String = 0x0C;
constexpr std::uint16_t TagPrintableString = 0x13;
constexpr std::uint16_t TagIa5String = 0x16;
constexpr std::uint16_t TagOctetString = 0x04;

// The characters a string type holds; the texts of an OCTET STRING are not checked.
struct StringType {
    std::uint16_t tag;
    const char* name;
    bool (*holds)(char32_t);
};

bool AnyCharacter(char32_t)
{
    return true;
}

bool Ia5Character(char32_t code)
{
    return code < 0x80;
}

// X.680: A to Z, a to z, 0 to 9, space and '()+,-./:=?
bool PrintableCharacter(char32_t code)
{
    const std::string others = " '()+,-./:=?";
    // The range test must come before the cast: narrowed to one byte, 0x120 would turn into 0x20
    // and pass as a space.
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || (code >= '0' && code <= '9') ||
           (code < 0x80 && others.find(static_cast<char>(code)) != std::string::npos);
}

const StringType StringTypes[] = {
    {TagUtf8String, "UTF8String", AnyCharacter},
    {TagPrintableString, "PrintableString", PrintableCharacter},
    {TagIa5String, "IA5String", Ia5Character},
};

// Returns nullptr for the OCTET STRING tag, which is how CheckField recognises PDF terms.
const StringType* StringTypeOf(std::uint16_t tag)
{
    for (const StringType& type : StringTypes) {
        if (type.tag == tag)
            return &type;
    }
    return nullptr;
}

struct Format {
    std::uint8_t lastArc;
    const char* name;
    std::uint16_t termsTag; // the string type the terms are written in
};

// 0.4.0.127.0.7.3.1.3.1.1 to .3.
const Format Formats[] = {{1, "plain text", TagUtf8String}, {2, "HTML", TagIa5String}, {3, "PDF", TagOctetString}};

const ByteString& FormatPrefix()
{
    static const ByteString prefix{0x04, 0x00, 0x7F, 0x00, 0x07, 0x03, 0x01, 0x03, 0x01};
    return prefix;
}

std::string FormatName(const ByteString& oid)
{
    const ByteString& prefix = FormatPrefix();
    // The size is compared first, so that Sub and the index below stay within the identifier. Ten
    // bytes that start with the prefix and end in 0x02 give "HTML"; an ending of 0x04 matches no
    // format and yields the dotted form.
    if (oid.size() == prefix.size() + 1 && oid.Sub(0, prefix.size()) == prefix) {
        for (const Format& format : Formats) {
            if (format.lastArc == oid[prefix.size()])
                return format.name;
        }
    }
    return DottedOid(oid);
}

// The content of a context-specific field: inside its string when tagged explicitly.
ByteString FieldContent(std::uint16_t tag, const ByteString& value)
{
    // Tag 0xA1 has the constructed bit and wraps a string, while 0x81 holds the characters
    // directly. The inner tag is not compared with the expected string type.
    if ((tag & Constructed) == 0)
        return value;
    ByteString inner = value;
    std::uint16_t innerTag = 0;
    std::uint32_t length = 0;
    ByteString content;
    ReadDataObject(inner, innerTag, length, content);
    return content;
}

// A field as it is written: its number, its string type and its value.
struct Field {
    DescriptionField field;
    int number;
    std::uint16_t stringTag;
    ByteString value;
    bool nameOrUrl;
    bool optional; // left out when empty
};

// The row order decides both which fault is reported first and the order in the encoded sequence.
// The format affects only the string type of the terms.
std::vector<Field> FieldsOf(const DescriptionDocument& document, const Format& format)
{
    return {
        {DescriptionField::IssuerName, 1, TagUtf8String, ByteString(document.issuerName), true, false},
        {DescriptionField::IssuerUrl, 2, TagPrintableString, ByteString(document.issuerUrl), true, true},
        {DescriptionField::SubjectName, 3, TagUtf8String, ByteString(document.subjectName), true, false},
        {DescriptionField::SubjectUrl, 4, TagPrintableString, ByteString(document.subjectUrl), true, true},
        {DescriptionField::Terms, 5, format.termsTag, document.terms, false, false},
    };
}

const Format* FormatNamed(const std::string& name)
{
    for (const Format& format : Formats) {
        if (name == format.name)
            return &format;
    }
    return nullptr;
}

std::optional<DescriptionFault> CheckText(const Field& field, const StringType& type)
{
    const std::string text = field.value.ToText();
    // The whole text is validated first, because the loop below dereferences the result of
    // Utf8CharacterAt without testing it.
    if (const std::optional<std::size_t> offset = FirstInvalidUtf8Byte(text))
        return DescriptionFault{DescriptionFault::Kind::NotUtf8, field.field, 0, *offset, ""};
    // Position counts characters and offset counts bytes: after one three-byte character the next
    // is at position 2, offset 3.
    std::size_t position = 1;
    for (std::size_t offset = 0; offset < text.size(); ++position) {
        const Utf8Character character = *Utf8CharacterAt(text, offset);
        offset += character.length;
        // Tested before the string type, so a control character in a URL is reported as such and
        // not as one that does not fit.
        if (field.nameOrUrl && IsControlOrDirectionCharacter(character.code))
            return DescriptionFault{DescriptionFault::Kind::ControlCharacter, field.field, character.code, position, ""};
        if (!type.holds(character.code))
            return DescriptionFault{DescriptionFault::Kind::DoesNotFit, field.field, character.code, position, type.name};
    }
    return std::nullopt;
}

std::optional<DescriptionFault> CheckField(const Field& field)
{
    if (const StringType* type = StringTypeOf(field.stringTag))
        return CheckText(field, *type);
    const ByteString pdf(std::string("%PDF-"));
    // Terms shorter than the five-byte marker, including empty ones, count as no PDF.
    if (field.value.size() < pdf.size() || field.value.Sub(0, pdf.size()) != pdf)
        return DescriptionFault{DescriptionFault::Kind::NotPdf, field.field, 0, 0, ""};
    return std::nullopt;
}

} // namespace

std::optional<DescriptionFault> CheckDescription(const DescriptionDocument& document)
{
    const Format* format = FormatNamed(document.format);
    // Without a known format there is no field table, so nothing is checked and no fault is
    // returned. EncodeDescription therefore tests the format itself.
    if (format == nullptr)
        return std::nullopt;
    for (const Field& field : FieldsOf(document, *format)) {
        if (std::optional<DescriptionFault> fault = CheckField(field))
            return fault;
    }
    return std::nullopt;
}

std::optional<DescriptionDocument> DecodeDescription(const ByteString& bytes)
{
    // A halvern::BaseException raised while reading ends in the same empty result as a wrong tag.
    try {
        ByteString input = bytes;
        std::uint16_t tag = 0;
        std::uint32_t length = 0;
        ByteString sequence;
        ReadDataObject(input, tag, length, sequence);
        if (tag != TagSequence || !input.empty())
            return std::nullopt;
        ByteString oid;
        ReadDataObject(sequence, tag, length, oid);
        if (tag != TagObjectIdentifier)
            return std::nullopt;
        DescriptionDocument document;
        document.format = FormatName(oid);
        // Ordered by field number, so that field n is stored through texts[n - 1].
        std::string* const texts[] = {&document.issuerName, &document.issuerUrl, &document.subjectName,
                                      &document.subjectUrl};
        while (!sequence.empty()) {
            ByteString value;
            ReadDataObject(sequence, tag, length, value);
            // Both ways of tagging give the same number: 0xA3 and 0x83 each become 3. The class
            // bit 0x40 is not removed here, but the next test refuses tags that have it.
            const int number = (tag & 0xFF) & ~(ContextClass | Constructed);
            if ((tag & 0xC0) != ContextClass)
                return std::nullopt;
            const ByteString content = FieldContent(tag, value);
            // Numbers outside 1 to 5 are passed over. A field that is absent stays empty, and a
            // repeated one replaces the earlier value.
            if (number >= 1 && number <= 4)
                *texts[number - 1] = content.ToText();
            else if (number == 5)
                document.terms = content;
        }
        return document;
    } catch (const halvern::BaseException&) {
        return std::nullopt;
    }
}

std::optional<ByteString> EncodeDescription(const DescriptionDocument& document)
{
    const Format* format = FormatNamed(document.format);
    // CheckDescription returns a value when it finds a fault, so a true result here means refusal.
    if (format == nullptr || CheckDescription(document))
        return std::nullopt;
    // Copies the prefix, so appending the last arc leaves the shared static unchanged.
    ByteString oid = FormatPrefix();
    oid.Append(format->lastArc);
    ByteString content = EncodeDataObject(TagObjectIdentifier, oid);
    for (const Field& field : FieldsOf(document, *format)) {
        // Only the URLs are optional; an empty name is still written, as an empty string.
        if (field.optional && field.value.empty())
            continue;
        // Field 3 gets the tag 0x80 | 0x20 | 3 = 0xA3. An issuer name of "AB" is written as A1 04
        // 0C 02 41 42, the string object inside the numbered one.
        const auto tag = static_cast<std::uint16_t>(ContextClass | Constructed | field.number);
        content.Append(EncodeDataObject(tag, EncodeDataObject(field.stringTag, field.value)));
    }
    return EncodeDataObject(TagSequence, content);
}
