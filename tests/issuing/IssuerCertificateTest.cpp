#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "DVISPageFixture.h"
#include "codec/TerminalRights.h"
#include "issuing/pages/LinkCertificate.h"

namespace {

// How the issuer's certificate the settings name is lost, and the reason each loss shows.
struct Loss {
    const char* name;
    std::function<void(const std::string& file)> apply;
    std::function<std::string(const std::string& file)> reason;
};

const Loss Losses[] = {
    {"moved away", [](const std::string& file) { std::filesystem::rename(file, file + ".elsewhere"); },
     [](const std::string& file) { return "The issuer's certificate " + file + " is missing."; }},
    {"unreadable",
     [](const std::string& file) {
         std::filesystem::remove(file);
         std::filesystem::create_directory(file);
     },
     [](const std::string& file) {
         return "The issuer's certificate cannot be read (" + file + ": not a regular file).";
     }},
    {"garbage", [](const std::string& file) { ASSERT_TRUE(WriteWholeFile(ByteString{'n', 'o', 't'}, file)); },
     [](const std::string& file) { return "The issuer's certificate " + file + " is no certificate ("; }},
};

// The operations that sign under an issuer named by the settings; issuer tells which
// certificate they need.
enum class Needs { Cvca, Dv };
struct Operation {
    const char* name;
    Needs issuer;
    int page;
    std::function<bool(KestrumSheet&)> run;
};

const Operation Operations[] = {
    {"DV generate", Needs::Cvca, 2, [](KestrumSheet& sheet) { return sheet.DvPage().OnGenerateCertificate(); }},
    {"DV from request", Needs::Cvca, 2, [](KestrumSheet& sheet) { return sheet.DvPage().OnCertificateFromRequest(); }},
    {"IS generate", Needs::Dv, 3, [](KestrumSheet& sheet) { return sheet.IsPage().OnGenerateCertificate(); }},
    {"IS from request", Needs::Dv, 3, [](KestrumSheet& sheet) { return sheet.IsPage().OnCertificateFromRequest(); }},
    {"link", Needs::Cvca, 1, [](KestrumSheet& sheet) { return sheet.LinkPage().OnGenerate(); }},
};

class IssuerCertificateTest : public DVISPageFixture {
protected:
    // A trust point DECVCATEST1 and a DV DEDVTEST1 under it, both on ECDSA SHA-256.
    void MakeHierarchy()
    {
        MakeTrustPoint(DvIndex, "ECDSA SHA-256", "Brainpool P256R1");
        MakeDv("DEDVTEST1", DvIndex);
    }
    std::string DvFile() const { return Dir() / "DEDVTEST1.cvcert"; }

    // A link valid today on the link page.
    void StartLinkNow()
    {
        LinkControls().SetDate(IDC_EFFECTIVE_DATE, State().CVCA.EffectiveDate + 1);
        LinkControls().SetDate(IDC_EXPIRY_DATE, State().CVCA.EffectiveDate + 365 * SecondsPerDay);
    }

    // Imports the certificate on the page; true when it was taken over.
    template <typename Page>
    bool Import(Page& page, const std::string& file)
    {
        Ui().ClearRecords();
        Ui().AnswerFile(file);
        const bool imported = page.OnImportCertificate();
        EXPECT_TRUE(Ui().AllAnswersUsed());
        return imported;
    }

    // The only message shown holds the text.
    void ExpectShown(const std::string& text)
    {
        ASSERT_EQ(Ui().Messages().size(), 1u) << text;
        EXPECT_NE(Ui().Messages().front().text.find(text), std::string::npos)
            << "expected: " << text << "\nshown: " << Ui().Messages().front().text;
    }
};

// Every operation that signs under an issuer stops when the issuer's certificate the settings
// name cannot be had: before any dialog, with the reason, and nothing is written or changed.
TEST_F(IssuerCertificateTest, AnIssuerCertificateThatCannotBeHadStopsEveryOperation)
{
    MakeHierarchy();
    for (const Loss& loss : Losses) {
        for (const Operation& operation : Operations) {
            const std::string context = std::string(loss.name) + ", " + operation.name;
            const std::string file = operation.issuer == Needs::Cvca ? m_cvcaFile : DvFile();
            const ByteString kept = ReadBytes(file);
            loss.apply(file);
            ASSERT_TRUE(Sheet().SetActivePage(operation.page));
            if (operation.page == 1)
                StartLinkNow();
            const IssuingState before = State();
            const std::size_t files = IssuedFileCount();
            Ui().ClearRecords();

            EXPECT_FALSE(operation.run(Sheet())) << context;
            ExpectShown(loss.reason(file));
            EXPECT_TRUE(Ui().FileRequests().empty()) << context;
            EXPECT_EQ(IssuedFileCount(), files) << context;
            EXPECT_EQ(State().CVCA.CertificateFile, before.CVCA.CertificateFile) << context;
            EXPECT_EQ(State().CVCA.PrivateKeyFile, before.CVCA.PrivateKeyFile) << context;
            EXPECT_EQ(State().DV.HolderReference, before.DV.HolderReference) << context;
            EXPECT_EQ(State().IS.SerialNumber, before.IS.SerialNumber) << context;
            std::filesystem::remove_all(file);
            ASSERT_TRUE(WriteWholeFile(kept, file));
        }
    }
}

// The fault that was open: a DV with a right the trust point lacks is refused while the trust
// point's certificate is in place, and stays refused when it is moved away.
TEST_F(IssuerCertificateTest, RightsBeyondTheTrustPointsStayRefusedWithoutItsCertificate)
{
    CvcaControls().SetCheck(IDC_ACCESS_DG4, false);
    MakeTrustPoint(DvIndex, "ECDSA SHA-256", "Brainpool P256R1");
    DvControls().SetCheck(IDC_ACCESS_DG4, true);
    Ui().AnswerFile(Dir() / "DEDVTEST1");
    EXPECT_FALSE(DvPage().OnGenerateCertificate());
    ExpectShown("The right to read data group 4 is not held by the issuer (DECVCATEST1).");

    std::filesystem::rename(m_cvcaFile, Dir() / "elsewhere.cvcert");
    Ui().ClearRecords();
    EXPECT_FALSE(DvPage().OnGenerateCertificate());
    ExpectShown("The issuer's certificate " + m_cvcaFile + " is missing.");
    EXPECT_FALSE(Exists(Dir() / "DEDVTEST1.cvcert"));
    EXPECT_FALSE(Exists(Dir() / "DEDVTEST1.pkcs8"));
}

// Certificates made elsewhere with rights their issuer lacks are not taken over, and an
// issuer's certificate the settings name that cannot be had stops the import too.
TEST_F(IssuerCertificateTest, ImportsCheckRightsAgainstTheIssuersCertificate)
{
    CvcaControls().SetCheck(IDC_ACCESS_DG4, false);
    MakeTrustPoint(DvIndex, "ECDSA SHA-256", "Brainpool P256R1");
    const std::string dv = OpenPaceIssue("DECVCATEST1", "op_dv", "dv_domestic", "DEOPDV00001", "991231",
                                         "ECDSA_SHA_256", "--read-finger --read-iris");
    EXPECT_FALSE(Import(DvPage(), dv));
    ExpectShown("The right to read data group 4 is not held by the issuer (DECVCATEST1).");
    EXPECT_EQ(State().DV.HolderReference, "");

    // Within the trust point's rights it is taken over; a terminal beyond it is refused.
    const std::string withinDv = OpenPaceIssue("DECVCATEST1", "DEOPDV00002", "dv_domestic", "DEOPDV00002", "991231",
                                               "ECDSA_SHA_256", "--read-finger");
    ASSERT_TRUE(Import(DvPage(), withinDv)) << Ui().Messages().front().text;
    ASSERT_TRUE(Sheet().SetActivePage(IsIndex));
    const std::string is = OpenPaceIssue("DEOPDV00002", "op_is", "terminal", "DEOPIS00001", "991231",
                                         "ECDSA_SHA_256", "--read-finger --read-iris");
    EXPECT_FALSE(Import(IsPage(), is));
    ExpectShown("The right to read data group 4 is not held by the issuer (DEOPDV00002).");
    EXPECT_EQ(State().IS.SerialNumber, 1u);

    // The issuer's certificate moved away: refused with the reason.
    const std::string within = OpenPaceIssue("DEOPDV00002", "op_is2", "terminal", "DEOPIS00002", "991231",
                                             "ECDSA_SHA_256", "");
    std::filesystem::rename(withinDv, Dir() / "elsewhere.cvcert");
    EXPECT_FALSE(Import(IsPage(), within));
    ExpectShown("The issuer's certificate " + withinDv + " is missing.");
}

// A certificate whose CAR names an earlier DV is checked against that DV's certificate as
// the register knows it, not against the current DV's.
TEST_F(IssuerCertificateTest, ImportsFindTheIssuerTheCarNamesInTheRegister)
{
    MakeTrustPoint(DvIndex, "ECDSA SHA-256", "Brainpool P256R1");
    DvControls().SetCheck(IDC_ACCESS_DG4, false);
    Ui().AnswerFile(Dir() / "DEDVTEST1");
    ASSERT_TRUE(DvPage().OnGenerateCertificate()) << Ui().Messages().front().text;
    DvControls().SetCheck(IDC_ACCESS_DG4, true);
    Ui().AnswerFile(Dir() / "DEDVTEST2");
    ASSERT_TRUE(DvPage().OnGenerateCertificate()) << Ui().Messages().front().text;
    ASSERT_TRUE(Sheet().SetActivePage(IsIndex));
    ASSERT_EQ(State().DV.HolderReference, "DEDVTEST2");

    const std::string is = OpenPaceIssue("DEDVTEST1", "op_is", "terminal", "DEOPIS00001", "991231", "ECDSA_SHA_256",
                                         "--read-finger --read-iris");
    EXPECT_FALSE(Import(IsPage(), is));
    ExpectShown("The right to read data group 4 is not held by the issuer (DEDVTEST1).");

    std::filesystem::rename(Dir() / "DEDVTEST1.cvcert", Dir() / "elsewhere.cvcert");
    EXPECT_FALSE(Import(IsPage(), is));
    ExpectShown("The issuer's certificate " + Dir() / "DEDVTEST1.cvcert" + " is missing.");
    EXPECT_EQ(State().IS.SerialNumber, 1u);
}

// Imported certificates, each with a CAR naming the current issuer, in the order they are
// offered: signed by the issuer's key they are taken over; signed by another key under the
// same holder reference they are refused with the reason.
struct SignedImport {
    const char* name;
    Needs issuer;
    const char* file;
    const char* refusal;
};

const SignedImport SignedImports[] = {
    {"DV by another CVCA key", Needs::Cvca, "forged_dv",
     "The certificate of DEOPDV00001 does not verify with its issuer DECVCATEST1."},
    {"DV by the trust point", Needs::Cvca, "op_dv", nullptr},
    {"IS by another DV key", Needs::Dv, "forged_is",
     "The certificate of DEOPIS00001 does not verify with its issuer DEOPDV00001."},
    {"IS by the DV", Needs::Dv, "op_is", nullptr},
};

// The fault that was open: a certificate whose CAR names the issuer was taken over
// whatever key had signed it.
TEST_F(IssuerCertificateTest, ImportsVerifyWithTheIssuersKey)
{
    MakeTrustPoint(DvIndex, "ECDSA SHA-256", "Brainpool P256R1");
    // Another CVCA under the same holder reference, and a chain under it like the true one.
    ASSERT_EQ(Run("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:brainpoolP256r1 -pkeyopt "
                  "ec_param_enc:explicit -outform DER -out forged.pkcs8"),
              0)
        << m_output;
    ASSERT_EQ(Run("cvc-create --role=cvca --type=is --chr=DECVCATEST1 --expires=991231 --sign-with=forged.pkcs8"
                  " --scheme=ECDSA_SHA_256 --out-cert=forged.cvcert"),
              0)
        << m_output;
    OpenPaceIssue("forged", "forged_dv", "dv_domestic", "DEOPDV00001", "991231", "ECDSA_SHA_256", "");
    OpenPaceIssue("DECVCATEST1", "op_dv", "dv_domestic", "DEOPDV00001", "991231", "ECDSA_SHA_256", "");
    OpenPaceIssue("forged_dv", "forged_is", "terminal", "DEOPIS00001", "991231", "ECDSA_SHA_256", "");
    OpenPaceIssue("op_dv", "op_is", "terminal", "DEOPIS00001", "991231", "ECDSA_SHA_256", "");

    for (const SignedImport& import : SignedImports) {
        ASSERT_TRUE(Sheet().SetActivePage(import.issuer == Needs::Cvca ? DvIndex : IsIndex)) << import.name;
        const IssuingState before = State();
        const std::size_t files = IssuedFileCount();
        const std::string file = Dir() / (std::string(import.file) + ".cvcert");
        const bool imported = import.issuer == Needs::Cvca ? Import(DvPage(), file) : Import(IsPage(), file);
        if (import.refusal == nullptr) {
            EXPECT_TRUE(imported) << import.name << ": " << Shown();
            continue;
        }
        EXPECT_FALSE(imported) << import.name;
        ExpectShown(import.refusal);
        EXPECT_EQ(IssuedFileCount(), files) << import.name;
        EXPECT_EQ(State().DV.HolderReference, before.DV.HolderReference) << import.name;
        EXPECT_EQ(State().IS.SerialNumber, before.IS.SerialNumber) << import.name;
    }
    EXPECT_EQ(State().DV.HolderReference, "DEOPDV00001");
}

// After a trust point without a right, the DV page proposes the trust point's rights and the
// terminal page the DV's, so that issuing with the proposal succeeds.
TEST_F(IssuerCertificateTest, NewPagesProposeTheIssuersRights)
{
    const TerminalType at = TerminalType::AuthenticationTerminal;
    ASSERT_TRUE(CvcaControls().SelectItem(IDC_TERMINAL_TYPE, "AT (Authentication Terminal)"));
    Sheet().CvcaPage().OnTerminalTypeChanged();
    const RightBits qualified = RightBit(RightByOption(at, "install-qual-cert")->bit);
    CvcaControls().SetCheck(RightControlId(at, RightByOption(at, "install-qual-cert")->bit), false);
    MakeTrustPoint(DvIndex);
    const RightBits cvcaRights = GrantableRights(at) & ~qualified;
    EXPECT_EQ(State().CVCA.Get(at), cvcaRights);
    EXPECT_EQ(State().DV.Get(at), cvcaRights);

    DvControls().SetCheck(RightControlId(at, RightByOption(at, "verify-age")->bit), false);
    Ui().AnswerFile(Dir() / "DEDVTEST1");
    ASSERT_TRUE(DvPage().OnGenerateCertificate()) << Ui().Messages().front().text;
    ASSERT_TRUE(Sheet().SetActivePage(IsIndex));
    const RightBits dvRights = cvcaRights & ~RightBit(RightByOption(at, "verify-age")->bit);
    EXPECT_EQ(State().IS.Get(at), dvRights);
    Ui().AnswerFile(Dir() / "DEISTEST1");
    EXPECT_TRUE(IsPage().OnGenerateCertificate()) << Ui().Messages().front().text;
}

} // namespace
