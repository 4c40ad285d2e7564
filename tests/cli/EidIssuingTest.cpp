// AT and ST hierarchies issued on the command line and checked by OpenPACE's cvc-print:
// the chains verify, cvc-print names the type and the rights, reads the extensions and
// the certificate description written beside the terminal's certificate; OpenSSL hashes
// the description and the sector keys as the certificate does.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CliRunner.h"

namespace {

struct EidCase {
    const char* name;
    const char* type;
    const char* typeText;        // how cvc-print names the type
    const char* dvOptions;       // the rights the DV is denied
    const char* terminalOptions; // the terminal's further rights denied
    std::vector<std::string> granted; // terminal rights that state and the register name
    std::vector<std::string> denied;  // terminal rights they do not name
    std::vector<std::string> printedRights; // how cvc-print names some of the terminal's rights
    const char* terms; // the terms of usage of the description; nullptr: none
    bool sector;
};

// The terms of usage and the names cvc-create's description of the AT fixture holds.
const char* const DescriptionOptions = " --issuer-name 'Test Issuer' --issuer-url "
                                       "https://issuer.example --subject-name 'Test Subject' --subject-url "
                                       "https://subject.example";
const char* const SectorOptions = " --sector-key sector1.bin --sector-key sector2.bin";

const EidCase EidCases[] = {
    {"AtPlain", "AT", "Authentication terminal", "--no-write-dg21 --no-pin-management", "--no-read-dg3",
     {"verify-age", "read-dg1", "write-dg17"}, {"write-dg21", "pin-management", "read-dg3"},
     {"Age Verification", "Read DG 1 (Document Type)"}, nullptr, false},
    {"AtDescription", "AT", "Authentication terminal", "", "", {"pin-management", "write-dg21"}, {},
     {"Write DG 17 (Normal Place of Residence)"}, "terms.txt", false},
    {"AtSector", "AT", "Authentication terminal", "", "", {"rid"}, {}, {"Age Verification"}, nullptr, true},
    {"AtDescriptionAndSector", "AT", "Authentication terminal", "--no-verify-age", "", {"read-dg21"}, {"verify-age"},
     {"Read DG 1 (Document Type)"}, "terms.html", true},
    {"StPlain", "ST", "Signature terminal", "", "--no-gen-qualified-sig", {"gen-sig"}, {"gen-qualified-sig"},
     {"Generate electronic signature"}, nullptr, false},
    {"StDescription", "ST", "Signature terminal", "--no-gen-sig", "", {"gen-qualified-sig"}, {"gen-sig"},
     {"Generate qualified electronic signature"}, "terms.pdf", false},
};

bool Contains(const nlohmann::json& list, const std::string& item)
{
    for (const auto& entry : list) {
        if (entry == item)
            return true;
    }
    return false;
}

class EidIssuing : public CliTest, public ::testing::WithParamInterface<EidCase> {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        if (Shell("command -v cvc-print && command -v openssl").status != 0)
            GTEST_SKIP() << "OpenPACE or OpenSSL is not installed";
    }

    // A new brainpoolP256r1 public key made by OpenSSL, as X.509 SubjectPublicKeyInfo DER.
    void WriteSectorKey(const std::string& name) const
    {
        const Result made = Shell("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:brainpoolP256r1 -out " + name +
                                  ".pem && openssl pkey -in " + name + ".pem -pubout -outform DER -out " + name);
        ASSERT_EQ(made.status, 0) << made.err;
    }

    void Issue(const std::string& command) const
    {
        const Result result = Cli(command);
        ASSERT_EQ(result.status, 0) << command << '\n' << result.err;
    }

    void Trust(const std::string& certificate, const std::string& chr) const
    {
        std::filesystem::create_directories(Path("trusted"));
        std::filesystem::copy_file(Path(certificate), Path("trusted/" + chr));
    }

    // OpenSSL's SHA-256 of a file in upper-case hexadecimal.
    std::string Sha256(const std::string& file) const
    {
        std::string hash = Shell("openssl dgst -sha256 -r " + file).out.substr(0, 64);
        std::transform(hash.begin(), hash.end(), hash.begin(), [](unsigned char c) { return std::toupper(c); });
        return hash;
    }

    // cvc-print's view of a certificate checked against the trusted folder.
    Result OpenPacePrint(const std::string& arguments) const
    {
        return Shell("cvc-print --cvc-dir=trusted " + arguments);
    }
};

TEST_P(EidIssuing, ChainsVerifyWithOpenPaceWithTheirRightsAndExtensions)
{
    const EidCase& c = GetParam();
    WriteText(Path("terms.txt"), "Terms of usage for the test terminal.\n");
    WriteText(Path("terms.html"), "<p>Terms of usage for the test terminal.</p>\n");
    WriteText(Path("terms.pdf"), "%PDF-1.4 terms of usage\n");
    const bool description = c.terms != nullptr;
    WriteSectorKey("sector1.bin");
    WriteSectorKey("sector2.bin");
    Issue(std::string("cvca generate --type ") + c.type +
          " --algorithm 'ECDSA SHA-256' --key-size 'Brainpool P256R1' --out CVCA");
    Issue(std::string("dv generate --out DV ") + c.dvOptions);
    // The terminal page proposes every right of the type: the terminal is denied what its
    // DV is denied, and more.
    std::string terminal = std::string("is generate --out TERM ") + c.dvOptions + " " + c.terminalOptions;
    if (description)
        terminal += std::string(" --cert-desc ") + c.terms + DescriptionOptions;
    if (c.sector)
        terminal += SectorOptions;
    Issue(terminal);
    EXPECT_EQ(Exists("TERM.desc"), description);

    Trust("CVCA.cvcert", "DECVCATEST1");
    Trust("DV.cvcert", "DEDVTEST1");
    for (const char* certificate : {"CVCA.cvcert", "DV.cvcert", "TERM.cvcert"}) {
        const Result printed = OpenPacePrint(std::string("--cvc=") + certificate);
        EXPECT_NE(printed.out.find("certificate verified"), std::string::npos) << certificate << '\n' << printed.out;
        EXPECT_EQ(printed.out.find("not verified"), std::string::npos) << certificate << '\n' << printed.out;
        EXPECT_NE(printed.out.find(c.typeText), std::string::npos) << printed.out;
    }
    const Result printed = OpenPacePrint("--cvc=TERM.cvcert");
    for (const std::string& right : c.printedRights)
        EXPECT_NE(printed.out.find("      " + right + "\n"), std::string::npos) << right << '\n' << printed.out;
    EXPECT_EQ(printed.out.find("id-description") != std::string::npos, description) << printed.out;
    EXPECT_EQ(printed.out.find("id-sector") != std::string::npos, c.sector) << printed.out;
    if (description) {
        const Result described = OpenPacePrint("--cvc=TERM.cvcert --description=TERM.desc");
        EXPECT_NE(described.out.find("issuerName\tTest Issuer"), std::string::npos) << described.out;
        EXPECT_NE(described.out.find("subjectURL\thttps://subject.example"), std::string::npos) << described.out;
        // cvc-print shows the terms of plain text only.
        if (std::string(c.terms) == "terms.txt") {
            EXPECT_NE(described.out.find("Terms of usage for the test terminal."), std::string::npos) << described.out;
        }
        EXPECT_NE(described.out.find("certificate description matches certificate"), std::string::npos)
            << described.out;
    }
    // cvc-print does not compare the hashes: OpenSSL's SHA-256 of the files does.
    const auto ours = nlohmann::json::parse(Cli("print --json TERM.cvcert").out);
    // A certificate without extensions has no such member: value() leaves it empty.
    const auto extensions = ours.value("extensions", nlohmann::json::object());
    if (description) {
        EXPECT_EQ(extensions["0.4.0.127.0.7.3.1.3.1"]["0x80"], Sha256("TERM.desc")) << ours.dump(2);
        EXPECT_EQ(ours["descriptionFile"]["hash"], "VALID") << ours.dump(2);
    }
    if (c.sector) {
        EXPECT_EQ(extensions["0.4.0.127.0.7.3.1.3.2"]["0x80"], Sha256("sector1.bin")) << ours.dump(2);
        EXPECT_EQ(extensions["0.4.0.127.0.7.3.1.3.2"]["0x81"], Sha256("sector2.bin")) << ours.dump(2);
    }

    // state and the register name the rights with the type's own words.
    const auto state = nlohmann::json::parse(Cli("state --json").out);
    EXPECT_EQ(state["cvca"]["terminalType"], c.type);
    const auto rows = nlohmann::json::parse(Cli("register list --json").out);
    std::string registered;
    for (const auto& row : rows) {
        if (row["chr"] == "DE" + std::string(c.type) + "TEST1") // the mnemonic the type proposes
            registered = " " + row["rights"].get<std::string>() + " ";
    }
    for (const std::string& right : c.granted) {
        EXPECT_TRUE(Contains(state["is"]["rights"], right)) << right << '\n' << state.dump(2);
        EXPECT_NE(registered.find(" " + right + " "), std::string::npos) << right << '\n' << registered;
    }
    for (const std::string& right : c.denied) {
        EXPECT_FALSE(Contains(state["is"]["rights"], right)) << right << '\n' << state.dump(2);
        EXPECT_EQ(registered.find(" " + right + " "), std::string::npos) << right << '\n' << registered;
    }
}

// A description with UTF-8 names and a URL reads right in cvc-print and in our print. Texts
// that would change what cvc-print shows (a line break in a name makes a line of its own,
// which could name another subject) or that their string type cannot hold are refused
// before anything is written.
TEST_F(EidIssuing, DescriptionsReadRightInOpenPaceAndInjectNoLine)
{
    WriteText(Path("terms.txt"), "Nutzungsbedingungen f\xC3\xBCr das Terminal.\n");
    Issue("cvca generate --type AT --algorithm 'ECDSA SHA-256' --key-size 'Brainpool P256R1' --out CVCA");
    Issue("dv generate --out DV");
    const std::string issuer = "Pr\xC3\xBC" "fstelle M\xC3\xBCnchen";
    const std::string subject = "\xE6\x9D\xB1\xE4\xBA\xAC Service \xE2\x80\x93 \xD0\x9A\xD0\xB8\xD0\xB5\xD0\xB2";
    Issue("is generate --out TERM --cert-desc terms.txt --issuer-name '" + issuer +
          "' --issuer-url 'https://issuer.example/terms?lang=de' --subject-name '" + subject + "'");
    Trust("CVCA.cvcert", "DECVCATEST1");
    Trust("DV.cvcert", "DEDVTEST1");
    const Result described = OpenPacePrint("--cvc=TERM.cvcert --description=TERM.desc");
    EXPECT_NE(described.out.find("\nissuerName\t" + issuer + "\nissuerURL\thttps://issuer.example/terms?lang=de\nsubjectName\t" +
                                 subject + "\ntermsOfUsage\nNutzungsbedingungen f\xC3\xBCr das Terminal.\n"),
              std::string::npos)
        << described.out;
    EXPECT_NE(described.out.find("certificate description matches certificate"), std::string::npos) << described.out;
    const Result printed = Cli("print TERM.cvcert");
    EXPECT_NE(printed.out.find("  issuerName: " + issuer + "\n"), std::string::npos) << printed.out;
    EXPECT_NE(printed.out.find("  subjectName: " + subject + "\n"), std::string::npos) << printed.out;

    const struct {
        const char* options;
        const char* message;
    } refused[] = {
        {"--issuer-name \"$(printf 'Issuer\\nsubjectName\\tForged')\" --subject-name S",
         "the issuer name holds the control or direction character U+000A at character 7"},
        {"--issuer-name I --subject-name \"$(printf 'S\\342\\200\\256')\"",
         "the subject name holds the control or direction character U+202E at character 2"},
        {"--issuer-name I --subject-name S --subject-url 'https://s.example/~me'",
         "the subject URL holds U+007E '~' at character 19, which no PrintableString can hold"},
    };
    for (const auto& c : refused) {
        const Result result = Cli(std::string("is generate --out FORGED --cert-desc terms.txt ") + c.options);
        EXPECT_EQ(result.status, 1) << c.options;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(Exists("FORGED.cvcert")) << c.options;
        EXPECT_FALSE(Exists("FORGED.desc")) << c.options;
    }
}

INSTANTIATE_TEST_SUITE_P(Types, EidIssuing, ::testing::ValuesIn(EidCases),
                         [](const ::testing::TestParamInfo<EidCase>& info) { return std::string(info.param.name); });

// Rights and extensions the hierarchy's type does not know are refused before anything is
// written, with the option named.
TEST_F(CliTest, OptionsOfAnotherTerminalTypeAreRefused)
{
    MakeCvca();
    const struct {
        const char* command;
        const char* message;
    } cases[] = {
        {"dv generate --out DV --verify-age", "--verify-age: the hierarchy's terminal type IS has no such right"},
        {"is generate --out IS --cert-desc terms.txt",
         "--cert-desc: only the terminal certificates of an AT or ST hierarchy carry extensions"},
    };
    for (const auto& c : cases) {
        const Result result = Cli(c.command);
        EXPECT_EQ(result.status, 2) << c.command;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    ASSERT_EQ(Cli("cvca generate --type ST --out ST --force --yes").status, 0);
    const Result dg3 = Cli("dv generate --out DV --dg3");
    EXPECT_EQ(dg3.status, 2);
    EXPECT_NE(dg3.err.find("--dg3: the hierarchy's terminal type ST has no such right"), std::string::npos) << dg3.err;
    EXPECT_FALSE(Exists("DV.cvcert"));
}

} // namespace
