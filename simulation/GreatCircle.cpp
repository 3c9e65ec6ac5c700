#include "GreatCircle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "TextFormat.h"

namespace {

constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kPerHour = 0.0002777777777777778; // 1 / 3600
constexpr double kAngularPerMile = 0.00025258903763576663; // 1 / 3959

// An angle in degrees brought into [0, 360), with -0 as 0.
double WrapDegrees(double degrees)
{
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0)
        wrapped += 360.0;
    if (wrapped >= 360.0)
        wrapped = 0.0;
    return wrapped + 0.0;
}

// An angle in radians brought into [-pi, pi].
double WrapRadians(double radians)
{
    constexpr double pi = std::numbers::pi;
    if (radians > pi || radians < -pi)
        radians = std::remainder(radians, 2.0 * pi);
    return radians;
}

double Clamp1(double value)
{
    return std::clamp(value, -1.0, 1.0);
}

// The parts of a number printed with "%4.12lf", sign dropped: the digits
// before the point and the fraction (point included) read as a number.
struct AngleText {
    std::string whole;
    double fraction = 0.0;
};

AngleText SplitAngleText(double angle)
{
    if (!std::isfinite(angle))
        angle = 0.0;
    std::string text = StringFormat("%4.12lf", angle);
    text.erase(0, text.find_first_not_of(' '));
    if (!text.empty() && text[0] == '-')
        text.erase(0, 1);
    AngleText parts;
    const std::size_t point = text.find('.');
    parts.whole = text.substr(0, point);
    if (point != std::string::npos)
        parts.fraction = TextToDouble(text.c_str() + point);
    return parts;
}

} // namespace

double RadToDeg(double radians)
{
    return radians * kRadToDeg;
}

double DegToRad(double degrees)
{
    return degrees * kDegToRad;
}

double NormalizeLongitude(double longitude)
{
    if (!std::isfinite(longitude))
        return longitude;
    if (longitude >= -180.0 && longitude < 180.0)
        return longitude + 0.0;
    double wrapped = std::fmod(longitude + 180.0, 360.0);
    if (wrapped < 0.0)
        wrapped += 360.0;
    wrapped -= 180.0;
    if (wrapped >= 180.0)
        wrapped -= 360.0;
    return wrapped + 0.0;
}

double HaversineMiles(double lon1, double lat1, double lon2, double lat2)
{
    const double phi1 = DegToRad(lat1);
    const double phi2 = DegToRad(lat2);
    const double dPhi = phi2 - phi1;
    const double dLambda = DegToRad(lon2 - lon1);
    const double s1 = std::sin(dPhi / 2.0);
    const double s2 = std::sin(dLambda / 2.0);
    const double a = std::clamp(s1 * s1 + std::cos(phi1) * std::cos(phi2) * s2 * s2, 0.0, 1.0);
    return 2.0 * std::atan2(std::sqrt(a), std::sqrt(1.0 - a)) * kEarthRadiusMiles;
}

double InitialBearing(double lon1, double lat1, double lon2, double lat2)
{
    const double phi1 = DegToRad(lat1);
    const double phi2 = DegToRad(lat2);
    const double dLambda = DegToRad(lon2 - lon1);
    const double y = std::sin(dLambda) * std::cos(phi2);
    const double x = std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda);
    const double theta = std::atan2(y, x);
    return WrapDegrees(RadToDeg(theta));
}

double TravelSeconds(double speedMph, double distanceMiles)
{
    if (speedMph > 0.0 && distanceMiles > 0.0)
        return distanceMiles / (speedMph * kPerHour);
    return 0.0;
}

double TravelledMiles(double speedMph, double seconds)
{
    if (speedMph > 0.0)
        return speedMph * seconds * kPerHour;
    return 0.0;
}

GeoPoint GreatCircleMidpoint(double lon1, double lat1, double lon2, double lat2)
{
    const double phi1 = DegToRad(lat1);
    const double phi2 = DegToRad(lat2);
    const double lambda1 = DegToRad(lon1);
    const double dLambda = DegToRad(lon2 - lon1);
    const double bx = std::cos(phi2) * std::cos(dLambda);
    const double by = std::cos(phi2) * std::sin(dLambda);
    const double phiM = std::atan2(std::sin(phi1) + std::sin(phi2),
                                   std::sqrt((std::cos(phi1) + bx) * (std::cos(phi1) + bx) + by * by));
    const double lambdaM = lambda1 + std::atan2(by, std::cos(phi1) + bx);
    return {NormalizeLongitude(RadToDeg(lambdaM)), RadToDeg(phiM)};
}

GeoPoint DestinationPoint(double lon1, double lat1, double bearingDegrees, double distanceMiles)
{
    const double phi1 = DegToRad(lat1);
    const double lambda1 = DegToRad(lon1);
    const double theta = DegToRad(bearingDegrees);
    const double delta = distanceMiles * kAngularPerMile;
    const double phi2 =
        std::asin(Clamp1(std::sin(phi1) * std::cos(delta) + std::cos(phi1) * std::sin(delta) * std::cos(theta)));
    // The longitude difference atan2(sin t sin d cos p1, cos d - sin p1 sin p2)
    // with cos p1 taken out of both arguments (cos p1 >= 0), so that it
    // stays exact at a pole, where both arguments would vanish.
    const double lambda2 = lambda1 + std::atan2(std::sin(theta) * std::sin(delta),
                                                std::cos(delta) * std::cos(phi1) -
                                                    std::sin(phi1) * std::sin(delta) * std::cos(theta));
    return {NormalizeLongitude(RadToDeg(lambda2)), RadToDeg(phi2)};
}

double DmsToDegrees(double degrees, double minutes, double seconds)
{
    return degrees + minutes / 60.0 + seconds / 3600.0;
}

double RhumbCourse(double startLon, double startLat, double endLon, double endLat, bool degrees)
{
    if (!(std::fabs(startLat) < 90.0))
        return 0.0; // at a pole (or no latitude at all) every way leads away
    constexpr double quarter = std::numbers::pi / 4.0;
    const double phiS = DegToRad(startLat);
    const double phiE = DegToRad(std::clamp(endLat, -90.0, 90.0));
    const double dPsi = std::log(std::tan(phiE / 2.0 + quarter) / std::tan(phiS / 2.0 + quarter));
    const double dLambda = WrapRadians(DegToRad(endLon) - DegToRad(startLon));
    double course = std::atan2(dLambda, dPsi);
    if (!std::isfinite(course))
        return 0.0;
    if (degrees)
        return WrapDegrees(RadToDeg(course));
    if (course < 0.0)
        course += 2.0 * std::numbers::pi;
    return course + 0.0;
}

DmsParts SplitDegrees(double angle)
{
    const AngleText degrees = SplitAngleText(angle);
    const AngleText minutes = SplitAngleText(degrees.fraction * 60.0);
    const AngleText seconds = SplitAngleText(minutes.fraction * 60.0);
    return {TextToInt(degrees.whole), TextToInt(minutes.whole), TextToInt(seconds.whole)};
}

std::string FormatDmsAngle(double angle, char positive, char negative)
{
    const DmsParts parts = SplitDegrees(angle);
    return StringFormat("%d%c %d%c %d%c %c", parts.degrees, kDegreeSign, parts.minutes, '\'', parts.seconds, '"',
                        angle >= 0.0 ? positive : negative);
}

DmsPosition FormatDmsPosition(double latitude, double longitude)
{
    return {FormatDmsAngle(latitude, 'N', 'S'), FormatDmsAngle(longitude, 'E', 'W')};
}

double DegreesToNmeaValue(double angle)
{
    const AngleText text = SplitAngleText(angle);
    std::string degrees = text.whole;
    // The minutes as their "%4.12lf" text gives them, rounded to four decimals.
    const double exactMinutes = TextToDouble(StringFormat("%4.12lf", text.fraction * 60.0).c_str());
    std::string minutes = StringFormat("%4.4lf", exactMinutes);
    if (TextToDouble(minutes.c_str()) >= 60.0) {
        // 59.99995 minutes and more print as 60.0000: a whole degree more.
        degrees = StringFormat("%d", TextToInt(degrees) + 1);
        minutes = StringFormat("%4.4lf", TextToDouble(minutes.c_str()) - 60.0);
    }
    if (minutes.find('.') == 1)
        minutes = "0" + minutes;
    return TextToDouble((degrees + minutes).c_str());
}
