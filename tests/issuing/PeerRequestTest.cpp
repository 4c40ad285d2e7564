#include <string>

#include <gtest/gtest.h>

#include "DVISPageFixture.h"

namespace {

// Requests as terminals write them, made outside the program with OpenSSL (see
// tests/data/openpace/README): the CAR of the authority expected to sign them, an EC key with
// its domain parameters (brainpoolP256r1, ECDSA SHA-256), the CHR DETERM00001; the second
// also carries a certificate extension.
const std::string PeerRequestWithCar = KESTRUM_TEST_DATA "/openpace/request_car.cvcert";
const std::string PeerRequestWithExtension = KESTRUM_TEST_DATA "/openpace/request_car_ext.cvcert";

// How the question before signing begins: the verdicts, then the requester's holder.
const char* const Checked = "Inner Sign::VALID\r\nOuter Sign::N/A\r\nHolder: DETERM00001\r\n";

class PeerRequestTest : public DVISPageFixture {
protected:
    // A trust point DECVCATEST1 on the peers' curve, then the DV page.
    void SetUp() override
    {
        DVISPageFixture::SetUp();
        MakeTrustPoint(DvIndex, "ECDSA SHA-256", "Brainpool P256R1");
        Ui().ClearRecords();
        AddAnchor(m_cvcaFile, "DECVCATEST1");
    }

    // The certificate issued for the request: its holder, issuer and key, and a chain that
    // OpenPACE verifies.
    void ExpectIssued(const std::string& certificate, const std::string& car, const std::string& request)
    {
        DecodedCertificate issued(ReadBytes(certificate));
        DecodedRequest received(ReadBytes(request));
        EXPECT_EQ(issued.certificate.GetCHR(), "DETERM00001");
        EXPECT_EQ(issued.certificate.GetCAR(), car);
        EXPECT_EQ(issued.certificate.PublicKey().GetPublicPoint(), received.request.PublicKey().GetPublicPoint());
        EXPECT_TRUE(OpenPaceVerifies(certificate)) << m_output;
    }
};

TEST_F(PeerRequestTest, RequestsWithACarAndExtensionsAreIssuedOnTheDvAndIsPages)
{
    // Terminals' requests under a DV of our own, each valid from today as OpenPACE checks.
    MakeDv("DEDVTEST1", IsIndex);
    AddAnchor(Dir() / "DEDVTEST1.cvcert", "DEDVTEST1");
    const struct {
        std::string request;
        std::string issued;
    } cases[] = {{PeerRequestWithCar, Dir() / "IS1.cvcert"}, {PeerRequestWithExtension, Dir() / "IS2.cvcert"}};
    for (const auto& c : cases) {
        // Both requests are of DETERM00001: the second issues it again (Yes).
        if (&c != cases)
            Ui().AnswerYesNo(true);
        IsControls().SetDate(IDC_EFFECTIVE_DATE, State().DV.EffectiveDate);
        IsControls().SetDate(IDC_EXPIRY_DATE, State().DV.ExpiryDate);
        ASSERT_TRUE(FromRequest(IsPage(), c.request, {}, true, c.issued)) << c.request;
        EXPECT_EQ(Shown().rfind(Checked, 0), 0u) << c.request;
        ExpectIssued(c.issued, "DEDVTEST1", c.request);
    }

    // A DV's request on the DV page.
    ASSERT_TRUE(Sheet().SetActivePage(DvIndex));
    DvControls().SetDate(IDC_EFFECTIVE_DATE, State().CVCA.EffectiveDate);
    DvControls().SetDate(IDC_EXPIRY_DATE, State().DV.ExpiryDate);
    Ui().AnswerYesNo(true);
    ASSERT_TRUE(FromRequest(DvPage(), PeerRequestWithCar, {}, true, Dir() / "DV.cvcert"));
    EXPECT_EQ(Shown().rfind(Checked, 0), 0u);
    ExpectIssued(Dir() / "DV.cvcert", "DECVCATEST1", PeerRequestWithCar);
}

// The inner signature covers the CAR: a request whose CAR was changed is refused.
TEST_F(PeerRequestTest, TheCarIsSigned)
{
    ByteString bytes = ReadBytes(PeerRequestWithCar);
    const std::string text(bytes.begin(), bytes.end());
    bytes[text.find("DECVCATEST1")] = 'A';
    ASSERT_TRUE(WriteWholeFile(bytes, Dir() / "changed.cvcert"));
    EXPECT_FALSE(FromRequest(DvPage(), Dir() / "changed.cvcert"));
    EXPECT_EQ(Shown(), "Inner Sign::INVALID\r\nOuter Sign::N/A");
    EXPECT_FALSE(Exists(Dir() / "DV.cvcert"));
}

} // namespace
