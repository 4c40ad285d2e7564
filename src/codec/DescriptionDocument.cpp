/*
 * Converts a certificate description between its encoded sequence and a DescriptionDocument. The
 * sequence starts with an identifier for the format of the terms, followed by context-specific
 * fields numbered 1 to 5: four texts and the terms. Both directions share the format table, which
 * links the identifier's last byte, the format name and the string type of the terms. Failures are
 * reported as an empty optional.
 */
#include "codec/DescriptionDocument.h"

#include <cstdint>

#include "bytes/DataObject.h"
#include "codec/ObjectIdentifier.h"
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

// A known format is the prefix plus exactly one byte: a tenth byte of 2 gives "HTML". Any other
// identifier, such as one ending in 4, is returned in dotted form, which EncodeDescription does
// not accept as a format.
std::string FormatName(const ByteString& oid)
{
    const ByteString& prefix = FormatPrefix();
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
    // With the constructed bit clear the value is the text itself. With it set, as in A1 05 0C 03
    // 41 42 43, the value is 0C 03 41 42 43 and the inner object yields "ABC".
    if ((tag & Constructed) == 0)
        return value;
    ByteString inner = value;
    std::uint16_t innerTag = 0;
    std::uint32_t length = 0;
    ByteString content;
    ReadDataObject(inner, innerTag, length, content);
    return content;
}

} // namespace

std::optional<DescriptionDocument> DecodeDescription(const ByteString& bytes)
{
    try {
        ByteString input = bytes;
        std::uint16_t tag = 0;
        std::uint32_t length = 0;
        ByteString sequence;
        ReadDataObject(input, tag, length, sequence);
        // The sequence must fill the input completely; bytes after it make the result empty.
        if (tag != TagSequence || !input.empty())
            return std::nullopt;
        ByteString oid;
        ReadDataObject(sequence, tag, length, oid);
        if (tag != TagObjectIdentifier)
            return std::nullopt;
        DescriptionDocument document;
        document.format = FormatName(oid);
        std::string* const texts[] = {&document.issuerName, &document.issuerUrl, &document.subjectName,
                                      &document.subjectUrl};
        while (!sequence.empty()) {
            ByteString value;
            ReadDataObject(sequence, tag, length, value);
            // Clearing the class and constructed bits leaves the field number, so 0xA3 and 0x83
            // both give 3.
            const int number = (tag & 0xFF) & ~(ContextClass | Constructed);
            if ((tag & 0xC0) != ContextClass)
                return std::nullopt;
            const ByteString content = FieldContent(tag, value);
            // Fields with other numbers are skipped. If a number occurs twice, the later field
            // replaces the earlier one.
            if (number >= 1 && number <= 4)
                *texts[number - 1] = content.ToText();
            else if (number == 5)
                document.terms = content;
        }
        return document;
    } catch (const halvern::BaseException&) {
        // A halvern error raised while reading becomes the same empty result as a wrong tag;
        // exceptions of other kinds pass through.
        return std::nullopt;
    }
}

std::optional<ByteString> EncodeDescription(const DescriptionDocument& document)
{
    for (const Format& format : Formats) {
        if (document.format != format.name)
            continue;
        // Works on a copy, because FormatPrefix returns a reference to a shared constant.
        ByteString oid = FormatPrefix();
        oid.Append(format.lastArc);
        ByteString content = EncodeDataObject(TagObjectIdentifier, oid);
        const struct {
            int number;
            std::uint16_t stringTag;
            ByteString value;
            bool optional;
        } fields[] = {
            {1, TagUtf8String, ByteString(document.issuerName), false},
            {2, TagPrintableString, ByteString(document.issuerUrl), true},
            {3, TagUtf8String, ByteString(document.subjectName), false},
            {4, TagPrintableString, ByteString(document.subjectUrl), true},
            {5, format.termsTag, document.terms, false},
        };
        // The table order is the order written. An empty URL is left out, whereas empty names and
        // terms are still written as empty strings.
        for (const auto& field : fields) {
            if (field.optional && field.value.empty())
                continue;
            // Fields are always tagged explicitly: number 5 gives 0xA5 around an object with the
            // format's own string tag.
            const auto tag = static_cast<std::uint16_t>(ContextClass | Constructed | field.number);
            content.Append(EncodeDataObject(tag, EncodeDataObject(field.stringTag, field.value)));
        }
        return EncodeDataObject(TagSequence, content);
    }
    // Reached when the format name matches no table row.
    return std::nullopt;
}
