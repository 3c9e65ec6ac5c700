#pragma once
// The sentences of a simulated receiver: the eight kinds a simulation sends,
// composed from the simulated state through the sentence library's output
// set, and the UTC time and date texts they carry.
//
// Every builder takes the UTC time it carries from its caller (the epoch of
// the cycle), for its time and its date alike.
// No field ever carries "nan" or "inf": a value that is not finite is sent
// as 0. Every value is kept within its field's range, so that no sentence
// is longer than NMEA 0183's 82 characters with its CR LF whatever the
// panel and the satellites dialog allow: satellites PRN 1 to 99 (0 stays an
// empty place), elevation 0 to 90, azimuth 0 to 359 (taken round the
// circle), SNR 0 to 99 (-1 stays an empty field); latitude -90 to 90,
// longitude -180 to 180; courses round the circle; speed 0 to
// kMaxReportedKnots; altitude and geoid height within their spin controls'
// ranges; the DOPs 0 to kMaxDop; fix quality 0 to 8; satellites in use 0
// to 12.
//
// The sentences agree on one fix: with the fix quality "Fix not available"
// RMC and GLL say "V" and GSA fix type 1, with any other quality "A" and the
// fix of the satellites dialog. GSV lists the satellites of the dialog's
// choice (SatelliteDopSettings::GsvSatellites) as a whole group, four to a
// message, and GSA reports those satellites in use, none without a fix;
// GGA counts as many in use (kSatellitesInUseBeforeDialog until a
// satellites dialog has set any).
//
// Threads: a CSimulatedSentences belongs to one simulation and is used by
// its thread only; the free functions may be called from any thread.
//
// This code needs no window toolkit.

#include <ctime>
#include <string>
#include <vector>

#include "NmeaOutputSet.h"
#include "SatelliteDopSettings.h"
#include "SimulationInputs.h"

// The simulated state of one step, as the panel holds it.
struct SimulationState {
    // The route's ends as the panel holds them, decimal degrees.
    double startLatitude = 0.0;
    double startLongitude = 0.0;
    double endLatitude = 0.0;
    double endLongitude = 0.0;
    // The current position, its longitude in [-180, 180).
    double latitude = 0.0;
    double longitude = 0.0;
    // The midpoint of the great circle from start to end.
    double midLatitude = 0.0;
    double midLongitude = 0.0;
    double travelledMiles = 0.0;
    double totalMiles = 0.0;
    // The course over ground, which RMC, VTG and the status text carry: the
    // great-circle bearing from the current position to the end, the way
    // the receiver moves; the initial great-circle bearing from start to
    // end; and the heading HDT carries (the course).
    double course = 0.0;
    double bearing = 0.0;
    double heading = 0.0;
};

// The UTC parts of a time.
struct UtcParts {
    int year = 0; // with its century
    int month = 0; // 1 to 12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
UtcParts ToUtcParts(std::time_t utc);
// hhmmss and ddmmyy of the UTC time.
std::string UtcTimeText(const UtcParts& parts);
std::string UtcDateTextDdMmYy(const UtcParts& parts);
// "%02u/%02u/%u" of month, day and year (MM/DD/YYYY).
std::string UtcDateText(const UtcParts& parts);

// The value itself, or 0 when it is not finite: what any number field gets.
double FiniteOrZero(double value);

// The value an NMEA position field gets: ddmm.mmmm of the absolute value,
// and the hemisphere code (1 north or east for a value >= 0, else 2).
struct NmeaAngle {
    double value = 0.0;
    int hemisphere = 1;
};
NmeaAngle ToNmeaAngle(double degrees);
// The same for a latitude, brought into -90 to 90 first, and for a
// longitude, brought into -180 to 180 round the circle: position fields of
// their widest text and no wider.
NmeaAngle ToNmeaLatitude(double degrees);
NmeaAngle ToNmeaLongitude(double degrees);

// The satellite settings with every value brought into its range (see above).
SatelliteDopSettings BoundedSatellites(const SatelliteDopSettings& settings);

// The VTG magnetic track: (course - variation) into [0, 360), east
// variation positive; a track that three decimals would write as 360.000 is
// 0, so that no sentence carries a course of 360.
double MagneticTrack(double course, double variation);

// The sentences of a built text, each up to and with its line feed; a rest
// without one is a sentence too.
std::vector<std::string> SplitSentences(const std::string& text);

// The Bluetooth position line that replaces each built kind (a GSV group
// once) for a phone that takes positions:
// "lat=%4.12lf,lon=%4.12lf,alt=%4.12lf", no line end.
std::string BluetoothPositionLine(double latitude, double longitude, double altitude);

class CSimulatedSentences {
public:
    // What every builder reads. satellites is a copy of the satellite
    // settings of the whole run.
    struct Context {
        const SimulationState& state;
        const SimulationInputs& inputs;
        const SatelliteDopSettings& satellites;
        std::time_t utc;
    };

    // The text of a kind: 0 GGA, 1 HDT, 2 GLL, 3 GSA, 4 GSV, 5 RMC, 7 VTG,
    // 9 ZDA; an empty text for 6 (RTE), 8 (WPL) and any other value. Each
    // is one sentence with its CR LF but GSV, which is its whole group of
    // messages one after another (SplitSentences takes them apart).
    std::string BuildSentenceByType(int kind, const Context& context);

    std::string BuildRmc(const Context& context);
    std::string BuildVtg(const Context& context);
    std::string BuildZda(const Context& context);
    std::string BuildGga(const Context& context);
    std::string BuildGsv(const Context& context);
    std::string BuildGll(const Context& context);
    std::string BuildGsa(const Context& context);
    std::string BuildHdt(const Context& context);

private:
    CNmeaOutputSet m_oSet;
};
