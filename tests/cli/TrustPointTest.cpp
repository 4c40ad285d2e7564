/*
 * Runs the command-line program on changes of the trust point and checks exit status, error text,
 * files written and recorded state. The tests build their keys and certificates with earlier
 * commands, so each step relies on the state the steps before it left behind. Refusals are checked
 * twice over: by their message, and by the absence of output files or an unchanged current holder.
 * Messages are matched word for word, so a new wording in the program needs the same change here.
 */
#include <string>

#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"

namespace {

// Nothing is signed under a trust point that does not exist, and no trust point is replaced
// without the operator's --yes.
class TrustPoints : public CliTest {
protected:
    // Asks the program itself through state --json, so the answer is what a separate run finds
    // recorded. A role that is missing from the JSON gives null, whose conversion to a string
    // throws and fails the test.
    std::string CurrentHolder(const char* role) const
    {
        return nlohmann::json::parse(Cli("state --json").out)[role]["holderReference"];
    }
};

TEST_F(TrustPoints, AKeyWithoutItsCertificateSignsNothing)
{
    // The key is made by OpenSSL, so no certificate for it is known here.
    ASSERT_EQ(Shell("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:brainpoolP256r1 -outform DER "
                    "-out other.pkcs8")
                  .status,
              0);
    // Importing a lone key succeeds; the refusal comes only when something is to be signed with
    // it.
    ASSERT_EQ(Cli("cvca import-key other.pkcs8").status, 0);
    for (const char* command : {"dv generate --out DV", "link generate --out DV"}) {
        const Result result = Cli(command);
        EXPECT_EQ(result.status, 1) << command;
        EXPECT_NE(result.err.find("There is no certificate of the trust point DECVCATEST1 here, only a key: a "
                                  "certificate signed with it would never verify; import the CVCA certificate that "
                                  "the key belongs to, or generate a trust point."),
                  std::string::npos)
            << command << '\n'
            << result.err;
        // A refused command leaves neither half of its output behind, not even a new key.
        EXPECT_FALSE(Exists("DV.pkcs8")) << command;
        EXPECT_FALSE(Exists("DV.cvcert")) << command;
    }
}

TEST_F(TrustPoints, ANewTrustPointInPlaceOfTheCurrentOneNeedsYes)
{
    // The DV is needed too: the question asked below names the DV that stays in use.
    MakeCvca();
    ASSERT_EQ(Cli("dv generate --out DV").status, 0);

    Result result = Cli("cvca generate --serial 2 --out CVCA2");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("Replace the trust point: The current trust point is DECVCATEST1.\n"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("The current DV DEDVTEST1 stays: the terminal page goes on issuing under it, and so "
                              "under DECVCATEST1, until a DV certificate of the new trust point is issued or "
                              "imported."),
              std::string::npos)
        << result.err;
    // The command has no terminal here, so its question counts as answered with no.
    EXPECT_NE(result.err.find("No (no terminal to ask; give --yes)"), std::string::npos) << result.err;
    EXPECT_FALSE(Exists("CVCA2.cvcert"));
    EXPECT_EQ(CurrentHolder("cvca"), "DECVCATEST1");

    // The same command with --yes goes through, so only the missing consent stopped the first run.
    result = Cli("cvca generate --serial 2 --out CVCA2 --yes");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(CurrentHolder("cvca"), "DECVCATEST2");
}

TEST_F(TrustPoints, ADvOfAnotherRootIsImportedOnlyWithYes)
{
    // The second root is made in a folder of its own; the DV issued there does not become the
    // current one of the test's folder, as the check before the import with --yes shows.
    ASSERT_EQ(Shell("mkdir other && cd other && '" KESTRUM_CLI "' cvca generate --mnemonic OTHER --out CVCA && '" KESTRUM_CLI
                    "' dv generate --mnemonic OTHERDV --out DV")
                  .status,
              0);
    MakeCvca();

    Result result = Cli("dv import-cert other/DV.cvcert");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("DV of another root: The DV certificate DEOTHERDV1 was issued by DEOTHER1, which is "
                              "neither the current trust point DECVCATEST1 nor one that DECVCATEST1 continues.\n"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("No (no terminal to ask; give --yes)\nThe DV certificate DEOTHERDV1 of another root was "
                              "not taken over."),
              std::string::npos)
        << result.err;
    EXPECT_EQ(CurrentHolder("dv"), "1"); // no DV yet: the holder reference of empty parts

    result = Cli("dv import-cert other/DV.cvcert --yes");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(CurrentHolder("dv"), "DEOTHERDV1");
    EXPECT_EQ(CurrentHolder("cvca"), "DECVCATEST1");

    // A DV under the current trust point is taken over without a question.
    ASSERT_EQ(Cli("dv generate --serial 5 --out DV5").status, 0);
    // No --yes is given and there is no terminal, so a question would end in status 1; status 0
    // shows that none was asked.
    result = Cli("dv import-cert DV5.cvcert");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err.find("another root"), std::string::npos) << result.err;
}

TEST_F(TrustPoints, WhatIsSignedIsPrintedBeforeItIsSigned)
{
    MakeCvca();
    const Result result = Cli("dv generate --dg3 --no-dg4 --out DV");
    EXPECT_EQ(result.status, 0) << result.err;
    // The whole error output is compared, so an additional line fails the test as well. --no-dg4
    // shows in the rights, which name data group 3 alone.
    EXPECT_EQ(result.err, "Signing:\nHolder: DEDVTEST1\nCAR: DECVCATEST1\nRole: DV (domestic)\n"
                          "Rights: Read DG 3 (Fingerprint)\nValid: 2026-01-01 to 2026-04-06\nAlgorithm: ECDSA SHA-256\n"
                          "Key: a new key (256 bits, Brainpool P256R1), kept as DV.pkcs8\nSigned with: CVCA.pkcs8\n");
}

TEST_F(TrustPoints, ATrustPointKeyBelowTodaysMinimumIsWarnedOfAndMade)
{
    // No trust point exists yet, so no --yes is needed, and the warning for 224 bits does not turn
    // into a refusal.
    const Result result = Cli("cvca generate --algorithm 'ECDSA SHA-224' --key-size 'Brainpool P224R1' --out WEAK");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("\nWarning: A trust point key of 224 bits is below the 250 bits that BSI TR-02102-1 asks "
                              "of new EC keys since 2023; CVCA policies may refuse it.\n"),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(Exists("WEAK.cvcert"));
}

} // namespace
