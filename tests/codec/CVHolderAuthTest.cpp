#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "codec/CVHolderAuth.h"
#include "bytes/NullStream.h"
#include "errors/ExceptionTmpl.h"

using halvern::CCVCertException;

namespace {

const std::string Oid = "0609" "04007F000703010201";

} // namespace

TEST(CVHolderAuth, EncodesRoleAndRights)
{
    const struct {
        std::uint8_t role;
        bool dg3, dg4;
        const char* hex;
    } cases[] = {
        {RoleDomesticDV, true, false, "060904007F000703010201530181"},
        {RoleCVCA, true, true, "060904007F0007030102015301C3"},
        {RoleInspectionSystem, false, true, "060904007F000703010201530102"},
        {RoleForeignDV, false, false, "060904007F000703010201530140"},
        {RoleInspectionSystem, false, false, "060904007F000703010201530100"},
    };
    for (const auto& c : cases) {
        NullStream trace;
        CCVHolderAuth auth(trace);
        auth.SetRole(c.role);
        auth.SetAccessDG3(c.dg3);
        auth.SetAccessDG4(c.dg4);
        EXPECT_EQ(auth.Encode().ToHex(), c.hex);
    }
}

TEST(CVHolderAuth, DecodeRestoresRoleAndRights)
{
    for (const std::uint8_t role : {RoleCVCA, RoleDomesticDV, RoleForeignDV, RoleInspectionSystem}) {
        for (const int rights : {0, 1, 2, 3}) {
            NullStream trace;
            CCVHolderAuth written(trace);
            written.SetRole(role);
            written.SetAccessDG3(rights & 1);
            written.SetAccessDG4(rights & 2);
            CCVHolderAuth read(trace);
            read.Decode(written.Encode());
            EXPECT_EQ(read.GetRole(), role);
            EXPECT_EQ(read.GetAccessDG3(), bool(rights & 1));
            EXPECT_EQ(read.GetAccessDG4(), bool(rights & 2));
        }
    }
}

TEST(CVHolderAuth, DecodeAcceptsAndIgnoresWhatItDoesNotUse)
{
    const struct {
        std::string hex;
        std::uint8_t role;
        bool dg3, dg4;
        const char* trace;
    } cases[] = {
        // Bits 2 to 5 are ignored.
        {Oid + "5301FF", 0xC0, true, true,
         "0x06 OID tag found\nCertificate holder authorization OID valid\n0x53 Discretionary data tag found\n"},
        {Oid + "53013C", 0x00, false, false,
         "0x06 OID tag found\nCertificate holder authorization OID valid\n0x53 Discretionary data tag found\n"},
        // Bytes after the second data object are ignored.
        {Oid + "530142" "FFFF", 0x40, false, true,
         "0x06 OID tag found\nCertificate holder authorization OID valid\n0x53 Discretionary data tag found\n"},
        // A second data object of another length or tag is skipped: nothing changes.
        {Oid + "5302C3C3", 0x11, false, false, "0x06 OID tag found\nCertificate holder authorization OID valid\n"},
        {Oid + "5300", 0x11, false, false, "0x06 OID tag found\nCertificate holder authorization OID valid\n"},
        {Oid + "5401C3", 0x11, false, false, "0x06 OID tag found\nCertificate holder authorization OID valid\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream trace;
        CCVHolderAuth auth(trace);
        auth.SetRole(0x11);
        auth.Decode(ByteString::FromHex(c.hex));
        EXPECT_EQ(auth.GetRole(), c.role) << c.hex;
        EXPECT_EQ(auth.GetAccessDG3(), c.dg3) << c.hex;
        EXPECT_EQ(auth.GetAccessDG4(), c.dg4) << c.hex;
        EXPECT_EQ(trace.str(), c.trace) << c.hex;
    }
}

TEST(CVHolderAuth, ClearBitsKeepRightsAlreadySet)
{
    NullStream trace;
    CCVHolderAuth auth(trace);
    auth.SetAccessDG3(true);
    auth.SetAccessDG4(true);
    auth.Decode(ByteString::FromHex(Oid + "530180"));
    EXPECT_EQ(auth.GetRole(), RoleDomesticDV);
    EXPECT_TRUE(auth.GetAccessDG3());
    EXPECT_TRUE(auth.GetAccessDG4());
}

TEST(CVHolderAuth, DecodeRefusesBrokenValues)
{
    const struct {
        std::string hex;
        int code;
        std::vector<std::string> parameters;
        const char* trace;
        const char* english;
    } cases[] = {
        {"530180", 9, {"0x06"}, "0x06 OID tag not found\n", "The certificate tag 0x06 not found."},
        {"0600" "530180", 12, {"certificate holder authorization"},
         "0x06 OID tag found\nCertificate holder authorization OID invalid\n",
         "The OID of the certificate holder authorization isn't valid."},
        {"060904007F000703010202" "530180", 12, {"certificate holder authorization"},
         "0x06 OID tag found\nCertificate holder authorization OID invalid\n",
         "The OID of the certificate holder authorization isn't valid."},
        {"060804007F0007030102" "530180", 12, {"certificate holder authorization"},
         "0x06 OID tag found\nCertificate holder authorization OID invalid\n",
         "The OID of the certificate holder authorization isn't valid."},
        {Oid, 11, {}, "0x06 OID tag found\nCertificate holder authorization OID valid\n",
         "Not enough bytes in buffer or data object length invalid."},
        {Oid + "53", 11, {}, "0x06 OID tag found\nCertificate holder authorization OID valid\n",
         "Not enough bytes in buffer or data object length invalid."},
        {Oid + "5302C3", 11, {}, "0x06 OID tag found\nCertificate holder authorization OID valid\n",
         "Not enough bytes in buffer or data object length invalid."},
        {"", 11, {}, "", "Not enough bytes in buffer or data object length invalid."},
        {"060904007F00070301", 11, {}, "", "Not enough bytes in buffer or data object length invalid."},
    };
    for (const auto& c : cases) {
        std::ostringstream trace;
        CCVHolderAuth auth(trace);
        auth.SetRole(0x40);
        try {
            auth.Decode(ByteString::FromHex(c.hex));
            ADD_FAILURE() << c.hex << " accepted";
        } catch (const CCVCertException& e) {
            EXPECT_EQ(e.GetCode(), c.code) << c.hex;
            EXPECT_EQ(e.GetParameters(), c.parameters) << c.hex;
            EXPECT_EQ(e.GetMessage(halvern::LanguageEnglish), c.english) << c.hex;
        }
        EXPECT_EQ(trace.str(), c.trace) << c.hex;
        EXPECT_EQ(auth.GetRole(), 0x40) << c.hex;
    }
}
