/*
 * Turns the base-128 numbers of an encoded object identifier into dotted text in one pass.
 */
#include "codec/ObjectIdentifier.h"

#include <cstdint>

std::string DottedOid(const ByteString& content)
{
    if (content.empty() || (content[content.size() - 1] & 0x80) != 0)
        return "[" + content.ToHex() + "]";
    std::string text;
    std::uint64_t arc = 0;
    bool first = true;
    for (const std::uint8_t byte : content) {
        if (arc > (UINT64_MAX >> 7))
            return "[" + content.ToHex() + "]";
        arc = (arc << 7) | (byte & 0x7F);
        if (byte & 0x80)
            continue;
        if (first) {
            // The first number packs two arcs as 40 * top + second; only under top 2 may the
            // second exceed 39, so 43 gives 1.3 and 120 gives 2.40.
            const std::uint64_t top = arc < 80 ? arc / 40 : 2;
            text = std::to_string(top) + "." + std::to_string(arc - top * 40);
            first = false;
        } else {
            text += "." + std::to_string(arc);
        }
        arc = 0;
    }
    return text;
}
