#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"
#include "codec/CVCert.h"
#include "codec/CVReqCert.h"
#include "errors/FailureText.h"

namespace {

using Print = CliTest;

TEST_F(Print, CertificatesOfOpenPace)
{
    const std::string data = KESTRUM_TEST_DATA "/openpace/";
    const auto rsa = nlohmann::json::parse(Cli("print --json " + data + "rsa_cvca.cvcert").out);
    EXPECT_EQ(rsa["chr"], "DEOPRCVCA01");
    EXPECT_EQ(rsa["role"], "CVCA");
    EXPECT_EQ(rsa["effective"], "2026-12-16");
    EXPECT_EQ(rsa["expiry"], "2099-12-31");
    EXPECT_EQ(rsa["publicKey"]["algorithm"], "RSA v1.5 SHA-256");
    EXPECT_EQ(rsa["publicKey"]["oid"], "0.4.0.127.0.7.2.2.2.1.2");
    // The modulus has 1024 bits, which is why the signature length below is 128 bytes.
    EXPECT_EQ(rsa["publicKey"]["bits"], 1024);
    EXPECT_EQ(rsa["publicKey"]["exponent"], 65537);
    EXPECT_EQ(rsa["signatureLength"], 128);
    // No --issuer was given, so a VALID result means the CVCA certificate was checked with its own
    // key.
    EXPECT_EQ(rsa["signature"]["result"], "VALID");

    const Result result = Cli("print --json " + data + "ec_dv.cvcert --issuer " + data + "ec_cvca.cvcert");
    EXPECT_EQ(result.status, 0) << result.err;
    const auto ec = nlohmann::json::parse(result.out);
    EXPECT_EQ(ec["car"], "DEOPECVCA01");
    EXPECT_EQ(ec["role"], "DV (domestic)");
    EXPECT_EQ(ec["publicKey"]["curve"], "brainpoolP256r1");
    // Only a lower bound is checked, not an exact bit count.
    EXPECT_EQ(ec["publicKey"]["bits"] > 240, true);
    // A leading 04 marks an uncompressed point, with both coordinates following.
    EXPECT_EQ(ec["publicKey"]["point"].get<std::string>().substr(0, 2), "04");
    EXPECT_EQ(ec["signature"]["result"], "VALID");

    // The wrong issuer: the CAR differs and the signature fails.
    const Result wrong = Cli("print " + data + "ec_dv.cvcert --issuer " + data + "rsa_cvca.cvcert");
    EXPECT_EQ(wrong.status, 1);
    // The exit status and the printed result must agree: an INVALID signature makes print fail,
    // yet the description is still written to standard output.
    EXPECT_NE(wrong.out.find("result: INVALID"), std::string::npos) << wrong.out;
}

// Each type's certificates show the type, the role named after it, every right by the name
// cvc-create gives it and each extension with its identifier, name and data objects.
TEST_F(Print, EidCertificatesOfOpenPace)
{
    const std::string data = KESTRUM_TEST_DATA "/openpace/";
    const struct {
        const char* file;
        const char* issuer;
        const char* type;
        const char* role;
        std::vector<std::string> rights;
        const char* signature; // a DV's bare point takes the curve of the CVCA beside it
    } cases[] = {
        {"at_dv.cvcert", "at_cvca.cvcert", "AT", "DV (domestic)",
         {"verify-age", "rid", "install-cert", "read-dg1", "read-dg2", "read-dg4", "write-dg17"}, "VALID"},
        {"at_term_desc.cvcert", "at_dv.cvcert", "AT", "AT", {"rid", "read-dg1"}, "VALID"},
        {"st_dv.cvcert", "st_cvca.cvcert", "ST", "DV (foreign)", {"gen-sig", "gen-qualified-sig"}, "VALID"},
        {"st_term.cvcert", "st_dv.cvcert", "ST", "ST", {"gen-sig"}, "VALID"},
        {"ec_dv.cvcert", "ec_cvca.cvcert", "IS", "DV (domestic)", {}, "VALID"},
    };
    for (const auto& c : cases) {
        const Result result = Cli("print --json " + data + c.file + " --issuer " + data + c.issuer);
        EXPECT_EQ(result.status, 0) << c.file << result.err;
        const auto json = nlohmann::json::parse(result.out);
        EXPECT_EQ(json["terminalType"], c.type) << c.file;
        EXPECT_EQ(json["role"], c.role) << c.file;
        EXPECT_EQ(json["rightNames"].get<std::vector<std::string>>(), c.rights) << c.file;
        EXPECT_EQ(json.contains("rights"), std::string(c.type) == "IS") << c.file;
        EXPECT_EQ(json["signature"]["result"], c.signature) << c.file;
    }

    const Result text = Cli("print " + data + "at_term_desc.cvcert");
    EXPECT_NE(text.out.find("rightNames: rid read-dg1\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  0.4.0.127.0.7.3.1.3.1:\n    name: Certificate Description\n"
                            "    0x80: D6427DCE28E45387E2DDD1EDCF29B04E5EDAF104838A80B91A626C9ED3BC8736\n"),
              std::string::npos)
        << text.out;
}

// A terminal's issuer, a DV whose key is a bare point, checks it with the curve of the chain
// above it in the issuer's folder; without its CVCA there the check cannot run.
TEST_F(Print, TheIssuersKeyTakesTheCurveOfItsChain)
{
    const std::string data = KESTRUM_TEST_DATA "/openpace/";
    std::filesystem::create_directory(Path("alone"));
    std::filesystem::copy_file(data + "st_dv.cvcert", Path("alone/st_dv.cvcert"));
    const struct {
        std::string issuer;
        int status;
        const char* signature;
    } cases[] = {
        {data + "st_dv.cvcert", 0, "VALID"},
        {"alone/st_dv.cvcert", 0, "NOT CHECKED"},
        {data + "at_dv.cvcert", 1, "INVALID"}, // another hierarchy's DV on the same curve
    };
    for (const auto& c : cases) {
        const Result result = Cli("print --json " + data + "st_term.cvcert --issuer " + c.issuer);
        EXPECT_EQ(result.status, c.status) << c.issuer << result.err;
        const auto json = nlohmann::json::parse(result.out);
        EXPECT_EQ(json["signature"]["result"], c.signature) << c.issuer;
    }

    // The same in a folder the program made, with a request of the terminal authenticated by
    // its previous key.
    ASSERT_EQ(Cli("cvca generate --algorithm \"ECDSA SHA-256\" --key-size \"Brainpool P256R1\" --out CVCA").status, 0);
    ASSERT_EQ(Cli("dv generate --out DV").status, 0);
    ASSERT_EQ(Cli("is generate --out IS").status, 0);
    ASSERT_EQ(Cli("is request --out NEXT").status, 0);
    EXPECT_NE(Cli("print IS.cvcert --issuer DV.cvcert").out.find("  result: VALID\n"), std::string::npos);
    const auto request = nlohmann::json::parse(Cli("print --json NEXT_Req.cvcert --issuer IS.cvcert").out);
    EXPECT_EQ(request["innerSignature"], "VALID");
    EXPECT_EQ(request["outerSignature"]["result"], "VALID");
}

// The description cvc-create wrote beside its certificate matches the hash in it; a changed
// one does not, and makes the print fail.
TEST_F(Print, TheDescriptionBesideACertificateIsCheckedAgainstItsHash)
{
    const std::string data = KESTRUM_TEST_DATA "/openpace/";
    // The description is not named on the command line; print finds it beside the certificate
    // under the same stem, as CERT.desc for CERT.cvcert.
    const auto json = nlohmann::json::parse(Cli("print --json " + data + "at_term_desc.cvcert").out);
    const auto& file = json["descriptionFile"];
    EXPECT_EQ(file["hash"], "VALID");
    EXPECT_EQ(file["format"], "plain text");
    EXPECT_EQ(file["issuerName"], "Test Issuer");
    EXPECT_EQ(file["issuerUrl"], "https://issuer.example");
    EXPECT_EQ(file["subjectName"], "Test Subject");
    EXPECT_EQ(file["subjectUrl"], "https://subject.example");
    // The file's final line feed appears as the four characters \x0A, not as a real line break.
    EXPECT_EQ(file["termsOfUsage"], "Terms of usage for the test terminal.\\x0A");

    // Both files are copied under one new stem, so the change below leaves the shared test data
    // alone.
    ASSERT_EQ(Shell("cp " + data + "at_term_desc.cvcert CERT.cvcert && cp " + data + "at_term_desc.desc CERT.desc").status,
              0);
    // Append mode adds a single byte at the end, which is enough to change the hash; the
    // certificate is untouched.
    std::ofstream(Path("CERT.desc"), std::ios::app) << 'X';
    const Result changed = Cli("print --json CERT.cvcert");
    EXPECT_EQ(changed.status, 1);
    // The JSON is complete even though the command failed, so it can still be parsed.
    EXPECT_EQ(nlohmann::json::parse(changed.out)["descriptionFile"]["hash"], "INVALID");
    // For a certificate without a description the key is left out altogether, not set to null.
    EXPECT_FALSE(nlohmann::json::parse(Cli("print --json " + data + "at_term.cvcert").out).contains("descriptionFile"));
}

TEST_F(Print, RequestsShowTheirSignaturesAndOuterReference)
{
    MakeCvca();
    ASSERT_EQ(Cli("dv request --request-form legacy --out REQ1").status, 0);
    ASSERT_EQ(Cli("dv request --out REQ2").status, 0);

    // The older form: no CAR, and the key is a bare point: the issuer lends its domain parameters.
    auto first = nlohmann::json::parse(Cli("print --json REQ1_Req.cvcert").out);
    EXPECT_EQ(first["kind"], "request");
    EXPECT_EQ(first["innerSignature"], "NOT CHECKED");
    EXPECT_TRUE(first["outerCar"].is_null());
    EXPECT_TRUE(first["car"].is_null());
    EXPECT_EQ(first["publicKey"]["domainParameters"], false);
    first = nlohmann::json::parse(Cli("print --json REQ1_Req.cvcert --issuer CVCA.cvcert").out);
    EXPECT_EQ(first["innerSignature"], "VALID");
    EXPECT_EQ(first["publicKey"]["curve"], "brainpoolP256r1");

    const auto second = nlohmann::json::parse(Cli("print --json REQ2_Req.cvcert --issuer CVCA.cvcert").out);
    EXPECT_EQ(second["chr"], "DEDVTEST2");
    EXPECT_EQ(second["outerCar"], "DEDVTEST1");
    EXPECT_EQ(second["innerSignature"], "VALID");
    // The full form names the CVCA expected to sign it and carries its curve: the inner
    // signature checks without an issuer.
    const auto alone = nlohmann::json::parse(Cli("print --json REQ2_Req.cvcert").out);
    EXPECT_EQ(alone["car"], "DECVCATEST1");
    EXPECT_EQ(alone["publicKey"]["domainParameters"], true);
    EXPECT_EQ(alone["innerSignature"], "VALID");
}

TEST_F(Print, TextsFromFilesAreEscapedAndTheTraceShown)
{
    // Control characters never reach a holder reference: refused before anything is written.
    const Result refused = Cli("cvca generate --mnemonic \"$(printf 'A\\001B')\" --out CVCA");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("control character"), std::string::npos) << refused.err;
    EXPECT_FALSE(Exists("CVCA.cvcert"));
    // The same name works without --force, which also shows that the refused run left no file in
    // the way.
    ASSERT_EQ(Cli("cvca generate --out CVCA").status, 0);
    const Result result = Cli("print --json --trace CVCA.cvcert");
    ASSERT_EQ(result.status, 0) << result.err;
    const auto description = nlohmann::json::parse(result.out);
    EXPECT_EQ(description["chr"], "DECVCATEST1");
    EXPECT_EQ(description["trace"][0], "0x7F21 Certificate tag found");

    const Result request = Cli("dv request --mnemonic \"$(printf 'X\\033[31m')\" --out REQ");
    EXPECT_EQ(request.status, 1);
    // The refusal itself must not repeat the raw escape byte, or the message could steer the
    // terminal that shows it.
    EXPECT_EQ(request.err.find('\033'), std::string::npos);
    EXPECT_FALSE(Exists("REQ_Req.cvcert"));

    // The outer tag 7F 21 and its length 3 fit the three bytes that follow, so the decoder gets
    // past the header and fails on the content.
    std::ofstream(Path("broken.cvcert"), std::ios::binary) << std::string("\x7F\x21\x03\x01\x02\x03", 6);
    const Result broken = Cli("print broken.cvcert");
    EXPECT_EQ(broken.status, 1);
    // For print the decoding error is part of the description on standard output, not a message on
    // standard error.
    EXPECT_NE(broken.out.find("error: "), std::string::npos) << broken.out;
    EXPECT_EQ(Cli("print missing.cvcert").status, 1);
}

// The message a decoder gives for the bytes; empty when it decodes them.
template <typename Decoder>
std::string DecoderMessage(const std::string& bytes)
{
    // The decoder needs somewhere to write its trace; the text is not used here.
    std::ostringstream trace;
    Decoder decoder(trace);
    try {
        decoder.Decode(ByteString(bytes));
    } catch (const std::exception& error) {
        return FailureText(error);
    }
    return {};
}

TEST_F(Print, ADamagedRequestIsReportedInTheRequestDecodersWords)
{
    MakeCvca();
    // The older form: without a CAR the certificate decoder stops earlier than the request's.
    ASSERT_EQ(Cli("dv request --request-form legacy --out REQ").status, 0);
    ASSERT_EQ(Cli("dv request --request-form legacy --out AUTH").status, 0); // authenticated by the first request's key
    for (const char* request : {"REQ_Req.cvcert", "AUTH_Req.cvcert"}) {
        std::string bytes = ReadText(Path(request));
        const std::size_t chr = bytes.find("\x5F\x20");
        ASSERT_NE(chr, std::string::npos);
        bytes[chr + 1] = '\x21';
        const std::string message = DecoderMessage<CCVReqCert>(bytes);
        ASSERT_FALSE(message.empty());
        ASSERT_NE(message, DecoderMessage<CCVCert>(bytes));
        // By its content, whatever its name, and by its name.
        for (const char* name : {"damaged.cvcert", "damaged_Req.cvcert"}) {
            std::ofstream(Path(name), std::ios::binary) << bytes;
            const Result result = Cli(std::string("print --json ") + name);
            EXPECT_EQ(result.status, 1) << request << ' ' << name;
            EXPECT_EQ(nlohmann::json::parse(result.out)["error"], message) << request << ' ' << name;
        }
    }
}

TEST_F(Print, TheQuestionShowsBidirectionalOverridesEscaped)
{
    MakeCvca();
    ASSERT_EQ(Cli("dv request --mnemonic \"$(printf 'X\342\200\256Y')\" --out REQ").status, 0);
    const Result question = Cli("dv from-request REQ_Req.cvcert --out DV.cvcert");
    EXPECT_NE(question.err.find("Holder: DEX\\xE2\\x80\\xAEY1"), std::string::npos) << question.err;
    EXPECT_EQ(question.err.find("\xE2\x80\xAE"), std::string::npos);
}

// A file larger than any of its kind (a sparse file here: no disk space is taken) is refused
// before it is read, with a message naming the file and the limit and status 1; no command
// runs out of memory on it.
TEST_F(Print, FilesOverTheirLimitAreRefusedNamingTheLimit)
{
    const Result cvca = Cli("cvca generate --type AT --algorithm 'ECDSA SHA-256' --key-size 'Brainpool P256R1' "
                            "--effective 2026-01-01 --expiry 2028-12-31 --out CVCA");
    ASSERT_EQ(cvca.status, 0) << cvca.err;
    ASSERT_EQ(Cli("dv generate --out DV").status, 0);
    ASSERT_EQ(Shell("truncate -s 100G big.cvcert big.pkcs8 && truncate -s 100M terms.txt sector.bin").status, 0);
    const struct {
        const char* command;
        const char* message;
    } rows[] = {
        {"print big.cvcert", "cannot read the file (big.cvcert: 107374182400 bytes, larger than the limit of 64 KiB)"},
        {"print --issuer big.cvcert DV.cvcert",
         "cannot read the issuer file (big.cvcert: 107374182400 bytes, larger than the limit of 64 KiB)"},
        {"cvca import-cert big.cvcert", "big.cvcert: 107374182400 bytes, larger than the limit of 64 KiB"},
        {"dv import-cert big.cvcert", "big.cvcert: 107374182400 bytes, larger than the limit of 64 KiB"},
        {"is import-cert big.cvcert", "big.cvcert: 107374182400 bytes, larger than the limit of 64 KiB"},
        {"is import-key big.pkcs8",
         "The private key file cannot be read: big.pkcs8: 107374182400 bytes, larger than the limit of 64 KiB."},
        {"is generate --out T --cert-desc terms.txt --issuer-name I --subject-name S",
         "the terms of usage terms.txt cannot be read: terms.txt: 104857600 bytes, larger than the limit of 2 MiB"},
        {"is generate --out T --sector-key sector.bin",
         "the sector public key sector.bin cannot be read: sector.bin: 104857600 bytes, larger than the limit of 64 KiB"},
    };
    for (const auto& row : rows) {
        const Result result = Cli(row.command);
        EXPECT_EQ(result.status, 1) << row.command << '\n' << result.err;
        EXPECT_NE((result.out + result.err).find(row.message), std::string::npos)
            << row.command << '\n' << result.out << result.err;
    }
    EXPECT_FALSE(Exists("T.cvcert"));
}

} // namespace
