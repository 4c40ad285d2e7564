// CCVCert::Decode on arbitrary bytes; a decoded certificate is also checked against itself,
// which runs the signature verification on whatever key and signature it carries.
// Only the exception family and Crypto++'s exceptions are expected.

#include <cstddef>
#include <cstdint>

#include <cryptopp/cryptlib.h>

#include "codec/CVCert.h"
#include "bytes/NullStream.h"
#include "errors/BaseException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    NullStream trace;
    CCVCert cert(trace);
    try {
        cert.Decode(ByteString(data, size));
        cert.Verify(cert);
    } catch (const halvern::BaseException&) {
    } catch (const CryptoPP::Exception&) {
    }
    return 0;
}
