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

struct Format {
    std::uint8_t lastArc;
    const char* name;
};

// 0.4.0.127.0.7.3.1.3.1.1 to .3.
const Format Formats[] = {{1, "plain text"}, {2, "HTML"}, {3, "PDF"}};

std::string FormatName(const ByteString& oid)
{
    const ByteString prefix{0x04, 0x00, 0x7F, 0x00, 0x07, 0x03, 0x01, 0x03, 0x01};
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
            const int number = (tag & 0xFF) & ~(ContextClass | Constructed);
            if ((tag & 0xC0) != ContextClass)
                return std::nullopt;
            const ByteString content = FieldContent(tag, value);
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
