// Arbitrary bytes as the operator's policy file of the service (ServicePolicy::Parse); a
// policy that is accepted is asked what it allows. Only its refusal is expected.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "online/ServicePolicy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const ServicePolicy policy = ServicePolicy::Parse(text, "policy");
        const ClientIdentity client{"terminal-01", std::string(64, 'a')};
        for (const ServiceKind service : {ServiceKind::DV, ServiceKind::CVCA}) {
            policy.AllowsInitial(service, client, "ISTERM");
            policy.WaitsForOperator(service, client, "ISTERM");
            policy.AllowsCallback(service, client, "https://127.0.0.1:8443/dv");
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
