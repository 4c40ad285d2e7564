/*
 * Turns a time stamp into a short date text through one shared helper, whose flag picks UTC or the
 * local time zone.
 */
#include "issuing/display/DisplayDate.h"

#include <ctime>

namespace {

std::string FormatDate(std::int64_t timestamp, bool utc)
{
    const auto value = static_cast<std::time_t>(timestamp);
    std::tm calendar{};
    if ((utc ? gmtime_r(&value, &calendar) : localtime_r(&value, &calendar)) == nullptr)
        return {};
    char text[128];
    const std::size_t length = std::strftime(text, sizeof text, "%d.%m.%y", &calendar);
    // strftime leaves the buffer unspecified when it returns 0, so the text is not read then.
    return length == 0 ? std::string() : std::string(text, length);
}

} // namespace

std::string FormatDisplayDate(std::int64_t timestamp)
{
    return FormatDate(timestamp, false);
}

std::string FormatDisplayDateUtc(std::int64_t timestamp)
{
    return FormatDate(timestamp, true);
}
