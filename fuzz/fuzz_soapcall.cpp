// The calls a service or a requester's listener receives from the network: arbitrary bytes
// as the envelope of an operation of either service (ParseSoapCall) and of SendCertificates
// (ParseSendCertificates). Only the refusals of the SOAP and XML readers are expected.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "online/SoapMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string envelope(reinterpret_cast<const char*>(data), size);
    for (const ServiceKind service : {ServiceKind::DV, ServiceKind::CVCA}) {
        try {
            ParseSoapCall(service, envelope);
        } catch (const std::runtime_error&) {
        }
        try {
            ParseSendCertificates(service, envelope);
        } catch (const std::runtime_error&) {
        }
    }
    return 0;
}
