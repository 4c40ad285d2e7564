// Decodes a certificate holder authorization; an accepted one must survive encoding.
#include <cstddef>
#include <cstdint>

#include "codec/CVHolderAuth.h"
#include "bytes/NullStream.h"
#include "errors/BaseException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    NullStream trace;
    CCVHolderAuth auth(trace);
    try {
        auth.Decode(ByteString(data, size));
    } catch (const halvern::BaseException&) {
        return 0;
    }
    CCVHolderAuth again(trace);
    again.Decode(auth.Encode());
    if (again.GetTerminalType() != auth.GetTerminalType() || again.GetRole() != auth.GetRole() ||
        again.GetRights() != auth.GetRights())
        __builtin_trap();
    // The encoding is stable: what it writes decodes to what writes it again. (The input
    // itself may use longer length forms than ours, which the decoder accepts.)
    if (again.Encode() != auth.Encode())
        __builtin_trap();
    return 0;
}
