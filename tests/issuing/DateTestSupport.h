#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

// Sets the time zone for one test and restores the previous one.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone)
    {
        const char* previous = std::getenv("TZ");
        m_hadZone = previous != nullptr;
        if (m_hadZone)
            m_previous = previous;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard()
    {
        if (m_hadZone)
            setenv("TZ", m_previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_hadZone = false;
    std::string m_previous;
};

// 1 March 2010 00:00 UTC and the like.
constexpr std::int64_t Mar1st2010 = 1267401600;
constexpr std::int64_t Day = 86400;
