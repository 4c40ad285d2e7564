// Reads data objects one after another until the buffer is empty or a read is refused.
#include <cstddef>
#include <cstdint>

#include "bytes/DataObject.h"
#include "errors/BaseException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ByteString buffer(data, size);
    try {
        while (!buffer.empty()) {
            const std::size_t before = buffer.size();
            std::uint16_t tag = 0;
            std::uint32_t length = 0;
            ByteString value;
            ReadDataObject(buffer, tag, length, value);
            if (value.size() != length || buffer.size() >= before)
                __builtin_trap();
        }
    } catch (const halvern::BaseException&) {
    }
    return 0;
}
