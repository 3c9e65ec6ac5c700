#pragma once
// The arithmetic of a simulated route on a sphere of 3959 statute miles, and
// the angle texts the simulation's sentences and status texts carry.
//
// Positions are decimal degrees, north and east positive. The route
// operations take their two positions as longitude 1, latitude 1,
// longitude 2, latitude 2, and every longitude they return lies in
// [-180, 180), so a route across the date line stays a valid position.
// Distances are statute miles, speeds miles per hour, times seconds.
//
// Threads: plain functions without state; any thread.

#include <string>

inline constexpr double kEarthRadiusMiles = 3959.0;

struct GeoPoint {
    double longitude = 0.0;
    double latitude = 0.0;
};

double RadToDeg(double radians);
double DegToRad(double degrees);

// The longitude brought into [-180, 180); a value that is not finite is
// returned as it is.
double NormalizeLongitude(double longitude);

// Great-circle distance (haversine), miles.
double HaversineMiles(double lon1, double lat1, double lon2, double lat2);
// Initial great-circle bearing from point 1 to point 2, degrees in [0, 360).
double InitialBearing(double lon1, double lat1, double lon2, double lat2);
// Seconds needed to cover the distance; 0 unless both are greater than 0.
double TravelSeconds(double speedMph, double distanceMiles);
// Miles covered in the time; 0 unless the speed is greater than 0.
double TravelledMiles(double speedMph, double seconds);
// The midpoint of the great-circle arc.
GeoPoint GreatCircleMidpoint(double lon1, double lat1, double lon2, double lat2);
// The point reached from point 1 along the bearing (degrees) after the
// distance (miles).
GeoPoint DestinationPoint(double lon1, double lat1, double bearingDegrees, double distanceMiles);

// degrees + minutes / 60 + seconds / 3600, signs as they come.
double DmsToDegrees(double degrees, double minutes, double seconds);

// The constant (rhumb-line) course from start to end, in [0, 360) degrees,
// or in [0, 2 pi) radians when degrees is false. The longitude difference
// is taken the short way round, across the date line when that is shorter.
// A start at a pole, where no course is defined, gives 0.
double RhumbCourse(double startLon, double startLat, double endLon, double endLat, bool degrees);

// Whole degrees, minutes and seconds of the absolute value of an angle,
// each truncated, worked out on the angle printed with twelve decimals.
struct DmsParts {
    int degrees = 0;
    int minutes = 0;
    int seconds = 0;
};
DmsParts SplitDegrees(double angle);

// The two position texts "%d%c %d%c %d%c %c": degrees, the degree sign of
// the Windows Latin-1 code page (byte 186), minutes, "'", seconds, '"' and
// the hemisphere letter (N or S, E or W by sign). Example: -33.8 as a
// latitude reads 33º 48' 0" S (with byte 186 as the degree sign).
inline constexpr char kDegreeSign = static_cast<char>(186);
struct DmsPosition {
    std::string latitude;
    std::string longitude;
};
DmsPosition FormatDmsPosition(double latitude, double longitude);
std::string FormatDmsAngle(double angle, char positive, char negative);

// The absolute value of an angle as the NMEA number ddmm.mmmm (degrees x 100
// + minutes, the minutes rounded to four decimals); minutes that round to
// 60 carry into the degrees (48.9999999 gives 4900.0). 48.1173 gives
// 4807.038; 5.5 gives 530.0. A value that is not finite gives 0.
double DegreesToNmeaValue(double angle);
