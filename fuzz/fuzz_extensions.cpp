// Decodes certificate extensions; accepted ones must encode again to the same bytes and
// read back to the same identifiers and data objects.
#include <cstddef>
#include <cstdint>

#include "bytes/NullStream.h"
#include "codec/CVExtensions.h"
#include "errors/BaseException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    NullStream trace;
    CCVExtensions extensions(trace);
    const ByteString input(data, size);
    try {
        extensions.Decode(input);
    } catch (const halvern::BaseException&) {
        return 0;
    }
    if (extensions.Encode() != input)
        __builtin_trap();
    CCVExtensions again(trace);
    again.Decode(extensions.Encode());
    if (again.Get().size() != extensions.Get().size())
        __builtin_trap();
    for (std::size_t i = 0; i < again.Get().size(); ++i) {
        if (again.Get()[i].oid != extensions.Get()[i].oid || again.Get()[i].objects != extensions.Get()[i].objects)
            __builtin_trap();
    }
    return 0;
}
