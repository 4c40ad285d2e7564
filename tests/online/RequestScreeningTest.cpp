#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "bytes/NullStream.h"
#include "codec/CVReqCert.h"
#include "config/IssuingState.h"
#include "config/Register.h"
#include "online/RequestScreening.h"
#include "online/ServicePolicy.h"
#include "support/TemporaryDirectory.h"

// The service writes a request's certificate to "CHR.cvcert" in its folder: a holder
// reference that would name a file elsewhere (through a folder of that name, or a link
// there) is refused before anything else is looked at, even for a mnemonic the policy allows.
TEST(RequestScreening, AHolderReferenceThatCannotNameAFileIsRefusedAsSyntax)
{
    const TemporaryDirectory folder;
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    const IssuingState state = DefaultIssuingState(now);
    const Register entries = Register::Load(folder / "halvern.register");
    const ServicePolicy policy = ServicePolicy::Parse("initial dv cn=terminal-01 ISTERM\n", "policy");
    const ClientIdentity client{"terminal-01", std::string(64, 'a')};
    struct Case {
        const char* chr;
        bool refusedAsSyntax;
    };
    const Case cases[] = {
        {"DEISTERM00001", false}, {"DEISTERM1/", true}, {"DEISTERM1\\", true},
        {"DE/../ISTERM1", true},  {"", true},
    };
    for (const Case& check : cases) {
        NullStream trace;
        CCVReqCert request(trace);
        request.SetCHR(check.chr);
        const RequestVerdict verdict = ScreenRequest(request, {ServiceKind::DV, state, entries, policy, client, now});
        EXPECT_EQ(verdict.refusal == "failure_syntax", check.refusedAsSyntax) << check.chr << ": " << verdict.reason;
        EXPECT_FALSE(verdict.refusal.empty()) << check.chr;
    }
}
