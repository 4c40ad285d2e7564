#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"

namespace {

class Verify : public CliTest {
protected:
    // CVCA, then the commands, each of which must succeed.
    void Build(std::initializer_list<const char*> commands)
    {
        MakeCvca();
        for (const char* command : commands) {
            const Result result = Cli(command);
            ASSERT_EQ(result.status, 0) << command << '\n' << result.err;
        }
    }

    void ExpectFinding(const std::string& chain, const std::string& finding)
    {
        const Result result = Cli("verify " + chain);
        EXPECT_EQ(result.status, 1) << chain << '\n' << result.out;
        EXPECT_NE(result.out.find(finding), std::string::npos) << chain << '\n' << result.out;
        EXPECT_NE(result.out.find("chain INVALID"), std::string::npos) << result.out;
    }
};

TEST_F(Verify, AChangedSignatureDoesNotVerify)
{
    Build({"dv generate --out DV", "is generate --out IS"});
    std::string bytes = Read(Path("IS.cvcert"));
    bytes.back() = static_cast<char>(bytes.back() ^ 0x01);
    std::ofstream(Path("BAD.cvcert"), std::ios::binary) << bytes;
    ExpectFinding("CVCA.cvcert DV.cvcert BAD.cvcert", "error: the signature does not verify");
    EXPECT_EQ(Cli("verify CVCA.cvcert DV.cvcert IS.cvcert").status, 0);
}

TEST_F(Verify, ACertificateOfAnotherIssuerHasTheWrongCar)
{
    Build({"dv generate --serial 1 --out DV1", "dv generate --serial 2 --out DV2", "is generate --out IS"});
    ExpectFinding("CVCA.cvcert DV1.cvcert IS.cvcert", "error: the CAR DEDVTEST2 is not the issuer's CHR DEDVTEST1");
    ExpectFinding("CVCA.cvcert DV1.cvcert IS.cvcert", "error: the signature does not verify");
    EXPECT_EQ(Cli("verify CVCA.cvcert DV2.cvcert IS.cvcert").status, 0);
}

TEST_F(Verify, ADvValidBeyondItsCvcaIsAnError)
{
    // No date rule applies to a certificate issued from a request.
    Build({"dv request --out REQ", "dv from-request REQ_Req.cvcert --yes --expiry 2030-01-01 --out LONG.cvcert"});
    ExpectFinding("CVCA.cvcert LONG.cvcert", "error: the validity exceeds the issuer's: expiry 2030-01-01 after 2028-12-31");
    const auto result = nlohmann::json::parse(Cli("verify --json CVCA.cvcert LONG.cvcert").out);
    EXPECT_EQ(result["certificates"][1]["signature"], "VALID");
}

TEST_F(Verify, AnIsWithRightsItsDvLacksIsAnError)
{
    Build({"dv generate --no-dg3 --out DV", "is generate --dg3 --dg4 --out IS"});
    ExpectFinding("CVCA.cvcert DV.cvcert IS.cvcert", "error: the right to read data group 3 is not held by the issuer");
}

TEST_F(Verify, RolesComeInTheOrderOfTheHierarchy)
{
    Build({"dv generate --out DV", "is generate --out IS"});
    ExpectFinding("DV.cvcert IS.cvcert", "error: the chain does not begin with a CVCA certificate");
    ExpectFinding("CVCA.cvcert IS.cvcert", "error: the role IS cannot follow the role CVCA");
    ExpectFinding("CVCA.cvcert DV.cvcert DV.cvcert", "error: the role DV (domestic) cannot follow the role DV (domestic)");
}

TEST_F(Verify, LinkCertificatesLeadToTheNewTrustPoint)
{
    // The link keeps algorithm and curve and, in the older form, its key is a bare point;
    // the DV below it is checked with the first CVCA's domain parameters.
    Build({"link generate --domain-parameters when-key-changes --out LINK", "dv generate --out DV",
           "is generate --out IS"});
    const auto link = nlohmann::json::parse(Cli("print --json LINK.cvcert").out);
    EXPECT_EQ(link["publicKey"]["domainParameters"], false);
    EXPECT_EQ(link["car"], "DECVCATEST1");
    EXPECT_EQ(link["chr"], "DECVCATEST2");

    Result result = Cli("verify CVCA.cvcert LINK.cvcert DV.cvcert IS.cvcert");
    EXPECT_EQ(result.status, 0) << result.out;
    result = Cli("verify --dir . IS.cvcert");
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_NE(result.out.find("2 DECVCATEST2 CVCA"), std::string::npos) << result.out;
    // Without the link, the DV names an issuer that is missing.
    ASSERT_EQ(Shell("mkdir part && cp CVCA.cvcert DV.cvcert part/").status, 0);
    result = Cli("verify --dir part part/DV.cvcert");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("no certificate with the CHR DECVCATEST2"), std::string::npos) << result.err;
}

TEST_F(Verify, CertificatesOfOpenPace)
{
    const std::string data = KESTRUM_TEST_DATA "/openpace/";
    for (const char* kind : {"ec", "rsa"}) {
        const Result result = Cli("verify " + data + kind + "_cvca.cvcert " + data + kind + "_dv.cvcert");
        EXPECT_EQ(result.status, 0) << kind << '\n' << result.out;
    }
}

} // namespace
