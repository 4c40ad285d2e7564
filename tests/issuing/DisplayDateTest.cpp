#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "DateTestSupport.h"
#include "issuing/display/DisplayDate.h"
#include "issuing/rules/IssueRules.h"
#include "issuing/display/StringTable.h"

namespace {

TEST(DisplayDate, LocalAndUtcNameTheirOwnDay)
{
    ZoneGuard zone("Europe/Berlin");
    EXPECT_EQ(FormatDisplayDateUtc(Mar1st2010 + 4 * Day), "05.03.10");
    // 23:30 UTC is already the next day in Berlin.
    const std::int64_t lateEvening = Mar1st2010 + Day - 1800;
    EXPECT_EQ(FormatDisplayDateUtc(lateEvening), "01.03.10");
    EXPECT_EQ(FormatDisplayDate(lateEvening), "02.03.10");
}

TEST(DisplayDate, SixtyFourBitTimeStampsKeepTheirYear)
{
    ZoneGuard zone("UTC");
    // 1 January 2040, beyond the 32-bit range.
    EXPECT_EQ(FormatDisplayDate(2208988800), "01.01.40");
    EXPECT_EQ(FormatDisplayDateUtc(2208988800), "01.01.40");
}

TEST(DisplayDate, EmptyWhenTheTimeStampHasNoCalendarDate)
{
    // The year of this largest 64-bit stamp is far too big for the int year of a std::tm.
    const std::int64_t far = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(FormatDisplayDate(far), "");
    EXPECT_EQ(FormatDisplayDateUtc(far), "");
    // Such an effective date fails the year rule.
    const auto failure = CheckIssueDates(IssueKind::CVCA, {far - 1, far});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->messageId, IDS_YEAR_BEFORE_2000);
}

} // namespace
