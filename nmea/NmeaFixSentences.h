#pragma once
// Sentences that carry a position fix and the time: GGA (fix data), GLL
// (geographic position), RMC (recommended minimum data) and ZDA (date, time
// and local zone). Log playback re-stamps these four directly, so their
// members are part of their interface.
//
// Times are kept twice: the text as received (written back unchanged when
// composing) and a calendar time, which only the descriptions use.

#include <string>

#include "CalendarTime.h"
#include "NmeaMessage.h"
#include "NmeaPosition.h"

class CNmeaGGA : public CNmeaMessage {
public:
    CNmeaGGA();

    void Clear() override;
    int Parse(const CNmeaSentence& sentence) override;
    void AppendDescription(std::string& out) const override;
    int Compose(CNmeaSentence& sentence) const override;
    CNmeaGGA& Assign(const CNmeaGGA& other);

    std::string m_sTime;          // 1: UTC time as received, hhmmss[.ss]
    CalendarTime m_oTime;         // 1: the same clock time on today's date
    CNmeaPosition m_oPosition;    // 2-5
    int m_nQuality;               // 6: fix quality (GpsFixQuality)
    int m_nSatellites;            // 7: satellites in use
    // HDOP, altitude, geoid separation and age are composed with one decimal.
    double m_dHdop;               // 8
    double m_dAltitude;           // 9 (10 is "M")
    double m_dGeoidSeparation;    // 11 (12 is "M")
    double m_dDifferentialAge;    // 13: seconds; a negative age composes as an empty field
    int m_nStation;               // 14: differential reference station; negative: an empty field
};

class CNmeaGLL : public CNmeaMessage {
public:
    CNmeaGLL();

    void Clear() override;
    int Parse(const CNmeaSentence& sentence) override;
    void AppendDescription(std::string& out) const override;
    int Compose(CNmeaSentence& sentence) const override;
    CNmeaGLL& Assign(const CNmeaGLL& other);

    CNmeaPosition m_oPosition; // 1-4
    std::string m_sTime;       // 5: UTC time as received
    CalendarTime m_oTime;      // 5: on today's date
    int m_nStatus;             // 6: 1 "A" valid, 2 "V" invalid
};

class CNmeaRMC : public CNmeaMessage {
public:
    CNmeaRMC();

    void Clear() override;
    // Requires the checksum: a sentence without one fails with "Missing Checksum".
    int Parse(const CNmeaSentence& sentence) override;
    void AppendDescription(std::string& out) const override;
    int Compose(CNmeaSentence& sentence) const override;
    CNmeaRMC& Assign(const CNmeaRMC& other);

    std::string m_sTime;         // 1: UTC time as received
    CalendarTime m_oTime;        // 1: on today's date
    int m_nStatus;               // 2: 1 "A" valid, 2 "V" warning
    CNmeaPosition m_oPosition;   // 3-6
    double m_dSpeed;             // 7: knots over ground
    double m_dTrack;             // 8: track made good, degrees true
    std::string m_sDate;         // 9: ddmmyy as received
    double m_dVariation;         // 10: magnetic variation, degrees
    int m_nVariationDirection;   // 11: 1 "E", 2 "W"
};

// ZDA's day, month, zone hours and zone minutes as written: two digits at
// least, after the sign of a negative number (5 "05", -3 "-03", 0 "00").
// Readers take "5,3,2026" for other dates than "05,03,2026".
std::string ZdaTwoDigitText(int value);

class CNmeaZDA : public CNmeaMessage {
public:
    CNmeaZDA();

    void Clear() override;
    // An empty time field leaves the date and time members as they were
    // (which fields are empty is read all the same). A date or clock time
    // outside the calendar (year 0, month 13, hour 99) still parses; its
    // calendar time is then invalid. Numbers are read with or without
    // leading zeros ("5" and "05" alike).
    int Parse(const CNmeaSentence& sentence) override;
    void AppendDescription(std::string& out) const override;
    // Day, month and zone with ZdaTwoDigitText, the year as it is; a field
    // the parsed sentence had empty stays empty, and zone hours of 0 that
    // came with a minus sign keep it ("-00").
    int Compose(CNmeaSentence& sentence) const override;
    CNmeaZDA& Assign(const CNmeaZDA& other);

    std::string m_sTime;   // 1: UTC time as received
    CalendarTime m_oTime;  // 1-4: the sentence's own date and time
    int m_nDay;            // 2
    int m_nMonth;          // 3
    int m_nYear;           // 4: four digits
    int m_nZoneHours;      // 5
    int m_nZoneMinutes;    // 6
    // The fields 2 to 6 that the last parsed sentence had empty or lacked,
    // one bit each from bit 0 for the day: they are not known and compose
    // empty. None after Clear.
    unsigned m_nEmptyFields;
    // The zone hours came with a minus sign: a zone west of UTC by less
    // than an hour ("-00,30" or "-0,30") keeps it.
    bool m_bZoneHoursNegative;
};
