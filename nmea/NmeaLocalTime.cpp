#include "NmeaLocalTime.h"

#include <cstdlib>
#include <string>

namespace {

// The conversion of one local day.
struct Day {
    bool known = false;
    int year = 0;
    int month = 0;
    int day = 0;
    bool strictValid = false; // FromLocalStrict accepts the date
    // Midnight of the day; `uniform` when the UTC offset stays the same all
    // day, so a clock time of the day is simply midnight + its seconds.
    std::time_t midnight = 0;
    bool uniform = false;
};

struct Remembered {
    std::time_t second = -1; // the clock second the entries belong to
    bool hasTz = false;
    std::string tz;
    Day today;
    Day other;
};

bool SameOffset(std::time_t a, std::time_t b)
{
    std::tm ta{};
    std::tm tb{};
    if (localtime_r(&a, &ta) == nullptr || localtime_r(&b, &tb) == nullptr)
        return false;
    return ta.tm_gmtoff == tb.tm_gmtoff && ta.tm_isdst == tb.tm_isdst;
}

// Only for a plausible date (month 1-12, day 1-31, year 1900-9999).
void Convert(Day& d, int year, int month, int day)
{
    d.known = true;
    d.year = year;
    d.month = month;
    d.day = day;
    const CalendarTime start = CalendarTime::FromLocal(year, month, day, 0, 0, 0);
    const CalendarTime next = CalendarTime::FromLocal(year, month, day + 1, 0, 0, 0);
    d.strictValid = CalendarTime::FromLocalStrict(year, month, day, 0, 0, 0).IsValid();
    d.midnight = start.GetTime();
    d.uniform = start.IsValid() && next.IsValid() && next.GetTime() - start.GetTime() == 86400 &&
                SameOffset(start.GetTime(), next.GetTime() - 1);
}

Remembered& Current(std::time_t now)
{
    thread_local Remembered r;
    const char* tz = std::getenv("TZ");
    const bool tzChanged = (tz != nullptr) != r.hasTz || (tz != nullptr && r.tz != tz);
    if (now != r.second || tzChanged) {
        r.second = now;
        r.hasTz = tz != nullptr;
        r.tz = tz != nullptr ? tz : "";
        r.today.known = false;
        r.other.known = false;
    }
    return r;
}

bool ClockInRange(int hour, int minute, int second)
{
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

} // namespace

CalendarTime NmeaTodayAt(std::time_t now, int hour, int minute, int second)
{
    Remembered& r = Current(now);
    if (!r.today.known) {
        const CalendarTime current(now);
        Convert(r.today, current.GetYear(), current.GetMonth(), current.GetDay());
    }
    const Day& d = r.today;
    if (d.uniform && ClockInRange(hour, minute, second))
        return CalendarTime(d.midnight + hour * 3600 + minute * 60 + second);
    return CalendarTime::FromLocal(d.year, d.month, d.day, hour, minute, second);
}

CalendarTime NmeaStrictLocalTime(int year, int month, int day, int hour, int minute, int second)
{
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 ||
        !ClockInRange(hour, minute, second))
        return CalendarTime::FromLocalStrict(year, month, day, hour, minute, second);
    Remembered& r = Current(std::time(nullptr));
    Day& d = r.today.known && r.today.year == year && r.today.month == month && r.today.day == day ? r.today : r.other;
    if (!d.known || d.year != year || d.month != month || d.day != day)
        Convert(d, year, month, day);
    if (!d.strictValid)
        return CalendarTime();
    if (d.uniform)
        return CalendarTime(d.midnight + hour * 3600 + minute * 60 + second);
    return CalendarTime::FromLocalStrict(year, month, day, hour, minute, second);
}
