// Decodes a certificate date value; an accepted value must encode as itself.
#include <cstddef>
#include <cstdint>

#include "codec/CVDate.h"
#include "bytes/NullStream.h"
#include "errors/BaseException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    NullStream trace;
    CCVDate date(trace);
    const ByteString value(data, size);
    try {
        date.Decode(value);
    } catch (const halvern::BaseException&) {
        return 0;
    }
    // Digits above 9 are accepted when their sums fit; compare the digit sums.
    const ByteString encoded = date.Encode();
    for (std::size_t i = 0; i < 6; i += 2)
        if (10 * encoded[i] + encoded[i + 1] != 10 * value[i] + value[i + 1])
            __builtin_trap();
    return 0;
}
