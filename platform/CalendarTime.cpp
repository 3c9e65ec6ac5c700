#include "CalendarTime.h"

#include <climits>
#include <locale.h>

CalendarTime CalendarTime::Now()
{
    return CalendarTime(std::time(nullptr));
}

CalendarTime CalendarTime::FromLocal(int year, int month, int day, int hour, int minute, int second)
{
    // tm_year counts from 1900; keep the subtraction inside int.
    if (year < INT_MIN + 1900 || month < INT_MIN + 1)
        return CalendarTime();
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    // mktime returns -1 both for failure and for one second before the epoch;
    // tm_wday stays untouched on failure, which tells the two apart.
    parts.tm_wday = -1;
    const std::time_t t = std::mktime(&parts);
    if (t == static_cast<std::time_t>(-1) && parts.tm_wday == -1)
        return CalendarTime();
    return CalendarTime(t);
}

CalendarTime CalendarTime::FromLocalStrict(int year, int month, int day, int hour, int minute, int second)
{
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1] ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return CalendarTime();
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap)
        return CalendarTime();
    return FromLocal(year, month, day, hour, minute, second);
}

bool CalendarTime::Local(std::tm& out) const
{
    return m_valid && localtime_r(&m_time, &out) != nullptr;
}

int CalendarTime::GetYear() const
{
    std::tm t{};
    return Local(t) ? t.tm_year + 1900 : 0;
}

int CalendarTime::GetMonth() const
{
    std::tm t{};
    return Local(t) ? t.tm_mon + 1 : 0;
}

int CalendarTime::GetDay() const
{
    std::tm t{};
    return Local(t) ? t.tm_mday : 0;
}

int CalendarTime::GetHour() const
{
    std::tm t{};
    return Local(t) ? t.tm_hour : 0;
}

int CalendarTime::GetMinute() const
{
    std::tm t{};
    return Local(t) ? t.tm_min : 0;
}

int CalendarTime::GetSecond() const
{
    std::tm t{};
    return Local(t) ? t.tm_sec : 0;
}

int CalendarTime::GetDayOfWeek() const
{
    std::tm t{};
    return Local(t) ? t.tm_wday + 1 : 0;
}

std::string CalendarTime::Format(const char* format) const
{
    std::tm t{};
    if (format == nullptr || !Local(t))
        return std::string();
    // Always the "C" locale, so texts read the same whatever the user's settings.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char buffer[256];
    const size_t n = strftime_l(buffer, sizeof buffer, format, &t, c);
    return std::string(buffer, n);
}
