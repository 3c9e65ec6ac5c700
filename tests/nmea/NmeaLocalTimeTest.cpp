// Sentence times built from remembered days agree with a fresh calendar
// conversion, also across changes of daylight saving time and of TZ.
#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "NmeaLocalTime.h"
#include "NmeaSentence.h"
#include "TextFormat.h"

namespace {

// Sets TZ for one test and puts the old value back.
class ScopedTz {
public:
    explicit ScopedTz(const char* tz)
    {
        const char* old = std::getenv("TZ");
        m_hadOld = old != nullptr;
        if (m_hadOld)
            m_old = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTz()
    {
        if (m_hadOld)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTz(const ScopedTz&) = delete;
    ScopedTz& operator=(const ScopedTz&) = delete;

private:
    bool m_hadOld = false;
    std::string m_old;
};

// Central European time, with its changes on the last Sundays of March and October.
const char kCentralEurope[] = "CET-1CEST,M3.5.0,M10.5.0/3";

void ExpectStrictAgrees(int year, int month, int day, int hour, int minute, int second)
{
    const CalendarTime expected = CalendarTime::FromLocalStrict(year, month, day, hour, minute, second);
    const CalendarTime got = NmeaStrictLocalTime(year, month, day, hour, minute, second);
    EXPECT_TRUE(got == expected) << year << "-" << month << "-" << day << " " << hour << ":" << minute << ":"
                                 << second << " gives " << got.GetTime() << " instead of " << expected.GetTime();
}

} // namespace

TEST(NmeaLocalTime, StrictTimesAgreeAroundDaylightSavingChanges)
{
    ScopedTz tz(kCentralEurope);
    // 28 March 2021 has 23 hours, 31 October 2021 has 25.
    for (int day : {27, 28, 29})
        for (int hour = 0; hour < 24; ++hour)
            ExpectStrictAgrees(2021, 3, day, hour, 30, 15);
    for (int day : {30, 31})
        for (int hour = 0; hour < 24; ++hour)
            ExpectStrictAgrees(2021, 10, day, hour, 59, 59);
    ExpectStrictAgrees(2021, 11, 1, 0, 0, 0);
}

TEST(NmeaLocalTime, StrictTimesRefuseWhatTheCalendarRefuses)
{
    ScopedTz tz(kCentralEurope);
    const struct {
        int parts[6]; // year, month, day, hour, minute, second
        bool valid;
    } cases[] = {
        {{2016, 3, 5, 12, 0, 0}, true},
        {{2016, 2, 29, 23, 59, 59}, true},
        {{2000, 2, 29, 0, 0, 0}, true},
        {{2015, 2, 29, 12, 0, 0}, false},
        {{2100, 2, 29, 12, 0, 0}, false},
        {{2020, 4, 31, 0, 0, 0}, false},
        {{2020, 13, 1, 0, 0, 0}, false},
        {{2020, 0, 1, 0, 0, 0}, false},
        {{0, 1, 1, 0, 0, 0}, false},
        {{1899, 12, 31, 0, 0, 0}, false},
        {{10000, 1, 1, 0, 0, 0}, false},
        {{2020, 1, 1, 24, 0, 0}, false},
        {{2020, 1, 1, 0, 60, 0}, false},
        {{2020, 1, 1, 0, 0, 60}, false},
        {{2020, 1, 1, -1, 0, 0}, false},
        {{2020, 1, 32, 0, 0, 0}, false},
        {{2147483647, 2147483647, 2147483647, 2147483647, 0, 0}, false},
        {{-2147483647, -2147483647, -2147483647, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        const int* p = c.parts;
        const CalendarTime got = NmeaStrictLocalTime(p[0], p[1], p[2], p[3], p[4], p[5]);
        EXPECT_EQ(got.IsValid(), c.valid) << p[0] << "-" << p[1] << "-" << p[2] << " " << p[3] << ":" << p[4];
        if (c.valid) {
            EXPECT_EQ(got.Format("%Y %m %d %H %M %S"),
                      StringFormat("%04d %02d %02d %02d %02d %02d", p[0], p[1], p[2], p[3], p[4], p[5]));
        }
        ExpectStrictAgrees(p[0], p[1], p[2], p[3], p[4], p[5]);
    }
}

TEST(NmeaLocalTime, FollowsAChangeOfTimeZoneAtOnce)
{
    long utc = 0;
    {
        ScopedTz tz("UTC0");
        utc = static_cast<long>(NmeaStrictLocalTime(2020, 1, 1, 12, 0, 0).GetTime());
    }
    ScopedTz tz("IST-5:30");
    const long india = static_cast<long>(NmeaStrictLocalTime(2020, 1, 1, 12, 0, 0).GetTime());
    EXPECT_EQ(utc - india, 5 * 3600 + 30 * 60);
}

TEST(NmeaLocalTime, TodaysTimesAgreeWithAFreshConversion)
{
    for (const char* zone : {kCentralEurope, "UTC0", "IST-5:30", "EST5EDT,M3.2.0,M11.1.0"}) {
        ScopedTz tz(zone);
        const std::time_t now = std::time(nullptr);
        const CalendarTime today(now);
        const int clocks[][3] = {{0, 0, 0}, {12, 34, 56}, {23, 59, 59}, {2, 30, 0}, {24, 0, 0},
                                 {99, 99, 99}, {-1, 0, 0}, {0, -9, -9}, {1, 60, 60}};
        for (const auto& c : clocks) {
            const CalendarTime expected =
                CalendarTime::FromLocal(today.GetYear(), today.GetMonth(), today.GetDay(), c[0], c[1], c[2]);
            EXPECT_TRUE(NmeaTodayAt(now, c[0], c[1], c[2]) == expected) << zone << " " << c[0] << ":" << c[1];
        }
        // Through the sentence reader as well.
        const CalendarTime read = CNmeaSentence("$GPXXX,235959.50").ReadTime(1);
        EXPECT_EQ(read.Format("%H%M%S"), "235959") << zone;
    }
}
