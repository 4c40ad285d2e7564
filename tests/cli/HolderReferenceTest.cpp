#include <ctime>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"

namespace {

// A hierarchy continued from a trust point made by OpenPACE's cvc-create, whose holder
// reference carries a five-digit sequence number.
class ForeignTrustPoint : public CliTest {
protected:
    void SetUp() override
    {
        // The base makes the folder that Shell changes into, so it has to run before the first
        // Shell call.
        CliTest::SetUp();
        // The && chain fails as soon as one tool is missing, and a skip in SetUp keeps the test
        // body from running.
        if (Shell("command -v cvc-create && command -v cvc-print && command -v openssl").status != 0)
            GTEST_SKIP() << "OpenPACE or OpenSSL is not installed";
    }

    // CVCA.cvcert and CVCA.pkcs8 with CHR DETESTCV00001, made by cvc-create on the OpenSSL
    // curve with the scheme, imported. The key file names its curve by explicit parameters.
    void ImportForeignCvca(const std::string& curve = "brainpoolP256r1", const std::string& scheme = "ECDSA_SHA_256")
    {
        // genpkey writes PEM; the second command turns it into the unencrypted DER file that
        // cvc-create signs with and that is imported below.
        ASSERT_EQ(Shell("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:" + curve +
                        " -pkeyopt ec_param_enc:explicit -out CVCA.pem && "
                        "openssl pkcs8 -topk8 -nocrypt -in CVCA.pem -outform DER -out CVCA.pkcs8").status,
                  0);
        const Result made = Shell("cvc-create --role=cvca --type=is --read-finger --read-iris --chr=DETESTCV00001 --scheme=" + scheme +
                                  " --expires=" + ExpiresNextYear() + " --sign-with=CVCA.pkcs8 --out-cert=CVCA.cvcert");
        ASSERT_EQ(made.status, 0) << made.err;
        // The certificate goes first, because import-key checks the key against the trust point's
        // certificate.
        for (const char* command : {"cvca import-cert CVCA.cvcert", "cvca import-key CVCA.pkcs8"}) {
            const Result result = Cli(command);
            ASSERT_EQ(result.status, 0) << command << '\n' << result.err;
        }
    }

    // cvc-print's view of a certificate, with the trusted certificates of the folder
    // "trusted" (each named by its CHR).
    Result OpenPacePrint(const std::string& certificate) const
    {
        return Shell("cvc-print --cvc=" + certificate + " --cvc-dir=trusted");
    }

    // chr has to be the certificate's own holder reference, since cvc-print finds an issuer by
    // file name. The folder is made on first use, and a file of the same name is replaced.
    void Trust(const std::string& certificate, const std::string& chr) const
    {
        std::filesystem::create_directories(Path("trusted"));
        std::filesystem::copy_file(Path(certificate), Path("trusted/" + chr),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    static std::string ExpiresNextYear()
    {
        // 365 days in seconds, counted from now and formatted in UTC.
        const std::time_t later = std::time(nullptr) + 365 * 86400;
        // Six digits and the terminator: 1 January 2027 becomes "270101".
        char text[7];
        std::strftime(text, sizeof text, "%y%m%d", std::gmtime(&later));
        return text;
    }
};

TEST_F(ForeignTrustPoint, DvAndIsNameTheImportedHolderReferenceAsTheyAreAndVerifyWithOpenPace)
{
    ImportForeignCvca();
    const Result state = Cli("state");
    EXPECT_NE(state.out.find("DETESTCV00001"), std::string::npos) << state.out;

    const Result dv = Cli("dv generate --out DV");
    ASSERT_EQ(dv.status, 0) << dv.err;
    const Result is = Cli("is generate --out IS");
    ASSERT_EQ(is.status, 0) << is.err;

    Trust("CVCA.cvcert", "DETESTCV00001");
    const Result dvPrint = OpenPacePrint("DV.cvcert");
    // The DV certificate has to name its issuer with all five digits, as imported.
    EXPECT_NE(dvPrint.out.find("DETESTCV00001"), std::string::npos) << dvPrint.out;
    EXPECT_NE(dvPrint.out.find("certificate verified"), std::string::npos) << dvPrint.out << dvPrint.err;
    // The IS certificate is issued by the DV, so cvc-print needs the DV certificate in the folder
    // too before it can verify the chain.
    Trust("DV.cvcert", "DEDVTEST1");
    const Result isPrint = OpenPacePrint("IS.cvcert");
    EXPECT_NE(isPrint.out.find("certificate verified"), std::string::npos) << isPrint.out << isPrint.err;

    // The next trust point keeps the form of the sequence number.
    ASSERT_EQ(Cli("link generate --out LINK").status, 0);
    const auto link = nlohmann::json::parse(Cli("print --json LINK.cvcert").out);
    // 00001 counts up to 00002 at the same width, while the issuer reference stays that of the old
    // trust point, which signs the link.
    EXPECT_EQ(link["chr"], "DETESTCV00002");
    EXPECT_EQ(link["car"], "DETESTCV00001");
    const Result linkPrint = OpenPacePrint("LINK.cvcert");
    EXPECT_NE(linkPrint.out.find("certificate verified"), std::string::npos) << linkPrint.out << linkPrint.err;
}

// On curves the catalogue does not know, every key of the hierarchy lies on the trust
// point's curve, taken from its certificate's explicit parameters.
TEST_F(ForeignTrustPoint, KeysOnACurveOutsideTheCatalogueLieOnTheTrustPointsCurve)
{
    // Each hash is no longer than its curve's field: 224 bits against 239, and 160 against 192.
    const struct {
        const char* curve;
        const char* scheme;
    } cases[] = {{"prime239v1", "ECDSA_SHA_224"}, {"prime192v1", "ECDSA_SHA_1"}};
    for (const auto& trustPoint : cases) {
        SCOPED_TRACE(trustPoint.curve);
        // Both passes share one folder, so settings, keys and certificates of the first must go.
        // The second pattern matches hidden names but not "." or "..". It also unlinks the .stdout
        // and .stderr of this very command, whose result is therefore not used.
        Shell("rm -rf ./* ./.[a-z]* trusted");
        ImportForeignCvca(trustPoint.curve, trustPoint.scheme);
        for (const char* command : {"dv generate --out DV", "is generate --out IS"}) {
            const Result result = Cli(command);
            ASSERT_EQ(result.status, 0) << command << '\n' << result.err;
        }
        // A request made elsewhere from the trust point's certificate alone, and its certificate.
        ASSERT_EQ(Shell("mkdir elsewhere && cd elsewhere && '" KESTRUM_CLI "' cvca import-cert ../CVCA.cvcert && '" KESTRUM_CLI
                        "' dv request --mnemonic REQUEST --out REQ").status,
                  0);
        // The request comes from a subfolder with settings of its own, where only the certificate
        // was imported and no CVCA key. The shell fills in the dates, from today in UTC to 30 days
        // later, which lies within the trust point's year.
        const Result issued = Cli("dv from-request elsewhere/REQ_Req.cvcert --yes --out FROMREQ.cvcert "
                                  "--effective $(date -u +%F) --expiry $(date -u -d +30days +%F)");
        ASSERT_EQ(issued.status, 0) << issued.err;
        const Result link = Cli("link generate --out LINK");
        ASSERT_EQ(link.status, 0) << link.err;

        Trust("CVCA.cvcert", "DETESTCV00001");
        Trust("DV.cvcert", "DEDVTEST1");
        // IS.cvcert is checked through the DV, the other three directly against the trust point.
        for (const char* certificate : {"DV.cvcert", "IS.cvcert", "FROMREQ.cvcert", "LINK.cvcert"}) {
            const Result print = OpenPacePrint(certificate);
            EXPECT_NE(print.out.find("certificate verified"), std::string::npos) << certificate << '\n' << print.out << print.err;
        }
        // The link keeps the trust point's curve.
        const auto cvcaKey = nlohmann::json::parse(Cli("print --json CVCA.cvcert").out)["publicKey"];
        const auto linkKey = nlohmann::json::parse(Cli("print --json LINK.cvcert").out)["publicKey"];
        // This text stands in place of a curve name, so it cannot tell two such curves apart; the
        // size is compared with the trust point's as well.
        EXPECT_EQ(linkKey["curve"], "not in the catalogue");
        EXPECT_EQ(linkKey["bits"], cvcaKey["bits"]);
    }
}

// Settings whose key size names another curve than the trust point's certificate: the new
// key's point does not lie on the issuer's curve, and nothing is written.
TEST_F(ForeignTrustPoint, AKeyOffTheIssuersCurveIsNeverIssued)
{
    ImportForeignCvca("prime239v1", "ECDSA_SHA_224");
    // sed also succeeds when no line matches, so it is the refusal below that shows the setting
    // was changed.
    ASSERT_EQ(Shell("sed -i 's/^CVCAKeySize = .*/CVCAKeySize = Brainpool P224R1/' halvern.conf").status, 0);
    const Result result = Cli("dv generate --out DV");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("the new certificate's public point does not lie on its issuer's curve"), std::string::npos)
        << result.err;
    EXPECT_FALSE(Exists("DV.cvcert"));
    EXPECT_FALSE(Exists("DV.pkcs8"));
}

using HolderReferences = CliTest;

struct Refusal {
    const char* command;
    const char* reason; // on standard error, after the operation's message
};

TEST_F(HolderReferences, BrokenPartsAreRefusedWithTheirReasonAndNothingIsWritten)
{
    MakeCvca();
    // The first and third values are one character over their limits, 10 against 9 and 6 against
    // 5. In the last, the shell's printf turns \033 into an escape character before the program
    // sees it.
    const Refusal refusals[] = {
        {"dv generate --mnemonic TENCHARSXY --out ISSUED", "The mnemonic has 10 characters, not 1 to 9."},
        {"dv generate --mnemonic '' --out ISSUED", "The mnemonic is empty."},
        {"dv request --serial 123456 --out ISSUED", "The sequence number has 6 characters, not 1 to 5."},
        {"dv generate --mnemonic \"$(printf 'IS\\033')\" --out ISSUED", "control character"},
    };
    for (const Refusal& refusal : refusals) {
        const Result result = Cli(refusal.command);
        EXPECT_EQ(result.status, 1) << refusal.command << '\n' << result.err;
        EXPECT_NE(result.err.find("Could not generate"), std::string::npos) << refusal.command << '\n' << result.err;
        EXPECT_NE(result.err.find(refusal.reason), std::string::npos) << refusal.command << '\n' << result.err;
        // generate and request name their output differently, so all three possible files are
        // checked after each command.
        EXPECT_FALSE(Exists("ISSUED.cvcert")) << refusal.command;
        EXPECT_FALSE(Exists("ISSUED.pkcs8")) << refusal.command;
        EXPECT_FALSE(Exists("ISSUED_Req.cvcert")) << refusal.command;
    }
}

// A sequence number typed with leading zeros keeps them, in the certificate and in the
// next proposal.
TEST_F(HolderReferences, ASequenceNumberKeepsItsForm)
{
    MakeCvca();
    // The dates lie within the validity MakeCvca gives the trust point, 2026-01-01 to 2028-12-31.
    ASSERT_EQ(Cli("dv generate --serial 00007 --effective 2026-02-01 --expiry 2026-06-01 --out DV").status, 0);
    EXPECT_EQ(nlohmann::json::parse(Cli("print --json DV.cvcert").out)["chr"], "DEDVTEST00007");
    const auto state = nlohmann::json::parse(Cli("state --json").out);
    // The proposal counts 00007 up to 00008; handled as a plain number it would lose its zeros.
    EXPECT_EQ(state["nextDv"]["holderReference"], "DEDVTEST00008");
    EXPECT_EQ(state["dv"]["holderReference"], "DEDVTEST00007");
}

TEST_F(HolderReferences, AnyIsoCountryCodeMakesATrustPoint)
{
    for (const char* country : {"SE", "GB", "JP"}) {
        // Each in place of the one before.
        const Result result = Cli(std::string("cvca generate --country ") + country + " --out " + country + " --yes");
        EXPECT_EQ(result.status, 0) << country << '\n' << result.err;
        EXPECT_TRUE(Exists(std::string(country) + ".cvcert")) << country;
    }
    EXPECT_NE(Cli("cvca generate --country XX --out XX").status, 0);
}

TEST_F(HolderReferences, KeysThatAreNotTheCertificatesAreRefused)
{
    MakeCvca();
    ASSERT_EQ(Cli("cvca generate --effective 2026-01-01 --expiry 2028-12-31 --out OTHER --yes").status, 0);
    ASSERT_EQ(Cli("cvca import-cert CVCA.cvcert").status, 0);
    std::ofstream(Path("random.pkcs8"), std::ios::binary) << "random bytes";
    const Refusal refusals[] = {
        {"cvca import-key missing.pkcs8", "is no readable RSA or EC private key"},
        {"cvca import-key random.pkcs8", "is no readable RSA or EC private key"},
        {"cvca import-key .", "is no readable RSA or EC private key"},
        {"cvca import-key OTHER.pkcs8", "does not belong to DECVCATEST1"},
    };
    for (const Refusal& refusal : refusals) {
        const Result result = Cli(refusal.command);
        EXPECT_EQ(result.status, 1) << refusal.command << '\n' << result.err;
        EXPECT_NE(result.err.find(refusal.reason), std::string::npos) << refusal.command << '\n' << result.err;
    }
    // Importing the certificate dropped the key of the other trust point; its own key is taken.
    EXPECT_EQ(Cli("cvca import-key CVCA.pkcs8").status, 0);
    EXPECT_EQ(Cli("dv generate --out DV").status, 0);
    const std::string dvDay = nlohmann::json::parse(Cli("print --json DV.cvcert").out)["effective"];
    EXPECT_EQ(Cli("verify --at " + dvDay + " CVCA.cvcert DV.cvcert").status, 0);
}

} // namespace
