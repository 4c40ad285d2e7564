/*
 * Drives the issuing pages and checks which issuer reference they show and write into new
 * certificates. Certificates made with OpenPACE's tools, or a trust point made on the pages, come
 * first; a page below is then activated and its IDC_CAR field compared with the issuer's holder
 * reference. One test calls the rule functions alone, over a table of country, mnemonic and
 * sequence number. The last one sets broken mnemonics on the DV page and checks that generation
 * stops with a message.
 */
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "DVISPageFixture.h"
#include "issuing/rules/HolderReferenceRules.h"

namespace {

// Every certificate names its issuer's holder reference as it stands, and a holder
// reference that breaks a rule stops an operation before any file is written.
class IssuerReferenceTest : public DVISPageFixture {
protected:
    // A CVCA DEOPCVCA00001 of OpenPACE's cvc-create and its key (OpenSSL, a named curve)
    // imported on the CVCA page.
    void ImportOpenPaceCvca()
    {
        // The pipe ends in an unencrypted PKCS#8 file in DER, which is used twice: cvc-create
        // signs with it and the page imports it as the private key.
        ASSERT_EQ(Run("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:brainpoolP256r1 | "
                      "openssl pkcs8 -topk8 -nocrypt -outform DER -out op_cvca.pkcs8"),
                  0)
            << m_output;
        // No signing certificate is named, so cvc-create makes a self-signed one, with
        // DEOPCVCA00001 as both holder and issuer reference.
        ASSERT_EQ(Run("cvc-create --role=cvca --type=is --read-finger --read-iris --chr=DEOPCVCA00001 --expires=991231 "
                      "--sign-with=op_cvca.pkcs8 --scheme=ECDSA_SHA_256 --out-cert=op_cvca.cvcert"),
                  0)
            << m_output;
        ASSERT_TRUE(Sheet().SetActivePage(CvcaIndex));
        Ui().AnswerFile(Dir() / "op_cvca.cvcert");
        ASSERT_TRUE(Sheet().CvcaPage().OnImportCertificate());
        Ui().AnswerFile(Dir() / "op_cvca.pkcs8");
        ASSERT_TRUE(Sheet().CvcaPage().OnImportPrivateKey());
        AddAnchor(Dir() / "op_cvca.cvcert", "DEOPCVCA00001");
    }
};

// The zeros in the reference matter. A reference composed from its parts carries an unpadded
// number, as DECVCATEST1 does, so rebuilding this one would give DEOPCVCA1 and fail the
// comparisons.
TEST_F(IssuerReferenceTest, AnImportedTrustPointIsNamedAsItStandsDownTheHierarchy)
{
    ImportOpenPaceCvca();
    ASSERT_TRUE(Sheet().SetActivePage(DvIndex));
    EXPECT_EQ(DvControls().GetText(IDC_CAR), "DEOPCVCA00001");
    MakeDv("DEDVTEST1", IsIndex);
    // The CAR is decoded from the written file as well, since a correct page field alone would not
    // prove what was encoded.
    DecodedCertificate dv(ReadBytes(Dir() / "DEDVTEST1.cvcert"));
    EXPECT_EQ(dv.certificate.GetCAR(), "DEOPCVCA00001");
    EXPECT_TRUE(OpenPaceVerifies(Dir() / "DEDVTEST1.cvcert")) << m_output;
    // The DV certificate has to join the CVCA's as an anchor before the IS certificate issued
    // under it is verified below.
    AddAnchor(Dir() / "DEDVTEST1.cvcert", "DEDVTEST1");

    // After a restart the settings still hold the reference as it was imported.
    OpenSheet();
    EXPECT_EQ(State().CVCA.HolderReference, "DEOPCVCA00001");
    ASSERT_TRUE(Sheet().SetActivePage(IsIndex));
    EXPECT_EQ(IsControls().GetText(IDC_CAR), "DEDVTEST1");
    Ui().AnswerFile(Dir() / "DEISTEST1");
    ASSERT_TRUE(IsPage().OnGenerateCertificate());
    EXPECT_TRUE(OpenPaceVerifies(Dir() / "DEISTEST1.cvcert")) << m_output;

    // The link names the imported trust point too.
    ASSERT_TRUE(Sheet().SetActivePage(1));
    EXPECT_EQ(LinkControls().GetText(IDC_CAR), "DEOPCVCA00001");
}

// The number 00007 differs from the default serial number 1, so neither a default nor a recomposed
// DEOPDV7 could pass for the imported reference.
TEST_F(IssuerReferenceTest, AnImportedDvIsTheIsPagesCarAsItStands)
{
    OpenPaceCvca("EC", "ECDSA_SHA_256");
    const std::string dv = OpenPaceIssue("op_cvca", "op_dv", "dv_domestic", "DEOPDV00007", "991231", "ECDSA_SHA_256", "");
    ASSERT_TRUE(Sheet().SetActivePage(DvIndex));
    Ui().AnswerFile(dv);
    ASSERT_TRUE(DvPage().OnImportCertificate());
    EXPECT_EQ(State().DV.HolderReference, "DEOPDV00007");
    ASSERT_TRUE(Sheet().SetActivePage(IsIndex));
    EXPECT_EQ(IsControls().GetText(IDC_CAR), "DEOPDV00007");
}

TEST_F(IssuerReferenceTest, SettingsWithoutTheReferenceComposeItFromItsParts)
{
    MakeTrustPoint(DvIndex);
    State().CVCA.HolderReference.clear(); // as in settings of earlier versions
    // Leaving the DV page and activating it again makes it fill IDC_CAR from the state with the
    // cleared reference.
    ASSERT_TRUE(Sheet().SetActivePage(IsIndex));
    ASSERT_TRUE(Sheet().SetActivePage(DvIndex));
    EXPECT_EQ(DvControls().GetText(IDC_CAR), "DECVCATEST1");
}

struct PartsCase {
    const char* country;
    const char* mnemonic;
    const char* sequence;
    // The caller's limit for the mnemonic, which holds beside the limit of 16 for the whole: 2 +
    // 10 + 5 characters are refused as 17, although each part is within its own length.
    std::size_t maxMnemonic;
    const char* fault; // nothing: accepted
};

TEST(HolderReferenceRules, PartsWithinTheirLengthsAndWithoutControlCharacters)
{
    const PartsCase cases[] = {
        {"DE", "CVCATEST", "00001", 9, nullptr},
        {"SE", "A", "1", 9, nullptr},
        {"DE", "CVCATESTXY", "0001", 10, nullptr},      // 10 on the CVCA page, 16 in all
        {"DE", "CVCATESTXY", "00001", 10, "longer than 16 characters"},
        {"DE", "CVCATESTX", "00001", 9, nullptr},       // 16 in all
        {"DE", "CVCATESTXY", "1", 9, "the mnemonic has 10 characters, not 1 to 9"},
        {"DE", "", "1", 9, "the mnemonic is empty"},
        {"DE", "DV", "123456", 9, "the sequence number has 6 characters, not 1 to 5"},
        {"DE", "DV", "", 9, "the sequence number is empty"},
        {"D", "DV", "1", 9, "the country code has 1 characters, not 2"},
        {"DE", "DV\nX", "1", 9, "control character"},
        {"DE", "DV\x7F", "1", 9, "control character"},
        {"DE", "DV\xC2\x85", "1", 9, "control character"},   // C1 in UTF-8
        {"DE", "DV\x85", "1", 9, "control character"},       // C1 as ISO 8859-1
        {"DE", "D\xC3\xBC", "1", 9, nullptr},                // ü is one character
    };
    for (const PartsCase& c : cases) {
        const std::optional<std::string> fault = HolderPartsFault(c.country, c.mnemonic, c.sequence, c.maxMnemonic);
        if (!c.fault) {
            // The message is evaluated only when the expectation fails, that is when fault holds a
            // text, so an empty optional is not dereferenced.
            EXPECT_FALSE(fault) << c.mnemonic << ": " << *fault;
            continue;
        }
        // ASSERT rather than EXPECT, because the next line dereferences fault.
        ASSERT_TRUE(fault) << c.mnemonic;
        EXPECT_NE(fault->find(c.fault), std::string::npos) << *fault;
    }
    EXPECT_FALSE(HolderReferenceFault("DETESTCV00001"));
    EXPECT_TRUE(HolderReferenceFault(std::string(47, 'A')));
}

TEST_F(IssuerReferenceTest, ABrokenHolderReferenceStopsBeforeAnyFileIsWritten)
{
    MakeTrustPoint(DvIndex);
    // Taken after the trust point was made, so that its own files do not count as a change at the
    // end.
    const std::size_t files = IssuedFileCount();
    const std::pair<const char*, const char*> mnemonics[] = {
        {"", "The mnemonic is empty."},
        {"TENCHARSXY", "The mnemonic has 10 characters, not 1 to 9."},
        {"DV\tTAB", "The holder reference holds a control character."},
    };
    for (const auto& [mnemonic, reason] : mnemonics) {
        // Each round starts with no records, so the count of two below means one message from each
        // of the two operations, the certificate's first.
        Ui().ClearRecords();
        DvControls().SetText(IDC_MNEMONIC, mnemonic);
        EXPECT_FALSE(DvPage().OnGenerateCertificate()) << mnemonic;
        EXPECT_FALSE(DvPage().OnGenerateRequest()) << mnemonic;
        ASSERT_EQ(Ui().Messages().size(), 2u) << mnemonic;
        EXPECT_NE(Ui().Messages()[0].text.find("Could not generate the DV private key and certificate."),
                  std::string::npos);
        EXPECT_NE(Ui().Messages()[0].text.find(reason), std::string::npos) << Ui().Messages()[0].text;
        // The rule is checked before the user is asked for a file name, so no request may have
        // been recorded.
        EXPECT_TRUE(Ui().FileRequests().empty()) << mnemonic;
    }
    EXPECT_EQ(IssuedFileCount(), files);
}

} // namespace
