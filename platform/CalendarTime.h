#pragma once
// A calendar time in the local time zone: a point in time plus a validity flag.
// Every operation is thread-safe (localtime_r, mktime) and none throws: a time
// that cannot be represented is simply invalid.

#include <ctime>
#include <string>

class CalendarTime {
public:
    CalendarTime() = default; // invalid
    explicit CalendarTime(std::time_t t) : m_time(t), m_valid(true) {}

    static CalendarTime Now();

    // Builds a local time from its parts through mktime. Parts out of their
    // usual range carry over as mktime carries them (hour 25 is 1 o'clock of
    // the next day); the result is invalid when mktime cannot represent it.
    static CalendarTime FromLocal(int year, int month, int day, int hour, int minute, int second);

    // Like FromLocal, but every part must lie in its calendar range (month
    // 1-12, day 1-31 and existing in that month, hour 0-23, minute and second
    // 0-59, year 1900-9999); otherwise the result is invalid.
    static CalendarTime FromLocalStrict(int year, int month, int day, int hour, int minute, int second);

    bool IsValid() const { return m_valid; }
    std::time_t GetTime() const { return m_time; }

    // Local broken-down parts; 0 for an invalid time.
    int GetYear() const;
    int GetMonth() const;  // 1-12
    int GetDay() const;    // 1-31
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; // 1 = Sunday

    // All local broken-down parts at once; false for an invalid time.
    bool Local(std::tm& out) const;

    // strftime of the local time in the "C" locale; empty for an invalid time.
    std::string Format(const char* format) const;

    bool operator==(const CalendarTime& o) const
    {
        return m_valid == o.m_valid && (!m_valid || m_time == o.m_time);
    }

private:
    std::time_t m_time = 0;
    bool m_valid = false;
};
