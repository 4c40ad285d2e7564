#include <ctime>
#include <fstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"

namespace {

// A moment at which every certificate made with the default dates under the CVCA of
// MakeCvca is valid, and one for those under a link certificate made with its defaults.
const char* const Within = "--at 2026-01-15 ";
// The first CVCA ends on 2028-12-31, so this moment lies in its last days, when it and the link
// that follows it are both valid.
const char* const WithinLink = "--at 2028-12-20 ";

class Verify : public CliTest {
protected:
    // CVCA, then the commands, each of which must succeed.
    void ExpectFinding(const std::string& chain, const std::string& finding)
    {
        const Result result = Cli(std::string("verify ") + Within + chain);
        EXPECT_EQ(result.status, 1) << chain << '\n' << result.out;
        EXPECT_NE(result.out.find(finding), std::string::npos) << chain << '\n' << result.out;
        EXPECT_NE(result.out.find("chain INVALID"), std::string::npos) << result.out;
    }

    // The CVCA certificate with text in its CHR and CAR replaced by another of the same
    // length, signed again by OpenSSL with the CVCA's key: one that no issuing would make.
    void Resign(const std::string& to, const std::string& text, const std::string& replacement) const
    {
        ASSERT_EQ(text.size(), replacement.size());
        std::string bytes = ReadText(Path("CVCA.cvcert"));
        const std::size_t bodyStart = ValueAt(bytes, 0).first;
        const auto [bodyValue, bodyLength] = ValueAt(bytes, bodyStart);
        const std::size_t bodyEnd = bodyValue + bodyLength;
        for (std::size_t at = bytes.find(text, bodyStart); at < bodyEnd; at = bytes.find(text, at + 1))
            bytes.replace(at, text.size(), replacement);
        std::ofstream(Path("body.bin"), std::ios::binary) << bytes.substr(bodyStart, bodyEnd - bodyStart);
        ASSERT_EQ(Shell("openssl pkey -inform DER -in CVCA.pkcs8 -out key.pem && "
                        "openssl dgst -sha256 -sign key.pem -out signature.der body.bin")
                      .status,
                  0);
        const auto [signatureValue, signatureLength] = ValueAt(bytes, bodyEnd);
        ASSERT_EQ(signatureLength, 64u);
        bytes.replace(signatureValue, signatureLength, PlainSignature(ReadText(Path("signature.der")), 32));
        std::ofstream(Path(to), std::ios::binary) << bytes;
    }

    // Where the value of the data object at at (a tag of two bytes) begins, and its length.
    static std::pair<std::size_t, std::size_t> ValueAt(const std::string& bytes, std::size_t at)
    {
        std::size_t position = at + 2;
        const auto first = static_cast<unsigned char>(bytes.at(position++));
        std::size_t length = first;
        if (first > 0x80) {
            length = 0;
            for (unsigned i = 0; i < (first & 0x7Fu); ++i)
                length = length << 8 | static_cast<unsigned char>(bytes.at(position++));
        }
        return {position, length};
    }

    // An ECDSA signature as OpenSSL writes it (a DER sequence of r and s) in the plain form
    // of TR-03111: r and s of size bytes each.
    static std::string PlainSignature(const std::string& der, std::size_t size)
    {
        std::string plain;
        std::size_t position = 2;
        for (int part = 0; part < 2; ++part) {
            const std::size_t length = static_cast<unsigned char>(der.at(position + 1));
            std::string value = der.substr(position + 2, length);
            value = value.size() > size ? value.substr(value.size() - size) : std::string(size - value.size(), '\0') + value;
            plain += value;
            position += 2 + length;
        }
        return plain;
    }
};

TEST_F(Verify, AChangedSignatureDoesNotVerify)
{
    MakeHierarchy();
    std::string bytes = ReadText(Path("IS.cvcert"));
    bytes.back() = static_cast<char>(bytes.back() ^ 0x01);
    std::ofstream(Path("BAD.cvcert"), std::ios::binary) << bytes;
    ExpectFinding("CVCA.cvcert DV.cvcert BAD.cvcert", "error: the signature does not verify");
    EXPECT_EQ(Cli(std::string("verify ") + Within + "CVCA.cvcert DV.cvcert IS.cvcert").status, 0);
}

TEST_F(Verify, ACertificateOfAnotherIssuerHasTheWrongCar)
{
    MakeHierarchy({"dv generate --serial 1 --out DV1", "dv generate --serial 2 --out DV2", "is generate --out IS"});
    ExpectFinding("CVCA.cvcert DV1.cvcert IS.cvcert", "error: the CAR DEDVTEST2 is not the issuer's CHR DEDVTEST1");
    ExpectFinding("CVCA.cvcert DV1.cvcert IS.cvcert", "error: the signature does not verify");
    // The second DV follows the first: from 2026-04-01.
    EXPECT_EQ(Cli("verify --at 2026-04-15 CVCA.cvcert DV2.cvcert IS.cvcert").status, 0);
}

TEST_F(Verify, ADvValidBeyondItsCvcaIsAnError)
{
    // No date rule applies to a certificate issued from a request.
    MakeHierarchy({"dv request --out REQ", "dv from-request REQ_Req.cvcert --yes --expiry 2030-01-01 --out LONG.cvcert"});
    ExpectFinding("CVCA.cvcert LONG.cvcert", "error: the validity exceeds the issuer's: expiry 2030-01-01 after 2028-12-31");
    const auto result = nlohmann::json::parse(Cli(std::string("verify --json ") + Within + "CVCA.cvcert LONG.cvcert").out);
    EXPECT_EQ(result["certificates"][1]["signature"], "VALID");
}

TEST_F(Verify, AnIsWithRightsItsDvLacksIsAnError)
{
    // Issuing refuses such rights; OpenPACE's cvc-create signs them.
    MakeHierarchy({"dv generate --no-dg3 --out DV"});
    ASSERT_EQ(Shell("cvc-create --role=terminal --type=is --read-finger --read-iris --chr=DEISTEST1 --expires=281231 "
                    "--sign-with=DV.pkcs8 --sign-as=DV.cvcert --scheme=ECDSA_SHA_256 --out-cert=IS.cvcert "
                    "--out-key=IS.pkcs8")
                  .status,
              0);
    ExpectFinding("CVCA.cvcert DV.cvcert IS.cvcert", "error: the right to read data group 3 is not held by the issuer");
}

// A file given that is not a certificate is named with what it holds, alone or in a chain.
TEST_F(Verify, ARequestGivenAsACertificateIsNamedWithWhatItHolds)
{
    MakeHierarchy({"dv request --out REQ"});
    const char* const said = "The file REQ_Req.cvcert is not a CV certificate: it holds a certificate request.";
    const std::string commands[] = {"--dir . REQ_Req.cvcert", "CVCA.cvcert REQ_Req.cvcert"};
    for (const std::string& command : commands) {
        const Result result = Cli(std::string("verify ") + Within + command);
        EXPECT_EQ(result.status, 1) << command;
        EXPECT_NE((result.out + result.err).find(said), std::string::npos) << command << '\n' << result.out << result.err;
    }
}

TEST_F(Verify, RolesComeInTheOrderOfTheHierarchy)
{
    MakeHierarchy();
    ExpectFinding("DV.cvcert IS.cvcert", "error: the chain does not begin with a CVCA certificate");
    ExpectFinding("CVCA.cvcert IS.cvcert", "error: the role IS cannot follow the role CVCA");
    ExpectFinding("CVCA.cvcert DV.cvcert DV.cvcert", "error: the role DV (domestic) cannot follow the role DV (domestic)");
}

TEST_F(Verify, LinkCertificatesLeadToTheNewTrustPoint)
{
    // The link keeps algorithm and curve and, in the older form, its key is a bare point;
    // the DV below it is checked with the first CVCA's domain parameters.
    MakeHierarchy({"link generate --domain-parameters when-key-changes --out LINK", "dv generate --out DV",
           "is generate --out IS"});
    const auto link = nlohmann::json::parse(Cli("print --json LINK.cvcert").out);
    EXPECT_EQ(link["publicKey"]["domainParameters"], false);
    EXPECT_EQ(link["car"], "DECVCATEST1");
    EXPECT_EQ(link["chr"], "DECVCATEST2");

    Result result = Cli(std::string("verify ") + WithinLink + "CVCA.cvcert LINK.cvcert DV.cvcert IS.cvcert");
    EXPECT_EQ(result.status, 0) << result.out;
    result = Cli(std::string("verify ") + WithinLink + "--dir . IS.cvcert");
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
        // No --at is given, so validity is judged at the time of the run.
        const Result result = Cli("verify " + data + kind + "_cvca.cvcert " + data + kind + "_dv.cvcert");
        EXPECT_EQ(result.status, 0) << kind << '\n' << result.out;
    }
}

TEST_F(Verify, ValidityIsJudgedAtAMoment)
{
    // The IS is valid from 2027-01-01 through 2027-06-30.
    MakeHierarchy({"dv generate --effective 2026-06-01 --expiry 2027-12-31 --out DV",
           "is generate --effective 2027-01-01 --expiry 2027-06-30 --out IS"});
    struct Case {
        const char* at;
        int status;
        const char* word;
        const char* finding;
    };
    const Case cases[] = {
        {"2027-03-01", 0, "valid", nullptr},
        {"2027-06-30T23:59:59", 0, "valid", nullptr},
        {"2027-07-01", 1, "expired", "error: expired at 2027-07-01 00:00:00: valid until 2027-06-30"},
        {"2026-12-31T12:00", 1, "not yet valid",
         "error: not yet valid at 2026-12-31 12:00:00: effective from 2027-01-01"},
    };
    for (const Case& c : cases) {
        const std::string chain = std::string(" --at ") + c.at + " CVCA.cvcert DV.cvcert IS.cvcert";
        const Result text = Cli("verify" + chain);
        EXPECT_EQ(text.status, c.status) << c.at << '\n' << text.out;
        EXPECT_NE(text.out.find(std::string("2027-01-01 to 2027-06-30 (") + c.word + ")"), std::string::npos)
            << c.at << '\n' << text.out;
        if (c.finding) {
            EXPECT_NE(text.out.find(c.finding), std::string::npos) << c.at << '\n' << text.out;
        }
        const auto json = nlohmann::json::parse(Cli("verify --json" + chain).out);
        EXPECT_EQ(json["certificates"][2]["validity"], c.word) << c.at;
        EXPECT_EQ(json["certificates"][1]["validity"], "valid") << c.at;
        EXPECT_EQ(json["valid"], c.status == 0) << c.at;
    }

    // Without --at the moment is now.
    const auto now = nlohmann::json::parse(Cli("verify --json CVCA.cvcert DV.cvcert IS.cvcert").out);
    const std::time_t today = std::time(nullptr);
    std::tm local{};
    localtime_r(&today, &local);
    char day[11];
    std::strftime(day, sizeof day, "%Y-%m-%d", &local);
    EXPECT_EQ(now["at"].get<std::string>().substr(0, 10), day);

    const Result wrong = Cli("verify --at 2027-02-30 CVCA.cvcert DV.cvcert IS.cvcert");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("--at: \"2027-02-30\" is no valid calendar date"), std::string::npos) << wrong.err;
}

TEST_F(Verify, DirSkipsEntriesItCannotReadWithANote)
{
    MakeHierarchy();
    ASSERT_EQ(Shell("ln -s loop loop && ln -s missing dangling && mkdir sub").status, 0);
    const Result result = Cli(std::string("verify ") + Within + "--dir . IS.cvcert");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.err.find("note: skipped ./loop: Too many levels of symbolic links"), std::string::npos)
        << result.err;
    EXPECT_NE(result.out.find("chain valid"), std::string::npos) << result.out;
}

// A certificate file or disk image far larger than any certificate (sparse: no disk space is
// taken) ends the chain with the limit named, and a folder scan passes over it with a note.
TEST_F(Verify, AFileOverTheCertificateLimitIsNamedAndSkipped)
{
    MakeHierarchy();
    ASSERT_EQ(Shell("truncate -s 100G big.cvcert && truncate -s 100G disk.img").status, 0);
    const char* const tooLarge = ": 107374182400 bytes, larger than the limit of 64 KiB";

    const Result chain = Cli(std::string("verify ") + Within + "CVCA.cvcert big.cvcert");
    EXPECT_EQ(chain.status, 1) << chain.err;
    EXPECT_NE(chain.out.find(std::string("cannot read the file (big.cvcert") + tooLarge + ")"), std::string::npos)
        << chain.out;

    const Result last = Cli(std::string("verify ") + Within + "--dir . big.cvcert");
    EXPECT_EQ(last.status, 1) << last.err;
    EXPECT_NE(last.err.find(std::string("big.cvcert: cannot read the file (big.cvcert") + tooLarge + ")"),
              std::string::npos)
        << last.err;

    const Result folder = Cli(std::string("verify ") + Within + "--dir . IS.cvcert");
    EXPECT_EQ(folder.status, 0) << folder.out << folder.err;
    EXPECT_NE(folder.out.find("chain valid"), std::string::npos) << folder.out;
    for (const char* file : {"big.cvcert", "disk.img"})
        EXPECT_NE(folder.err.find(std::string("note: skipped ") + file + ": cannot read the file (" + file + tooLarge),
                  std::string::npos)
            << folder.err;
}

// A folder scan reads a bounded number of entries and says where it stopped.
TEST_F(Verify, DirStopsAfterItsLimitOfEntriesWithANote)
{
    MakeHierarchy();
    ASSERT_EQ(Shell("mkdir many && cp CVCA.cvcert DV.cvcert IS.cvcert many/ && cd many && touch $(seq 1 10000)").status,
              0);
    const Result result = Cli(std::string("verify ") + Within + "--dir many many/IS.cvcert");
    EXPECT_NE(result.err.find("note: stopped reading the folder many after its first 10000 entries"),
              std::string::npos)
        << result.err;
}

TEST_F(Verify, DirTakesTheIssuerWhoseKeyVerifies)
{
    // A second hierarchy with the same holder references; its DV sorts first by name.
    MakeHierarchy();
    ASSERT_EQ(Shell("mkdir other && cd other && '" KESTRUM_CLI "' cvca generate --algorithm 'ECDSA SHA-256' "
                    "--key-size 'Brainpool P256R1' --effective 2026-01-01 --expiry 2028-12-31 --out CVCA && '" KESTRUM_CLI
                    "' dv generate --out DV && cp DV.cvcert ../A_DV.cvcert")
                  .status,
              0);
    const auto chr = [this](const std::string& file) {
        return nlohmann::json::parse(Cli("print --json " + file).out)["chr"];
    };
    ASSERT_EQ(chr("A_DV.cvcert"), chr("DV.cvcert"));
    const Result result = Cli(std::string("verify ") + Within + "--dir . IS.cvcert");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("(DV.cvcert)"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("A_DV.cvcert"), std::string::npos) << result.out;
}

// With --dir each certificate given ends a chain of its own, checked from one reading of the
// folder; one that fails makes the status 1 and the others are still shown.
TEST_F(Verify, DirChecksOneChainPerCertificate)
{
    MakeHierarchy();
    const auto chains = [](const std::string& out) {
        std::size_t count = 0;
        for (std::size_t at = out.find("chain valid"); at != std::string::npos; at = out.find("chain valid", at + 1))
            ++count;
        return count;
    };
    Result result = Cli(std::string("verify ") + Within + "--dir . IS.cvcert DV.cvcert");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(chains(result.out), 2u) << result.out;
    EXPECT_NE(result.out.find("3 DEISTEST1 IS"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("2 DEDVTEST1 DV"), std::string::npos) << result.out;

    result = Cli(std::string("verify ") + Within + "--dir . missing.cvcert IS.cvcert");
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(chains(result.out), 1u) << result.out;
    EXPECT_NE(result.err.find("missing.cvcert: cannot read the file"), std::string::npos) << result.err;
}

TEST_F(Verify, DirShowsProgressOnATerminalOnly)
{
    MakeHierarchy();
    ASSERT_EQ(Shell("mkdir big && cp CVCA.cvcert DV.cvcert IS.cvcert big/ && cd big && "
                    "for i in $(seq 1200); do : > f$i; done")
                  .status,
              0);
    const std::string command = std::string("verify ") + Within + "--dir big big/IS.cvcert";
    const Result plain = Cli(command);
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err.find("reading the folder"), std::string::npos) << plain.err;

    // script gives the command a terminal and copies what it shows to its output.
    const Result terminal = Shell("script -qec \"'" KESTRUM_CLI "' " + command + "\" /dev/null");
    EXPECT_EQ(terminal.status, 0) << terminal.out;
    EXPECT_NE(terminal.out.find("\rreading the folder: 600 of 1203 files"), std::string::npos) << terminal.out;
    EXPECT_NE(terminal.out.find("\r\033[K"), std::string::npos);
    EXPECT_NE(terminal.out.find("chain valid"), std::string::npos) << terminal.out;
}

// A holder reference with a line break or an escape code is refused in a chain, as it is
// when issuing; the same certificate signed again without them stays valid.
TEST_F(Verify, HolderReferencesWithControlCharactersAreRefused)
{
    if (Shell("command -v openssl").status != 0)
        GTEST_SKIP() << "openssl is not installed";
    MakeCvca();
    Resign("SAME.cvcert", "DECVCATEST1", "DECVCATEST1");
    Resign("CONTROL.cvcert", "DECVCATEST1", "DECV\nATE\x1bT1");
    struct Case {
        std::string command;
        int status;
        const char* finding; // in the output, when status is 1
    };
    const std::string verify = std::string("verify ") + Within;
    const Case cases[] = {
        {verify + "SAME.cvcert", 0, nullptr},
        {verify + "--dir . SAME.cvcert", 0, nullptr},
        {"print SAME.cvcert", 0, nullptr},
        {verify + "CONTROL.cvcert", 1, "the CHR holds a control character"},
        {verify + "--dir . CONTROL.cvcert", 1, "the CHR holds a control character"},
        {"print CONTROL.cvcert", 1, "a holder reference holds a control character"},
        {"register import .", 1, "refused CONTROL.cvcert: a holder reference holds a control character"},
    };
    for (const Case& c : cases) {
        const Result result = Cli(c.command);
        EXPECT_EQ(result.status, c.status) << c.command << '\n' << result.out << result.err;
        if (c.finding)
            EXPECT_NE((result.out + result.err).find(c.finding), std::string::npos) << c.command << '\n' << result.out;
        EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << c.command;
    }
}

// Among issuers with one CHR whose keys all verify the certificate below, the one whose own
// signatures verify up to the trust point is taken, however the files sort.
TEST_F(Verify, DirTakesTheIssuerWhoseChainVerifies)
{
    MakeHierarchy();
    for (const char* copy : {"CVCA", "DV"}) {
        // The copy keeps the key and the CHR; its own signature is broken.
        std::string bytes = ReadText(Path(std::string(copy) + ".cvcert"));
        bytes.back() = static_cast<char>(bytes.back() ^ 0x01);
        const std::string name = std::string("A_") + copy + ".cvcert";
        std::ofstream(Path(name), std::ios::binary) << bytes;
        const Result result = Cli(std::string("verify ") + Within + "--dir . IS.cvcert");
        EXPECT_EQ(result.status, 0) << copy << '\n' << result.out << result.err;
        EXPECT_NE(result.out.find("chain valid"), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find(name), std::string::npos) << result.out;
        std::filesystem::remove(Path(name));
    }
}

} // namespace
