#pragma once
// What log playback reads from a single line of an NMEA log: its kind, by
// the exact head "$GP" + mnemonic of the eight kinds the simulator knows
// ("$GNRMC" or "$gprmc" are no kind at all), the nine counters of a loaded
// file, and the position of an RMC fix.
//
// Threads: plain functions without state; any thread.
//
// This code needs no window toolkit.

#include <cstdint>
#include <string_view>

#include "GreatCircle.h"

enum LogSentenceKind : int {
    LOG_KIND_NONE = -1,
    LOG_KIND_RMC,
    LOG_KIND_HDT,
    LOG_KIND_GLL,
    LOG_KIND_GGA,
    LOG_KIND_VTG,
    LOG_KIND_ZDA,
    LOG_KIND_GSV,
    LOG_KIND_GSA,
};

// The kind of a line by its first six characters, compared exactly:
// "$GPRMC", "$GPHDT", "$GPGLL", "$GPGGA", "$GPVTG", "$GPZDA", "$GPGSV",
// "$GPGSA"; LOG_KIND_NONE for anything else, a line shorter than six
// characters included.
LogSentenceKind LogSentenceKindOf(std::string_view line);

// The counters of a loaded log file, in the order the statistics show them.
// total counts every line of the eight kinds and nothing else, so it is
// always the sum of the other eight.
struct FileNmeaCounters {
    std::uint64_t total = 0;
    std::uint64_t rmc = 0;
    std::uint64_t hdt = 0;
    std::uint64_t gll = 0;
    std::uint64_t gga = 0;
    std::uint64_t vtg = 0;
    std::uint64_t zda = 0;
    std::uint64_t gsv = 0;
    std::uint64_t gsa = 0;

    // Counts one line of the kind; LOG_KIND_NONE counts nothing.
    void Count(LogSentenceKind kind);
    bool operator==(const FileNmeaCounters&) const = default;
};

// An NMEA ddmm.mmmm (or dddmm.mmmm) field in decimal degrees, without sign:
// the text before the first "." is the integer part; all of it but its last
// two characters are the degrees, those two characters, "." and the text
// after the first "." the minutes; each is read as strtod reads (the longest
// leading number, 0 when there is none); the result is degrees + minutes /
// 60. An integer part of fewer than two characters has 0 degrees. 4807.038
// gives 48.1173; 01131.000 gives 11.516666...
double NmeaDegMinToDegrees(std::string_view text);

// A position on the earth: both numbers finite, the latitude within -90 to
// 90 and the longitude within -180 to 180 degrees.
bool IsEarthPosition(const GeoPoint& fix);

// Whether a ddmm.mmmm field is a plain decimal number: one digit at least,
// at most one ".", and nothing else (no sign, blank, exponent, "nan" or
// "inf").
bool IsPlainDegreesField(std::string_view text);

// Whether the minutes of a plain ddmm.mmmm field (IsPlainDegreesField) are
// below 60: the first of the two characters before its "." (or its end) is
// below "6"; a field of fewer characters there has fewer than 10 minutes.
bool HasMinutesBelow60(std::string_view text);

// Whether a line's checksum, when it has one, is right, as the sentence
// library tests it (a line without "*", or with nothing after it, has
// none). A CR LF at the end of the line is no part of it.
bool HasNoWrongChecksum(std::string_view line);

// The fix of an RMC line: true when the line begins with "$GPRMC", its
// status (field 2, the fields split at every ",") is exactly "A", its
// latitude (field 3) and longitude (field 5) are plain decimal numbers
// (IsPlainDegreesField) whose minutes are below 60 (HasMinutesBelow60), its
// hemispheres are exactly "N" or "S" (field 4) and "E" or "W" (field 6),
// the position is on the earth (IsEarthPosition), and its checksum, when
// it has one, is right (HasNoWrongChecksum). The latitude is negated for
// "S", the longitude for "W"; each is NmeaDegMinToDegrees of its field, to
// the last bit. A CR LF at the end of the line is no part of
// its last field. Any other line is no fix ("nan", "inf", "1e99900.0", an
// empty field, "Q", "s", "4899.999", a wrong checksum): it puts nothing on
// the track, the plot, the map or the marker, and gives a phone no
// position, although it counts as an RMC line and is played as it stands.
bool RmcToDecimalLatLon(std::string_view line, GeoPoint& fix);
