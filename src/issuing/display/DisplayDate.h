#pragma once

#include <cstdint>
#include <string>

// The dates the pages and the date rule messages show: "%d.%m.%y" of the local
// (FormatDisplayDate) or UTC (FormatDisplayDateUtc) calendar date; empty when the time
// stamp cannot be converted.
std::string FormatDisplayDate(std::int64_t timestamp);
std::string FormatDisplayDateUtc(std::int64_t timestamp);
