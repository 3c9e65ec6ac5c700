#pragma once
// The ten sentence objects from which the simulator composes what it sends.
// A setter copies a plain record of values into one sentence object and
// BuildSentence composes that kind with the talker "GP".

#include <cstdint>
#include <string>

#include "CalendarTime.h"
#include "NmeaCourseSentences.h"
#include "NmeaFixSentences.h"
#include "NmeaRouteSentences.h"
#include "NmeaSatelliteSentences.h"
#include "SatelliteDopSettings.h"

enum NmeaOutputKind : int {
    NMEA_OUTPUT_GGA = 0,
    NMEA_OUTPUT_HDT = 1,
    NMEA_OUTPUT_GLL = 2,
    NMEA_OUTPUT_GSA = 3,
    NMEA_OUTPUT_GSV = 4,
    NMEA_OUTPUT_RMC = 5,
    NMEA_OUTPUT_RTE = 6,
    NMEA_OUTPUT_VTG = 7,
    NMEA_OUTPUT_WPL = 8,
    NMEA_OUTPUT_ZDA = 9,
};

// Value records the caller fills. Text members are NUL-terminated when they
// are shorter than their array; the setters never read past the array.
// Hemisphere codes: latitude 1 north, 2 south; longitude 1 east, 2 west.

struct GgaValues {
    char m_szTime[28] = {};         // UTC time, hhmmss
    int32_t m_nQuality = 0;         // GpsFixQuality
    int32_t m_nSatellites = 0;      // satellites in use
    double m_dHdop = 0.0;
    double m_dAltitude = 0.0;       // metres
    double m_dGeoidSeparation = 0.0; // metres
    double m_dDifferentialAge = 0.0; // seconds
    int32_t m_nStation = 0;         // differential reference station
    double m_dLatitude = 0.0;       // ddmm.mmmm
    double m_dLongitude = 0.0;      // dddmm.mmmm
    int32_t m_nLongitudeHemisphere = 0;
    int32_t m_nLatitudeHemisphere = 0;
};

struct GllValues {
    char m_szTime[32] = {};
    double m_dLatitude = 0.0;
    double m_dLongitude = 0.0;
    int32_t m_nLongitudeHemisphere = 0;
    int32_t m_nLatitudeHemisphere = 0;
    int32_t m_nStatus = 0; // 1 valid, 2 invalid
};

struct RmcValues {
    char m_szTime[28] = {};
    char m_szDate[28] = {}; // ddmmyy
    int32_t m_nStatus = 0;
    double m_dSpeed = 0.0;     // knots
    double m_dTrack = 0.0;     // degrees true
    double m_dVariation = 0.0; // degrees
    double m_dLatitude = 0.0;
    double m_dLongitude = 0.0;
    int32_t m_nVariationDirection = 0; // 1 east, 2 west
    int32_t m_nLongitudeHemisphere = 0;
    int32_t m_nLatitudeHemisphere = 0;
};

struct GsaValues {
    int32_t m_nMode = 0; // 1 manual, 2 automatic
    int32_t m_nFix = 0;  // 1 none, 2 two-, 3 three-dimensional
    int32_t m_anPrn[12] = {}; // 0 for an empty place
    double m_dPdop = 0.0;
    double m_dHdop = 0.0;
    double m_dVdop = 0.0;
};

struct VtgValues {
    double m_dTrueTrack = 0.0;
    double m_dMagneticTrack = 0.0;
    double m_dSpeedKnots = 0.0;
    double m_dSpeedKmh = 0.0;
};

struct WplValues {
    char m_szName[32] = {};
    double m_dLatitude = 0.0;
    double m_dLongitude = 0.0;
    int32_t m_nLongitudeHemisphere = 0;
    int32_t m_nLatitudeHemisphere = 0;
};

struct ZdaValues {
    char m_szTime[28] = {};
    int32_t m_nDay = 0;
    int32_t m_nMonth = 0;
    int32_t m_nYear = 0;
    int32_t m_nZoneHours = 0;
    int32_t m_nZoneMinutes = 0;
};

class CNmeaOutputSet {
public:
    CNmeaOutputSet() = default;

    // Each setter overwrites only the members its record names.
    void SetGga(const GgaValues& values);
    void SetHdt(double heading);
    void SetGll(const GllValues& values);
    void SetGsa(const GsaValues& values);
    // The GSA part of the settings: mode, fix type, PRNs and the three DOPs.
    void SetGsa(const SatelliteDopSettings& settings);
    // One message of the GSV group of the satellites the settings list
    // (SatelliteDopSettings::GsvSatellites, n of them): satellites in view
    // n, total messages ceil(n/4) and at least 1, the message number
    // m_nGsvMessageNumber brought into 1 to that total, the satellites in
    // the slots from the first on and the other slots empty. The message
    // composes with its own four satellites at most; with none it reads
    // $GPGSV,1,1,00.
    void SetGsv(const SatelliteDopSettings& settings);
    void SetRmc(const RmcValues& values);
    void SetVtg(const VtgValues& values);
    void SetWpl(const WplValues& values);
    void SetZda(const ZdaValues& values);

    // The sentence of one kind, composed with the talker "GP", its checksum
    // and CR LF; the empty text for a kind outside 0 to 9. RTE has no setter
    // and composes as constructed.
    std::string BuildSentence(int kind);

private:
    CNmeaGGA m_oGga;
    CNmeaHDT m_oHdt;
    CNmeaGLL m_oGll;
    CNmeaGSA m_oGsa;
    CNmeaGSV m_oGsv;
    CNmeaRMC m_oRmc;
    CNmeaRTE m_oRte;
    CNmeaVTG m_oVtg;
    CNmeaWPL m_oWpl;
    CNmeaZDA m_oZda;
    CNmeaSentence m_oSentence; // reused by every BuildSentence
};

// hhmmss of the local time.
std::string NmeaTimeText(const CalendarTime& time);
// ddmmyy of the local date: day, month and the last two digits of the year.
std::string NmeaDateText(const CalendarTime& time);
