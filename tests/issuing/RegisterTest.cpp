/*
 * Runs the issuing pages through scripted operator answers and checks the register they leave
 * behind: issued certificates, received requests, imports and audit events. The tests share one
 * pattern: queue an answer, call the page handler, then load the register afresh from the settings
 * folder and compare its rows with the files written there. Row order matters, because
 * expectations are matched by index against the order of the operations. The last two tests cover
 * the opposite case, where a cancelled operation or an unreadable register must leave the file's
 * content unchanged.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DVISPageFixture.h"
#include "config/Register.h"
#include "issuing/pages/LinkCertificate.h"
#include "keys/Sha256.h"

namespace {

// What each page operation leaves in the register of the settings folder, read back from its
// file as the next run of the program reads it.
class RegisterTest : public DVISPageFixture {
protected:
    // Loads the file again on each call, so a row that exists only in the sheet's memory does not
    // satisfy a test.
    Register OnDisk() const { return Register::Load(Dir() / Register::FileName); }

    // The audit events other than settings changes, in order.
    std::vector<std::string> Events() const
    {
        std::vector<std::string> events;
        for (const AuditEntry& entry : OnDisk().Audit())
            if (entry.event != "settings changed")
                events.push_back(entry.event + " " + entry.subject);
        return events;
    }
};

TEST_F(RegisterTest, EveryGeneratedCertificateHasItsRow)
{
    MakeTrustPoint(LinkIndex);
    // The link certificate starts 60 seconds after the current trust point and ends 365 days after
    // that point's start. Both dates must be read before OnGenerate, which makes the new
    // certificate the current trust point.
    LinkControls().SetDate(IDC_EFFECTIVE_DATE, State().CVCA.EffectiveDate + 60);
    LinkControls().SetDate(IDC_EXPIRY_DATE, State().CVCA.EffectiveDate + 365 * SecondsPerDay);
    Ui().AnswerFile(Dir() / "DECVCATEST2");
    ASSERT_TRUE(Sheet().LinkPage().OnGenerate());
    MakeDv("DEDVTEST1", IsIndex);
    Ui().AnswerFile(Dir() / "DEISTEST1");
    ASSERT_TRUE(IsPage().OnGenerateCertificate());

    struct Expected {
        const char* chr;
        const char* car;
        const char* role;
        const char* base;
    };
    // Rows stand in order of generation. The link certificate DECVCATEST2 still names DECVCATEST1
    // as its issuer, while the DV made after it already names DECVCATEST2.
    const Expected expected[] = {
        {"DECVCATEST1", "DECVCATEST1", "CVCA", "DECVCATEST1"},
        {"DECVCATEST2", "DECVCATEST1", "CVCA", "DECVCATEST2"},
        {"DEDVTEST1", "DECVCATEST2", "DV (domestic)", "DEDVTEST1"},
        {"DEISTEST1", "DEDVTEST1", "IS", "DEISTEST1"},
    };
    const std::vector<IssuedCertificate> issued = OnDisk().Issued();
    // Must stop the test on a mismatch, since the loop uses the size of issued to index expected.
    ASSERT_EQ(issued.size(), std::size(expected));
    for (std::size_t index = 0; index < issued.size(); ++index) {
        const IssuedCertificate& row = issued[index];
        const Expected& want = expected[index];
        const std::string file = Dir() / (std::string(want.base) + ".cvcert");
        // The dates are compared with those decoded from the written file, not with what was
        // entered on the page.
        const DecodedCertificate decoded(ReadBytes(file));
        EXPECT_EQ(row.chr, want.chr);
        EXPECT_EQ(row.car, want.car);
        EXPECT_EQ(row.role, want.role);
        EXPECT_EQ(row.path, file);
        EXPECT_EQ(row.keyReference, Dir() / (std::string(want.base) + ".pkcs8"));
        EXPECT_EQ(row.bytes, ReadText(file));
        EXPECT_EQ(row.sha256, Sha256Hex(ReadText(file)));
        EXPECT_EQ(row.effective, decoded.certificate.EffectiveDate().GetDate());
        EXPECT_EQ(row.expiry, decoded.certificate.ExpirationDate().GetDate());
        EXPECT_EQ(row.algorithm, "ECDSA SHA-224");
        EXPECT_FALSE(row.stamp.user.empty());
        EXPECT_GT(row.stamp.time, 0);
    }
    // Four certificates give five events, because the link certificate adds a rollover event after
    // its issue event.
    EXPECT_EQ(Events(), (std::vector<std::string>{"issue DECVCATEST1", "issue DECVCATEST2",
                                                  "link rollover DECVCATEST2", "issue DEDVTEST1",
                                                  "issue DEISTEST1"}));
    EXPECT_EQ(OnDisk().VerifyAudit(), std::nullopt);
}

TEST_F(RegisterTest, RequestsWithTheirChecksAndDecisions)
{
    MakeTrustPoint(DvIndex);
    MakeRequest(DvPage(), "DEDVTEST1");
    const std::string request = Dir() / "DEDVTEST1_Req.cvcert";
    // Declined, then accepted; then the same request damaged is refused.
    EXPECT_FALSE(FromRequest(DvPage(), request, {}, false));
    ASSERT_TRUE(FromRequest(DvPage(), request, {}, true, Dir() / "DEDVTEST1.cvcert"));
    const std::string damaged = Dir() / "damaged_Req.cvcert";
    // The damage goes into a copy, so the hash of the original request can still be compared
    // below.
    ASSERT_TRUE(WriteWholeFile(ReadBytes(request), damaged));
    FlipByte(damaged, 2);
    EXPECT_FALSE(FromRequest(DvPage(), damaged));

    const std::vector<ReceivedRequest> requests = OnDisk().Requests();
    ASSERT_EQ(requests.size(), 4u);
    // One written request and three attempts to issue give four rows; declining and then accepting
    // the same file adds a row each time.
    const char* const decisions[] = {"written", "declined", "accepted", "refused"};
    for (std::size_t index = 0; index < requests.size(); ++index) {
        EXPECT_EQ(requests[index].chr, "DEDVTEST1");
        EXPECT_EQ(requests[index].decision, decisions[index]);
    }
    EXPECT_EQ(requests[0].path, request);
    EXPECT_EQ(requests[0].sha256, Sha256Hex(ReadText(request)));
    EXPECT_EQ(requests[2].checks, "inner VALID, outer N/A");
    EXPECT_EQ(requests[3].checks, "inner INVALID, outer N/A");
    EXPECT_EQ(requests[3].path, damaged);

    // The certificate issued for the request keeps no key of ours.
    const std::vector<IssuedCertificate> issued = OnDisk().Issued();
    // The trust point and the accepted request make two; the declined and the refused attempt add
    // no certificate.
    ASSERT_EQ(issued.size(), 2u);
    EXPECT_EQ(issued[1].chr, "DEDVTEST1");
    EXPECT_EQ(issued[1].keyReference, "");
    // The declined attempt leaves only its check, the accepted one a check followed by an issue,
    // and the damaged one a refusal without a check event.
    EXPECT_EQ(Events(), (std::vector<std::string>{"issue DECVCATEST1", "request written DEDVTEST1",
                                                  "request checked DEDVTEST1", "request checked DEDVTEST1",
                                                  "issue DEDVTEST1", "refused DEDVTEST1"}));
}

TEST_F(RegisterTest, ImportsOfCertificatesAndKeys)
{
    MakeTrustPoint(DvIndex);
    // Generates the certificate and key files that are imported below; being generated, they add
    // no import rows of their own.
    MakeDv("DEDVTEST1", DvIndex);
    Ui().AnswerFile(Dir() / "DEDVTEST1.cvcert");
    ASSERT_TRUE(DvPage().OnImportCertificate());
    Ui().AnswerFile(Dir() / "DEDVTEST1.pkcs8");
    ASSERT_TRUE(DvPage().OnImportPrivateKey());
    ASSERT_TRUE(Sheet().SetActivePage(0));
    Ui().AnswerFile(Dir() / "DECVCATEST1.pkcs8");
    ASSERT_TRUE(Sheet().CvcaPage().OnImportPrivateKey());

    const std::vector<ImportedFile> imports = OnDisk().Imports();
    ASSERT_EQ(imports.size(), 3u);
    EXPECT_EQ(imports[0].kind, "certificate");
    EXPECT_EQ(imports[0].chr, "DEDVTEST1");
    EXPECT_EQ(imports[0].sha256, Sha256Hex(ReadText(Dir() / "DEDVTEST1.cvcert")));
    EXPECT_EQ(imports[1].kind, "private key");
    EXPECT_EQ(imports[1].path, Dir() / "DEDVTEST1.pkcs8");
    EXPECT_EQ(imports[2].kind, "private key");
    EXPECT_EQ(imports[2].chr, "DECVCATEST1");
    EXPECT_EQ(OnDisk().VerifyAudit(), std::nullopt);
}

// An operation that does not complete leaves the register as it was, on disk and in the sheet.
TEST_F(RegisterTest, AnOperationThatDoesNotCompleteAddsNothing)
{
    MakeTrustPoint(DvIndex);
    MakeDv("DEDVTEST1", DvIndex);
    // Taken after the setup, so the comparison covers only the declined generation.
    const std::string before = ReadText(Dir() / Register::FileName);
    // The operator keeps the existing files.
    Ui().AnswerFile(Dir() / "DEDVTEST1");
    // MakeDv already wrote files under this name, so generating again raises the overwrite
    // question, and this answer declines it.
    Ui().AnswerOverwrite(false);
    EXPECT_FALSE(DvPage().OnGenerateCertificate());
    EXPECT_EQ(ReadText(Dir() / Register::FileName), before);
    EXPECT_EQ(Sheet().GetRegister()->Issued().size(), 2u);
}

// A register that cannot be read is named and stays; nothing is issued beside it.
TEST_F(RegisterTest, AnUnreadableRegisterIsAnErrorAndStays)
{
    // The fixture has already opened a sheet, so the file is replaced first and the sheet then
    // opened again to make it read the new content.
    ASSERT_TRUE(WriteWholeFile(ByteString(std::string("no database")), Dir() / Register::FileName));
    OpenSheet();
    ASSERT_FALSE(Ui().Messages().empty());
    EXPECT_NE(Ui().Messages().front().text.find(Dir() / Register::FileName), std::string::npos)
        << Ui().Messages().front().text;
    EXPECT_EQ(Sheet().GetRegister(), nullptr);
    // Drops the recorded messages but not queued answers.
    Ui().ClearRecords();
    Ui().AnswerFile(Dir() / "DECVCATEST1");
    EXPECT_FALSE(Sheet().CvcaPage().OnGenerate());
    EXPECT_FALSE(Exists(Dir() / "DECVCATEST1.cvcert"));
    EXPECT_EQ(ReadText(Dir() / Register::FileName), "no database");
}

} // namespace
