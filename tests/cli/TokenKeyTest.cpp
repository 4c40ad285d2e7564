/*
 * Runs the command line tool in a temporary folder against a SoftHSM2 token and checks where keys
 * end up, what is stored about them and how failures are reported. The fixture makes the token and
 * the PIN files, and most tests then make a CVCA key on the token, which signs what follows.
 * Results are read back from the folder's files, the state and register output, and the error
 * text. Certificates are also checked with OpenPACE's cvc-print, as a second opinion beside the
 * tool's own verify. Tests that expect a refusal compare the folder before and after it.
 */
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"
#include "support/SoftHsmToken.h"

namespace {

const char* const Label = "Kestrum CA";

// kestrum-cli with its keys on a throw-away SoftHSM2 token, reached through the default
// module (p11-kit's proxy, where Debian's softhsm2 registers itself), the PIN in a file.
class TokenKeys : public CliTest {
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        // Both tools must be there, as && fails on the first one absent. GTEST_SKIP returns from
        // SetUp and keeps the test body from running, so no token is made in that case.
        if (Shell("command -v softhsm2-util && command -v cvc-print").status != 0)
            GTEST_SKIP() << "SoftHSM2 or OpenPACE is not installed";
        MakeToken(Label, "ALL");
        WriteText(Path("pin.txt"), std::string(SoftHsmToken::UserPin) + "\n");
        WriteText(Path("wrong-pin.txt"), "0000-wrong\n");
    }

    // Makes a token and puts it in place of the one held so far. The new token is built before the
    // old one is destroyed, as the assignment comes last. The mechanisms are either ALL or a
    // comma-separated list of CKM names.
    void MakeToken(const std::string& label, const std::string& mechanisms)
    {
        m_token = std::make_unique<SoftHsmToken>(label, mechanisms);
        ASSERT_TRUE(m_token->Ready());
    }

    // A page command with the token's PIN from pin.txt; asserts success.
    void Run(const std::string& arguments) const
    {
        // The plain PIN source goes behind the given arguments. A labelled source in them, such as
        // 'Token B=pin-b.txt', therefore stands beside it, and pin.txt serves the other tokens. A
        // failed assertion returns from this helper only, and the calling test goes on.
        const Result result = Cli(arguments + " --pin-file pin.txt");
        ASSERT_EQ(result.status, 0) << arguments << '\n' << result.err;
    }

    // The local day offset days from today, YYYY-MM-DD: OpenPACE checks validity now.
    static std::string Day(int offset)
    {
        // A day counts as 86400 seconds: Day(3 * 365) adds 1095 * 86400 = 94608000 seconds, which
        // still fits an int.
        const std::time_t moment = std::time(nullptr) + offset * 86400;
        std::tm local{};
        localtime_r(&moment, &local);
        // Ten characters for a date such as 2030-01-31, and one for the terminating null.
        char text[11];
        std::strftime(text, sizeof text, "%Y-%m-%d", &local);
        return text;
    }

    // Valid from yesterday for three years, so that a link certificate can start today.
    void MakeCvcaOnToken() const
    {
        // The label holds a space, so it is quoted for the shell. The key gets the object label
        // DECVCATEST1, by which other tests name it in their URIs.
        Run("cvca generate --algorithm 'ECDSA SHA-256' --key-size 'Brainpool P256R1' --token '" + std::string(Label) +
            "' --effective " + Day(-1) + " --expiry " + Day(3 * 365) + " --out CVCA");
    }

    // Gives bare file names from the top level of the folder, in the unspecified order of the
    // directory iterator. Compare the result directly only when at most one name is expected.
    std::vector<std::string> FilesEndingIn(const std::string& suffix) const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
            const std::string name = entry.path().filename().string();
            // The length is tested first because the subtraction is unsigned: for the name "IS"
            // and the suffix ".pkcs8", 2 - 6 would wrap to a huge position and compare would
            // throw.
            if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                found.push_back(name);
        }
        return found;
    }

    // The folder's files but its lock, which an operation leaves whether it writes or not.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            if (entry.path().filename() != "halvern.lock")
                names.push_back(entry.path().filename().string());
        // The directory order is unspecified, so the names are sorted to let two snapshots be
        // compared with ==. Only names are held, and a changed content does not show here.
        std::sort(names.begin(), names.end());
        return names;
    }

    // cvc-print checks the certificate with the certificates of the folder "trusted".
    void ExpectOpenPaceVerifies(const std::string& certificate) const
    {
        // The verdict is taken from the printed text, not from the exit status. Issuers have to be
        // put into the folder with Trust before this call.
        const Result print = Shell("cvc-print --cvc=" + certificate + " --cvc-dir=trusted");
        EXPECT_NE(print.out.find("certificate verified"), std::string::npos) << certificate << '\n'
                                                                             << print.out << print.err;
    }

    void Trust(const std::string& certificate, const std::string& chr) const
    {
        // The copy is named by the holder reference chr, because cvc-print finds an issuer in its
        // folder by that name and not by the name the file had.
        std::filesystem::create_directories(Path("trusted"));
        std::filesystem::copy_file(Path(certificate), Path("trusted/" + chr),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // The exit status is not looked at; output that is not JSON makes parse throw, which fails the
    // test.
    nlohmann::json State() const { return nlohmann::json::parse(Cli("state --json").out); }

    // Owns the current token for the length of one test. It stays null when SetUp skips.
    std::unique_ptr<SoftHsmToken> m_token;
};

TEST_F(TokenKeys, WholeHierarchyOnTheTokenWritesNoPrivateKeyFileAndVerifiesWithOpenPace)
{
    MakeCvcaOnToken();
    // The link starts today, inside the validity of the CVCA certificate, which began yesterday.
    Run("link generate --token '" + std::string(Label) + "' --effective " + Day(0) + " --expiry " + Day(2 * 365) +
        " --out LINK");
    Run("dv generate --mnemonic DVTEST --serial 1 --dg3 --dg4 --token '" + std::string(Label) + "' --out DV");
    Run("is generate --mnemonic ISTEST --serial 1 --token '" + std::string(Label) + "' --out IS");

    // With a token the private keys stay on it, so only public keys and certificates may appear as
    // files.
    EXPECT_TRUE(FilesEndingIn(".pkcs8").empty());
    for (const char* pub : {"CVCA.pub", "LINK.pub", "DV.pub", "IS.pub"})
        EXPECT_TRUE(Exists(pub)) << pub;

    const nlohmann::json state = State();
    for (const char* holder : {"cvca", "dv", "is"}) {
        EXPECT_TRUE(state[holder]["keyOnToken"].get<bool>()) << holder;
        // rfind with position 0 can match only at the start, so this tests for a prefix. The space
        // of the label is written %20 in the URI.
        EXPECT_EQ(state[holder]["privateKeyFile"].get<std::string>().rfind("pkcs11:token=Kestrum%20CA;object=", 0), 0u)
            << state[holder];
    }

    // Each certificate is checked before it is trusted itself, so its check rests on those above
    // it: LINK on CVCA, DV on CVCA and LINK, IS on all three.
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
    // Cli is used instead of Run because the error output is needed afterwards. It must report
    // both signatures of the request: the inner one proves possession of the new key, the outer
    // one is made with the DV's current key and checked with --previous.
    const Result issued = Cli("dv from-request NEXT_Req.cvcert --previous DV.cvcert --yes --out NEXT.cvcert "
                              "--effective " + Day(0) + " --expiry " + Day(60) + " --pin-file pin.txt");
    ASSERT_EQ(issued.status, 0) << issued.err;
    EXPECT_NE(issued.err.find("Inner Sign::VALID"), std::string::npos) << issued.err;
    EXPECT_NE(issued.err.find("Outer Sign::VALID"), std::string::npos) << issued.err;

    EXPECT_TRUE(FilesEndingIn(".pkcs8").empty());
    EXPECT_TRUE(Exists("NEXT.pub"));
    // The CVCA alone is enough here, since it issues the certificate for NEXT directly and there
    // is no link in this test.
    Trust("CVCA.cvcert", "DECVCATEST1");
    ExpectOpenPaceVerifies("NEXT.cvcert");
    // OpenPACE reads no authenticated request; our own print checks both signatures.
    const Result print = Cli("print NEXT_Req.cvcert --issuer DV.cvcert");
    EXPECT_EQ(print.status, 0) << print.out << print.err;
}

TEST_F(TokenKeys, KeyOnTheTokenIsImportedByItsUri)
{
    MakeCvcaOnToken();
    const std::string uri = "pkcs11:token=Kestrum%20CA;object=DECVCATEST1";
    // The URI is already in normalized form, so the state must give back exactly the same text.
    Run("cvca import-key '" + uri + "'");
    EXPECT_EQ(State()["cvca"]["privateKeyFile"], uri);
    // No --token is given, so the DV's own key goes to a file while the CVCA key on the token
    // signs its certificate. Exactly one private key file must result, and the PIN is still
    // needed.
    Run("dv generate --out DV");
    EXPECT_EQ(FilesEndingIn(".pkcs8"), std::vector<std::string>{"DV.pkcs8"});
}

// One refused call: name marks the row in failure output, arguments is the command line including
// shell redirections, and message is a part of the error text that must appear.
struct Refusal {
    const char* name;
    const char* arguments;
    const char* message;
};

// Each refusal of the token comes with its reason and before any file is written.
TEST_F(TokenKeys, TokenRefusalsAreReportedBeforeAnyFileIsWritten)
{
    MakeCvcaOnToken();
    // The row for a key without CKA_SIGN needs this key to exist; otherwise the token would be
    // reported as holding no such key.
    ASSERT_EQ(m_token->MakeKeyThatCannotSign("NOSIGN"), CKR_OK);
    // The rows share one folder and one token, so each must leave both as it found them. A dv
    // generate without --token still needs the PIN, as the CVCA key on the token signs. 7<&-
    // closes descriptor 7 and 7>/dev/null opens it for writing only. /dev/zero never yields a line
    // end, so only the check of the file type or the length limit can stop the reading.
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
        {"PIN file missing", "dv generate --out DV --pin-file absent.txt", "The PIN file absent.txt does not exist."},
        {"PIN file unreadable", "dv generate --out DV --pin-file trusted",
         "The PIN file trusted cannot be read: Is a directory."},
        {"own PIN file missing", "dv generate --out DV --pin-file pin.txt --pin-file 'Kestrum CA=absent.txt'",
         "The PIN file absent.txt does not exist."},
        {"PIN descriptor not open", "dv generate --out DV --pin-fd 7 7<&-",
         "The file descriptor 7 given for the PIN is not open for reading."},
        {"PIN descriptor open for writing", "dv generate --out DV --pin-fd 7 7>/dev/null",
         "The file descriptor 7 given for the PIN is not open for reading."},
        {"PIN file an endless device", "dv generate --out DV --pin-file /dev/zero",
         "The PIN file /dev/zero cannot be read: not a regular file or pipe."},
        {"PIN file over the limit", "dv generate --out DV --pin-file long-pin.txt",
         "The PIN file long-pin.txt cannot be read: the first line is longer than the limit of 4 KiB."},
        {"PIN descriptor endless", "dv generate --out DV --pin-fd 7 7</dev/zero",
         "The PIN cannot be read from file descriptor 7: the first line is longer than the limit of 4 KiB."},
        {"PIN in the path of a new key's URI",
         "dv generate --out DV --key-uri 'pkcs11:token=Kestrum%20CA;object=DVX;pin-value=4711-user' --pin-file pin.txt",
         "pkcs11:token=Kestrum%20CA;object=DVX is not a valid PKCS#11 URI: a PIN (pin-value) may not be part"},
        {"PIN in the query of a new key's URI",
         "dv generate --out DV --key-uri 'pkcs11:token=Kestrum%20CA;object=DVX?pin-value=4711-user' --pin-file pin.txt",
         "a PIN (pin-value) may not be part of a key reference"},
        {"PIN in an imported key's URI",
         "cvca import-key 'pkcs11:token=Kestrum%20CA;object=DECVCATEST1;pin-value=4711-user' --pin-file pin.txt",
         "a PIN (pin-value) may not be part of a key reference"},
    };
    // A folder given as PIN file can be opened but not read as one. It is made before the
    // snapshot, as it would otherwise count as a change.
    std::filesystem::create_directory(Path("trusted"));
    // 4 KiB are 4096 bytes, so 4097 digits without a line end are one byte over the limit.
    WriteText(Path("long-pin.txt"), std::string(4097, '7'));
    const std::vector<std::string> before = Entries();
    // Entries compares names only, so the contents of the settings and the register are kept as
    // well to catch a change inside them.
    const std::string settings = ReadText(Path("halvern.conf"));
    const std::string entries = ReadText(Path("halvern.register"));
    for (const Refusal& refusal : refusals) {
        const Result result = Cli(refusal.arguments);
        EXPECT_EQ(result.status, 1) << refusal.name;
        EXPECT_NE(result.err.find(refusal.message), std::string::npos) << refusal.name << '\n' << result.err;
        // An error may name the token and the PIN file, but never repeat the PIN itself.
        EXPECT_EQ(result.err.find(SoftHsmToken::UserPin), std::string::npos) << refusal.name << '\n' << result.err;
        EXPECT_EQ(Entries(), before) << refusal.name;
        EXPECT_EQ(ReadText(Path("halvern.conf")), settings) << refusal.name;
        EXPECT_EQ(ReadText(Path("halvern.register")), entries) << refusal.name;
    }
    // After all the rows, no PIN attribute may have reached the stored state by way of a URI.
    EXPECT_EQ(Cli("state").out.find("pin-value"), std::string::npos);
}

// The settings and the register keep a token key as its URI in one normalized form, so that
// one key has one text there and no folder is joined to it.
TEST_F(TokenKeys, KeyReferencesAreStoredAsNormalizedUris)
{
    const std::string normalized = "pkcs11:token=Kestrum%20CA;object=DECVCATEST1";
    // The URI differs from the normalized text in four ways: object stands before token, %54 is
    // written for T, and type and module-path are extra. The stored form puts token first, decodes
    // %54 and drops both extras.
    Run("cvca generate --algorithm 'ECDSA SHA-256' --key-size 'Brainpool P256R1' --effective " + Day(-1) +
        " --expiry " + Day(365) + " --out CVCA --key-uri "
        "'pkcs11:object=DECVCA%54EST1;type=private;token=Kestrum%20CA?module-path=/usr/lib/softhsm/libsofthsm2.so'");
    EXPECT_EQ(State()["cvca"]["privateKeyFile"], normalized);
    Run("cvca import-key 'pkcs11:object=DECVCATEST1;token=Kestrum%20CA;id=%44%45%43%56%43%41%54%45%53%54%31'");
    // An id is kept, behind the object, and stays percent-encoded.
    EXPECT_EQ(State()["cvca"]["privateKeyFile"], normalized + ";id=%44%45%43%56%43%41%54%45%53%54%31");

    const Result shown = Cli("register show DECVCATEST1 --json");
    ASSERT_EQ(shown.status, 0) << shown.err;
    const nlohmann::json holder = nlohmann::json::parse(shown.out);
    // The sizes are asserted before index 0 is used, because reading past the end of a const JSON
    // array is undefined. The certificate keeps the reference it was made with, without the id,
    // while the later import has an entry of its own with the id.
    ASSERT_EQ(holder["certificates"].size(), 1u) << holder;
    EXPECT_EQ(holder["certificates"][0]["keyReference"], normalized);
    ASSERT_EQ(holder["imports"].size(), 1u) << holder;
    EXPECT_EQ(holder["imports"][0]["path"], normalized + ";id=%44%45%43%56%43%41%54%45%53%54%31");
}

// --pin-file LABEL=FILE and --pin-fd LABEL=N give each token its PIN; a plain source serves
// the tokens without their own.
TEST_F(TokenKeys, EachTokenTakesItsOwnPin)
{
    // --free takes an unused slot, so Token B exists beside the fixture's token. Its PIN differs,
    // which makes a PIN sent to the wrong token show up as an error.
    ASSERT_EQ(Shell("softhsm2-util --init-token --free --label 'Token B' --pin 2222-other --so-pin 0815-officer").status, 0);
    WriteText(Path("pin-b.txt"), "2222-other\n");
    MakeCvcaOnToken();

    // One PIN for both tokens is the wrong one for Token B.
    const Result onePin = Cli("dv generate --mnemonic DVTEST --serial 1 --token 'Token B' --out DV --pin-file pin.txt");
    EXPECT_EQ(onePin.status, 1);
    EXPECT_NE(onePin.err.find("The PIN of token Token B is wrong"), std::string::npos) << onePin.err;

    // The CVCA key on Kestrum CA signs, the DV's key is made on Token B.
    Run("dv generate --mnemonic DVTEST --serial 1 --token 'Token B' --out DV --pin-file 'Token B=pin-b.txt'");
    // The DV key on Token B signs, the IS key is made on Kestrum CA.
    const Result is = Cli("is generate --mnemonic ISTEST --serial 1 --token 'Kestrum CA' --out IS "
                          "--pin-fd 'Token B=3' --pin-file 'Kestrum CA=pin.txt' 3<pin-b.txt");
    // The shell opens pin-b.txt as descriptor 3, so this call mixes a descriptor for one token
    // with a file for the other and has no plain source.
    ASSERT_EQ(is.status, 0) << is.err;

    const nlohmann::json state = State();
    EXPECT_EQ(state["dv"]["privateKeyFile"], "pkcs11:token=Token%20B;object=DEDVTEST1");
    // Only the start is compared, which settles the token and the holder's name and leaves the end
    // of the label open.
    EXPECT_EQ(state["is"]["privateKeyFile"].get<std::string>().rfind("pkcs11:token=Kestrum%20CA;object=DEISTEST", 0), 0u)
        << state["is"];
    const Result chain = Cli("verify CVCA.cvcert DV.cvcert IS.cvcert");
    EXPECT_EQ(chain.status, 0) << chain.out << chain.err;
}

TEST_F(TokenKeys, TokenWithoutTheSigningMechanismRefusesBeforeMakingAKey)
{
    // Making EC keys is allowed but CKM_ECDSA is absent, so the refusal can come only from the
    // signing mechanism. It has to be found before the key is made, or an unusable key would stay
    // behind.
    MakeToken("No ECDSA", "CKM_EC_KEY_PAIR_GEN,CKM_RSA_PKCS_KEY_PAIR_GEN,CKM_RSA_PKCS");
    const std::vector<std::string> before = Entries();
    const Result result = Cli("cvca generate --algorithm 'ECDSA SHA-256' --key-size 'Brainpool P256R1' "
                              "--token 'No ECDSA' --out CVCA --pin-file pin.txt");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("The token No ECDSA does not support the mechanism CKM_ECDSA"), std::string::npos)
        << result.err;
    EXPECT_EQ(Entries(), before);
    // The same token must still serve RSA, which shows that the refusal concerned the mechanism
    // and not the token. The list has no hash mechanism, so the SHA-256 digest has to be computed
    // outside the token.
    Run("cvca generate --algorithm 'RSA v1.5 SHA-256' --key-size 2048 --token 'No ECDSA' --out CVCA");
    EXPECT_TRUE(FilesEndingIn(".pkcs8").empty());
}

// A key an operation made on the token before it failed is removed again, so that the
// operation can run again under the same holder reference; a key left by a completed one
// is refused with what to do.
TEST_F(TokenKeys, AFailedOperationLeavesNoKeyOnTheToken)
{
    MakeCvcaOnToken();
    // output is the path a folder will block, and holder is the reference that labels the new key
    // and appears in the later refusal.
    struct Operation {
        const char* command;
        const char* output;
        const char* holder;
    };
    // The order matters: the request for serial 2 builds on the DV that the first row leaves
    // behind.
    const Operation operations[] = {
        {"dv generate --mnemonic DVTEST --serial 1 --token 'Kestrum CA' --out DV --force", "DV.cvcert", "DEDVTEST1"},
        {"dv request --mnemonic DVTEST --serial 2 --token 'Kestrum CA' --out REQ --force", "REQ_Req.cvcert",
         "DEDVTEST2"},
    };
    for (const Operation& operation : operations) {
        // Taken anew in each pass, since the first operation ends with a successful run that adds
        // files.
        const std::vector<std::string> before = Entries();
        // The output's path is taken by a folder: every check passes, the key is made and
        // signs, and writing the files fails.
        std::filesystem::create_directory(Path(operation.output));
        const Result failed = Cli(std::string(operation.command) + " --pin-file pin.txt");
        EXPECT_EQ(failed.status, 1) << operation.command;
        EXPECT_NE(failed.err.find("Is a directory"), std::string::npos) << failed.err;
        // This text would mean that the key could not be removed after the failure.
        EXPECT_EQ(failed.err.find("is left on its token"), std::string::npos) << failed.err;
        // remove throws on a folder that is not empty, so this also shows that nothing was written
        // into it. The path must be free before the comparison and the next run.
        std::filesystem::remove(Path(operation.output));
        EXPECT_EQ(Entries(), before) << operation.command;

        // The same command succeeds only if the failed attempt's key is gone, because a key under
        // the same holder reference is refused, as the next call shows.
        Run(operation.command);
        const Result again = Cli(std::string(operation.command) + " --yes --pin-file pin.txt");
        EXPECT_EQ(again.status, 1);
        // In the first pass the expected text begins "already holds a key DEDVTEST1. Give the new
        // key another label".
        EXPECT_NE(again.err.find(std::string("already holds a key ") + operation.holder +
                                 ". Give the new key another label, or remove that key"),
                  std::string::npos)
            << again.err;
    }
}

} // namespace
