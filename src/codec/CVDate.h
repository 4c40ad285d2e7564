#pragma once

#include <cstdint>
#include <ostream>

#include "bytes/ByteString.h"

// A certificate date (value of 0x5F24 / 0x5F25): one local calendar day, six digit bytes
// YYMMDD for the years 2000 to 2099. The time value is 64-bit seconds since 1970 UTC.
// Errors are ExceptionTmpl<CCVDateErrorCodes>.
class CCVDate {
public:
    // The years two digits can hold: the only years a certificate date can carry.
    static constexpr int FirstYear = 2000;
    static constexpr int LastYear = 2099;
    static bool IsEncodableYear(int year) { return year >= FirstYear && year <= LastYear; }

    explicit CCVDate(std::ostream& trace);

    void SetDate(std::int64_t date) { m_date = date; }
    std::int64_t GetDate() const { return m_date; }

    // Refuses a day outside 2000 to 2099, which two year digits cannot hold (UnexpectedFormat with
    // year, month and day), and a time value without a calendar date (NotAGregorianDate).
    ByteString Encode() const;
    void Decode(const ByteString& value);

private:
    std::int64_t m_date = 0;
    std::ostream* m_trace;
};
