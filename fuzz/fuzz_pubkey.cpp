// Feeds arbitrary bytes to the public key data object decoder; what decodes is encoded again
// and measured. Only the exception family and Crypto++'s exceptions are expected.

#include <cstddef>
#include <cstdint>

#include <cryptopp/cryptlib.h>

#include "bytes/NullStream.h"
#include "errors/BaseException.h"
#include "keys/CVPubKeyHolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    NullStream trace;
    CCVPubKeyHolder holder(trace);
    try {
        holder.Decode(ByteString(data, size));
        holder.GetKeyBits();
        holder.SetWithDomainParameters(!holder.IsPointOnly());
        holder.Encode();
    } catch (const halvern::BaseException&) {
    } catch (const CryptoPP::Exception&) {
    }
    return 0;
}
