#include <string>

#include <gtest/gtest.h>

#include "DVISPageFixture.h"
#include "issuing/rules/IssueRules.h"
#include "issuing/pages/LinkCertificate.h"

namespace {

struct HierarchyCase {
    const char* name;
    const char* algorithm;
    const char* keySize;
    const char* linkKeySize;
};

// A whole hierarchy made on the four pages, each certificate checked by OpenPACE against
// the certificates above it: CVCA, link, DV and IS generated, then a DV and an IS issued
// from requests. Every certificate is valid today.
class HierarchyTest : public DVISPageFixture, public ::testing::WithParamInterface<HierarchyCase> {
protected:
    void ExpectVerified(const std::string& certificate)
    {
        EXPECT_TRUE(OpenPaceVerifies(certificate)) << certificate << "\n" << m_output;
    }
};

TEST_P(HierarchyTest, OpenPaceFollowsEveryCertificateToTheTrustPoint)
{
    MakeTrustPoint(LinkIndex, GetParam().algorithm, GetParam().keySize);
    AddAnchor(m_cvcaFile, "DECVCATEST1");
    ExpectVerified(m_cvcaFile);

    // The link starts now, in the middle of the first CVCA's validity. An EC link moves to
    // another curve: OpenPACE takes the public key of a CVCA certificate only with its
    // domain parameters.
    ASSERT_TRUE(LinkControls().SelectItem(IDC_KEY_SIZE, GetParam().linkKeySize));
    LinkControls().SetDate(IDC_EFFECTIVE_DATE, State().CVCA.EffectiveDate + 60);
    LinkControls().SetDate(IDC_EXPIRY_DATE, State().CVCA.EffectiveDate + 365 * SecondsPerDay);
    Ui().AnswerFile(Dir() / "DECVCATEST2");
    ASSERT_TRUE(Sheet().LinkPage().OnGenerate());
    ExpectVerified(Dir() / "DECVCATEST2.cvcert");
    AddAnchor(Dir() / "DECVCATEST2.cvcert", "DECVCATEST2");

    // A DV under the new trust point, an IS under that DV.
    MakeDv("DEDVTEST1", IsIndex);
    ExpectVerified(Dir() / "DEDVTEST1.cvcert");
    AddAnchor(Dir() / "DEDVTEST1.cvcert", "DEDVTEST1");
    Ui().AnswerFile(Dir() / "DEISTEST1");
    ASSERT_TRUE(IsPage().OnGenerateCertificate());
    ExpectVerified(Dir() / "DEISTEST1.cvcert");

    // An IS request, authenticated by the IS key just made, issued under the DV for today.
    MakeRequest(IsPage(), "DEISTEST2");
    IsControls().SetDate(IDC_EFFECTIVE_DATE, State().DV.EffectiveDate);
    IsControls().SetDate(IDC_EXPIRY_DATE, State().DV.EffectiveDate + 30 * SecondsPerDay);
    ASSERT_TRUE(FromRequest(IsPage(), Dir() / "DEISTEST2_Req.cvcert", {Dir() / "DEISTEST1.cvcert"}, true,
                            Dir() / "DEISTEST2.cvcert"));
    EXPECT_NE(Ui().Questions()[0].text.find("Outer Sign::VALID"), std::string::npos);
    ExpectVerified(Dir() / "DEISTEST2.cvcert");

    // A DV request, authenticated by the first DV's key, issued under the trust point.
    ASSERT_TRUE(Sheet().SetActivePage(DvIndex));
    MakeRequest(DvPage(), "DEDVTEST2");
    DvControls().SetDate(IDC_EFFECTIVE_DATE, State().CVCA.EffectiveDate);
    DvControls().SetDate(IDC_EXPIRY_DATE, State().CVCA.EffectiveDate + 60 * SecondsPerDay);
    ASSERT_TRUE(FromRequest(DvPage(), Dir() / "DEDVTEST2_Req.cvcert", {Dir() / "DEDVTEST1.cvcert"}, true,
                            Dir() / "DEDVTEST2.cvcert"));
    EXPECT_NE(Ui().Questions()[0].text.find("Outer Sign::VALID"), std::string::npos);
    ExpectVerified(Dir() / "DEDVTEST2.cvcert");
    DecodedCertificate dv(ReadBytes(Dir() / "DEDVTEST2.cvcert"));
    EXPECT_EQ(dv.certificate.GetCAR(), "DECVCATEST2");

    // The chain breaks where it should: an IS whose DV is not among the anchors.
    std::filesystem::remove(m_anchors + "/DEDVTEST1");
    EXPECT_FALSE(OpenPaceVerifies(Dir() / "DEISTEST1.cvcert")) << m_output;
}

INSTANTIATE_TEST_SUITE_P(Families, HierarchyTest,
                         ::testing::Values(HierarchyCase{"EcdsaSha256", "ECDSA SHA-256", "Brainpool P256R1", "Brainpool P256T1"},
                                           HierarchyCase{"EcdsaSha224", "ECDSA SHA-224", "ASN1 SECP224R1", "Brainpool P224R1"},
                                           HierarchyCase{"RsaV15Sha256", "RSA v1.5 SHA-256", "1024", "1536"},
                                           HierarchyCase{"RsaPssSha1", "RSA PSS SHA-1", "1024", "1024"}),
                         [](const ::testing::TestParamInfo<HierarchyCase>& info) { return info.param.name; });

} // namespace
