#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"

namespace {

class ImportTrust : public CliTest {
protected:
    // A copy of the file with one byte changed: the last (in the signature) or the last of
    // the first occurrence of text (a holder reference).
    void Forge(const std::string& from, const std::string& to, const std::string& text = "") const
    {
        std::string bytes = ReadText(Path(from));
        const std::size_t at = text.empty() ? bytes.size() - 1 : bytes.find(text) + text.size() - 1;
        ASSERT_LT(at, bytes.size()) << text;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x03);
        std::ofstream(Path(to), std::ios::binary) << bytes;
    }

    // A command and the refusal it meets; nothing: it is taken.
    struct Refusal {
        const char* command;
        const char* refusal;
    };

    void ExpectRefusals(std::initializer_list<Refusal> cases) const
    {
        for (const Refusal& c : cases) {
            const Result result = Cli(c.command);
            if (!c.refusal) {
                EXPECT_EQ(result.status, 0) << c.command << '\n' << result.err;
                continue;
            }
            EXPECT_EQ(result.status, 1) << c.command;
            EXPECT_NE(result.err.find(c.refusal), std::string::npos) << c.command << '\n' << result.err;
        }
    }
};

// A certificate taken over under the current issuer must carry that issuer's signature, a
// self-signed trust point its own.
TEST_F(ImportTrust, ImportedCertificatesMustVerifyWithTheCurrentIssuer)
{
    MakeHierarchy();
    Forge("DV.cvcert", "DV-SIGNATURE.cvcert");
    Forge("DV.cvcert", "DV-CHR.cvcert", "DEDVTEST1");
    Forge("IS.cvcert", "IS-SIGNATURE.cvcert");
    Forge("IS.cvcert", "IS-CHR.cvcert", "DEISTEST1");
    Forge("CVCA.cvcert", "CVCA-SIGNATURE.cvcert");
    ExpectRefusals({
        {"cvca import-cert CVCA-SIGNATURE.cvcert", "The certificate of DECVCATEST1 does not verify with its own key."},
        {"dv import-cert DV-SIGNATURE.cvcert", "The certificate of DEDVTEST1 does not verify with its issuer DECVCATEST1."},
        {"dv import-cert DV-CHR.cvcert", "The certificate of DEDVTEST2 does not verify with its issuer DECVCATEST1."},
        {"is import-cert IS-SIGNATURE.cvcert", "The certificate of DEISTEST1 does not verify with its issuer DEDVTEST1."},
        {"is import-cert IS-CHR.cvcert", "The certificate of DEISTEST2 does not verify with its issuer DEDVTEST1."},
        {"is import-cert IS.cvcert", nullptr},
        {"dv import-cert DV.cvcert", nullptr},
    });
}

// A private key is taken for a role only when it is not the key of another role's
// certificate, whether or not the role has a certificate yet.
TEST_F(ImportTrust, AKeyOfAnotherRoleIsRefused)
{
    MakeCvca();
    ExpectRefusals({{"dv import-key CVCA.pkcs8",
                     "The key CVCA.pkcs8 belongs to the CVCA certificate DECVCATEST1, not to this role."}});
    ASSERT_EQ(Cli("dv generate --out DV").status, 0);
    ASSERT_EQ(Cli("is generate --out IS").status, 0);
    ExpectRefusals({
        {"is import-key CVCA.pkcs8", "The key CVCA.pkcs8 belongs to the CVCA certificate DECVCATEST1, not to this role."},
        {"is import-key DV.pkcs8", "The key DV.pkcs8 belongs to the DV (domestic) certificate DEDVTEST1, not to this role."},
        {"dv import-key CVCA.pkcs8", "The key CVCA.pkcs8 does not belong to DEDVTEST1."},
        {"cvca import-key DV.pkcs8", "The key DV.pkcs8 does not belong to DECVCATEST1."},
        {"is import-key IS.pkcs8", nullptr},
        {"dv import-key DV.pkcs8", nullptr},
    });
    EXPECT_EQ(nlohmann::json::parse(Cli("state --json").out)["dv"]["privateKeyFile"], "DV.pkcs8");
}

// The trust point's key in each form OpenSSL writes it is read, taken and signs; a key of
// another holder is read and refused as such, broken armour is no key.
TEST_F(ImportTrust, PrivateKeysInTheFormsOfOpenSsl)
{
    if (Shell("command -v openssl").status != 0)
        GTEST_SKIP() << "openssl is not installed";
    ASSERT_EQ(Cli("cvca generate --algorithm 'ECDSA SHA-256' --key-size 'NIST P-256' --effective 2026-01-01 "
                  "--expiry 2028-12-31 --out CVCA")
                  .status,
              0);
    const std::string own = "-inform DER -in CVCA.pkcs8 ";
    struct Case {
        const char* form;
        std::string openssl; // writes K
        const char* refusal; // nothing: taken
    };
    const Case cases[] = {
        {"PKCS#8 PEM", "openssl pkey " + own + "-out K", nullptr},
        {"PKCS#8 PEM, compressed point", "openssl pkey " + own + "-ec_conv_form compressed -out K", nullptr},
        {"PKCS#8 DER, explicit parameters", "openssl pkey " + own + "-ec_param_enc explicit -outform DER -out K", nullptr},
        {"PKCS#8 DER, no public key",
         "openssl ec " + own + "-no_public | openssl pkcs8 -topk8 -nocrypt -outform DER -out K", nullptr},
        {"SEC 1 PEM", "openssl ec " + own + "-out K", nullptr},
        {"SEC 1 PEM after EC PARAMETERS", "(openssl ecparam -name prime256v1 && openssl ec " + own + ") > K", nullptr},
        {"SEC 1 PEM, explicit parameters, no public key", "openssl ec " + own + "-param_enc explicit -no_public -out K",
         nullptr},
        {"SEC 1 DER", "openssl ec " + own + "-outform DER -out K", nullptr},
        {"PKCS#8 PEM of another key", "openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out K",
         "The key K does not belong to DECVCATEST1."},
        {"PKCS#8 PEM with a stray character", "openssl pkey " + own + "| sed '2s/^./*/' > K",
         "The file K is no readable RSA or EC private key."},
        {"PKCS#8 PEM with text after it", "(openssl pkey " + own + "&& echo more) > K",
         "The file K is no readable RSA or EC private key."},
    };
    int serial = 0;
    for (const Case& c : cases) {
        ASSERT_EQ(Shell("rm -f K && (" + c.openssl + ") 2>/dev/null").status, 0) << c.form;
        const Result taken = Cli("cvca import-key K");
        if (c.refusal) {
            EXPECT_EQ(taken.status, 1) << c.form;
            EXPECT_NE(taken.err.find(c.refusal), std::string::npos) << c.form << '\n' << taken.err;
            continue;
        }
        ASSERT_EQ(taken.status, 0) << c.form << '\n' << taken.err;
        const std::string dv = "DV" + std::to_string(++serial);
        const Result signed_ = Cli("dv generate --serial " + std::to_string(serial) + " --out " + dv);
        EXPECT_EQ(signed_.status, 0) << c.form << '\n' << signed_.err;
        EXPECT_EQ(Cli("verify --at 2026-01-15 CVCA.cvcert " + dv + ".cvcert").status, 0) << c.form;
    }
}

} // namespace
