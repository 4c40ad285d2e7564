#include <string>

#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"

namespace {

using IssuerRules = CliTest;

// A certificate never grants a right its issuer does not hold.
TEST_F(IssuerRules, RightsBeyondTheIssuersAreRefused)
{
    ASSERT_EQ(Cli("cvca generate --no-dg3 --no-dg4 --effective 2026-01-01 --expiry 2028-12-31 --out CVCA").status, 0);
    Result result = Cli("dv generate --dg3 --no-dg4 --effective 2026-02-01 --expiry 2026-06-01 --out DV");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("The right to read data group 3 is not held by the issuer (DECVCATEST1)."),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(Exists("DV.cvcert"));
    EXPECT_FALSE(Exists("DV.pkcs8"));
    result = Cli("dv generate --no-dg3 --no-dg4 --effective 2026-02-01 --expiry 2026-06-01 --out DV");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Cli("verify --at 2026-03-01 CVCA.cvcert DV.cvcert").status, 0);
}

// A request is issued only for a key of the trust point's algorithm and curve and under a
// holder reference not in use; each refusal names the cause and writes nothing.
TEST_F(IssuerRules, RequestsMustFitTheTrustPoint)
{
    MakeCvca();
    struct Case {
        const char* maker; // makes OTHER_Req.cvcert in the folder "other"
        const char* refusal;
    };
    const Case cases[] = {
        {"cvca generate --algorithm 'ECDSA SHA-256' --key-size 'Brainpool P320R1' --out CVCA && '" KESTRUM_CLI
         "' dv request --out OTHER",
         "The request's key lies on Brainpool P320R1, the trust point's key on Brainpool P256R1."},
        {"cvca generate --algorithm 'ECDSA SHA-256' --key-size 'Brainpool P320R1' --out CVCA && '" KESTRUM_CLI
         "' dv request --request-form legacy --out OTHER",
         "The request's key does not lie on the trust point's curve Brainpool P256R1."},
        {"cvca generate --algorithm 'ECDSA SHA-384' --key-size 'Brainpool P384R1' --out CVCA && '" KESTRUM_CLI
         "' dv request --out OTHER",
         "The request's key uses ECDSA SHA-384, the trust point's key ECDSA SHA-256."},
        {"cvca generate --algorithm 'RSA v1.5 SHA-256' --key-size 2048 --out CVCA && '" KESTRUM_CLI
         "' dv request --out OTHER",
         "key type"},
        {"cvca generate --algorithm 'ECDSA SHA-256' --key-size 'Brainpool P256R1' --out CVCA && '" KESTRUM_CLI
         "' dv request --mnemonic CVCATEST --out OTHER",
         "The holder reference DECVCATEST1 is that of an issuer in this hierarchy."},
    };
    for (const Case& c : cases) {
        Shell("rm -rf other && mkdir other && cd other && '" KESTRUM_CLI "' " + std::string(c.maker));
        ASSERT_TRUE(Exists("other/OTHER_Req.cvcert")) << c.maker;
        const Result result = Cli("dv from-request other/OTHER_Req.cvcert --yes --out ISSUED.cvcert");
        EXPECT_EQ(result.status, 1) << c.maker;
        EXPECT_NE(result.err.find(c.refusal), std::string::npos) << c.maker << '\n' << result.err;
        EXPECT_FALSE(Exists("ISSUED.cvcert")) << c.maker;
        // The register keeps the refused request with its reason.
        const std::string chr = nlohmann::json::parse(Cli("print --json other/OTHER_Req.cvcert").out)["chr"];
        const Result entry = Cli("register show " + chr);
        EXPECT_NE(entry.out.find("other/OTHER_Req.cvcert: "), std::string::npos) << entry.out;
        EXPECT_NE(entry.out.find(", refused, "), std::string::npos) << c.maker << '\n' << entry.out;
    }
}

// After a certificate for a received request, the page holds no key of ours for it: the
// next page cannot sign with the key of another holder.
TEST_F(IssuerRules, NoKeySignsForTheHolderOfARequest)
{
    MakeCvca();
    ASSERT_EQ(Cli("dv generate --effective 2026-02-01 --expiry 2026-06-01 --out DV").status, 0);
    Shell("mkdir other && cd other && '" KESTRUM_CLI "' cvca generate --algorithm 'ECDSA SHA-256' --key-size "
          "'Brainpool P256R1' --out CVCA && '" KESTRUM_CLI "' dv request --serial 5 --out OTHER");
    ASSERT_EQ(Cli("dv from-request other/OTHER_Req.cvcert --yes --out DV5.cvcert").status, 0);
    const auto state = nlohmann::json::parse(Cli("state --json").out);
    EXPECT_EQ(state["dv"]["privateKeyFile"], "");
    const Result result = Cli("is generate --out IS");
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(Exists("IS.cvcert"));
}

// The CVCA page takes a self-signed CVCA certificate or a link from the current trust
// point; any other certificate is refused with its reason.
TEST_F(IssuerRules, TheTrustPointPageTakesTrustPointsAndTheirLinks)
{
    MakeCvca();
    ASSERT_EQ(Cli("dv generate --effective 2026-02-01 --expiry 2026-06-01 --out DV").status, 0);
    ASSERT_EQ(Cli("link generate --domain-parameters when-key-changes --effective 2027-01-01 --out LINK").status, 0);

    Shell("mkdir fresh");
    struct Case {
        const char* folder;
        const char* command;
        const char* refusal; // nothing: taken
    };
    const Case cases[] = {
        {"fresh", "cvca import-cert ../DV.cvcert", "has the role DV (domestic), not CVCA"},
        {"fresh", "cvca import-cert ../LINK.cvcert", "continues DECVCATEST1, whose certificate is not known here"},
        {"fresh", "cvca import-cert ../CVCA.cvcert", nullptr},
        {"fresh", "cvca import-cert ../LINK.cvcert", nullptr},
    };
    for (const Case& c : cases) {
        const Result result = Shell(std::string("cd ") + c.folder + " && '" KESTRUM_CLI "' " + c.command);
        EXPECT_EQ(result.status, c.refusal ? 1 : 0) << c.command << '\n' << result.err;
        if (c.refusal)
            EXPECT_NE(result.err.find(c.refusal), std::string::npos) << c.command << '\n' << result.err;
    }
    const auto state = nlohmann::json::parse(Shell("cd fresh && '" KESTRUM_CLI "' state --json").out);
    EXPECT_EQ(state["cvca"]["holderReference"], "DECVCATEST2");
    EXPECT_EQ(state["cvca"]["keySize"], "Brainpool P256R1");
}

} // namespace
