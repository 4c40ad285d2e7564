#pragma once

#include <cstdint>
#include <vector>

#include "bytes/ByteString.h"
#include "bytes/DataObject.h"

// The tags of the data objects of a content, in order.
inline std::vector<std::uint16_t> TagsOf(ByteString content)
{
    std::vector<std::uint16_t> tags;
    while (!content.empty()) {
        std::uint16_t tag = 0;
        std::uint32_t length = 0;
        ByteString value;
        ReadDataObject(content, tag, length, value);
        tags.push_back(tag);
    }
    return tags;
}
