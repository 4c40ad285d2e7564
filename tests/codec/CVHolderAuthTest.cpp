/*
 * Pins how the role and access rights of a certificate holder are packed into an OID data object
 * followed by a 0x53 data object, and how they are read back. The OID selects the terminal type,
 * and the type fixes how long the 0x53 value is and how strictly Decode treats it: inspection
 * systems tolerate an unexpected second object, while the other two types refuse it. The top two
 * bits of the first data byte are the role and the bits below are rights. Expected traces are
 * compared as whole texts, so a changed trace line breaks these tests as well.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "codec/CVHolderAuth.h"
#include "bytes/NullStream.h"
#include "errors/ExceptionTmpl.h"

using halvern::CCVCertException;

namespace {

// The three OIDs differ only in their last byte, which selects inspection system (01),
// authentication terminal (02) or signature terminal (03).
const std::string Oid = "0609" "04007F000703010201";
const std::string AtOid = "0609" "04007F000703010202";
const std::string StOid = "0609" "04007F000703010203";
const std::string Valid = "0x06 OID tag found\nCertificate holder authorization OID valid\n";
const char* const NoDiscretionaryData = "The certificate tag 0x53 not found.";
const char* const Truncated = "Not enough bytes in buffer or data object length invalid.";

} // namespace

TEST(CVHolderAuth, EncodesRoleAndRights)
{
    // No terminal type is set here, and the 01 OID is written, so a new object starts as an
    // inspection system. The data byte is the role combined with 0x01 for DG3 and 0x02 for DG4: a
    // domestic DV with DG3 gives 0x80 + 0x01 = 0x81.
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
        // The two low bits of the counter stand for DG3 and DG4, so 0 to 3 covers each combination
        // of the two for each of the four roles.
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
    // This tolerance holds for the inspection system OID only; the other two types refuse a wrong
    // tag, a wrong length or left over bytes. In the first three cases the role is the byte masked
    // with 0xC0, so 0x42 gives role 0x40 and DG4.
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
        // 0x11 has neither of the two role bits set and is no value that decoding can produce.
        // Finding it afterwards proves that a skipped data object left the role alone, where a
        // preset of 0x00 would look the same as a decoded inspection system.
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
    // 0x80 carries a role but neither DG bit. The role is replaced, yet the rights set before
    // stay, because decoding an inspection system value does not clear DG3 or DG4. Code that wants
    // exactly the rights of the input has to decode into a new object.
    auth.Decode(ByteString::FromHex(Oid + "530180"));
    EXPECT_EQ(auth.GetRole(), RoleDomesticDV);
    EXPECT_TRUE(auth.GetAccessDG3());
    EXPECT_TRUE(auth.GetAccessDG4());
}

TEST(CVHolderAuth, DecodeRefusesBrokenValues)
{
    // Code 9 names a missing tag, 10 counts bytes left over, 11 means the input ended too early
    // and 12 means the OID is not one of the known three. A data object must be complete before
    // its tag is traced, so an OID cut to seven of its nine bytes leaves an empty trace. For the
    // same reason a complete 0x53 object of the wrong length is code 9, but one that is cut short
    // is code 11.
    const struct {
        std::string hex;
        int code;
        std::vector<std::string> parameters;
        std::string trace;
        const char* english;
    } cases[] = {
        {"530180", 9, {"0x06"}, "0x06 OID tag not found\n", "The certificate tag 0x06 not found."},
        {"0600" "530180", 12, {"certificate holder authorization"},
         "0x06 OID tag found\nCertificate holder authorization OID invalid\n",
         "The OID of the certificate holder authorization isn't valid."},
        {"060904007F000703010204" "530180", 12, {"certificate holder authorization"},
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
        // An authentication or signature terminal's discretionary data has the type's length,
        // five bytes for AT, one for ST, and nothing follows it.
        {AtOid + "5301C0", 9, {"0x53"}, Valid + "0x53 Discretionary data tag not found\n", NoDiscretionaryData},
        {AtOid + "5306C00000000000", 9, {"0x53"}, Valid + "0x53 Discretionary data tag not found\n",
         NoDiscretionaryData},
        {StOid + "5305C000000000", 9, {"0x53"}, Valid + "0x53 Discretionary data tag not found\n", NoDiscretionaryData},
        {StOid + "5401C3", 9, {"0x53"}, Valid + "0x53 Discretionary data tag not found\n", NoDiscretionaryData},
        {StOid, 11, {}, Valid, Truncated},
        {AtOid + "5305C0000000", 11, {}, Valid, Truncated},
        {StOid + "530103" "00", 10, {"1"}, Valid + "0x53 Discretionary data tag found\nError: 1 bytes left in buffer\n",
         "The buffer isn't empty, 1 byte(s) still available."},
    };
    for (const auto& c : cases) {
        std::ostringstream trace;
        CCVHolderAuth auth(trace);
        // The preset lets the check at the end of the loop show that a refused value changes no
        // role. The last case needs this most: its byte 03 is well formed and would give role
        // 0x00, but the extra byte behind it is found before the role is stored.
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

// Each right set alone by cvc-create (OpenPACE) in a CVCA certificate (an IS right in a
// foreign DV's), and the discretionary data it wrote.
TEST(CVHolderAuth, EachRightHasTheBitCvcCreateSets)
{
    // The data is one big-endian number with the role in its two highest bits. For authentication
    // terminals it has 40 bits, so write-dg17 is bit 37: 0x20 in the first byte, which with the
    // CVCA role 0xC0 gives E0. Data group n is readable through bit n + 7, as read-dg1 at bit 8
    // and read-dg21 at bit 28 show. The signature terminal rows use role 0x00, so their byte shows
    // the right alone.
    const struct {
        TerminalType type;
        std::uint8_t role;
        const char* option;
        const char* data;
    } cases[] = {
        {TerminalType::AuthenticationTerminal, RoleCVCA, "write-dg17", "E000000000"},
        {TerminalType::AuthenticationTerminal, RoleCVCA, "write-dg18", "D000000000"},
        {TerminalType::AuthenticationTerminal, RoleCVCA, "write-dg19", "C800000000"},
        {TerminalType::AuthenticationTerminal, RoleCVCA, "write-dg20", "C400000000"},
        {TerminalType::AuthenticationTerminal, RoleCVCA, "write-dg21", "C200000000"},
        {TerminalType::AuthenticationTerminal, RoleCVCA, "at-rfu32", "C100000000"},
        {TerminalType::AuthenticationTerminal, RoleCVCA, "at-rfu31", "C080000000"},
        {TerminalType::AuthenticationTerminal, RoleCVCA, "at-rfu30", "C040000000"},
        {TerminalType::AuthenticationTerminal, RoleCVCA, "at-rfu29", "C020000000"},
        {TerminalType::AuthenticationTerminal, RoleCVCA, "read-dg21", "C010000000"},
        {TerminalType::AuthenticationTerminal, RoleCVCA, "read-dg2", "C000000200"},
        {TerminalType::AuthenticationTerminal, RoleCVCA, "read-dg1", "C000000100"},
        {TerminalType::AuthenticationTerminal, RoleCVCA, "install-qual-cert", "C000000080"},
        {TerminalType::AuthenticationTerminal, RoleCVCA, "install-cert", "C000000040"},
        {TerminalType::AuthenticationTerminal, RoleCVCA, "pin-management", "C000000020"},
        {TerminalType::AuthenticationTerminal, RoleCVCA, "can-allowed", "C000000010"},
        {TerminalType::AuthenticationTerminal, RoleCVCA, "privileged", "C000000008"},
        {TerminalType::AuthenticationTerminal, RoleCVCA, "rid", "C000000004"},
        {TerminalType::AuthenticationTerminal, RoleCVCA, "verify-community", "C000000002"},
        {TerminalType::AuthenticationTerminal, RoleCVCA, "verify-age", "C000000001"},
        {TerminalType::SignatureTerminal, RoleInspectionSystem, "st-rfu5", "20"},
        {TerminalType::SignatureTerminal, RoleInspectionSystem, "st-rfu4", "10"},
        {TerminalType::SignatureTerminal, RoleInspectionSystem, "st-rfu3", "08"},
        {TerminalType::SignatureTerminal, RoleInspectionSystem, "st-rfu2", "04"},
        {TerminalType::SignatureTerminal, RoleInspectionSystem, "gen-qualified-sig", "02"},
        {TerminalType::SignatureTerminal, RoleInspectionSystem, "gen-sig", "01"},
        {TerminalType::InspectionSystem, RoleForeignDV, "read-eid", "60"},
        {TerminalType::InspectionSystem, RoleForeignDV, "is-rfu4", "50"},
        {TerminalType::InspectionSystem, RoleForeignDV, "is-rfu3", "48"},
        {TerminalType::InspectionSystem, RoleForeignDV, "is-rfu2", "44"},
        {TerminalType::InspectionSystem, RoleForeignDV, "read-iris", "42"},
        {TerminalType::InspectionSystem, RoleForeignDV, "read-finger", "41"},
    };
    for (const auto& c : cases) {
        const TerminalRight* right = RightByOption(c.type, c.option);
        // The pointer is used below, so a missing option has to end the test here instead of only
        // being recorded.
        ASSERT_NE(right, nullptr) << c.option;
        NullStream trace;
        CCVHolderAuth auth(trace);
        auth.SetTerminalType(c.type);
        auth.SetRole(c.role);
        auth.SetRights(RightBit(right->bit));
        // Ten hex digits are the five bytes of an authentication terminal and two digits are the
        // single byte of the other types; the length byte after tag 53 is chosen from that.
        const std::string data(c.data);
        const ByteString expected = ByteString::FromHex(
            "0609" + InfoOf(c.type).oidBytes.ToHex() + "53" + (data.size() == 10 ? "05" : "01") + data);
        EXPECT_EQ(auth.Encode(), expected) << c.option;

        // The reading object is not told the terminal type, so the type found afterwards can only
        // come from the OID in the bytes.
        CCVHolderAuth read(trace);
        read.Decode(expected);
        EXPECT_EQ(read.GetTerminalType(), c.type) << c.option;
        EXPECT_EQ(read.GetRole(), c.role) << c.option;
        // Comparing the whole list also proves that no neighbouring right was switched on.
        EXPECT_EQ(RightOptions(c.type, read.GetRights()), std::vector<std::string>{c.option});
    }
}

TEST(CVHolderAuth, EidTypesEncodeAgainTheBytesTheyRead)
{
    // The right count is the number of set bits below the two role bits. A120000105 has 2 in A1, 1
    // in 20, 1 in the 01 byte and 2 in 05, which makes 6. FE1FFFFFFF lacks only the four bits 29
    // to 32, hence 34 of 38.
    const struct {
        std::string hex;
        TerminalType type;
        std::uint8_t role;
        std::size_t rightCount;
    } cases[] = {
        {AtOid + "5305FE1FFFFFFF", TerminalType::AuthenticationTerminal, RoleCVCA, 34},
        {AtOid + "5305FFFFFFFFFF", TerminalType::AuthenticationTerminal, RoleCVCA, 38},
        {AtOid + "53050000000000", TerminalType::AuthenticationTerminal, RoleInspectionSystem, 0},
        {AtOid + "5305A120000105", TerminalType::AuthenticationTerminal, RoleDomesticDV, 6},
        {StOid + "530143", TerminalType::SignatureTerminal, RoleForeignDV, 2},
        {StOid + "5301FF", TerminalType::SignatureTerminal, RoleCVCA, 6},
    };
    for (const auto& c : cases) {
        std::ostringstream trace;
        CCVHolderAuth auth(trace);
        auth.Decode(ByteString::FromHex(c.hex));
        EXPECT_EQ(auth.GetTerminalType(), c.type) << c.hex;
        EXPECT_EQ(auth.GetRole(), c.role) << c.hex;
        EXPECT_EQ(RightOptions(c.type, auth.GetRights()).size(), c.rightCount) << c.hex;
        // Reserved bits count as rights too, so they must be kept for the output to match the
        // input; dropping them would change FFFFFFFFFF.
        EXPECT_EQ(auth.Encode().ToHex(), c.hex);
        EXPECT_EQ(trace.str(),
                  "0x06 OID tag found\nCertificate holder authorization OID valid\n0x53 Discretionary data tag found\n");
    }
}

TEST(CVHolderAuth, InspectionSystemKeepsItsOtherBits)
{
    NullStream trace;
    CCVHolderAuth auth(trace);
    // A5 is role 0x80 plus 0x20, 0x04 and 0x01. The DG3 and DG4 getters cover only the two lowest
    // bits, but bits 2 to 5 are kept as rights, listed from the lowest bit up, and written out
    // again.
    auth.Decode(ByteString::FromHex(Oid + "5301A5"));
    EXPECT_EQ(RightOptions(TerminalType::InspectionSystem, auth.GetRights()),
              (std::vector<std::string>{"read-finger", "is-rfu2", "read-eid"}));
    EXPECT_EQ(auth.Encode().ToHex(), Oid + "5301A5");
}
