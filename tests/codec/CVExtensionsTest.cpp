/*
 * Checks that certificate extensions come through decoding and encoding byte for byte, that
 * extensions built in memory can be read back, and that malformed input is refused with a fixed
 * code, parameter list and trace. CCVExtensions writes its progress to the stream given at
 * construction, so the refusal cases compare that text too. Object identifiers are tested apart,
 * as content bytes turned into dotted text.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bytes/NullStream.h"
#include "codec/CVExtensions.h"
#include "codec/ObjectIdentifier.h"
#include "errors/ExceptionTmpl.h"

using halvern::CCVCertException;

namespace {

// Both constants are whole OID data objects with tag and length, 11 bytes each. The template
// length 2D below is 45: 11 for the OID plus 34 for tag, length and 32 hash bytes.
const std::string Description = "0609" "04007F000703010301";
const std::string Sector = "0609" "04007F000703010302";
const std::string Hash32 = "D6427DCE28E45387E2DDD1EDCF29B04E5EDAF104838A80B91A626C9ED3BC8736";

} // namespace

TEST(CVExtensions, KnownAndUnknownTemplatesAreKeptAsTheyStood)
{
    const struct {
        std::string hex;
        std::vector<std::string> names;
    } cases[] = {
        // As cvc-create writes the certificate description.
        {"732D" + Description + "8020" + Hash32, {"Certificate Description"}},
        {"7318" + Sector + "8004AABBCCDD" "8105" "0102030405", {"Terminal Sector"}},
        // An unknown extension with data objects of any tag, and a long length form kept.
        {"7381110606" "2B0601040101" "8003010203" "A002" "0500", {""}},
        {"732D" + Description + "8020" + Hash32 + "730B" "0603" "2A0304" "5304" "00000001",
         {"Certificate Description", ""}},
    };
    for (const auto& c : cases) {
        std::ostringstream trace;
        CCVExtensions extensions(trace);
        extensions.Decode(ByteString::FromHex(c.hex));
        ASSERT_EQ(extensions.Get().size(), c.names.size()) << c.hex;
        for (std::size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(ExtensionName(extensions.Get()[i].oid), c.names[i]) << c.hex;
        // The third case writes its length 17 as 81 11, so an encoder that rebuilt the short form
        // 11 would fail here.
        EXPECT_EQ(extensions.Encode().ToHex(), c.hex);
    }
}

TEST(CVExtensions, MadeExtensionsReadBack)
{
    NullStream trace;
    CCVExtensions made(trace);
    const ByteString first = ByteString::FromHex(Hash32);
    const ByteString second{0x01, 0x02};
    made.Add(TerminalSectorOid(), {{TagFirstHash, first}, {TagSecondHash, second}});
    made.Add(CertificateDescriptionOid(), {{TagFirstHash, first}});
    CCVExtensions read(trace);
    read.Decode(made.Encode());
    const CertificateExtension* sector = read.Find(TerminalSectorOid());
    ASSERT_NE(sector, nullptr);
    EXPECT_EQ(*sector->Find(TagFirstHash), first);
    EXPECT_EQ(*sector->Find(TagSecondHash), second);
    EXPECT_EQ(read.Find(CertificateDescriptionOid())->Find(TagSecondHash), nullptr);
    EXPECT_EQ(DottedOid(sector->oid), "0.4.0.127.0.7.3.1.3.2");
}

TEST(CVExtensions, RefusesWhatIsNoTemplate)
{
    // A data object is read whole before its tag is judged: a lone 74 after a good template gives
    // code 11 for missing bytes, not code 9 for a wrong tag. Empty input also gives 11, so at
    // least one template is required.
    const struct {
        std::string hex;
        int code;
        std::vector<std::string> parameters;
        const char* trace;
    } cases[] = {
        {"7403" "060100", 9, {"0x73"}, "0x73 Discretionary data template tag not found\n"},
        {"7303" "800100", 9, {"0x06"}, "0x73 Discretionary data template tag found\n0x06 OID tag not found\n"},
        {"7305" "060100" "8002", 11, {}, "0x73 Discretionary data template tag found\n0x06 OID tag found\n"},
        {"7303" "060100" "74", 11, {}, "0x73 Discretionary data template tag found\n0x06 OID tag found\n"},
        {"", 11, {}, ""},
    };
    for (const auto& c : cases) {
        std::ostringstream trace;
        CCVExtensions extensions(trace);
        try {
            extensions.Decode(ByteString::FromHex(c.hex));
            ADD_FAILURE() << c.hex << " accepted";
        } catch (const CCVCertException& e) {
            EXPECT_EQ(e.GetCode(), c.code) << c.hex;
            EXPECT_EQ(e.GetParameters(), c.parameters) << c.hex;
        }
        EXPECT_EQ(trace.str(), c.trace) << c.hex;
    }
}

TEST(ObjectIdentifier, DottedText)
{
    EXPECT_EQ(DottedOid(ByteString::FromHex("04007F000703010202")), "0.4.0.127.0.7.3.1.2.2");
    EXPECT_EQ(DottedOid(ByteString::FromHex("2A864886F70D")), "1.2.840.113549");
    // The first number packs two arcs: 88 37 is 8 * 128 + 55 = 1079, and 1079 - 80 gives 2.999.
    EXPECT_EQ(DottedOid(ByteString::FromHex("8837")), "2.999");
    // The last byte has its continuation bit set, so the number is unfinished and the bytes appear
    // as hex in brackets.
    EXPECT_EQ(DottedOid(ByteString::FromHex("2A86")), "[2A86]");
    EXPECT_EQ(DottedOid(ByteString()), "[]");
}
