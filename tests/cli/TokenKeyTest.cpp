/*
 * Runs the issuing commands with private keys held on a SoftHSM2 token instead of in .pkcs8 files.
 * SetUp makes a fresh token and the PIN files, MakeCvcaOnToken issues the root most tests need,
 * and Run adds the PIN to a command and expects it to succeed. Results are checked from three
 * sides: which files appeared in the folder, what state reports, and whether OpenPACE verifies the
 * certificates. The refusal tests compare the folder before and after a failing command to show
 * that nothing was written.
 */
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"
#include "support/SoftHsmToken.h"

namespace {

// The space is deliberate work for the callers: the label needs quotes in a command and becomes
// %20 in a PKCS #11 URI.
const char* const Label = "Kestrum CA";

// kestrum-cli with its keys on a throw-away SoftHSM2 token, reached through the default
// module (p11-kit's proxy, where Debian's softhsm2 registers itself), the PIN in a file.
class TokenKeys : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        // Skipping in SetUp keeps the test body from running, so the tests can rely on both tools
        // and on the token.
        if (Shell("command -v softhsm2-util && command -v cvc-print").status != 0)
            GTEST_SKIP() << "SoftHSM2 or OpenPACE is not installed";
        MakeToken(Label, "ALL");
        // The PIN file ends in a line break, which must not be taken as part of the PIN.
        WriteFile("pin.txt", std::string(SoftHsmToken::UserPin) + "\n");
        WriteFile("wrong-pin.txt", "0000-wrong\n");
    }

    // Also replaces an earlier token: the new one is constructed before the assignment destroys
    // the old one. The second argument lists the mechanisms the token offers, or "ALL".
    void MakeToken(const std::string& label, const std::string& mechanisms)
    {
        m_token = std::make_unique<SoftHsmToken>(label, mechanisms);
        ASSERT_TRUE(m_token->Ready());
    }

    void WriteFile(const std::string& name, const std::string& text) const
    {
        std::ofstream(Path(name)) << text;
    }

    // A page command with the token's PIN from pin.txt; asserts success.
    void Run(const std::string& arguments) const
    {
        // The assertion returns from Run and not from the calling test, whose later checks still
        // run after a failure.
        const Result result = Cli(arguments + " --pin-file pin.txt");
        ASSERT_EQ(result.status, 0) << arguments << '\n' << result.err;
    }

    // The local day offset days from today, YYYY-MM-DD: OpenPACE checks validity now.
    static std::string Day(int offset)
    {
        // The largest offset used here is 3 * 365 = 1095 days, or 94,608,000 seconds, which fits
        // in an int.
        const std::time_t moment = std::time(nullptr) + offset * 86400;
        std::tm local{};
        localtime_r(&moment, &local);
        // Ten characters for a date such as 2027-01-31 and one for the terminating null.
        char text[11];
        std::strftime(text, sizeof text, "%Y-%m-%d", &local);
        return text;
    }

    // Valid from yesterday for three years, so that a link certificate can start today.
    void MakeCvcaOnToken() const
    {
        Run("cvca generate --algorithm 'ECDSA SHA-256' --key-size 'Brainpool P256R1' --token '" + std::string(Label) +
            "' --effective " + Day(-1) + " --expiry " + Day(3 * 365) + " --out CVCA");
    }

    std::vector<std::string> FilesEndingIn(const std::string& suffix) const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
            const std::string name = entry.path().filename().string();
            // The length is compared first because the subtraction is unsigned and would wrap for
            // a name shorter than the suffix. For "DV.pkcs8" and ".pkcs8" the comparison starts at
            // 8 - 6 = 2.
            if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                found.push_back(name);
        }
        return found;
    }

    // The folder's files but its lock, which an operation leaves whether it writes or not.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir))
            if (entry.path().filename() != "halvern.lock")
                names.push_back(entry.path().filename().string());
        // A directory is read in no particular order, so the names are sorted to make two listings
        // comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    // cvc-print checks the certificate with the certificates of the folder "trusted".
    void ExpectOpenPaceVerifies(const std::string& certificate) const
    {
        // The verdict is taken from the printed text, not from the exit status.
        const Result print = Shell("cvc-print --cvc=" + certificate + " --cvc-dir=trusted");
        EXPECT_NE(print.out.find("certificate verified"), std::string::npos) << certificate << '\n'
                                                                             << print.out << print.err;
    }

    // Puts a certificate into the folder cvc-print searches, under its holder reference as the
    // file name, since that is how an issuer is looked up. A certificate trusted before under the
    // same name is replaced.
    void Trust(const std::string& certificate, const std::string& chr) const
    {
        std::filesystem::create_directories(Path("trusted"));
        std::filesystem::copy_file(Path(certificate), Path("trusted/" + chr),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    nlohmann::json State() const { return nlohmann::json::parse(Cli("state --json").out); }

    // Holds the token for the length of a test; it stays null when SetUp skips.
    std::unique_ptr<SoftHsmToken> m_token;
};

TEST_F(TokenKeys, WholeHierarchyOnTheTokenWritesNoPrivateKeyFileAndVerifiesWithOpenPace)
{
    MakeCvcaOnToken();
    // The link starts today and ends after two years, inside the CVCA's own period of yesterday to
    // three years.
    Run("link generate --token '" + std::string(Label) + "' --effective " + Day(0) + " --expiry " + Day(2 * 365) +
        " --out LINK");
    Run("dv generate --mnemonic DVTEST --serial 1 --dg3 --dg4 --token '" + std::string(Label) + "' --out DV");
    Run("is generate --mnemonic ISTEST --serial 1 --token '" + std::string(Label) + "' --out IS");

    // No private key may have reached the disk, while the public keys are still written as files.
    EXPECT_TRUE(FilesEndingIn(".pkcs8").empty());
    for (const char* pub : {"CVCA.pub", "LINK.pub", "DV.pub", "IS.pub"})
        EXPECT_TRUE(Exists(pub)) << pub;

    const nlohmann::json state = State();
    for (const char* holder : {"cvca", "dv", "is"}) {
        EXPECT_TRUE(state[holder]["keyOnToken"].get<bool>()) << holder;
        // The state names a key by its URI in place of a file path, with the space of the label
        // encoded as %20.
        EXPECT_EQ(state[holder]["privateKeyFile"].get<std::string>().rfind("pkcs11:token=Kestrum%20CA;object=", 0), 0u)
            << state[holder];
    }

    // Trust grows one step at a time along the chain. The link is checked with the first CVCA; the
    // DV was issued after the link and so needs DECVCATEST2; the IS needs the DV. Each certificate
    // joins the folder after it has been checked itself, except the root.
    Trust("CVCA.cvcert", "DECVCATEST1");
    ExpectOpenPaceVerifies("LINK.cvcert");
    Trust("LINK.cvcert", "DECVCATEST2");
    ExpectOpenPaceVerifies("DV.cvcert");
    Trust("DV.cvcert", "DEDVTEST1");
    ExpectOpenPaceVerifies("IS.cvcert");
    const Result ours = Cli("verify CVCA.cvcert LINK.cvcert DV.cvcert IS.cvcert");
    EXPECT_EQ(ours.status, 0) << ours.out << ours.err;
}

TEST_F(TokenKeys, RequestsAndCertificatesFromRequestsSignOnTheToken)
{
    MakeCvcaOnToken();
    Run("dv generate --mnemonic DVTEST --serial 1 --token '" + std::string(Label) + "' --out DV");
    // The DV's next key, authenticated with the DV's current key on the token.
    Run("dv request --mnemonic DVTEST --serial 2 --token '" + std::string(Label) + "' --out NEXT");
    // The previous certificate supplies the public key for the outer signature, while the inner
    // one is made with the new key in the request. The CVCA's key on the token signs the result,
    // hence the PIN.
    const Result issued = Cli("dv from-request NEXT_Req.cvcert --previous DV.cvcert --yes --out NEXT.cvcert "
                              "--effective " + Day(0) + " --expiry " + Day(60) + " --pin-file pin.txt");
    ASSERT_EQ(issued.status, 0) << issued.err;
    EXPECT_NE(issued.err.find("Inner Sign::VALID"), std::string::npos) << issued.err;
    EXPECT_NE(issued.err.find("Outer Sign::VALID"), std::string::npos) << issued.err;

    EXPECT_TRUE(FilesEndingIn(".pkcs8").empty());
    EXPECT_TRUE(Exists("NEXT.pub"));
    // No link was made in this test, so the first CVCA is the direct issuer and the one
    // certificate needed.
    Trust("CVCA.cvcert", "DECVCATEST1");
    ExpectOpenPaceVerifies("NEXT.cvcert");
    // OpenPACE reads no authenticated request; our own print checks both signatures.
    const Result print = Cli("print NEXT_Req.cvcert --issuer DV.cvcert");
    EXPECT_EQ(print.status, 0) << print.out << print.err;
}

TEST_F(TokenKeys, KeyOnTheTokenIsImportedByItsUri)
{
    MakeCvcaOnToken();
    // The key on the token carries the holder reference of its certificate as its object label.
    const std::string uri = "pkcs11:token=Kestrum%20CA;object=DECVCATEST1";
    Run("cvca import-key '" + uri + "'");
    EXPECT_EQ(State()["cvca"]["privateKeyFile"], uri);
    // Without --token the DV's new key goes into a file, but the signature still comes from the
    // CVCA's key on the token. So DV.pkcs8 is the one private key file expected.
    Run("dv generate --out DV");
    EXPECT_EQ(FilesEndingIn(".pkcs8"), std::vector<std::string>{"DV.pkcs8"});
}

// A command that must fail, with the name used in failure reports and the message expected in the
// error output.
struct Refusal {
    const char* name;
    const char* arguments;
    const char* message;
};

// Each refusal of the token comes with its reason and before any file is written.
TEST_F(TokenKeys, TokenRefusalsAreReportedBeforeAnyFileIsWritten)
{
    MakeCvcaOnToken();
    // This key exists and can be found, so importing it gets as far as the check whether it may
    // sign.
    ASSERT_EQ(m_token->MakeKeyThatCannotSign("NOSIGN"), CKR_OK);
    // The cases without --token still need the token, because the CVCA's key there signs the DV.
    // The "key exists" case aims the new DV key at the label of the CVCA's own key, which must not
    // be overwritten.
    const Refusal refusals[] = {
        {"wrong PIN", "dv generate --out DV --pin-file wrong-pin.txt", "The PIN of token Kestrum CA is wrong"},
        {"wrong PIN, new key", "dv generate --out DV --token 'Kestrum CA' --pin-file wrong-pin.txt",
         "The PIN of token Kestrum CA is wrong"},
        {"absent token", "dv generate --out DV --token 'Absent Token' --pin-file pin.txt",
         "The token Absent Token is not present"},
        {"object not found", "cvca import-key 'pkcs11:token=Kestrum%20CA;object=NOPE' --pin-file pin.txt",
         "The token Kestrum CA holds no key NOPE"},
        {"key without CKA_SIGN", "cvca import-key 'pkcs11:token=Kestrum%20CA;object=NOSIGN' --pin-file pin.txt",
         "The key NOSIGN on token Kestrum CA is not allowed to sign"},
        {"key exists", "dv generate --out DV --key-uri 'pkcs11:token=Kestrum%20CA;object=DECVCATEST1' --pin-file pin.txt",
         "The token Kestrum CA already holds a key DECVCATEST1"},
        {"no PIN", "dv generate --out DV", "No PIN was given for token Kestrum CA"},
    };
    // Taken after the CVCA was made, so any difference comes from a refused command.
    const std::vector<std::string> before = Entries();
    for (const Refusal& refusal : refusals) {
        // Cli is used rather than Run, since the PIN file is part of each case and one case has
        // none.
        const Result result = Cli(refusal.arguments);
        EXPECT_EQ(result.status, 1) << refusal.name;
        EXPECT_NE(result.err.find(refusal.message), std::string::npos) << refusal.name << '\n' << result.err;
        // The PIN must not show up in an error message.
        EXPECT_EQ(result.err.find(SoftHsmToken::UserPin), std::string::npos) << refusal.name;
        EXPECT_EQ(Entries(), before) << refusal.name;
    }
}

TEST_F(TokenKeys, TokenWithoutTheSigningMechanismRefusesBeforeMakingAKey)
{
    // This token can generate EC keys but not sign with them. Generating would therefore succeed,
    // and the refusal has to come from a check of the signing mechanism made beforehand.
    MakeToken("No ECDSA", "CKM_EC_KEY_PAIR_GEN,CKM_RSA_PKCS_KEY_PAIR_GEN,CKM_RSA_PKCS");
    const std::vector<std::string> before = Entries();
    const Result result = Cli("cvca generate --algorithm 'ECDSA SHA-256' --key-size 'Brainpool P256R1' "
                              "--token 'No ECDSA' --out CVCA --pin-file pin.txt");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("The token No ECDSA does not support the mechanism CKM_ECDSA"), std::string::npos)
        << result.err;
    EXPECT_EQ(Entries(), before);
    // The same token does offer RSA key generation and signing, so the refusal concerned the
    // mechanism and not the token as a whole.
    Run("cvca generate --algorithm 'RSA v1.5 SHA-256' --key-size 2048 --token 'No ECDSA' --out CVCA");
    EXPECT_TRUE(FilesEndingIn(".pkcs8").empty());
}

} // namespace
