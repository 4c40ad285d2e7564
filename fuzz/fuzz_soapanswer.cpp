// The answers a client receives from a service: arbitrary bytes as the response envelope of
// each operation of either service (ParseSoapAnswer). Only the refusals of the SOAP and XML
// readers are expected.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "online/SoapMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string envelope(reinterpret_cast<const char*>(data), size);
    for (const ServiceKind service : {ServiceKind::DV, ServiceKind::CVCA}) {
        for (const char* operation : {"RequestCertificate", "GetCACertificates", "SendCertificates"}) {
            try {
                ParseSoapAnswer(service, operation, envelope);
            } catch (const std::runtime_error&) {
            }
        }
    }
    return 0;
}
