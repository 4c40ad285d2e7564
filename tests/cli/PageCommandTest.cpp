#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"

namespace {

using PageCommands = CliTest;

// One row of the table below: a command line that must fail, with the exact exit status and a part
// of its message.
struct Refusal {
    const char* command;
    // In the table, 2 goes with dates and list values that are refused, 1 with the messages about
    // a field or a failed operation, and 105 with a word that --domain-parameters does not take.
    int status;
    // Searched for as a substring, so the row stays valid when the text around it changes.
    const char* message; // on standard error
};

// Each runs after a CVCA was generated; none may write the file ISSUED.
const Refusal Refusals[] = {
    {"cvca generate --effective 1999-12-31 --out ISSUED", 2, "outside 2000-01-01 to 2099-12-31"},
    {"cvca generate --expiry 2100-01-01 --out ISSUED", 2, "outside 2000-01-01 to 2099-12-31"},
    {"cvca generate --effective 2026-02-30 --out ISSUED", 2, "no valid calendar date"},
    {"cvca generate --algorithm 'ECDSA SHA-3' --out ISSUED", 2, "is not in the list"},
    // Only the sizes that can sign with the algorithm are in the list.
    {"cvca generate --algorithm 'ECDSA SHA-512' --key-size 'Brainpool P256R1' --out ISSUED", 2, "is not in the list"},
    {"link generate --algorithm 'RSA PSS SHA-512' --key-size 1024 --out ISSUED", 2, "is not in the list"},
    {"link generate --domain-parameters sometimes --out ISSUED", 105, "sometimes"},
    {"dv request --request-form old --out ISSUED", 105, "old"},
    {"link generate --key-size 'brainpool p256r1' --out ISSUED", 2, "is not in the list"},
    {"dv generate --country XX --out ISSUED", 2, "is not in the list"},
    {"cvca generate --serial abc --out ISSUED", 1, "--serial: Please enter a positive integer."},
    {"cvca generate --serial 100000 --out ISSUED", 1, "--serial: Please enter an integer between 1 and 99999."},
    {"cvca generate --mnemonic ELEVENCHARS --out ISSUED", 1, "--mnemonic: Please enter no more than 10 characters for the mnemonic."},
    {"cvca generate --effective 2027-01-01 --expiry 2026-06-01 --out ISSUED", 1, "must be BEFORE the expiration date"},
    {"dv generate --effective 2026-06-01 --expiry 2029-06-01 --out ISSUED", 1,
     "of the DV certificate exceeds the expiration date"},
    {"link generate --effective 2025-06-01 --out ISSUED", 1, "must be after the effective date"},
    {"dv generate", 1, "did not complete"},
    {"dv import-cert missing.cvcert", 1, "missing.cvcert: No such file or directory"},
};

// All rows share one folder and one CVCA. A row that issued something would shift the serials and
// proposals for the rows after it, so the files are looked for after each command and not once at
// the end.
TEST_F(PageCommands, RefusedOperationsFailAndWriteNothing)
{
    MakeCvca();
    for (const Refusal& refusal : Refusals) {
        const Result result = Cli(refusal.command);
        EXPECT_EQ(result.status, refusal.status) << refusal.command << '\n' << result.err;
        EXPECT_NE(result.err.find(refusal.message), std::string::npos) << refusal.command << '\n' << result.err;
        EXPECT_FALSE(Exists("ISSUED.cvcert")) << refusal.command;
        EXPECT_FALSE(Exists("ISSUED.pkcs8")) << refusal.command;
    }
}

// A link on the trust point's curve carries the domain parameters unless the old form is
// asked for.
TEST_F(PageCommands, LinkDomainParametersByDefaultOrWhenTheKeyChanges)
{
    MakeCvca();
    // The two links form a chain: LINK2 continues the CVCA, and LINK3, generated next, continues
    // LINK2. Neither names another algorithm or key size, so the curve stays the same and only the
    // --domain-parameters option makes the difference.
    ASSERT_EQ(Cli("link generate --out LINK2").status, 0);
    ASSERT_EQ(Cli("link generate --domain-parameters when-key-changes --out LINK3").status, 0);
    const auto withParameters = nlohmann::json::parse(Cli("print --json LINK2.cvcert").out);
    const auto without = nlohmann::json::parse(Cli("print --json LINK3.cvcert").out);
    EXPECT_EQ(withParameters["publicKey"]["domainParameters"], true);
    EXPECT_EQ(without["publicKey"]["domainParameters"], false);
    // Each link verifies at the moment it takes over.
    const std::string linkDay = withParameters["effective"];
    // The day is read from the certificate because no --effective was given and the tool proposed
    // it.
    EXPECT_EQ(Cli("verify --at " + linkDay + " CVCA.cvcert LINK2.cvcert").status, 0);
    // LINK2 has to be the issuer here, not the CVCA, since it was the trust point when LINK3 was
    // signed. print exits with 1 when the signature is INVALID.
    EXPECT_EQ(Cli("print LINK3.cvcert --issuer LINK2.cvcert").status, 0);
}

// There is deliberately no MakeCvca call: the folder holds no CVCA key, and both commands must say
// so before a DV key file is written.
TEST_F(PageCommands, IssuingWithoutAnIssuerKeyShowsTheMessage)
{
    for (const char* command : {"dv generate --out DV", "link generate --out LINK"}) {
        const Result result = Cli(command);
        EXPECT_EQ(result.status, 1) << command;
        EXPECT_NE(result.err.find("You have to import or generate a private CVCA key"), std::string::npos) << result.err;
    }
    EXPECT_FALSE(Exists("DV.pkcs8"));
}

TEST_F(PageCommands, TheQuestionIsAnsweredNoWithoutYes)
{
    MakeCvca();
    ASSERT_EQ(Cli("dv request --mnemonic DVREQ --out REQ").status, 0);
    ASSERT_TRUE(Exists("REQ_Req.cvcert"));

    Result result = Cli("dv from-request REQ_Req.cvcert --out ISSUED.cvcert");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("Sign this certificate?"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Outer Sign::N/A"), std::string::npos) << result.err;
    EXPECT_FALSE(Exists("ISSUED.cvcert"));

    result = Cli("dv from-request REQ_Req.cvcert --yes --out ISSUED.cvcert");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(Exists("ISSUED.cvcert"));
    EXPECT_EQ(Cli("verify --at 2026-05-01 CVCA.cvcert ISSUED.cvcert").status, 0);
}

TEST_F(PageCommands, ExistingFilesAreWrittenOverOnlyWithForce)
{
    MakeCvca();
    ASSERT_EQ(Cli("dv generate --out DV").status, 0);
    const std::string before = ReadText(Path("DV.cvcert"));
    Result result = Cli("dv generate --out DV");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("--force"), std::string::npos) << result.err;
    EXPECT_EQ(ReadText(Path("DV.cvcert")), before);

    result = Cli("dv generate --out DV --force");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(ReadText(Path("DV.cvcert")), before);

    // Not even --force writes over the current trust point's key with a new trust point.
    const std::string key = ReadText(Path("CVCA.pkcs8"));
    result = Cli("cvca generate --out CVCA --force --yes");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("CVCA.pkcs8: the private key of the current trust point DECVCATEST1, which writing over "
                              "it would destroy; choose another name"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(ReadText(Path("CVCA.pkcs8")), key);

    // The save dialog of a certificate from a request prompts for existing files. The
    // request is authenticated by the current DV's key.
    ASSERT_EQ(Cli("dv request --out REQ").status, 0);
    std::ofstream(Path("TAKEN.cvcert")) << "taken\n";
    result = Cli("dv from-request REQ_Req.cvcert --previous DV.cvcert --yes --out TAKEN.cvcert");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(ReadText(Path("TAKEN.cvcert")), "taken\n");
    EXPECT_EQ(Cli("dv from-request REQ_Req.cvcert --previous DV.cvcert --yes --force --out TAKEN.cvcert").status, 0);
}

TEST_F(PageCommands, OptionsReachTheCertificateAndTheSettings)
{
    MakeCvca();
    ASSERT_EQ(Cli("dv generate --foreign --country FR --mnemonic DVFR --serial 7 --no-dg4 --out DV").status, 0);
    const auto dv = nlohmann::json::parse(Cli("print --json DV.cvcert").out);
    EXPECT_EQ(dv["chr"], "FRDVFR7");
    EXPECT_EQ(dv["role"], "DV (foreign)");
    EXPECT_EQ(dv["rights"]["dg3"], true);
    EXPECT_EQ(dv["rights"]["dg4"], false);
    EXPECT_EQ(dv["effective"], "2026-01-01");

    // The DV page's leave keeps its edited proposal; the IS page takes the new DV and
    // proposes its rights.
    const auto state = nlohmann::json::parse(Cli("state --json").out);
    EXPECT_EQ(state["nextDv"]["holderReference"], "FRDVFR8");
    EXPECT_EQ(state["is"]["rights"]["dg3"], true);
    EXPECT_EQ(state["is"]["rights"]["dg4"], false);
    EXPECT_EQ(state["dv"]["holderReference"], "FRDVFR7");

    // An RSA trust point names its files after the size; a link certificate follows it.
    ASSERT_EQ(Cli("cvca generate --algorithm 'RSA v1.5 SHA-256' --key-size 2048 --out RSA --yes").status, 0);
    EXPECT_TRUE(Exists("RSA_RSA2048.cvcert"));
    ASSERT_EQ(Cli("link generate --out LINK").status, 0);
    const std::string linkDay = nlohmann::json::parse(Cli("print --json LINK.cvcert").out)["effective"];
    EXPECT_EQ(Cli("verify --at " + linkDay + " RSA_RSA2048.cvcert LINK.cvcert").status, 0);
}

} // namespace

namespace {

TEST_F(PageCommands, ThePreviousCertificateChecksTheOuterSignature)
{
    // The second request is signed on the outside with the first request's key. The DV key
    // file lives in the page only, so a certificate from a request in a later run records
    // none; the requests are therefore made first.
    MakeCvca();
    ASSERT_EQ(Cli("dv request --out REQ1").status, 0);
    ASSERT_EQ(Cli("dv request --out REQ2").status, 0);
    ASSERT_EQ(Cli("dv from-request REQ1_Req.cvcert --yes --out DV1.cvcert").status, 0);

    // Without it the outer signature stays unchecked, and nothing is issued.
    Result result = Cli("dv from-request REQ2_Req.cvcert --yes --out NOTCHECKED.cvcert");
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("give the previous certificate (DEDVTEST1.cvcert) with --previous"), std::string::npos)
        << result.err;
    EXPECT_FALSE(Exists("NOTCHECKED.cvcert"));

    result = Cli("dv from-request REQ2_Req.cvcert --previous CVCA.cvcert --yes --out WRONG.cvcert");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("Outer Sign::INVALID"), std::string::npos) << result.err;
    EXPECT_FALSE(Exists("WRONG.cvcert"));

    result = Cli("dv from-request REQ2_Req.cvcert --previous DV1.cvcert --yes --out DV2.cvcert");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("Inner Sign::VALID\nOuter Sign::VALID"), std::string::npos) << result.err;
    const std::string dvDay = nlohmann::json::parse(Cli("print --json DV2.cvcert").out)["effective"];
    EXPECT_EQ(Cli("verify --at " + dvDay + " CVCA.cvcert DV2.cvcert").status, 0);
}

TEST_F(PageCommands, ImportsContinueAHierarchyInAnotherFolder)
{
    // Imported certificates and keys continue the hierarchy from another folder; the IS lies
    // within the imported DV certificate.
    MakeCvca();
    ASSERT_EQ(Cli("dv generate --out DV").status, 0);
    ASSERT_EQ(Shell("mkdir other").status, 0);
    // The order counts: the IS can be signed only after the DV key is imported, and the request
    // comes last so that the final state shows its effects.
    for (const char* command : {"cvca import-cert ../CVCA.cvcert", "cvca import-key ../CVCA.pkcs8",
                                "dv import-cert ../DV.cvcert", "dv import-key ../DV.pkcs8",
                                "is generate --serial 5 --effective 2026-04-02 --expiry 2026-04-05 --out IS",
                                "is request --out ISREQ"}) {
        const Result result = Shell("cd other && '" KESTRUM_CLI "' " + std::string(command));
        EXPECT_EQ(result.status, 0) << command << '\n' << result.err;
    }
    EXPECT_EQ(Cli("verify --at 2026-04-03 CVCA.cvcert DV.cvcert other/IS.cvcert").status, 0);
    const auto state = nlohmann::json::parse(Shell("cd other && '" KESTRUM_CLI "' state --json").out);
    EXPECT_EQ(state["cvca"]["holderReference"], "DECVCATEST1");
    EXPECT_EQ(state["dv"]["holderReference"], "DEDVTEST1");
    // The certificate takes serial 5 and the request 6, which leaves 7 as the next one.
    EXPECT_EQ(state["is"]["serial"], "7");
    // The request came after the certificate, so its key file is the one the page now records.
    EXPECT_NE(state["is"]["privateKeyFile"].get<std::string>().find("ISREQ.pkcs8"), std::string::npos);
    EXPECT_EQ(Cli("is import-cert missing.cvcert").status, 1);
}

} // namespace

namespace {

TEST_F(PageCommands, DatesAreLocalDaysOrIsoDateTimes)
{
    // Days are local, so the time zone is fixed; otherwise the expected dates would depend on the
    // machine.
    const std::string cli = "TZ=UTC '" KESTRUM_CLI "' ";
    // 22:30 at two hours behind UTC is 00:30 UTC on the next day, hence 2026-03-02 below. Noon UTC
    // stays on its own day.
    Result result = Shell(cli + "cvca generate --effective 2026-03-01T22:30:00-02:00 --expiry 2027-02-28T12:00Z --out CVCA");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto cvca = nlohmann::json::parse(Shell(cli + "print --json CVCA.cvcert").out);
    EXPECT_EQ(cvca["effective"], "2026-03-02");
    EXPECT_EQ(cvca["expiry"], "2027-02-28");

    // An offset that moves the day into 2100 is refused like the year itself.
    result = Shell(cli + "cvca generate --expiry 2099-12-31T23:00-05:00 --out LATE");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("outside 2000-01-01 to 2099-12-31"), std::string::npos) << result.err;
    // In turn: a month of one digit, an hour past 23, a blank in place of the T, and an offset
    // hour of one digit.
    for (const char* wrong : {"2026-3-01", "2026-03-01T25:00", "2026-03-01 10:00", "2026-03-01T10:00+2"}) {
        result = Shell(cli + "cvca generate --effective '" + wrong + "' --out WRONG");
        EXPECT_EQ(result.status, 2) << wrong;
    }
    EXPECT_FALSE(Exists("LATE.cvcert"));
    EXPECT_FALSE(Exists("WRONG.cvcert"));
}

} // namespace
