#pragma once
// Local calendar times for the times sentences carry. They give exactly what
// CalendarTime::FromLocal and FromLocalStrict give, but remember per thread
// the conversion of the days they were last asked for, so that a stream of
// sentences of the same day does not convert the calendar for every one.
// What they remember is renewed every second of the clock and whenever TZ
// changes, so a new date or time zone is followed as a fresh conversion would.

#include <ctime>

#include "CalendarTime.h"

// Today's local date (the date at `now`) with the given clock time, carried
// over as CalendarTime::FromLocal carries parts out of range.
CalendarTime NmeaTodayAt(std::time_t now, int hour, int minute, int second);

// As CalendarTime::FromLocalStrict: invalid when any part is out of range.
CalendarTime NmeaStrictLocalTime(int year, int month, int day, int hour, int minute, int second);
