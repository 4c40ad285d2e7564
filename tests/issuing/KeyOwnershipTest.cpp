#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/FileContent.h"
#include "files/WholeFile.h"
#include "issuing/rules/KeyOwnership.h"
#include "issuing/rules/ProvenKeys.h"
#include "bytes/NullStream.h"
#include "codec/CVCert.h"
#include "keys/PrivateKeyFile.h"
#include "InspectionFiles.h"

namespace {

bool Contains(const Fault& fault, const std::string& part)
{
    return fault && fault.Reason().find(part) != std::string::npos;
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
        const Fault fault = KeyOwnershipFault(c.key, c.certificate);
        EXPECT_EQ(!fault, c.belongs) << c.key << " " << c.certificate << ": " << fault.Reason();
        if (!c.belongs) {
            EXPECT_TRUE(Contains(fault, "does not belong")) << fault.Reason();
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

// A proof made while operations run together stands for the same file, unchanged, and the
// same certificate key; a key that does not belong is never taken for proven, and a file put
// in the place of the proven one, under the same name, proves itself anew.
TEST_F(KeyOwnership, AProofStandsOnlyForTheSameFileUnchanged)
{
    const std::string certificate = Certificate("DEDV00001", "dv", true);
    NullStream trace;
    CCVCert decoded(trace);
    decoded.Decode(ByteString(ReadText(certificate)));
    const std::string issuerKey = m_files.Path("issuer.pkcs8");
    const std::string dvKey = ReadText(m_files.Key("dv").privateKey);
    const std::string otherKey = ReadText(m_files.Key("other").privateKey);
    ProvenKeys proven;

    WriteText(issuerKey, otherKey);
    EXPECT_TRUE(KeyOwnershipFault(issuerKey, decoded, proven));
    EXPECT_TRUE(KeyOwnershipFault(issuerKey, decoded, proven)) << "a refusal is no proof";

    WriteText(issuerKey, dvKey);
    EXPECT_FALSE(KeyOwnershipFault(issuerKey, decoded, proven));
    EXPECT_TRUE(proven.Holds(issuerKey, decoded.PublicKey().Encode()));
    EXPECT_FALSE(proven.Holds(issuerKey, CCVCert(trace).PublicKey().Encode())) << "another certificate key";

    const std::string replacement = m_files.Path("replacement.pkcs8");
    WriteText(replacement, otherKey);
    std::filesystem::rename(replacement, issuerKey);
    EXPECT_FALSE(proven.Holds(issuerKey, decoded.PublicKey().Encode()));
    EXPECT_TRUE(KeyOwnershipFault(issuerKey, decoded, proven)) << "a file put in the proven one's place";

}

} // namespace
