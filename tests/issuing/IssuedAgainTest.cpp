#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DVISPageFixture.h"
#include "issuing/display/DisplayText.h"
#include "issuing/register/RegisterQuery.h"

namespace {

// A holder reference the register holds as issued: the pages ask before issuing it again,
// naming where and when it was issued, and a No writes nothing.
class IssuedAgainTest : public DVISPageFixture {
protected:
    // A trust point, a DV DEDVTEST1 and an IS DEISTEST1 under it, then the IS page.
    void SetUp() override
    {
        DVISPageFixture::SetUp();
        MakeTrustPoint(DvIndex);
        MakeDv("DEDVTEST1", IsIndex);
        Ui().AnswerFile(Dir() / "DEISTEST1");
        ASSERT_TRUE(IsPage().OnGenerateCertificate());
        Ui().ClearRecords();
    }

    std::size_t IssuedCount(const std::string& chr)
    {
        return CertificatesOf(*Sheet().GetRegister(), chr).size();
    }

    // The question about chr, issued before to the file on the register's day.
    std::string Question(const std::string& chr, const std::string& file)
    {
        const std::vector<IssuedCertificate> earlier = CertificatesOf(*Sheet().GetRegister(), chr);
        return "The holder reference " + chr + " was issued before:\r\n  " + file + " on " +
               FormatDateTime(earlier.front().stamp.time) + "\r\n\r\nIssue another certificate for it?";
    }
};

TEST_F(IssuedAgainTest, AnExplicitSerialIssuedBeforeIsAskedAndNoWritesNothing)
{
    IsControls().SetText(IDC_SERIAL, "1");
    const ByteString settings = ReadBytes(SettingsFile());
    Ui().AnswerYesNo(false);
    EXPECT_FALSE(IsPage().OnGenerateCertificate());
    ASSERT_EQ(Ui().Questions().size(), 1u);
    EXPECT_EQ(Ui().Questions()[0].caption, "Holder reference issued before");
    EXPECT_EQ(Ui().Questions()[0].text, Question("DEISTEST1", Dir() / "DEISTEST1.cvcert"));
    EXPECT_TRUE(Ui().FileRequests().empty());
    EXPECT_TRUE(Ui().Messages().empty());
    EXPECT_EQ(IssuedCount("DEISTEST1"), 1u);
    EXPECT_EQ(ReadBytes(SettingsFile()), settings);
    EXPECT_EQ(IsControls().GetText(IDC_SERIAL), "1");

    Ui().ClearRecords();
    Ui().AnswerYesNo(true);
    Ui().AnswerFile(Dir() / "AGAIN");
    EXPECT_TRUE(IsPage().OnGenerateCertificate());
    EXPECT_TRUE(Ui().AllAnswersUsed());
    EXPECT_TRUE(Exists(Dir() / "AGAIN.cvcert"));
    EXPECT_EQ(IssuedCount("DEISTEST1"), 2u);
}

TEST_F(IssuedAgainTest, ARequestOfAHolderIssuedBeforeIsAskedFirst)
{
    // The requester asks for the holder reference the DV page issued, in a plain request
    // (the page knows no previous DV key).
    ASSERT_TRUE(Sheet().SetActivePage(DvIndex));
    State().DV.PrivateKeyFile.clear();
    ASSERT_TRUE(Sheet().SetActivePage(IsIndex));
    ASSERT_TRUE(Sheet().SetActivePage(DvIndex));
    DvControls().SetText(IDC_SERIAL, "1");
    MakeRequest(DvPage(), "REQ");
    const std::vector<std::optional<std::string>> previous;
    const std::string request = Dir() / "REQ_Req.cvcert";
    Ui().ClearRecords();

    // No to the first question: the summary is not asked, nothing is issued.
    EXPECT_FALSE(FromRequest(DvPage(), request, previous, false));
    ASSERT_EQ(Ui().Questions().size(), 1u);
    EXPECT_EQ(Ui().Questions()[0].text, Question("DEDVTEST1", Dir() / "DEDVTEST1.cvcert"));
    EXPECT_EQ(IssuedCount("DEDVTEST1"), 1u);

    // Yes, then Yes to the summary: a second certificate of DEDVTEST1.
    Ui().AnswerYesNo(true);
    EXPECT_TRUE(FromRequest(DvPage(), request, previous, true, Dir() / "AGAIN.cvcert"));
    ASSERT_EQ(Ui().Questions().size(), 2u);
    EXPECT_EQ(Ui().Questions()[1].caption, "Sign certificate");
    EXPECT_EQ(IssuedCount("DEDVTEST1"), 2u);
}

} // namespace
