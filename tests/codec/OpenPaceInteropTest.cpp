// Interoperability with OpenPACE (cvc-print, cvc-create) and OpenSSL, called as programs.
//
// Facts of the Debian build of OpenPACE these tests rely on: cvc-print exits 0 whether or not
// a chain verifies and says so in its last line; --cvc-dir holds each issuer's certificate
// in a file named by its CHR; the validity period is checked against today; --csr checks the
// inner signature only and cannot read authenticated (0x67) requests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "TestKeys.h"
#include "support/CertificateHierarchy.h"
#include "support/FileContent.h"
#include "codec/CVReqCert.h"
#include "bytes/DataObject.h"
#include "bytes/NullStream.h"
#include "files/WholeFile.h"
#include "codec/CVExtensions.h"
#include "keys/Digest.h"

using namespace testkeys;

namespace {

// Runs the command through the shell and returns what it wrote to standard output. The exit status
// is dropped and a pipe that cannot be opened gives an empty string, so callers judge by the text
// or by the files made. In a command with a pipe, the redirection applies to the last program.
// File names go in unquoted and must hold no blanks or shell characters.
std::string RunProgram(const std::string& command)
{
    std::string output;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    // Waits for the command to end, so files it was told to write are finished when the caller
    // reads them.
    pclose(pipe);
    return output;
}

bool OnPath(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The last line of a program's output without its indentation.
std::string LastLineOf(std::string text)
{
    // Without this the part after the last newline would be empty, and a verdict that ends in a
    // newline would be lost.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    const std::size_t newline = text.rfind('\n');
    const std::string line = newline == std::string::npos ? text : text.substr(newline + 1);
    // For an empty or blank line find_first_not_of gives npos, which substr would answer with an
    // exception. The minimum turns it into the line's length, and the result is an empty string.
    return line.substr(std::min(line.find_first_not_of(' '), line.size()));
}

// A YYMMDD text as the six digit bytes of a certificate date.
ByteString DateValue(const std::string& yymmdd)
{
    // One byte holds one digit, neither as ASCII nor packed in pairs: "261216" becomes 02 06 01 02
    // 01 06.
    ByteString value;
    for (char digit : yymmdd)
        value.Append(static_cast<std::uint8_t>(digit - '0'));
    return value;
}

// A DER INTEGER of an unsigned big-endian value.
ByteString DerInteger(const ByteString& value)
{
    // DER wants the shortest form, so leading zeros go, but the last byte stays even if it is
    // zero: the number 0 is written 02 01 00. The value must have at least one byte, as content[0]
    // is read below.
    std::size_t first = 0;
    while (first + 1 < value.size() && value[first] == 0)
        ++first;
    ByteString content = value.Sub(first);
    // A set top bit would make the number negative, so a zero byte goes in front: 00 00 8F is cut
    // to 8F, becomes 00 8F and is written 02 02 00 8F.
    if (content[0] & 0x80)
        content.Prepend({0x00});
    return EncodeDataObject(0x02, content);
}

// The plain r||s signature of the codec as the DER ECDSA-Sig-Value that OpenSSL reads.
ByteString EcdsaSigValue(const ByteString& plain)
{
    // In the plain form r and s are padded to the same length, so the border is the middle: of 64
    // bytes, r is the first 32. After DerInteger their lengths can differ.
    const std::size_t half = plain.size() / 2;
    return EncodeDataObject(0x30, DerInteger(plain.Sub(0, half)) + DerInteger(plain.Sub(half)));
}

// Compared for equality with the result of LastLineOf, so they carry neither indentation nor
// newline.
const char* const CvcPrintVerified = "certificate verified";
const char* const CvcPrintNotVerified = "certificate not verified";
const char* const CvcPrintRequestVerified = "certificate request verified";
const char* const CvcPrintRequestNotVerified = "certificate request not verified";

} // namespace

// Gives the tests that call the programs a directory for the exchanged files, a random generator
// for keys and helpers that put the command lines together. GoogleTest makes a new object for each
// test, so file names such as "cvca" or "trust" may recur between tests but have to differ within
// one. The tests that just read stored files are in OpenPaceFixtures and run without the programs.
class OpenPaceInterop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so a machine without the programs
        // reports skipped tests instead of failed ones. One missing program is enough, even for a
        // test that does not call it.
        if (!OnPath("cvc-print") || !OnPath("cvc-create") || !OnPath("openssl"))
            GTEST_SKIP() << "OpenPACE or OpenSSL is not installed";
    }

    std::string Write(const std::string& name, const ByteString& bytes)
    {
        const std::string path = m_dir / name;
        EXPECT_TRUE(WriteWholeFile(bytes, path)) << path;
        return path;
    }

    // A directory of trusted certificates for cvc-print, each file named by its CHR.
    std::string TrustDirectory(const std::string& name, const std::vector<std::pair<std::string, ByteString>>& certs)
    {
        // The files have no .cvcert ending, because cvc-print looks for the bare CHR. Callers put
        // in the issuers; the certificate at the end of the chain is handed to cvc-print by its
        // path instead.
        const std::string dir = m_dir / name;
        std::filesystem::create_directory(dir);
        for (const auto& [chr, bytes] : certs)
            EXPECT_TRUE(WriteWholeFile(bytes, dir + "/" + chr));
        return dir;
    }

    std::string PrintCertificate(const std::string& path, const std::string& trustDir)
    {
        return RunProgram("cvc-print --cvc=" + path + " --cvc-dir=" + trustDir);
    }

    // A key pair made by OpenSSL as PKCS#8 DER, for cvc-create: RSA with the modulus bits
    // or EC on the named curve.
    std::string OpenSslKey(const std::string& name, SignatureAlgorithm algorithm, const std::string& size)
    {
        const std::string path = m_dir / name + ".pkcs8";
        // The size is a modulus length such as "1024" for RSA and a curve name such as
        // "brainpoolP256r1" for EC. The option -noout holds back the curve parameters that ecparam
        // would print before the key, and -nocrypt below leaves the key file without a passphrase.
        const std::string generate = IsRsaAlgorithm(algorithm)
            ? "openssl genrsa " + size
            : "openssl ecparam -name " + size + " -genkey -noout";
        RunProgram(generate + " | openssl pkcs8 -topk8 -nocrypt -outform DER -out " + path);
        return path;
    }

    static std::string ExpiresNextYear()
    {
        // Counted from the clock, 365 days ahead in UTC, so the date lies in the future whenever
        // the tests run.
        const std::time_t later = std::time(nullptr) + 365 * Day;
        char text[7];
        std::strftime(text, sizeof text, "%y%m%d", std::gmtime(&later));
        return text;
    }

    TemporaryDirectory m_dir;
    RandomGenerator m_random;
    std::ostringstream m_trace;
};

TEST_F(OpenPaceInterop, CvcPrintVerifiesTheChainsWeBuild)
{
    for (const SignatureAlgorithm algorithm :
         {SignatureAlgorithm::RsaV15Sha1, SignatureAlgorithm::RsaV15Sha256, SignatureAlgorithm::RsaPssSha1,
          SignatureAlgorithm::RsaPssSha256, SignatureAlgorithm::EcdsaSha1, SignatureAlgorithm::EcdsaSha224,
          SignatureAlgorithm::EcdsaSha256}) {
        // The enum's number goes into the CHRs and file names, because the seven chains share one
        // directory.
        const std::string n = std::to_string(static_cast<int>(algorithm));
        const CertificateHierarchy hierarchy(m_random, m_dir, algorithm,
                                             {"DECVCA0000" + n, "DEDV0000" + n, "DEIS0000" + n}, n);
        const CertificateFields& cvca = hierarchy.cvcaFields;
        const CertificateFields& dv = hierarchy.dvFields;
        const CertificateFields& is = hierarchy.terminalFields;
        const ByteString& cvcaBytes = hierarchy.cvca;
        const ByteString& dvBytes = hierarchy.dv;
        // A copy, unlike the two references above, because its last byte is changed at the end of
        // the loop body.
        ByteString isBytes = hierarchy.terminal;
        const std::string trust = TrustDirectory("trust" + n, {{cvca.chr, cvcaBytes}, {dv.chr, dvBytes}});

        // The entries hold references, so the third sees isBytes as it is at the time of use. The
        // altered signature must therefore come after the loop over the chain.
        const struct {
            const CertificateFields& fields;
            const ByteString& bytes;
            const char* role;
        } chain[] = {
            {cvca, cvcaBytes, "CVCA certificate"},
            {dv, dvBytes, "DV certificate"},
            {is, isBytes, "Terminal certificate"},
        };
        for (const auto& link : chain) {
            const std::string printed = PrintCertificate(Write(link.fields.chr + ".cvcert", link.bytes), trust);
            EXPECT_NE(printed.find("CAR: " + link.fields.car + "\n"), std::string::npos) << printed;
            EXPECT_NE(printed.find("CHR: " + link.fields.chr + "\n"), std::string::npos) << printed;
            EXPECT_NE(printed.find(link.role), std::string::npos) << printed;
            EXPECT_EQ(LastLineOf(printed), CvcPrintVerified) << AlgorithmName(algorithm) << " " << link.fields.chr;
        }

        // The check above means something: an altered signature is refused.
        isBytes[isBytes.size() - 1] ^= 0x01;
        EXPECT_EQ(LastLineOf(PrintCertificate(Write("altered" + n + ".cvcert", isBytes), trust)), CvcPrintNotVerified)
            << AlgorithmName(algorithm);
    }
}

// Every algorithm with every key size the pages offer for it: CVCA -> DV -> IS, each link
// verified by cvc-print. One key pair per size serves all three levels and all algorithms.
TEST_F(OpenPaceInterop, CvcPrintVerifiesEveryOfferedAlgorithmAndKeySize)
{
    // Looked up by the size text alone, so the RSA schemes share a pair per modulus length and the
    // ECDSA schemes one per curve. This holds as long as no modulus length is spelled like a curve
    // name.
    std::map<std::string, KeyFiles> keys;
    const auto keyOf = [&](SignatureAlgorithm algorithm, const std::string& size) {
        const auto known = keys.find(size);
        if (known != keys.end())
            return known->second;
        const std::string name = "key" + std::to_string(keys.size());
        KeyFiles files{m_dir / name + ".pkcs8", m_dir / name + ".pub"};
        const bool made = IsRsaAlgorithm(algorithm)
            ? GenerateRsaKeyPair(m_random, files.privateKey, files.publicKey, RsaKeyBits(size))
            : GenerateEcKeyPair(m_random, files.privateKey, files.publicKey, CurveIdFromName(size));
        EXPECT_TRUE(made) << size;
        return keys.emplace(size, files).first->second;
    };

    int chains = 0;
    for (int position = 0; position < AlgorithmCount(); ++position) {
        const SignatureAlgorithm algorithm = AlgorithmFromIndex(AlgorithmIndex{position});
        for (const std::string& size : KeySizesFor(algorithm)) {
            const KeyFiles key = keyOf(algorithm, size);
            const std::string number = std::to_string(++chains);
            // 7 becomes 00007 and 96 becomes 00096. The subtraction is unsigned, so the count must
            // stay within five digits.
            const std::string n = std::string(5 - number.size(), '0') + number; // a serial of 5 digits
            CertificateFields cvca;
            cvca.car = cvca.chr = "DECVCA" + n;
            cvca.role = RoleCVCA;
            cvca.algorithm = algorithm;
            cvca.withDomainParameters = true;
            // The copy brings the CVCA's CAR along, which equals its CHR and so names the DV's
            // issuer correctly. The terminal's copy below inherits the same CAR and has to be
            // given the DV's CHR instead.
            CertificateFields dv = cvca;
            dv.chr = "DEDV" + n;
            dv.role = RoleDomesticDV;
            dv.withDomainParameters = false;
            CertificateFields is = dv;
            is.car = dv.chr;
            is.chr = "DEIS" + n;
            is.role = RoleInspectionSystem;

            // The second argument is the holder's key, the third the issuer's. They are the same
            // here, so names alone tell the levels apart; the eID chains further down use a
            // separate key per level.
            const ByteString cvcaBytes = Issue(cvca, key, key);
            const ByteString dvBytes = Issue(dv, key, key);
            const ByteString isBytes = Issue(is, key, key);
            const std::string trust = TrustDirectory("trust" + n, {{cvca.chr, cvcaBytes}, {dv.chr, dvBytes}});
            // The first element spells out std::pair because bare braces alone give the loop no
            // type to deduce; the other two take theirs from it.
            for (const auto& [chr, bytes] : {std::pair{cvca.chr, cvcaBytes}, {dv.chr, dvBytes}, {is.chr, isBytes}}) {
                EXPECT_EQ(LastLineOf(PrintCertificate(Write(chr + ".cvcert", bytes), trust)), CvcPrintVerified)
                    << AlgorithmName(algorithm) << " " << size << " " << chr;
            }
        }
    }
    // The sum of the key sizes over the algorithms. It has to change with the tables, and it also
    // catches empty ones, with which the loops would pass without having checked a single chain.
    EXPECT_EQ(chains, 96);
}

TEST_F(OpenPaceInterop, CvcPrintReadsOurPlainRequests)
{
    // The ECDSA request without domain parameters is the one marked not verifiable: its key is a
    // bare public point, which leaves cvc-print no curve to check the signature on. An empty car
    // stands for a request without a CAR.
    const struct {
        const char* name;
        SignatureAlgorithm algorithm;
        bool withDomainParameters;
        bool verifiable;
        const char* car;
    } cases[] = {
        {"RSA PKCS#1 v1.5 SHA-256", SignatureAlgorithm::RsaV15Sha256, false, true, ""},
        {"RSA PSS SHA-256 with a CAR", SignatureAlgorithm::RsaPssSha256, false, true, "DECVCA00001"},
        {"ECDSA SHA-256 with domain parameters", SignatureAlgorithm::EcdsaSha256, true, true, ""},
        {"ECDSA SHA-224 with a CAR and domain parameters", SignatureAlgorithm::EcdsaSha224, true, true, "DECVCA00001"},
        {"ECDSA SHA-256, public point only", SignatureAlgorithm::EcdsaSha256, false, false, ""},
    };
    int number = 0;
    for (const auto& c : cases) {
        const std::string name = "request" + std::to_string(++number);
        const KeyFiles key = MakeKey(m_random, m_dir, name, c.algorithm);
        CCVReqCert request(m_trace);
        request.SetCAR(c.car);
        request.SetCHR("DEDV000002");
        request.PublicKey().SetAlgorithm(c.algorithm);
        request.PublicKey().SetWithDomainParameters(c.withDomainParameters);
        ASSERT_TRUE(request.PublicKey().LoadPublicKeyFile(key.publicKey));
        // The private half of the key the request carries. The inner signature is made with the
        // requested key itself, and cvc-print checks it with the public key it finds in the
        // request.
        request.SigningKey().SetAlgorithm(c.algorithm);
        ASSERT_TRUE(request.SigningKey().LoadPrivateKeyFile(key.privateKey));

        const std::string printed = RunProgram("cvc-print --csr=" + Write(name + ".cvcert", request.Encode(false)));
        EXPECT_NE(printed.find("CHR: DEDV000002\n"), std::string::npos) << c.name << "\n" << printed;
        // Tests both directions: a CAR that was set must be printed as a full line, and without
        // one not even an empty "CAR: " line may appear.
        EXPECT_EQ(printed.find(std::string("CAR: ") + c.car + "\n") != std::string::npos, *c.car != '\0')
            << c.name << "\n" << printed;
        EXPECT_EQ(LastLineOf(printed), c.verifiable ? CvcPrintRequestVerified : CvcPrintRequestNotVerified)
            << c.name << "\n" << printed;
    }
}

// cvc-print cannot read the 0x67 wrapper: its inner request goes to cvc-print, the outer
// signature to OpenSSL over the bytes the wrapper covers.
TEST_F(OpenPaceInterop, AuthenticatedRequestsCheckOutWithOpenSsl)
{
    // The options must describe the signature as our codec makes it. For PSS that includes a salt
    // of 32 bytes, the length of a SHA-256 hash.
    const struct {
        const char* name;
        SignatureAlgorithm algorithm;
        const char* digestOptions;
    } cases[] = {
        {"ECDSA SHA-256", SignatureAlgorithm::EcdsaSha256, "-sha256"},
        {"RSA PKCS#1 v1.5 SHA-1", SignatureAlgorithm::RsaV15Sha1, "-sha1"},
        {"RSA PSS SHA-256", SignatureAlgorithm::RsaPssSha256,
         "-sha256 -sigopt rsa_padding_mode:pss -sigopt rsa_pss_saltlen:32"},
    };
    int number = 0;
    for (const auto& c : cases) {
        const std::string name = "authenticated" + std::to_string(++number);
        // The new key is the one requested and signs the inner request; the previous key signs the
        // wrapper. With a single pair, a signature made with the wrong one of the two would go
        // unnoticed.
        const KeyFiles newKey = MakeKey(m_random, m_dir, name + "new", c.algorithm);
        const KeyFiles previousKey = MakeKey(m_random, m_dir, name + "previous", c.algorithm);
        CCVReqCert request(m_trace);
        request.SetCHR("DEDV000002");
        request.PublicKey().SetAlgorithm(c.algorithm);
        request.PublicKey().SetWithDomainParameters(true);
        ASSERT_TRUE(request.PublicKey().LoadPublicKeyFile(newKey.publicKey));
        request.SigningKey().SetAlgorithm(c.algorithm);
        ASSERT_TRUE(request.SigningKey().LoadPrivateKeyFile(newKey.privateKey));
        request.SetOuterCAR("DEDV000001");
        request.OuterSigningKey().SetAlgorithm(c.algorithm);
        ASSERT_TRUE(request.OuterSigningKey().LoadPrivateKeyFile(previousKey.privateKey));

        // Our decoder reads the outer form back.
        CCVReqCert decoded(m_trace);
        decoded.Decode(request.Encode(true));
        ASSERT_EQ(decoded.GetOuterCAR(), "DEDV000001") << c.name;

        // A copy, because ReadDataObject takes the object it reads off the front. The outer
        // signature covers the inner request followed by the outer CAR, so after the read the CAR
        // object (tag 0x42) is left, which is compared below.
        ByteString signedData = decoded.GetOuterSignedData();
        std::uint16_t tag = 0;
        std::uint32_t length = 0;
        ByteString innerValue;
        ReadDataObject(signedData, tag, length, innerValue);
        const ByteString inner = EncodeDataObject(0x7F21, innerValue);
        EXPECT_EQ(signedData, EncodeDataObject(0x42, ByteString(std::string("DEDV000001")))) << c.name;

        const std::string printed = RunProgram("cvc-print --csr=" + Write(name + "_inner.cvcert", inner));
        EXPECT_EQ(LastLineOf(printed), CvcPrintRequestVerified) << c.name << "\n" << printed;

        // OpenSSL expects an ECDSA signature as a DER SEQUENCE of two INTEGERs, so r||s is
        // converted. An RSA signature is one block and goes in as it is.
        const ByteString signature = IsEcdsaAlgorithm(c.algorithm) ? EcdsaSigValue(decoded.GetOuterSignature())
                                                                   : decoded.GetOuterSignature();
        const std::string command = std::string("openssl dgst ") + c.digestOptions + " -keyform DER -verify " +
            previousKey.publicKey + " -signature " + Write(name + ".sig", signature) + " " +
            Write(name + ".data", decoded.GetOuterSignedData());
        EXPECT_EQ(LastLineOf(RunProgram(command)), "Verified OK") << c.name << "\n" << command;
    }
}

TEST_F(OpenPaceInterop, CertificatesOfCvcCreateDecodeAndVerify)
{
    // cvc-create signs PSS with the longest possible salt; our verifier takes the hash
    // length only, so its PSS certificates are refused.
    const struct {
        const char* scheme;
        SignatureAlgorithm algorithm;
        const char* size;
        bool verifies;
    } cases[] = {
        {"ECDSA_SHA_1", SignatureAlgorithm::EcdsaSha1, "brainpoolP256r1", true},
        {"ECDSA_SHA_224", SignatureAlgorithm::EcdsaSha224, "brainpoolP256r1", true},
        {"ECDSA_SHA_256", SignatureAlgorithm::EcdsaSha256, "brainpoolP256r1", true},
        {"ECDSA_SHA_256", SignatureAlgorithm::EcdsaSha256, "prime256v1", true},
        {"ECDSA_SHA_384", SignatureAlgorithm::EcdsaSha384, "secp384r1", true},
        {"ECDSA_SHA_384", SignatureAlgorithm::EcdsaSha384, "brainpoolP384t1", true},
        {"ECDSA_SHA_512", SignatureAlgorithm::EcdsaSha512, "brainpoolP512r1", true},
        {"ECDSA_SHA_512", SignatureAlgorithm::EcdsaSha512, "secp521r1", true},
        {"ECDSA_SHA_256", SignatureAlgorithm::EcdsaSha256, "brainpoolP320r1", true},
        {"RSA_v1_5_SHA_1", SignatureAlgorithm::RsaV15Sha1, "1024", true},
        {"RSA_v1_5_SHA_256", SignatureAlgorithm::RsaV15Sha256, "1024", true},
        {"RSA_v1_5_SHA_512", SignatureAlgorithm::RsaV15Sha512, "2048", true},
        {"RSA_PSS_SHA_1", SignatureAlgorithm::RsaPssSha1, "1024", false},
        {"RSA_PSS_SHA_256", SignatureAlgorithm::RsaPssSha256, "1024", false},
        {"RSA_PSS_SHA_512", SignatureAlgorithm::RsaPssSha512, "2048", false},
    };
    // Fetched once before the loop, so the date given to cvc-create and the one expected below
    // agree even if midnight passes in between.
    const std::string expires = ExpiresNextYear();
    for (const auto& c : cases) {
        // The size is part of the name because schemes recur: ECDSA_SHA_256 comes with three
        // curves.
        const std::string s = std::string(c.scheme) + "_" + c.size;
        const std::string cvcaKey = OpenSslKey(s + "_cvca", c.algorithm, c.size);
        const std::string dvKey = OpenSslKey(s + "_dv", c.algorithm, c.size);
        const std::string isKey = OpenSslKey(s + "_is", c.algorithm, c.size);
        const std::string cvcaPath = m_dir / s + "_cvca.cvcert";
        const std::string dvPath = m_dir / s + "_dv.cvcert";
        const std::string isPath = m_dir / s + "_is.cvcert";
        const std::string common = " --expires=" + expires + " --scheme=" + c.scheme;
        // The three calls depend on their order. The CVCA signs itself and needs no --sign-as, the
        // DV names the CVCA's certificate file as its issuer and the terminal names the DV's, so
        // each file must be there before the next call.
        RunProgram("cvc-create --role=cvca --type=is --chr=DEOPCVCA001 --sign-with=" + cvcaKey + " --out-cert=" + cvcaPath +
            common);
        RunProgram("cvc-create --role=dv_domestic --chr=DEOPDV00001 --sign-with=" + cvcaKey + " --sign-as=" + cvcaPath +
            " --key=" + dvKey + " --out-cert=" + dvPath + common);
        RunProgram("cvc-create --role=terminal --chr=DEOPIS00001 --sign-with=" + dvKey + " --sign-as=" + dvPath +
            " --key=" + isKey + " --out-cert=" + isPath + common);

        CCVCert cvca(m_trace), dv(m_trace), is(m_trace);
        ASSERT_NO_THROW(cvca.Decode(ReadBytes(cvcaPath))) << s;
        ASSERT_NO_THROW(dv.Decode(ReadBytes(dvPath))) << s;
        ASSERT_NO_THROW(is.Decode(ReadBytes(isPath))) << s;
        EXPECT_EQ(cvca.GetCHR(), "DEOPCVCA001") << s;
        EXPECT_EQ(cvca.HolderAuth().GetRole(), RoleCVCA) << s;
        EXPECT_EQ(dv.GetCAR(), "DEOPCVCA001") << s;
        EXPECT_EQ(dv.HolderAuth().GetRole(), RoleDomesticDV) << s;
        EXPECT_EQ(is.GetCAR(), "DEOPDV00001") << s;
        EXPECT_EQ(is.HolderAuth().GetRole(), RoleInspectionSystem) << s;
        EXPECT_EQ(is.PublicKey().GetAlgorithm(), c.algorithm) << s;
        EXPECT_EQ(is.ExpirationDate().Encode(), DateValue(expires)) << s;

        // The DV's key has to check the terminal's signature in is.Verify(dv) below and gets the
        // curve for it from the CVCA. RSA keys have no such parameters.
        if (IsEcdsaAlgorithm(c.algorithm))
            dv.PublicKey().SetDomainParameters(cvca.PublicKey().GetDomainParameters());
        // On secp521r1 cvc-create now and then writes r and s one byte short (130 bytes
        // instead of the fixed 132); a signature of another length than the scheme's is
        // refused, so such a certificate does not verify.
        const auto verifies = [&](const CCVCert& certificate) {
            // On secp521r1, r and s take 66 bytes each (521 bits rounded up), 132 together. For
            // the other sizes the signature is compared with its own length, so the table's entry
            // decides alone.
            const std::size_t fixed = std::string(c.size) == "secp521r1" ? 132 : certificate.GetSignature().size();
            return c.verifies && certificate.GetSignature().size() == fixed;
        };
        EXPECT_EQ(cvca.Verify(cvca), verifies(cvca)) << s;
        EXPECT_EQ(dv.Verify(cvca), verifies(dv)) << s;
        EXPECT_EQ(is.Verify(dv), verifies(is)) << s;
    }
}

// cvc-create also issues a certificate from a request. It takes the new certificate's CAR
// from the request, and without one (the older form) from the request's CHR, so the result
// names its holder as its authority although the CVCA key signs it; the full form names the
// CVCA and the certificate verifies under it.
// With an RSA request this cvc-create fails to write the certificate and then crashes
// (it reads and verifies the same request with cvc-print), so only ECDSA is tried.
TEST_F(OpenPaceInterop, CvcCreateIssuesFromOurRequests)
{
    const struct {
        SignatureAlgorithm algorithm;
        const char* scheme;
        bool fullForm;
    } cases[] = {{SignatureAlgorithm::EcdsaSha256, "ECDSA_SHA_256", false},
                 {SignatureAlgorithm::EcdsaSha1, "ECDSA_SHA_1", false},
                 {SignatureAlgorithm::EcdsaSha256, "ECDSA_SHA_256", true}};
    int number = 0;
    for (const auto& c : cases) {
        const std::string n = std::to_string(++number);
        const KeyFiles cvcaKey = MakeKey(m_random, m_dir, "cvca" + n, c.algorithm);
        const KeyFiles dvKey = MakeKey(m_random, m_dir, "dv" + n, c.algorithm);
        // For signing, cvc-create is given the CVCA's key but no certificate, so it can learn the
        // issuer's name from the request at best. Our own code issues the matching certificate
        // below, to verify the result against.
        CertificateFields cvcaFields;
        cvcaFields.car = cvcaFields.chr = "DECVCA0000" + n;
        cvcaFields.role = RoleCVCA;
        cvcaFields.algorithm = c.algorithm;
        cvcaFields.withDomainParameters = true;

        CCVReqCert request(m_trace);
        if (c.fullForm)
            request.SetCAR(cvcaFields.chr);
        request.SetCHR("DEDV0000" + n);
        request.PublicKey().SetAlgorithm(c.algorithm);
        request.PublicKey().SetWithDomainParameters(c.fullForm);
        ASSERT_TRUE(request.PublicKey().LoadPublicKeyFile(dvKey.publicKey));
        request.SigningKey().SetAlgorithm(c.algorithm);
        ASSERT_TRUE(request.SigningKey().LoadPrivateKeyFile(dvKey.privateKey));
        const std::string requestPath = Write("request" + n + ".cvcert", request.Encode(false));

        const std::string dvPath = m_dir / "dv" + n + ".cvcert";
        RunProgram("cvc-create --csr=" + requestPath + " --type=is --role=dv_domestic --expires=" + ExpiresNextYear() +
                   " --sign-with=" + cvcaKey.privateKey + " --scheme=" + c.scheme + " --out-cert=" + dvPath);

        CCVCert cvca(m_trace), dv(m_trace);
        cvca.Decode(Issue(cvcaFields, cvcaKey, cvcaKey));
        ASSERT_NO_THROW(dv.Decode(ReadBytes(dvPath))) << c.scheme;
        EXPECT_EQ(dv.GetCHR(), "DEDV0000" + n) << c.scheme;
        EXPECT_EQ(dv.HolderAuth().GetRole(), RoleDomesticDV) << c.scheme;
        EXPECT_EQ(dv.PublicKey().GetPublicPoint(), request.PublicKey().GetPublicPoint()) << c.scheme;
        if (c.fullForm) {
            EXPECT_EQ(dv.GetCAR(), cvcaFields.chr) << c.scheme;
            EXPECT_TRUE(dv.Verify(cvca)) << c.scheme;
            continue;
        }
        EXPECT_EQ(dv.GetCAR(), dv.GetCHR()) << c.scheme;
        // In the short form the public key object passes from the request into the certificate
        // unchanged; for the full form the public point alone is compared.
        EXPECT_EQ(dv.PublicKey().Encode(), request.PublicKey().Encode()) << c.scheme;
        EXPECT_FALSE(dv.Verify(cvca)) << c.scheme;
        // Shows that the refusal above was due to the name: in the first case the certificate's
        // CAR is DEDV00001 and the CVCA's CHR is DECVCA00001. Once the CHR matches, the same CVCA
        // key verifies the signature.
        cvca.SetCHR(dv.GetCAR());
        EXPECT_TRUE(dv.Verify(cvca)) << c.scheme;
    }
}

// Requests as terminals send them, made with OpenSSL (see the README beside them).
TEST(OpenPaceFixtures, StoredRequestsWithACarDecodeAndVerify)
{
    const struct {
        const char* file;
        std::size_t extensions;
    } cases[] = {{"request_car.cvcert", 0}, {"request_car_ext.cvcert", 1}};
    for (const auto& c : cases) {
        NullStream trace;
        CCVReqCert request(trace);
        ASSERT_NO_THROW(request.Decode(ReadBytes(std::string(KESTRUM_TEST_DATA) + "/openpace/" + c.file))) << c.file;
        EXPECT_EQ(request.GetCAR(), "DECVCATEST1") << c.file;
        EXPECT_EQ(request.GetCHR(), "DETERM00001") << c.file;
        EXPECT_EQ(request.PublicKey().GetAlgorithm(), SignatureAlgorithm::EcdsaSha256) << c.file;
        EXPECT_EQ(request.Extensions().Get().size(), c.extensions) << c.file;
        // The request is checked with the key it carries. Its CAR and CHR differ and it still
        // verifies, so the match of names that decides for certificates in the test above is not
        // asked of a request.
        EXPECT_TRUE(request.Verify(request)) << c.file;
    }
}

TEST(OpenPaceFixtures, StoredCertificatesDecodeAndVerify)
{
    const struct {
        const char* cvca;
        const char* dv;
        SignatureAlgorithm algorithm;
        std::uint8_t dvRole;
    } cases[] = {
        {"ec_cvca.cvcert", "ec_dv.cvcert", SignatureAlgorithm::EcdsaSha256, RoleDomesticDV},
        {"rsa_cvca.cvcert", "rsa_dv.cvcert", SignatureAlgorithm::RsaV15Sha256, RoleForeignDV},
        // A body of 255 bytes, its length written 0x81 0xFF.
        {"rsa255_cvca.cvcert", "rsa255_dv.cvcert", SignatureAlgorithm::RsaV15Sha256, RoleDomesticDV},
        // The CVCA's public point has an x coordinate with a leading zero byte.
        {"ecshort_cvca.cvcert", "ecshort_dv.cvcert", SignatureAlgorithm::EcdsaSha256, RoleDomesticDV},
    };
    for (const auto& c : cases) {
        std::ostringstream trace;
        CCVCert cvca(trace), dv(trace);
        cvca.Decode(ReadBytes(std::string(KESTRUM_TEST_DATA) + "/openpace/" + c.cvca));
        dv.Decode(ReadBytes(std::string(KESTRUM_TEST_DATA) + "/openpace/" + c.dv));
        EXPECT_EQ(cvca.PublicKey().GetAlgorithm(), c.algorithm) << c.cvca;
        EXPECT_EQ(cvca.EffectiveDate().Encode(), DateValue("261216")) << c.cvca;
        EXPECT_EQ(dv.ExpirationDate().Encode(), DateValue("991231")) << c.dv;
        EXPECT_EQ(dv.HolderAuth().GetRole(), c.dvRole) << c.dv;
        EXPECT_TRUE(cvca.Verify(cvca)) << c.cvca;
        EXPECT_TRUE(dv.Verify(cvca)) << c.dv;
        // Written again, each body has the same bytes: length forms, padded points.
        EXPECT_EQ(EncodeDataObject(0x7F4E, dv.GetBody()), dv.GetSignedData()) << c.dv;
        // EncodeBody writes the body from the decoded fields. A leading zero lost from a
        // coordinate or another length form would show here, although the signature over the bytes
        // as read had verified.
        EXPECT_EQ(cvca.EncodeBody(), cvca.GetBody()) << c.cvca;
        EXPECT_EQ(dv.EncodeBody(), dv.GetBody()) << c.dv;
    }
}

// Bodies of 254 to 256 bytes, around the change of length form: cvc-print checks the
// signature over its own DER encoding of the body, which must be the bytes we signed.
TEST_F(OpenPaceInterop, BodyOf255BytesAndCvcPrint)
{
    // The modulus length and the long CVCA name, which the DV carries as its CAR, largely set the
    // size of the DV's body before it is padded. Changing either can put the sizes below out of
    // reach.
    const KeyFiles cvcaKey = MakeKey(m_random, m_dir, "cvca", SignatureAlgorithm::RsaV15Sha256, "", 1280);
    const KeyFiles dvKey = MakeKey(m_random, m_dir, "dv", SignatureAlgorithm::RsaV15Sha256, "", 1280);
    CertificateFields cvcaFields;
    cvcaFields.car = cvcaFields.chr = "DECVCAROOT00001"; // references have at most 16 characters
    cvcaFields.role = RoleCVCA;
    cvcaFields.algorithm = SignatureAlgorithm::RsaV15Sha256;
    cvcaFields.withDomainParameters = true;
    const ByteString cvcaBytes = Issue(cvcaFields, cvcaKey, cvcaKey);
    const std::string trust = TrustDirectory("trust", {{cvcaFields.chr, cvcaBytes}});

    CCVCert cvca(m_trace);
    cvca.Decode(cvcaBytes);
    // The length is written 81 FE for 254, 81 FF for 255 and 82 01 00 for 256, so the step from
    // one length byte to two lies inside the range.
    for (std::size_t size : {254u, 255u, 256u}) {
        CCVCert dv(m_trace);
        CertificateFields dvFields = cvcaFields;
        dvFields.chr = "DEDV";
        dvFields.role = RoleDomesticDV;
        dvFields.withDomainParameters = false;
        // Prepare sets the fields and keys but returns no bytes, unlike Issue, so the CHR can
        // still grow. Encode has to come after the padding, since the signature must cover the
        // final CHR.
        Prepare(dv, dvFields, dvKey, cvcaKey);
        // Each X makes the body one byte longer. The body must start no larger than the wanted
        // size, and the CHR must stay within its 16 characters.
        while (dv.EncodeBody().size() < size)
            dv.SetCHR(dv.GetCHR() + "X");
        ASSERT_EQ(dv.EncodeBody().size(), size);
        const ByteString bytes = dv.Encode();
        CCVCert decoded(m_trace);
        decoded.Decode(bytes);
        EXPECT_TRUE(decoded.Verify(cvca)) << size;

        const std::string printed = PrintCertificate(Write("dv" + std::to_string(size) + ".cvcert", bytes), trust);
        EXPECT_NE(printed.find("CHR: " + dv.GetCHR() + "\n"), std::string::npos) << printed;
        EXPECT_EQ(LastLineOf(printed), CvcPrintVerified) << size;
    }
}

// cvc-create given one right's switch at a time: we read exactly that right back, under the
// same name, and encode the body again to the bytes cvc-create wrote.
TEST_F(OpenPaceInterop, EveryRightReadsBackUnderTheNameCvcCreateGivesIt)
{
    const std::string key = OpenSslKey("signer", SignatureAlgorithm::EcdsaSha256, "prime256v1");
    const std::pair<TerminalType, const char*> types[] = {
        {TerminalType::InspectionSystem, "is"},
        {TerminalType::AuthenticationTerminal, "at"},
        {TerminalType::SignatureTerminal, "st"},
    };
    for (const auto& [type, word] : types) {
        for (const TerminalRight& right : RightsOf(type)) {
            const std::string out = m_dir / std::string(right.option) + ".cvcert";
            RunProgram(std::string("cvc-create --role=cvca --type=") + word + " --chr=DERIGHTS00001 --expires=" +
                       ExpiresNextYear() + " --sign-with=" + key + " --scheme=ECDSA_SHA_256 --out-cert=" + out +
                       " --" + right.option);
            NullStream trace;
            CCVCert certificate(trace);
            certificate.Decode(ReadBytes(out));
            const CCVHolderAuth& chat = certificate.HolderAuth();
            EXPECT_EQ(chat.GetTerminalType(), type) << right.option;
            // Comparing with a list of one fails for a missing right as well as for an extra one,
            // so a bit read from the wrong position cannot pass.
            EXPECT_EQ(RightOptions(type, chat.GetRights()), std::vector<std::string>{right.option});
            EXPECT_EQ(certificate.EncodeBody(), certificate.GetBody()) << right.option;
        }
    }
}

// AT and ST chains we build verify with cvc-print, which names the type and the rights; the AT
// terminal carries a certificate description (OpenPACE's own, by its SHA-256 hash) and a
// terminal sector. cvc-print's description check only tells that the certificate refers to
// a description; that the hash is the right one is checked against cvc-create's certificate.
TEST_F(OpenPaceInterop, CvcPrintVerifiesEidChainsWeBuildWithTheirExtensions)
{
    const SignatureAlgorithm algorithm = SignatureAlgorithm::EcdsaSha256;
    const KeyFiles cvcaKey = MakeKey(m_random, m_dir, "cvca", algorithm);
    const KeyFiles dvKey = MakeKey(m_random, m_dir, "dv", algorithm);
    const KeyFiles terminalKey = MakeKey(m_random, m_dir, "terminal", algorithm);
    const std::string data = KESTRUM_TEST_DATA "/openpace/";
    const ByteString description = ReadBytes(data + "at_term_desc.desc");
    {
        // Settles what cvc-print leaves open: the hash in OpenPACE's own certificate must be the
        // digest of the whole description file. The terminal certificate below is given the same
        // digest.
        NullStream trace;
        CCVCert openPace(trace);
        openPace.Decode(ReadBytes(data + "at_term_desc.cvcert"));
        EXPECT_EQ(*openPace.Extensions().Find(CertificateDescriptionOid())->Find(TagFirstHash),
                  DigestFor(algorithm, description));
    }

    const struct {
        TerminalType type;
        const char* prefix;
        const char* typeText;
        std::vector<std::string> rights;
        std::vector<std::string> printedRights;
    } cases[] = {
        {TerminalType::AuthenticationTerminal, "AT", "Authentication terminal", {"verify-age", "read-dg1", "write-dg17"},
         {"Age Verification", "Read DG 1 (Document Type)", "Write DG 17 (Normal Place of Residence)"}},
        {TerminalType::SignatureTerminal, "ST", "Signature terminal", {"gen-qualified-sig"},
         {"Generate qualified electronic signature"}},
    };
    for (const auto& c : cases) {
        // RightByOption searches the rights of c.type and its result is used directly, so the
        // options in the table must belong to the type of their row.
        RightBits rights = 0;
        for (const std::string& option : c.rights)
            rights |= RightBit(RightByOption(c.type, option)->bit);
        const std::string prefix = c.prefix;
        const struct {
            std::string chr;
            std::uint8_t role;
            const KeyFiles& holder;
            const KeyFiles& issuer;
        } levels[] = {
            {"DE" + prefix + "CVCA00001", RoleCVCA, cvcaKey, cvcaKey},
            {"DE" + prefix + "DV000001", RoleDomesticDV, dvKey, cvcaKey},
            {"DE" + prefix + "TERM00001", RoleInspectionSystem, terminalKey, dvKey},
        };
        // Filled from the top down, because the last entry is the issuer of the next level: the AT
        // chain's DV gets its CAR DEATCVCA00001 from it. While the list is empty the certificate
        // is the CVCA, which names itself and alone carries the domain parameters.
        std::vector<std::pair<std::string, ByteString>> issued;
        for (const auto& level : levels) {
            CertificateFields fields;
            fields.car = issued.empty() ? level.chr : issued.back().first;
            fields.chr = level.chr;
            fields.role = level.role;
            fields.algorithm = algorithm;
            fields.withDomainParameters = issued.empty();
            NullStream trace;
            CCVCert certificate(trace);
            Prepare(certificate, fields, level.holder, level.issuer);
            // Type and rights are set between Prepare and Encode, so that the signature covers
            // them. The three levels get the same rights, and the printout of each is searched for
            // them below.
            certificate.HolderAuth().SetTerminalType(c.type);
            certificate.HolderAuth().SetRights(rights);
            if (level.role == RoleInspectionSystem && c.type == TerminalType::AuthenticationTerminal) {
                certificate.Extensions().Add(CertificateDescriptionOid(),
                                             {{TagFirstHash, DigestFor(algorithm, description)}});
                certificate.Extensions().Add(TerminalSectorOid(), {{TagFirstHash, DigestFor(algorithm, ByteString{1})},
                                                                   {TagSecondHash, DigestFor(algorithm, ByteString{2})}});
            }
            issued.emplace_back(level.chr, certificate.Encode());
        }
        const std::string trust = TrustDirectory("trust" + prefix, {issued[0], issued[1]});
        for (const auto& [chr, bytes] : issued) {
            const std::string printed = PrintCertificate(Write(chr + ".cvcert", bytes), trust);
            EXPECT_EQ(LastLineOf(printed), CvcPrintVerified) << chr << '\n' << printed;
            EXPECT_NE(printed.find(c.typeText), std::string::npos) << printed;
            // The indentation and the newline make this a match of a whole line, so a right's text
            // cannot be found inside a longer one.
            for (const std::string& right : c.printedRights)
                EXPECT_NE(printed.find("      " + right + "\n"), std::string::npos) << right << '\n' << printed;
        }
        if (c.type != TerminalType::AuthenticationTerminal)
            continue;
        const std::string terminal = m_dir / issued[2].first + ".cvcert";
        Write("terminal.desc", description);
        const std::string withDescription = RunProgram("cvc-print --cvc=" + terminal + " --cvc-dir=" + trust +
                                                       " --description=" + (m_dir / "terminal.desc"));
        EXPECT_NE(withDescription.find("id-description"), std::string::npos) << withDescription;
        EXPECT_NE(withDescription.find("issuerName\tTest Issuer"), std::string::npos) << withDescription;
        // With --description the last line is the verdict on the description and says nothing
        // about the signature, which the loop above has checked without that option.
        EXPECT_EQ(LastLineOf(withDescription), "certificate description matches certificate") << withDescription;
    }
}
