#include <string>

#include <gtest/gtest.h>

#include "DVISPageFixture.h"
#include "issuing/LinkCertificate.h"

namespace {

constexpr int LinkIndex = 1;

struct HierarchyCase {
    const char* algorithm;
    const char* keySize;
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

    // The link starts now, in the middle of the first CVCA's validity.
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

    // An IS request, authenticated by the IS key just made, issued under the DV.
    MakeRequest(IsPage(), "DEISTEST2");
    ASSERT_TRUE(FromRequest(IsPage(), Dir() / "DEISTEST2_Req.cvcert", {Dir() / "DEISTEST1.cvcert"}, true,
                            Dir() / "DEISTEST2.cvcert"));
    EXPECT_NE(Ui().Questions()[0].text.find("Outer Sign::VALID"), std::string::npos);
    ExpectVerified(Dir() / "DEISTEST2.cvcert");

    // A DV request, authenticated by the first DV's key, issued under the trust point.
    ASSERT_TRUE(Sheet().SetActivePage(DvIndex));
    MakeRequest(DvPage(), "DEDVTEST2");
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
                         ::testing::Values(HierarchyCase{"ECDSA SHA-256", "Brainpool P256R1"},
                                           HierarchyCase{"ECDSA SHA-224", "ASN1 SECP224R1"},
                                           HierarchyCase{"RSA v1.5 SHA-256", "1024"},
                                           HierarchyCase{"RSA PSS SHA-1", "1024"}));

} // namespace
