#pragma once
// Times of day: ZFI, ZPI, ZTA, ZTE, ZTI and ZWP (a UTC time, a second time
// and an identifier), ZFO and ZTG (a UTC time, an elapsed or remaining time
// and a waypoint), ZLZ (UTC time, local time and zone) and ZZU (UTC time
// alone). None describes itself.
//
// A time field is kept twice: the text as received (hhmmss, possibly with
// decimals), which is what composing writes back, and the clock time of
// today's date that ReadTime gives for it (the current time when the field
// has fewer than six characters). Clear empties the texts and leaves the
// calendar times, which only Parse sets.
//
// Threads: none of their own; an object is used by one thread at a time.

#include <string>

#include "CalendarTime.h"
#include "NmeaFieldMessage.h"

// A UTC time, a second time and an identifier.
//   $--ZTA,hhmmss.ss,hhmmss.ss,c--c*hh
//          1         2         3
class CNmeaTimePair : public CNmeaFieldMessage<CNmeaTimePair> {
public:
    std::string m_sUtc;        // 1
    CalendarTime m_oUtc;       // 1
    std::string m_sSecond;     // 2: the time the kind is about
    CalendarTime m_oSecond;    // 2
    std::string m_sIdentifier; // 3: a waypoint or point

protected:
    explicit CNmeaTimePair(const char* mnemonic) : CNmeaFieldMessage(mnemonic) {}
};

// Measured time of arrival at a point.
class CNmeaZFI : public CNmeaTimePair {
public:
    CNmeaZFI() : CNmeaTimePair("ZFI") {}
};

// Time of arrival at a point.
class CNmeaZPI : public CNmeaTimePair {
public:
    CNmeaZPI() : CNmeaTimePair("ZPI") {}
};

// Estimated time of arrival at a point.
class CNmeaZTA : public CNmeaTimePair {
public:
    CNmeaZTA() : CNmeaTimePair("ZTA") {}
};

// Estimated time of an event.
class CNmeaZTE : public CNmeaTimePair {
public:
    CNmeaZTE() : CNmeaTimePair("ZTE") {}
};

// Time to a point.
class CNmeaZTI : public CNmeaTimePair {
public:
    CNmeaZTI() : CNmeaTimePair("ZTI") {}
};

// Time of arrival at a waypoint.
class CNmeaZWP : public CNmeaTimePair {
public:
    CNmeaZWP() : CNmeaTimePair("ZWP") {}
};

// A UTC time, an elapsed or remaining time (text only) and a waypoint.
//   $--ZTG,hhmmss.ss,hhmmss.ss,c--c*hh
//          1         2         3
class CNmeaWaypointTime : public CNmeaFieldMessage<CNmeaWaypointTime> {
public:
    std::string m_sUtc;      // 1
    CalendarTime m_oUtc;     // 1
    std::string m_sElapsed;  // 2: from the origin (ZFO) or to go to the destination (ZTG)
    std::string m_sWaypoint; // 3

protected:
    explicit CNmeaWaypointTime(const char* mnemonic) : CNmeaFieldMessage(mnemonic) {}
};

// Time from the origin waypoint.
class CNmeaZFO : public CNmeaWaypointTime {
public:
    CNmeaZFO() : CNmeaWaypointTime("ZFO") {}
};

// Time to go to the destination waypoint.
class CNmeaZTG : public CNmeaWaypointTime {
public:
    CNmeaZTG() : CNmeaWaypointTime("ZTG") {}
};

// Time of day: UTC, local time and zone.
//   $--ZLZ,hhmmss.ss,hhmmss.ss,xx*hh
//          1         2         3
class CNmeaZLZ : public CNmeaFieldMessage<CNmeaZLZ> {
public:
    std::string m_sUtc;   // 1
    CalendarTime m_oUtc;  // 1
    std::string m_sLocal; // 2
    CalendarTime m_oLocal; // 2
    int m_nZone = 0;      // 3: hours
};

// UTC time alone.
//   $--ZZU,hhmmss.ss*hh
//          1
class CNmeaZZU : public CNmeaFieldMessage<CNmeaZZU> {
public:
    std::string m_sUtc;  // 1
    CalendarTime m_oUtc; // 1
};

// The generic operations of these classes are built once, in NmeaTimeSentences.cpp.
extern template class CNmeaFieldMessage<CNmeaTimePair>;
extern template class CNmeaFieldMessage<CNmeaWaypointTime>;
extern template class CNmeaFieldMessage<CNmeaZLZ>;
extern template class CNmeaFieldMessage<CNmeaZZU>;
