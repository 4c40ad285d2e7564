#include "codec/CVDate.h"

#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>

#include "errors/ExceptionTmpl.h"

using halvern::CCVDateException;

namespace {

// The local calendar date of a time value; false when the C library cannot represent it.
bool ToLocalDate(std::int64_t date, std::tm& local)
{
    const auto value = static_cast<std::time_t>(date);
    return localtime_r(&value, &local) != nullptr;
}

bool IsDay(const std::tm& local, int year, int month, int day)
{
    return local.tm_year + 1900 == year && local.tm_mon + 1 == month && local.tm_mday == day;
}

// Local midnight of the day, taken as standard time. In zones whose winter time is the
// daylight saving time of the database (negative saving, e.g. Europe/Dublin) standard
// midnight falls on the previous day; then the C library chooses the offset itself.
// False when no time value of that day is found (the day does not exist).
bool LocalMidnight(int year, int month, int day, std::int64_t& date)
{
    for (const int isdst : {0, -1}) {
        std::tm calendar{};
        calendar.tm_year = year - 1900;
        calendar.tm_mon = month - 1;
        calendar.tm_mday = day;
        calendar.tm_isdst = isdst;
        const std::time_t value = std::mktime(&calendar);
        std::tm back{};
        if (value != static_cast<std::time_t>(-1) && ToLocalDate(value, back) && IsDay(back, year, month, day)) {
            date = value;
            return true;
        }
    }
    return false;
}

// LocalMidnight, kept per thread for the time zone that TZ names: mktime reads the zone's file
// again at every call, which made it the dearest step of decoding a certificate, and the
// certificates read together mostly share their dates. A change of TZ starts afresh.
bool KnownLocalMidnight(int year, int month, int day, std::int64_t& date)
{
    struct Memo {
        std::string zone; // "=" and TZ's value, or empty when TZ is not set
        std::map<int, std::optional<std::int64_t>> midnights;
    };
    constexpr std::size_t MaximumDays = 4096;
    thread_local Memo memo;
    const char* variable = std::getenv("TZ");
    const std::string zone = variable ? std::string("=") + variable : std::string();
    if (zone != memo.zone || memo.midnights.size() >= MaximumDays) {
        memo.zone = zone;
        memo.midnights.clear();
    }
    const int key = (year * 100 + month) * 100 + day;
    auto found = memo.midnights.find(key);
    if (found == memo.midnights.end()) {
        std::int64_t midnight = 0;
        const bool exists = LocalMidnight(year, month, day, midnight);
        found = memo.midnights.emplace(key, exists ? std::optional<std::int64_t>(midnight) : std::nullopt).first;
    }
    if (!found->second)
        return false;
    date = *found->second;
    return true;
}

} // namespace

CCVDate::CCVDate(std::ostream& trace) : m_trace(&trace) {}

ByteString CCVDate::Encode() const
{
    std::tm local{};
    if (!ToLocalDate(m_date, local)) {
        *m_trace << "invalid gregorian date" << std::endl;
        throw HALVERN_ERROR(CCVDateException, halvern::CCVDateErrorCodes::NotAGregorianDate);
    }
    const int year = local.tm_year + 1900;
    const int month = local.tm_mon + 1;
    const int day = local.tm_mday;
    // The value has two year digits for 2000 to 2099; other years would be written wrong.
    if (!IsEncodableYear(year)) {
        *m_trace << "Error: Date unexpected " << year << ":" << month << ":" << day << std::endl;
        throw HALVERN_ERROR(CCVDateException, halvern::CCVDateErrorCodes::UnexpectedFormat)
            .AddParameter(year)
            .AddParameter(month)
            .AddParameter(day);
    }
    const int yy = year % 100;
    return {static_cast<std::uint8_t>(yy / 10),    static_cast<std::uint8_t>(yy % 10),
            static_cast<std::uint8_t>(month / 10), static_cast<std::uint8_t>(month % 10),
            static_cast<std::uint8_t>(day / 10),   static_cast<std::uint8_t>(day % 10)};
}

void CCVDate::Decode(const ByteString& value)
{
    if (value.size() != 6) {
        *m_trace << "Error: Date size " << value.size() << " unexpected" << std::endl;
        throw HALVERN_ERROR(CCVDateException, halvern::CCVDateErrorCodes::InvalidSize);
    }
    // Only the two-digit sums are checked; single bytes may exceed 9.
    const int yy = 10 * value[0] + value[1];
    const int mm = 10 * value[2] + value[3];
    const int dd = 10 * value[4] + value[5];
    if (mm == 0 || mm > 12 || dd == 0 || dd > 31 || yy > 99) {
        *m_trace << "Error: Date unexpected " << yy << ":" << mm << ":" << dd << std::endl;
        throw HALVERN_ERROR(CCVDateException, halvern::CCVDateErrorCodes::UnexpectedFormat)
            .AddParameter(yy)
            .AddParameter(mm)
            .AddParameter(dd);
    }
    std::int64_t date = 0;
    if (!KnownLocalMidnight(FirstYear + yy, mm, dd, date)) {
        *m_trace << "invalid gregorian date" << std::endl;
        throw HALVERN_ERROR(CCVDateException, halvern::CCVDateErrorCodes::NotAGregorianDate);
    }
    m_date = date;
}
