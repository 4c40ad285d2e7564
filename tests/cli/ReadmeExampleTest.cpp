/*
 * Runs the command line tool through a documented sequence of commands and checks what it leaves
 * behind: files, serial counters, printed fields and the verified chain. One command table feeds
 * both hierarchy tests, and its order matters, because each certificate is issued by the one made
 * before it. The second hierarchy test has a separate tool, cvc-print, confirm the signatures. The
 * last test looks at a folder in which nothing has been issued.
 */
#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"

namespace {

// The example of the README, command for command.
const char* const ExampleCommands[] = {
    "cvca generate --algorithm 'ECDSA SHA-256' --key-size 'Brainpool P256R1' --out DECVCA",
    "dv generate --mnemonic DVTEST --serial 1 --dg3 --dg4 --out DV",
    "is generate --mnemonic ISTEST --serial 1 --out IS",
    "state",
    "print DV.cvcert --issuer DECVCA.cvcert",
    "print IS.cvcert",
    "verify DECVCA.cvcert DV.cvcert IS.cvcert",
    "verify --dir . IS.cvcert",
};

using ReadmeExample = CliTest;

TEST_F(ReadmeExample, BuildsPrintsAndVerifiesAHierarchy)
{
    for (const char* command : ExampleCommands) {
        const Result result = Cli(command);
        EXPECT_EQ(result.status, 0) << command << '\n' << result.out << result.err;
    }
    for (const char* file : {"DECVCA.cvcert", "DECVCA.pkcs8", "DECVCA.pub", "DV.cvcert", "DV.pkcs8", "IS.cvcert",
                             "IS.pkcs8", "halvern.conf"})
        EXPECT_TRUE(Exists(file)) << file;

    const auto state = nlohmann::json::parse(Cli("state --json").out);
    EXPECT_EQ(state["cvca"]["holderReference"], "DECVCATEST1");
    EXPECT_EQ(state["cvca"]["algorithm"], "ECDSA SHA-256");
    EXPECT_EQ(state["cvca"]["keySize"], "Brainpool P256R1");
    EXPECT_EQ(state["dv"]["holderReference"], "DEDVTEST1");
    // The DV was issued with serial 1, so the next one offered is 2; serials are JSON strings
    // here, not numbers.
    EXPECT_EQ(state["nextDv"]["serial"], "2");
    EXPECT_EQ(state["is"]["serial"], "2");

    const auto dv = nlohmann::json::parse(Cli("print --json DV.cvcert --issuer DECVCA.cvcert").out);
    EXPECT_EQ(dv["car"], "DECVCATEST1");
    EXPECT_EQ(dv["role"], "DV (domestic)");
    EXPECT_EQ(dv["publicKey"]["curve"], "brainpoolP256r1");
    // The DV carries just a bare public point, so the curve name above can be told only because
    // --issuer supplies the CVCA.
    EXPECT_EQ(dv["publicKey"]["domainParameters"], false);
    EXPECT_EQ(dv["signature"]["result"], "VALID");

    const auto chain = nlohmann::json::parse(Cli("verify --json --dir . IS.cvcert").out);
    // Only IS.cvcert is named, so the other two come from --dir. The size is asserted because
    // operator[] on a const JSON array does not check its index.
    ASSERT_EQ(chain["certificates"].size(), 3u);
    EXPECT_EQ(chain["certificates"][0]["chr"], "DECVCATEST1");
    EXPECT_EQ(chain["valid"], true);
}

TEST_F(ReadmeExample, OpenPaceVerifiesTheChain)
{
    // The first three entries are the issuing ones; the rest only read.
    for (int index = 0; index < 3; ++index)
        ASSERT_EQ(Cli(ExampleCommands[index]).status, 0) << ExampleCommands[index];
    // cvc-print finds each issuer in the folder under its holder reference.
    ASSERT_EQ(Shell("mkdir trust && cp DECVCA.cvcert trust/DECVCATEST1 && cp DV.cvcert trust/DEDVTEST1").status, 0);
    for (const char* file : {"DV.cvcert", "IS.cvcert"}) {
        const Result result = Shell(std::string("cvc-print --cvc ") + file + " --cvc-dir trust");
        EXPECT_NE(result.out.find("certificate verified"), std::string::npos) << file << '\n' << result.out << result.err;
    }
}

} // namespace

namespace {

using State = CliTest;

TEST_F(State, AFreshFolderShowsTheDefaultsAndStaysEmpty)
{
    const Result result = Cli("state --json");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto state = nlohmann::json::parse(result.out);
    EXPECT_EQ(state["cvca"]["holderReference"], "DECVCATEST1");
    EXPECT_EQ(state["cvca"]["algorithm"], "ECDSA SHA-256");
    EXPECT_EQ(state["cvca"]["privateKeyFile"], "");
    EXPECT_EQ(state["nextLink"]["holderReference"], "DECVCATEST2");
    EXPECT_EQ(state["nextDv"]["holderReference"], "DEDVTEST1");
    EXPECT_EQ(state["is"]["holderReference"], "DEISTEST1");
    // Showing the state must not write the settings file.
    EXPECT_FALSE(Exists("halvern.conf"));
}

} // namespace
