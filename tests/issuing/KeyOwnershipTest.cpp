#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/FileContent.h"
#include "files/WholeFile.h"
#include "issuing/rules/KeyOwnership.h"
#include "keys/PrivateKeyFile.h"
#include "InspectionFiles.h"

namespace {

bool Contains(const std::optional<std::string>& fault, const std::string& part)
{
    return fault && fault->find(part) != std::string::npos;
}

class KeyOwnership : public ::testing::Test {
protected:
    // "<chr>.cvcert" of the holder key, signed by the CVCA key.
    std::string Certificate(const std::string& chr, const std::string& holderKey, bool withDomainParameters,
                            SignatureAlgorithm algorithm = InspectionFiles::Ecdsa)
    {
        InspectionFiles::Certificate fields;
        fields.car = "DECVCA00001";
        fields.chr = chr;
        fields.holderKey = holderKey;
        fields.issuerKey = algorithm == InspectionFiles::Ecdsa ? "cvca" : "cvcaRsa";
        fields.algorithm = algorithm;
        fields.withDomainParameters = withDomainParameters;
        fields.effective = LocalTime(2030, 1, 1);
        fields.expiry = LocalTime(2031, 1, 1);
        return m_files.Write(chr, fields);
    }

    InspectionFiles m_files;
};

// The key file signs a fresh challenge that the certificate's key must verify; a bare point
// is completed with the key file's curve.
TEST_F(KeyOwnership, AKeyFileBelongsOnlyToTheCertificateOfItsKey)
{
    const std::string withParameters = Certificate("DEDV00001", "dv", true);
    const std::string bare = Certificate("DEDV00002", "dv", false);
    const std::string rsa = Certificate("DEDV00003", "dvRsa", true, InspectionFiles::Rsa);
    const std::string dv = m_files.Key("dv").privateKey;
    const std::string other = m_files.Key("other").privateKey;
    const std::string dvRsa = m_files.Key("dvRsa", InspectionFiles::Rsa).privateKey;
    const struct {
        std::string key;
        std::string certificate;
        bool belongs;
    } cases[] = {
        {dv, withParameters, true}, {dv, bare, true},       {dvRsa, rsa, true},
        {other, withParameters, false}, {other, bare, false}, {dvRsa, bare, false}, {dv, rsa, false},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> fault = KeyOwnershipFault(c.key, c.certificate);
        EXPECT_EQ(!fault, c.belongs) << c.key << " " << c.certificate << ": " << fault.value_or("");
        if (!c.belongs) {
            EXPECT_TRUE(Contains(fault, "does not belong")) << *fault;
        }
    }
}

// A public key file beside the key file proves nothing: it is not read.
TEST_F(KeyOwnership, APublicKeyFileBesideTheKeyFileIsNotTrusted)
{
    const std::string certificate = Certificate("DEDV00001", "dv", false);
    const testkeys::KeyFiles& other = m_files.Key("other");
    ASSERT_TRUE(WriteWholeFile(ReadBytes(m_files.Key("dv").publicKey), other.publicKey));
    EXPECT_TRUE(Contains(KeyOwnershipFault(other.privateKey, certificate), "does not belong"));
}

// A certificate that is named but cannot be read or decoded stops the check with its reason;
// without a certificate only the key file is checked.
TEST_F(KeyOwnership, AnUnreadableCertificateIsAFault)
{
    const std::string dv = m_files.Key("dv").privateKey;
    const std::string garbage = m_files.Store("garbage", ByteString::FromHex("7F21 03 01 02 03"));
    const std::string notAKey = m_files.Store("notakey", ByteString::FromHex("30 03 02 01 05"));
    EXPECT_TRUE(Contains(KeyOwnershipFault(dv, m_files.Path("moved.cvcert")), "cannot be read"));
    EXPECT_TRUE(Contains(KeyOwnershipFault(dv, garbage), "cannot be decoded"));
    EXPECT_FALSE(KeyOwnershipFault(dv, std::string()));
    EXPECT_TRUE(Contains(KeyOwnershipFault(notAKey, std::string()), "no readable RSA or EC private key"));

    // The same for the public key a token gives.
    const ByteString publicKey = ReadBytes(m_files.Key("dv").publicKey);
    const std::optional<PrivateKeyPublicPart> part = PublicKeyInfoPart(publicKey);
    ASSERT_TRUE(part);
    EXPECT_FALSE(PublicPartFault(*part, "token key", Certificate("DEDV00001", "dv", false)));
    EXPECT_TRUE(Contains(PublicPartFault(*part, "token key", m_files.Path("moved.cvcert")), "cannot be read"));
    EXPECT_TRUE(Contains(PublicPartFault(*part, "token key", garbage), "cannot be decoded"));
}

} // namespace
