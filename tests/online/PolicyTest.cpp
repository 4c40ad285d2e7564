/*
 * Checks how policy text becomes entries, and how those entries answer for a client, a service and
 * a mnemonic or callback URL. The accepting tests parse one small policy and put a table of
 * questions to it, where a refused row may differ from an allowed one in a single part. Most bad
 * input goes line by line through a shared helper, which also checks that the error names the
 * right line.
 */
#include <cstddef>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "online/ServicePolicy.h"

namespace {

// Has to equal the sha256 value spelled out in Policy, or the fingerprint row expected to be
// allowed would fail.
const std::string Fingerprint(64, 'a');

// The comment, the empty line, the repeated spaces, the CRLF ending and the leading tab must all
// be tolerated and leave two entries.
const char* const Policy = "# who may make initial requests\n"
                           "\n"
                           "initial dv  cn=terminal-01   ISBORDER ISPORT\r\n"
                           "\tinitial cvca sha256=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa DVNORTH\n";

// Each line, second in a policy file, is refused with a reason that names that line.
template <std::size_t Count>
void ExpectRefusedOnItsLine(const char* const (&lines)[Count])
{
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        try {
            // The comment line in front makes the tested line number 2, so skipped lines have to
            // count towards the reported number.
            ServicePolicy::Parse(std::string("# first\n") + line + "\n", "policy.conf");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& refusal) {
            // With position 0, rfind can match only at the start, so this is a prefix test; the
            // reason that follows is left open.
            EXPECT_EQ(std::string(refusal.what()).rfind("policy.conf, line 2: ", 0), 0u) << refusal.what();
        }
    }
}

} // namespace

TEST(ServicePolicy, AllowsOnlyItsEntries)
{
    const ServicePolicy policy = ServicePolicy::Parse(Policy, "policy.conf");
    EXPECT_EQ(policy.EntryCount(), 2u);
    // The 64 letters match as a fingerprint but not as a common name, and an entry for one service
    // gives nothing at the other.
    const struct {
        ServiceKind service;
        ClientIdentity client;
        const char* mnemonic;
        bool allowed;
    } cases[] = {
        {ServiceKind::DV, {"terminal-01", "00"}, "ISBORDER", true},
        {ServiceKind::DV, {"terminal-01", "00"}, "ISPORT", true},
        {ServiceKind::DV, {"terminal-01", "00"}, "ISOTHER", false},
        {ServiceKind::CVCA, {"terminal-01", "00"}, "ISBORDER", false},
        {ServiceKind::DV, {"terminal-02", "00"}, "ISBORDER", false},
        {ServiceKind::DV, {"", "00"}, "ISBORDER", false},
        {ServiceKind::CVCA, {"dv", Fingerprint}, "DVNORTH", true},
        {ServiceKind::CVCA, {Fingerprint, "00"}, "DVNORTH", false},
        {ServiceKind::DV, {"dv", Fingerprint}, "DVNORTH", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.client.commonName + " " + row.mnemonic);
        EXPECT_EQ(policy.AllowsInitial(row.service, row.client, row.mnemonic), row.allowed);
    }
}

TEST(ServicePolicy, RefusesEveryOtherLineNamingIt)
{
    // ISTOOLONG10 has 11 characters, and the long sha256 row has the right length but upper-case
    // digits. In the last row the hex escape ends at the bracket, so a real escape character
    // reaches the parser.
    const char* const lines[] = {
        "allow dv cn=a ISX",
        "initial dv cn=a",
        "initial terminal cn=a ISX",
        "initial dv a ISX",
        "initial dv cn= ISX",
        "initial dv cn=a,b ISX",
        "initial dv cn=a\"b ISX",
        "initial dv sha256=abc ISX",
        "initial dv sha256=AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA ISX",
        "initial dv cn=a ISTOOLONG10",
        "initial dv cn=a IS-X",
        "initial dv cn=a ISX\x1b[2J",
    };
    ExpectRefusedOnItsLine(lines);
}

TEST(ServicePolicy, RefusesMoreEntriesThanItsLimit)
{
    std::string text;
    // The inclusive bound writes MaxEntries + 1 lines, and the number in each name keeps the
    // entries distinct.
    for (std::size_t entry = 0; entry <= ServicePolicy::MaxEntries; ++entry)
        text += "initial dv cn=t" + std::to_string(entry) + " ISX\n";
    EXPECT_THROW(ServicePolicy::Parse(text, "policy.conf"), std::runtime_error);
}

TEST(ServicePolicy, ApprovalAndCallbackEntriesNameTheirClientsHostsAndPorts)
{
    const ServicePolicy policy = ServicePolicy::Parse("initial  dv   cn=terminal-01 ISBORDER\n"
                                                      "approve  dv   cn=terminal-01 ISNEW\n"
                                                      "callback dv   cn=terminal-01 https://127.0.0.1\n"
                                                      "callback cvca cn=dv-north    https://dv.example:8443\n",
                                                      "policy.conf");
    const ClientIdentity terminal{"terminal-01", "00"};
    const ClientIdentity other{"terminal-02", "00"};
    const ClientIdentity dv{"dv-north", "00"};
    EXPECT_TRUE(policy.WaitsForOperator(ServiceKind::DV, terminal, "ISNEW"));
    EXPECT_FALSE(policy.WaitsForOperator(ServiceKind::DV, terminal, "ISBORDER"));
    EXPECT_FALSE(policy.AllowsInitial(ServiceKind::DV, terminal, "ISNEW"));
    EXPECT_FALSE(policy.WaitsForOperator(ServiceKind::DV, other, "ISNEW"));
    const struct {
        ServiceKind service;
        const ClientIdentity& client;
        const char* url;
        bool allowed;
    } cases[] = {
        {ServiceKind::DV, terminal, "https://127.0.0.1:40000/dv", true},
        {ServiceKind::DV, terminal, "https://127.0.0.1/dv", true},
        {ServiceKind::DV, terminal, "https://127.0.0.1:40000/cvca", false},
        {ServiceKind::DV, terminal, "https://127.0.0.1:40000/dv/more", false},
        {ServiceKind::DV, terminal, "https://127.0.0.10:40000/dv", false},
        {ServiceKind::DV, terminal, "https://127.0.0.1.example:40000/dv", false},
        {ServiceKind::DV, terminal, "https://x@127.0.0.1:40000/dv", false},
        {ServiceKind::DV, terminal, "http://127.0.0.1:40000/dv", false},
        {ServiceKind::DV, terminal, "", false},
        {ServiceKind::DV, other, "https://127.0.0.1:40000/dv", false},
        {ServiceKind::CVCA, terminal, "https://127.0.0.1:40000/cvca", false},
        {ServiceKind::CVCA, dv, "https://dv.example:8443/cvca", true},
        {ServiceKind::CVCA, dv, "https://dv.example:8444/cvca", false},
        {ServiceKind::CVCA, dv, "https://dv.example/cvca", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.client.commonName + " " + row.url);
        EXPECT_EQ(policy.AllowsCallback(row.service, row.client, row.url), row.allowed);
    }
}

TEST(ServicePolicy, RefusesCallbackEntriesThatNameNoOrigin)
{
    // A callback entry takes an https origin and nothing after it: no path, no mnemonic, and a
    // port neither 0 nor above 65535.
    const char* const lines[] = {
        "callback dv cn=a",
        "callback dv cn=a https://127.0.0.1 ISX",
        "callback dv cn=a http://127.0.0.1",
        "callback dv cn=a https://127.0.0.1/dv",
        "callback dv cn=a https://127.0.0.1:0",
        "callback dv cn=a https://127.0.0.1:99999",
        "callback dv cn=a https://",
        "approve dv cn=a",
        "approve dv cn=a IS-X",
    };
    ExpectRefusedOnItsLine(lines);
}
