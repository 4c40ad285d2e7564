#include <string>

#include <gtest/gtest.h>

#include "InspectionFiles.h"
#include "bytes/NullStream.h"
#include "issuing/rules/FileContent.h"
#include "support/FileContent.h"
#include "support/LocalTime.h"

namespace {

ByteString Bytes(const std::string& text)
{
    return ByteString(text);
}

// A file chosen as a certificate or a request that is not one is named with what it holds.
TEST(FileContent, AFileOfAnotherKindIsNamedWithWhatItHolds)
{
    InspectionFiles files;
    const std::int64_t start = LocalTime(2026, 1, 1);
    const std::int64_t end = LocalTime(2027, 1, 1);
    const ByteString certificate =
        ReadBytes(files.Write("CVCA", {"DECVCA1", "DECVCA1", RoleCVCA, true, true, start, end, "cvca", "cvca"}));
    const ByteString request = ReadBytes(files.WriteRequest("REQ", "DEDV2", "dv2"));

    struct Case {
        const char* name;
        ByteString bytes;
        bool asCertificate;
        std::string message; // after "The file F "
    };
    const Case cases[] = {
        {"request", request, true, "is not a CV certificate: it holds a certificate request."},
        {"certificate", certificate, false, "is not a certificate request: it holds a CV certificate."},
        {"DER key", ByteString::FromHex("3081 8702 0100"), true,
         "is not a CV certificate: it holds a DER structure such as a key or an X.509 object."},
        {"PEM key", Bytes("-----BEGIN PRIVATE KEY-----\nMIGH\n-----END PRIVATE KEY-----\n"), true,
         "is not a CV certificate: it holds a PEM file (PRIVATE KEY)."},
        {"register", Bytes(std::string("SQLite format 3\0rest", 20)), true,
         "is not a CV certificate: it holds an SQLite database."},
        {"settings", Bytes("[CVCA]\nAlgorithm=2\n"), false, "is not a certificate request: it holds text."},
        {"empty", ByteString(), true, "is not a CV certificate: it holds nothing."},
        {"binary", ByteString::FromHex("0001 02FF"), true, "is not a CV certificate: it holds data of another kind."},
        {"damaged", ByteString::FromHex("7F21 03 010203"), true,
         "cannot be read as a CV certificate: Not enough bytes in buffer or data object length invalid."},
    };
    for (const Case& c : cases) {
        NullStream trace;
        CCVCert asCertificate(trace);
        CCVReqCert asRequest(trace);
        const Fault fault = c.asCertificate
            ? CertificateFileFault("dir/F.cvcert", c.bytes, asCertificate)
            : RequestFileFault("dir/F.cvcert", c.bytes, asRequest);
        EXPECT_EQ(fault ? fault.Reason() : "decoded", "The file dir/F.cvcert " + c.message) << c.name;
    }

    NullStream trace;
    CCVCert decoded(trace);
    EXPECT_FALSE(CertificateFileFault("CVCA.cvcert", certificate, decoded));
    EXPECT_EQ(decoded.GetCHR(), "DECVCA1");
}

} // namespace
