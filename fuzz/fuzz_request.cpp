// CCVReqCert::Decode on arbitrary bytes; a decoded request is also checked against itself
// (inner signature) and as its own outer signer. Only the exception family and Crypto++'s
// exceptions are expected.

#include <cstddef>
#include <cstdint>

#include <cryptopp/cryptlib.h>

#include "codec/CVReqCert.h"
#include "bytes/NullStream.h"
#include "errors/BaseException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    NullStream trace;
    CCVReqCert request(trace);
    try {
        request.Decode(ByteString(data, size));
        request.SetCHR(request.GetOuterCAR());
        request.VerifyOuter(request);
        request.Verify(request);
    } catch (const halvern::BaseException&) {
    } catch (const CryptoPP::Exception&) {
    }
    return 0;
}
