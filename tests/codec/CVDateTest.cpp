/*
 * Checks that CCVDate turns six-byte dates into time values and back, comparing its results with
 * fixed numbers, with the C library's local calendar and with the text it traces. Both directions
 * depend on the process-wide time zone, so a guard object sets TZ before a date is handled and
 * puts the old value back when the test or loop pass ends. The parameterised tests repeat their
 * checks in six zones. Each of them has one trace stream, which must be emptied before its exact
 * text is compared if earlier calls may have written to it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <array>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "codec/CVDate.h"
#include "support/LocalTime.h"
#include "errors/ExceptionTmpl.h"

using halvern::CCVDateException;
using halvern::LanguageEnglish;

namespace {

// Sets the time zone for its lifetime and restores the previous one afterwards.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone)
    {
        // The value is copied into a string because the setenv call in Set may overwrite or move
        // the storage that getenv points to. A null result leaves m_previous without a value,
        // which the destructor takes as "TZ was not set".
        if (const char* previous = std::getenv("TZ"))
            m_previous = previous;
        Set(zone);
    }
    ~ZoneGuard()
    {
        if (m_previous) {
            Set(m_previous->c_str());
        } else {
            unsetenv("TZ");
            tzset();
        }
    }
    // A copied guard would restore TZ a second time, at the end of its own lifetime, so copying is
    // barred.
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;

private:
    static void Set(const char* zone)
    {
        setenv("TZ", zone, 1);
        // localtime_r is not required to look at TZ again by itself, so the new zone is made
        // effective here.
        tzset();
    }

    std::optional<std::string> m_previous;
};

// Runs each test in one time zone.
class CVDateInZone : public ::testing::TestWithParam<const char*> {
protected:
    // The time value of a local wall-clock time in the current zone.
    static ByteString Digits(int year, int month, int day)
    {
        // One decimal digit per byte, tens first: 15 July 2040 gives yy = 40 and the bytes 04 00
        // 00 07 01 05. The century is dropped.
        const int yy = year % 100;
        return {static_cast<std::uint8_t>(yy / 10),    static_cast<std::uint8_t>(yy % 10),
                static_cast<std::uint8_t>(month / 10), static_cast<std::uint8_t>(month % 10),
                static_cast<std::uint8_t>(day / 10),   static_cast<std::uint8_t>(day % 10)};
    }

    // True when the time value lies on that day of the local calendar.
    static bool OnDay(std::int64_t value, int year, int month, int day)
    {
        const auto t = static_cast<std::time_t>(value);
        std::tm local{};
        // localtime_r returns null when the year does not fit into tm_year, and the result is then
        // false without reading the fields. tm_year counts from 1900 and tm_mon from 0.
        return localtime_r(&t, &local) && local.tm_year + 1900 == year && local.tm_mon + 1 == month &&
               local.tm_mday == day;
    }

    // Set up while the fixture is built, so calls of LocalTime and CCVDate in the test body
    // already see the zone of the parameter.
    ZoneGuard m_zone{GetParam()};
    std::ostringstream m_trace;
};

bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysIn(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must lie in 1 to 12, as month - 1 is used as an index without a check. February
    // 2000 has 29 days because 2000 is divisible by 400.
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

} // namespace

// Europe/Dublin keeps its winter time as negative daylight saving time; America/Sao_Paulo
// started daylight saving time at midnight; Australia/Lord_Howe shifts by 30 minutes.
// Decode stores local midnight taken as standard time: 01:00 on summer days in Berlin.
// Dublin's winter is daylight saving time in the zone database; its days start at 00:00 GMT.
TEST(CVDate, DecodeStoresStandardMidnight)
{
    // 1267920000 is 14675 * 86400, midnight UTC on 7 March 2010. Berlin is 3600 lower in July as
    // well as in March, because its standard offset of one hour is used in summer too. For Dublin
    // in January the standard offset would give 23:00 GMT on the day before, so the expected value
    // is the full 18276 * 86400.
    const struct {
        const char* zone;
        ByteString value;
        std::int64_t date;
    } cases[] = {
        {"UTC", {0x01, 0x00, 0x00, 0x03, 0x00, 0x07}, 1267920000},
        {"UTC", {0x04, 0x00, 0x00, 0x07, 0x01, 0x05}, 2225923200},
        {"Europe/Berlin", {0x01, 0x00, 0x00, 0x03, 0x00, 0x07}, 1267916400},
        {"Europe/Berlin", {0x04, 0x00, 0x00, 0x07, 0x01, 0x05}, 2225919600},
        {"Europe/Dublin", {0x02, 0x00, 0x00, 0x01, 0x01, 0x05}, 1579046400},
        {"Europe/Dublin", {0x04, 0x00, 0x00, 0x07, 0x01, 0x05}, 2225919600},
        // The same day again after the zone changed back.
        {"UTC", {0x01, 0x00, 0x00, 0x03, 0x00, 0x07}, 1267920000},
    };
    for (const auto& c : cases) {
        // The guard must exist before Decode runs. It ends with the loop pass, and the last row
        // would reveal an offset kept from Dublin.
        const ZoneGuard zone(c.zone);
        std::ostringstream trace;
        CCVDate date(trace);
        date.Decode(c.value);
        EXPECT_EQ(date.GetDate(), c.date) << c.zone << " " << c.value.ToHex();
    }
}

// Kiritimati is 14 hours ahead of UTC, so its midnight falls at 10:00 UTC on the day before. A
// conversion that took the day from UTC would be wrong there.
INSTANTIATE_TEST_SUITE_P(Zones, CVDateInZone,
                         ::testing::Values("UTC", "Europe/Berlin", "Europe/Dublin", "America/Sao_Paulo",
                                           "Australia/Lord_Howe", "Pacific/Kiritimati"));

TEST_P(CVDateInZone, EveryDayFrom2000To2099RoundTrips)
{
    // One object takes all 36525 days in turn, so anything left over from one day would show on
    // the next.
    CCVDate date(m_trace);
    for (int year = 2000; year <= 2099; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= DaysIn(year, month); ++day) {
                const ByteString value = Digits(year, month, day);
                // ASSERT stops at the first wrong day, where EXPECT could report thousands.
                ASSERT_NO_THROW(date.Decode(value)) << year << "-" << month << "-" << day;
                ASSERT_EQ(date.Encode().ToHex(), value.ToHex()) << year << "-" << month << "-" << day;
                // Decode and Encode could be wrong in the same way and still round trip, so the
                // day is also checked through the C library.
                ASSERT_TRUE(OnDay(date.GetDate(), year, month, day)) << year << "-" << month << "-" << day;
            }
        }
    }
    EXPECT_EQ(m_trace.str(), "");
}

TEST_P(CVDateInZone, DaysAfter2038KeepTheirValue)
{
    CCVDate date(m_trace);
    date.Decode(ByteString{0x04, 0x00, 0x00, 0x07, 0x01, 0x05});
    // 0x7FFFFFFF is 2147483647, the largest signed 32-bit number, passed in January 2038. The date
    // here is near 2225923200, so a value cut to 32 bits would fail.
    EXPECT_GT(date.GetDate(), std::int64_t{0x7FFFFFFF});
    EXPECT_TRUE(OnDay(date.GetDate(), 2040, 7, 15));
    EXPECT_EQ(date.Encode().ToHex(), "040000070105");

    CCVDate set(m_trace);
    set.SetDate(LocalTime(2099, 12, 31, 23, 59, 59));
    // SetDate keeps the value to the second; the time of day is dropped in Encode.
    EXPECT_EQ(set.GetDate(), LocalTime(2099, 12, 31, 23, 59, 59));
    EXPECT_EQ(set.Encode().ToHex(), "090901020301");
}

TEST_P(CVDateInZone, EncodeDropsTheTimeOfDay)
{
    CCVDate date(m_trace);
    for (const auto& [hour, minute, second] : {std::array<int, 3>{0, 0, 0}, {0, 0, 1}, {12, 0, 0}, {23, 59, 59}}) {
        // The March and July dates lie on different sides of the clock change in Berlin and
        // Dublin, so the first and last second of a day are tried with both offsets.
        date.SetDate(LocalTime(2010, 3, 7, hour, minute, second));
        EXPECT_EQ(date.Encode().ToHex(), "010000030007") << hour << ":" << minute << ":" << second;
        date.SetDate(LocalTime(2021, 7, 1, hour, minute, second));
        EXPECT_EQ(date.Encode().ToHex(), "020100070001") << hour << ":" << minute << ":" << second;
    }
}

TEST_P(CVDateInZone, DecodeRefusesDaysOutsideTheCalendar)
{
    // The days are at most 31 and the months valid, so these rows pass the range check, which
    // reports code 10, and fail in the calendar check with code 11. The trace member is just a
    // label for messages here.
    const struct {
        ByteString value;
        const char* trace;
    } cases[] = {
        {{0x01, 0x00, 0x00, 0x02, 0x02, 0x09}, "29 February 2010"},
        {{0x00, 0x09, 0x00, 0x04, 0x03, 0x01}, "31 April 2009"},
        {{0x00, 0x09, 0x00, 0x06, 0x03, 0x01}, "31 June 2009"},
        {{0x00, 0x08, 0x00, 0x02, 0x03, 0x00}, "30 February 2008"},
        {{0x09, 0x09, 0x00, 0x02, 0x02, 0x09}, "29 February 2099"},
    };
    for (const auto& c : cases) {
        CCVDate date(m_trace);
        // 1234 is a marker: Decode must throw before it stores anything, so the old value has to
        // be there afterwards.
        date.SetDate(1234);
        m_trace.str("");
        try {
            date.Decode(c.value);
            ADD_FAILURE() << c.trace << " accepted";
        } catch (const CCVDateException& e) {
            EXPECT_EQ(e.GetCode(), 11) << c.trace;
            EXPECT_TRUE(e.GetParameters().empty()) << c.trace;
            EXPECT_EQ(e.GetMessage(LanguageEnglish), "The date isn't a valid gregorian date.");
        }
        EXPECT_EQ(m_trace.str(), "invalid gregorian date\n") << c.trace;
        EXPECT_EQ(date.GetDate(), 1234) << c.trace;
    }
}

TEST_P(CVDateInZone, LeapDaysAndDigitSumsAreAccepted)
{
    // A field is its first byte times ten plus its second, and the bytes may exceed 9: 00 63 is 0
    // * 10 + 99 = 99.
    const struct {
        ByteString value;
        int year, month, day;
    } cases[] = {
        {{0x00, 0x08, 0x00, 0x02, 0x02, 0x09}, 2008, 2, 29},
        {{0x00, 0x00, 0x00, 0x02, 0x02, 0x09}, 2000, 2, 29},
        {{0x00, 0x09, 0x00, 0x0C, 0x00, 0x01}, 2009, 12, 1},  // month 0 * 10 + 12
        {{0x00, 0x63, 0x00, 0x01, 0x00, 0x1F}, 2099, 1, 31},  // year 99, day 31 from single bytes
        {{0x00, 0x00, 0x00, 0x01, 0x00, 0x01}, 2000, 1, 1},
    };
    for (const auto& c : cases) {
        CCVDate date(m_trace);
        date.Decode(c.value);
        EXPECT_TRUE(OnDay(date.GetDate(), c.year, c.month, c.day)) << c.year << "-" << c.month << "-" << c.day;
        // Encode writes plain digits, so December given as 00 0C comes back as 01 02. The result
        // is therefore compared with Digits and not with the input.
        EXPECT_TRUE(date.Encode() == Digits(c.year, c.month, c.day));
    }
    EXPECT_EQ(m_trace.str(), "");
}

TEST(CVDate, DecodeRefusesValuesOutOfRange)
{
    // The parameters are the combined numbers without leading zeros: FF FF gives 255 * 10 + 255 =
    // 2805, and 0A 00 gives 100, one past the highest year. A wrong length has its own code 9 and
    // no parameters; the size appears in the trace alone.
    const struct {
        ByteString value;
        int code;
        std::vector<std::string> parameters;
        const char* trace;
        const char* english;
    } cases[] = {
        {{0x00, 0x09, 0x01, 0x03, 0x00, 0x01}, 10, {"9", "13", "1"}, "Error: Date unexpected 9:13:1\n",
         "Date format unexpected. (yy:mm:dd) 9:13:1"},
        {{0x00, 0x09, 0x04, 0x00, 0x00, 0x01}, 10, {"9", "40", "1"}, "Error: Date unexpected 9:40:1\n",
         "Date format unexpected. (yy:mm:dd) 9:40:1"},
        {{0x00, 0x09, 0x00, 0x00, 0x00, 0x01}, 10, {"9", "0", "1"}, "Error: Date unexpected 9:0:1\n",
         "Date format unexpected. (yy:mm:dd) 9:0:1"},
        {{0x00, 0x09, 0x00, 0x01, 0x00, 0x00}, 10, {"9", "1", "0"}, "Error: Date unexpected 9:1:0\n",
         "Date format unexpected. (yy:mm:dd) 9:1:0"},
        {{0x00, 0x09, 0x00, 0x01, 0x03, 0x02}, 10, {"9", "1", "32"}, "Error: Date unexpected 9:1:32\n",
         "Date format unexpected. (yy:mm:dd) 9:1:32"},
        {{0x0A, 0x00, 0x00, 0x01, 0x00, 0x01}, 10, {"100", "1", "1"}, "Error: Date unexpected 100:1:1\n",
         "Date format unexpected. (yy:mm:dd) 100:1:1"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 10, {"2805", "2805", "2805"}, "Error: Date unexpected 2805:2805:2805\n",
         "Date format unexpected. (yy:mm:dd) 2805:2805:2805"},
        {{0x01, 0x00, 0x00, 0x03, 0x00}, 9, {}, "Error: Date size 5 unexpected\n", "Invalid size of elment date."},
        {{0x01, 0x00, 0x00, 0x03, 0x00, 0x07, 0x00}, 9, {}, "Error: Date size 7 unexpected\n",
         "Invalid size of elment date."},
        {{}, 9, {}, "Error: Date size 0 unexpected\n", "Invalid size of elment date."},
    };
    for (const auto& c : cases) {
        std::ostringstream trace;
        CCVDate date(trace);
        date.SetDate(1234);
        try {
            date.Decode(c.value);
            ADD_FAILURE() << c.value.ToHex() << " accepted";
        } catch (const CCVDateException& e) {
            EXPECT_EQ(e.GetCode(), c.code) << c.value.ToHex();
            EXPECT_EQ(e.GetParameters(), c.parameters) << c.value.ToHex();
            EXPECT_EQ(e.GetMessage(LanguageEnglish), c.english);
            EXPECT_EQ(e.GetModuleName(), "CCVDate");
        }
        EXPECT_EQ(trace.str(), c.trace);
        EXPECT_EQ(date.GetDate(), 1234);
    }
}

TEST(CVDate, NewObjectHoldsZeroAndCopiesByValue)
{
    std::ostringstream trace;
    CCVDate date(trace);
    EXPECT_EQ(date.GetDate(), 0);
    date.SetDate(1268000000);
    CCVDate copy = date;
    copy.SetDate(5);
    EXPECT_EQ(date.GetDate(), 1268000000);
}

// The value has two year digits: a day outside 2000 to 2099 is refused instead of being
// written with a wrong century.
TEST_P(CVDateInZone, EncodeRefusesYearsOutside2000To2099)
{
    // The table is not static, so LocalTime runs again in the zone of each parameter. The
    // parameters carry the full year, as 2199 cut to two digits would look like 2099. The INT64
    // limits give years too large for tm_year, so the conversion itself fails and code 11 results.
    const struct {
        std::int64_t date;
        int code;
        std::vector<std::string> parameters;
        std::string trace;
    } cases[] = {
        {LocalTime(1999, 12, 31, 12), 10, {"1999", "12", "31"}, "Error: Date unexpected 1999:12:31\n"},
        {LocalTime(2100, 1, 1, 12), 10, {"2100", "1", "1"}, "Error: Date unexpected 2100:1:1\n"},
        {LocalTime(1970, 1, 2), 10, {"1970", "1", "2"}, "Error: Date unexpected 1970:1:2\n"},
        {LocalTime(2199, 6, 1), 10, {"2199", "6", "1"}, "Error: Date unexpected 2199:6:1\n"},
        {INT64_MAX, 11, {}, "invalid gregorian date\n"},
        {INT64_MIN, 11, {}, "invalid gregorian date\n"},
    };
    for (const auto& c : cases) {
        CCVDate date(m_trace);
        date.SetDate(c.date);
        // The stream is shared by the rows, and the text of one row must not run into the next
        // comparison.
        m_trace.str("");
        try {
            date.Encode();
            ADD_FAILURE() << c.date << " encoded";
        } catch (const CCVDateException& e) {
            EXPECT_EQ(e.GetCode(), c.code) << c.date;
            EXPECT_EQ(e.GetParameters(), c.parameters) << c.date;
        }
        EXPECT_EQ(m_trace.str(), c.trace);
    }
}

TEST_P(CVDateInZone, TraceDiscardedByANullStreamDoesNotChangeResults)
{
    // A stream without a buffer is in a bad state from the start and drops what is written to it.
    // Decode must not let that state affect its value or its exceptions.
    std::ostream discard(nullptr);
    CCVDate date(discard);
    date.Decode(ByteString{0x01, 0x00, 0x00, 0x03, 0x00, 0x07});
    const std::int64_t decoded = date.GetDate();
    EXPECT_TRUE(OnDay(decoded, 2010, 3, 7));
    EXPECT_THROW(date.Decode(ByteString{0x01}), CCVDateException);
    EXPECT_EQ(date.GetDate(), decoded);
}
