/*
 * Checks how an Issuer, made from a certificate file, a key file and a signature scheme, feeds the
 * rules for rights, key ownership, signatures, imports and link certificates. The fixture writes a
 * trust point and signs certificates below it with the same key, then hands them to the rules as
 * decoded objects. The first test replaces the trust point's file after the Issuer was made and
 * expects the answers of the old content. The second gives certificate files that cannot be used,
 * or none, and compares the reason each rule returns.
 */
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "InspectionFiles.h"
#include "ScriptedPlatform.h"
#include "bytes/NullStream.h"
#include "codec/CVCert.h"
#include "support/FileContent.h"
#include "issuing/procedures/KeyStore.h"
#include "issuing/rules/ImportChecks.h"
#include "issuing/rules/Issuer.h"
#include "issuing/rules/RightsRule.h"
#include "keys/TokenKeys.h"

// The issuer of an operation is read once: every rule that compares with it takes the
// certificate decoded then, and one that cannot be had stops each of them with its reason.
namespace {

// Without a fault the answer is false, so an expectation on this checks both that there is a fault
// and what it says.
bool Contains(const Fault& fault, const std::string& part)
{
    return fault && fault.Reason().find(part) != std::string::npos;
}

class IssuerTest : public ::testing::Test {
protected:
    // A CVCA certificate DECVCA00001 of the key "cvca" that grants reading data group 3 only.
    std::string TrustPoint()
    {
        InspectionFiles::Certificate fields;
        fields.car = "DECVCA00001";
        fields.chr = "DECVCA00001";
        fields.role = RoleCVCA;
        // The trust point lacks this right so that a certificate or a request with data group 4
        // goes beyond it.
        fields.accessDG4 = false;
        fields.holderKey = "cvca";
        // Holder and issuer share one key and one reference, which makes the certificate
        // self-signed.
        fields.issuerKey = "cvca";
        fields.withDomainParameters = true;
        fields.effective = LocalTime(2030, 1, 1);
        fields.expiry = LocalTime(2031, 1, 1);
        return m_files.Write("DECVCA00001", fields);
    }
    std::string KeyOf(const std::string& name) { return m_files.Key(name).privateKey; }

    // A certificate chr signed by the trust point's key, with its role and rights, decoded.
    std::unique_ptr<CCVCert> Below(const std::string& chr, std::uint8_t role, bool accessDG4)
    {
        InspectionFiles::Certificate fields;
        fields.car = "DECVCA00001";
        fields.chr = chr;
        fields.role = role;
        fields.accessDG4 = accessDG4;
        // Each certificate gets a key named after its own reference, while the signature comes
        // from "cvca", so it verifies under the trust point.
        fields.holderKey = chr;
        fields.issuerKey = "cvca";
        // Domain parameters go into CVCA certificates, here the link certificate, and not into
        // those of a DV.
        fields.withDomainParameters = role == RoleCVCA;
        fields.effective = LocalTime(2030, 1, 1);
        fields.expiry = LocalTime(2031, 1, 1);
        auto certificate = std::make_unique<CCVCert>(m_trace);
        certificate->Decode(ReadBytes(m_files.Write(chr, fields)));
        return certificate;
    }

    InspectionFiles m_files;
    NullStream m_trace;
    ScriptedPlatform m_ui;
    // Members are built in the order of their declaration, so this one has to stay below m_ui,
    // which its initialiser uses.
    KeyStore m_store{m_ui, DefaultPkcs11Module};
};

TEST_F(IssuerTest, TheCertificateIsReadOnceForEveryRule)
{
    const std::string file = TrustPoint();
    const std::unique_ptr<CCVCert> dv = Below("DEDV00001", RoleDomesticDV, false);
    const std::unique_ptr<CCVCert> beyond = Below("DEDV00002", RoleDomesticDV, true);
    const std::unique_ptr<CCVCert> link = Below("DECVCA00002", RoleCVCA, true);
    // The Issuer has to be made before the file is replaced below, since the test relies on the
    // certificate being read at this point.
    Issuer issuer(file, KeyOf("cvca"), InspectionFiles::Ecdsa);
    // Same certificate with a foreign key, for the ownership rule to refuse.
    const Issuer otherKey(file, KeyOf("other"), InspectionFiles::Ecdsa);
    // The file changes after the start of the operation: the rules keep what was read then.
    m_files.Store("DECVCA00001", ByteString::FromHex("7F21 03 01 02 03"));

    ASSERT_NE(issuer.Certificate(), nullptr);
    EXPECT_EQ(issuer.Certificate()->GetCHR(), "DECVCA00001");
    EXPECT_FALSE(issuer.CertificateFault());
    EXPECT_FALSE(RightsBeyondIssuerFault(TerminalType::InspectionSystem, RightBit(0), issuer));
    // Bit 0 stands for data group 3, which the trust point grants, and bit 1 for data group 4, so
    // the reason names group 4 alone.
    const Fault beyondIssuer = RightsBeyondIssuerFault(TerminalType::InspectionSystem, RightBit(0) | RightBit(1), issuer);
    EXPECT_TRUE(beyondIssuer);
    EXPECT_EQ(beyondIssuer.Reason(), "the right to read data group 4 is not held by the issuer (DECVCA00001)");
    EXPECT_FALSE(m_store.OwnershipFault(issuer, nullptr));
    EXPECT_TRUE(Contains(m_store.OwnershipFault(otherKey, nullptr), "does not belong to DECVCA00001"));
    // The rules of a certificate taken over under it.
    EXPECT_FALSE(IssuerSignatureFault(*dv, issuer, std::nullopt));
    EXPECT_FALSE(ImportedRightsFault(*dv, issuer));
    EXPECT_TRUE(Contains(ImportedRightsFault(*beyond, issuer), "data group 4 is not held by the issuer (DECVCA00001)"));
    // The link certificate grants data group 4, which the trust point does not, and is still
    // accepted: a new trust point is not held to the rights of the one before it.
    EXPECT_FALSE(TrustPointFault(*link, issuer, std::nullopt));
}

TEST_F(IssuerTest, ACertificateThatCannotBeHadStopsEveryRule)
{
    TrustPoint();
    const std::unique_ptr<CCVCert> dv = Below("DEDV00001", RoleDomesticDV, false);
    const std::unique_ptr<CCVCert> link = Below("DECVCA00002", RoleCVCA, true);
    const struct {
        const char* name;
        std::string certificateFile;
        const char* reason; // nullptr: no fault
    } cases[] = {
        {"missing", m_files.Path("moved.cvcert"), "is missing"},
        {"garbage", m_files.Store("garbage", ByteString::FromHex("7F21 03 01 02 03")), "is no certificate"},
        {"a folder", m_files.Directory(), "cannot be read"},
        {"not known", "", nullptr},
    };
    for (const auto& c : cases) {
        Issuer issuer(c.certificateFile, KeyOf("cvca"), InspectionFiles::Ecdsa);
        EXPECT_EQ(issuer.Certificate(), nullptr) << c.name;
        // Known() tells whether a certificate was given at all, not whether it could be read: it
        // is true for the missing file, the garbage and the folder.
        EXPECT_EQ(issuer.Known(), c.reason != nullptr) << c.name;
        // The request includes data group 4, which the trust point would refuse. In the case
        // without a known certificate the lack of a fault therefore shows that the comparison is
        // left out.
        const Fault rights = RightsBeyondIssuerFault(TerminalType::InspectionSystem, RightBit(0) | RightBit(1), issuer);
        const Fault key = m_store.OwnershipFault(issuer, nullptr);
        const Fault signature = IssuerSignatureFault(*dv, issuer, std::nullopt);
        const Fault imported = ImportedRightsFault(*dv, issuer);
        const Fault trustPoint = TrustPointFault(*link, issuer, std::nullopt);
        // An issuer that is not known is no fault for four of the rules, which then have nothing
        // to compare with. A link certificate continues a certain trust point, so its rule still
        // refuses.
        if (c.reason == nullptr) {
            EXPECT_FALSE(issuer.CertificateFault()) << c.name;
            for (const Fault& fault : {rights, key, signature, imported})
                EXPECT_FALSE(fault) << c.name << ": " << fault.Reason();
            EXPECT_TRUE(trustPoint);
            EXPECT_EQ(trustPoint.Reason(), "the link certificate continues DECVCA00001, whose certificate is not known here");
            continue;
        }
        EXPECT_TRUE(Contains(issuer.CertificateFault(), c.reason)) << c.name << ": " << issuer.CertificateFault().Reason();
        for (const Fault& fault : {rights, key, signature, imported}) {
            EXPECT_TRUE(fault) << c.name;
            // The four rules pass on the issuer's own reason unchanged, whereas the trust point
            // rule below puts the reference it continues in front of it.
            EXPECT_EQ(fault.Reason(), issuer.CertificateFault().Reason()) << c.name;
        }
        EXPECT_TRUE(trustPoint) << c.name;
        EXPECT_EQ(trustPoint.Reason(), "the link certificate continues DECVCA00001, but " + issuer.CertificateFault().Reason())
            << c.name;
    }
    // Without a certificate the key itself is still checked.
    const std::string notAKey = m_files.Store("notakey", ByteString::FromHex("30 03 02 01 05"));
    EXPECT_TRUE(Contains(m_store.OwnershipFault(Issuer("", notAKey, InspectionFiles::Ecdsa), nullptr),
                         "no readable RSA or EC private key"));
    // Here both the certificate and the key are unusable, and the key's fault is the one returned.
    // With a readable key, as in the loop above, the same missing file gives the certificate's
    // reason.
    EXPECT_TRUE(Contains(m_store.OwnershipFault(Issuer(m_files.Path("moved.cvcert"), notAKey, InspectionFiles::Ecdsa), nullptr),
                         "no readable RSA or EC private key"));
}

} // namespace
