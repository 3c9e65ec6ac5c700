// The route arithmetic on the 3959-mile sphere and the angle texts, checked
// against values worked out by hand or independently: the worked route
// 10N 20E to 10N 30E, antipodes, the poles and the date line.
#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "GreatCircle.h"

namespace {

constexpr double kTolerance = 1e-9;

// How far apart two longitudes are, the short way round.
double LongitudeGap(double a, double b)
{
    return std::fabs(std::remainder(a - b, 360.0));
}
constexpr double kHalfCircumference = std::numbers::pi * 3959.0; // 12437.565315561991

struct RouteCase {
    const char* name;
    double lon1, lat1, lon2, lat2;
    double miles;
    double bearing;
    double midLon, midLat;
};

// Expected values: the worked route from an independent evaluation of the
// haversine, bearing and midpoint formulas; the others follow from the
// geometry (half the circumference, due south, due west, one degree of the
// equator is 3959 pi / 180 miles).
const RouteCase kRoutes[] = {
    {"worked route", 20, 10, 30, 10, 680.452254771924, 89.129615325020, 25.0, 10.037423045911},
    {"same point", 5, 5, 5, 5, 0.0, 0.0, 5.0, 5.0},
    {"equator antipodes", 0, 0, 180, 0, kHalfCircumference, 90.0, 90.0, 0.0},
    {"pole to pole", 0, 90, 0, -90, kHalfCircumference, 180.0, 0.0, 0.0},
    {"due south", 0, 0, 0, -10, 10 * 3959.0 * std::numbers::pi / 180, 180.0, 0.0, -5.0},
    {"due west", 0, 0, -10, 0, 10 * 3959.0 * std::numbers::pi / 180, 270.0, -5.0, 0.0},
    {"across the date line", 179.5, 0, -179.5, 0, 3959.0 * std::numbers::pi / 180, 90.0, -180.0, 0.0},
    {"across the date line westwards", -179.5, 0, 179.5, 0, 3959.0 * std::numbers::pi / 180, 270.0, -180.0, 0.0},
};

TEST(GreatCircle, DistanceBearingAndMidpointOfRoutes)
{
    for (const RouteCase& c : kRoutes) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(HaversineMiles(c.lon1, c.lat1, c.lon2, c.lat2), c.miles, kTolerance);
        if (c.miles > 0) {
            EXPECT_NEAR(InitialBearing(c.lon1, c.lat1, c.lon2, c.lat2), c.bearing, kTolerance);
        }
        const GeoPoint mid = GreatCircleMidpoint(c.lon1, c.lat1, c.lon2, c.lat2);
        EXPECT_LT(LongitudeGap(mid.longitude, c.midLon), kTolerance) << mid.longitude;
        EXPECT_GE(mid.longitude, -180.0);
        EXPECT_LT(mid.longitude, 180.0);
        EXPECT_NEAR(mid.latitude, c.midLat, kTolerance);
    }
}

TEST(GreatCircle, BearingsLieInTheCircleAndAreNeverNegativeZero)
{
    // Due north from the equator, and straight up a meridian at -0.
    EXPECT_FALSE(std::signbit(InitialBearing(0, 0, 0, 10)));
    EXPECT_FALSE(std::signbit(InitialBearing(-0.0, 0, -0.0, 10)));
    for (double lon2 = -180; lon2 <= 180; lon2 += 7.5)
        for (double lat2 = -90; lat2 <= 90; lat2 += 7.5) {
            const double bearing = InitialBearing(12.5, -33.0, lon2, lat2);
            EXPECT_GE(bearing, 0.0);
            EXPECT_LT(bearing, 360.0);
        }
}

struct DestinationCase {
    const char* name;
    double lon1, lat1, bearing, miles;
    double lon, lat;
};

const DestinationCase kDestinations[] = {
    // Cycle 1 and the last cycle (1633) of the worked route at 1500 mph.
    {"worked route, 1 s", 20, 10, 89.129615325020, 1500.0 / 3600.0, 20.006122438617, 10.000091544549},
    {"worked route, 1633 s", 20, 10, 89.129615325020, 1500.0 * 1633 / 3600.0, 29.999477073759, 10.000007823323},
    {"no distance", -70.25, -33.5, 123.0, 0.0, -70.25, -33.5},
    {"east over the date line", 179.9, 0, 90, 0.2 * 3959.0 * std::numbers::pi / 180, -179.9, 0.0},
    {"west over the date line", -179.9, 0, 270, 0.2 * 3959.0 * std::numbers::pi / 180, 179.9, 0.0},
    {"half way round", 0, 0, 90, kHalfCircumference, -180.0, 0.0},
    {"over the north pole", 0, 80, 0, 20 * 3959.0 * std::numbers::pi / 180, -180.0, 80.0},
    {"from the north pole down 100E", 30, 90, 110, 10 * 3959.0 * std::numbers::pi / 180, 100.0, 80.0},
    {"from the south pole", 0, -90, 0, 10 * 3959.0 * std::numbers::pi / 180, 0.0, -80.0},
};

TEST(GreatCircle, DestinationPointsStayInTheLongitudeRange)
{
    for (const DestinationCase& c : kDestinations) {
        SCOPED_TRACE(c.name);
        const GeoPoint p = DestinationPoint(c.lon1, c.lat1, c.bearing, c.miles);
        EXPECT_NEAR(p.latitude, c.lat, kTolerance);
        EXPECT_LT(LongitudeGap(p.longitude, c.lon), kTolerance) << p.longitude;
        EXPECT_GE(p.longitude, -180.0);
        EXPECT_LT(p.longitude, 180.0);
    }
}

TEST(GreatCircle, LongitudesAreBroughtIntoTheHalfOpenRange)
{
    const struct {
        double in, out;
    } cases[] = {{0, 0},       {-180, -180}, {180, -180}, {190, -170}, {-190, 170},
                 {540, -180}, {359.5, -0.5}, {-359.5, 0.5}, {179.999, 179.999}, {-720.25, -0.25}};
    for (const auto& c : cases) {
        EXPECT_NEAR(NormalizeLongitude(c.in), c.out, kTolerance) << c.in;
        EXPECT_LT(NormalizeLongitude(c.in), 180.0) << c.in;
    }
}

TEST(GreatCircle, TravelTimesAndDistances)
{
    const struct {
        double speed, distance, seconds;
    } times[] = {
        {1500, 680.452254771924, 1633.085411453}, // the worked route: 1633 whole cycles
        {3600, 1, 1},                             // no cycle runs
        {36, 10, 1000},                           // 999 cycles
        {0, 10, 0},
        {10, 0, 0},
        {-5, 10, 0},
    };
    for (const auto& c : times)
        EXPECT_NEAR(TravelSeconds(c.speed, c.distance), c.seconds, 1e-6) << c.speed << " mph, " << c.distance;

    EXPECT_NEAR(TravelledMiles(1500, 1), 0.4166666666666667, kTolerance);
    EXPECT_NEAR(TravelledMiles(36, 7), 0.07, kTolerance);
    EXPECT_EQ(TravelledMiles(0, 100), 0.0);
    EXPECT_EQ(TravelledMiles(-3, 100), 0.0);
    EXPECT_NEAR(DmsToDegrees(33, 30, 36), 33.51, kTolerance);
}

TEST(GreatCircle, RhumbCourse)
{
    const struct {
        const char* name;
        double startLon, startLat, endLon, endLat;
        double course;
        double tolerance; // a rhumb line only spirals into a pole
    } cases[] = {
        {"along the 10th parallel", 20, 10, 30, 10, 90, kTolerance},
        {"due west on the equator", 10, 0, -10, 0, 270, kTolerance},
        {"due south", 0, 10, 0, -10, 180, kTolerance},
        {"east across the date line", 179, 0, -179, 0, 90, kTolerance},
        {"west across the date line", -179, 0, 179, 0, 270, kTolerance},
        {"from the north pole", 0, 90, 45, 10, 0, kTolerance},
        {"from the south pole", 0, -90, 45, 10, 0, kTolerance},
        {"to the north pole", 0, 10, 45, 90, 0, 2.0},
        {"to the south pole", 0, 10, 45, -90, 180, 2.0},
        {"nowhere", 0, 0, 0, 0, 0, kTolerance},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double course = RhumbCourse(c.startLon, c.startLat, c.endLon, c.endLat, true);
        EXPECT_NEAR(course, c.course, c.tolerance);
        EXPECT_TRUE(std::isfinite(RhumbCourse(c.startLon, c.startLat, c.endLon, c.endLat, false)));
    }
    EXPECT_NEAR(RhumbCourse(10, 0, -10, 0, false), 1.5 * std::numbers::pi, kTolerance);
}

TEST(GreatCircle, AngleTexts)
{
    const struct {
        double angle;
        int degrees, minutes, seconds;
    } splits[] = {
        {-0.5, 0, 30, 0}, {48.1173, 48, 7, 2}, {-33.8, 33, 48, 0}, {10.1, 10, 6, 0},
        {151.25, 151, 15, 0}, {0.0001, 0, 0, 0}, {-179.999999, 179, 59, 59}, {NAN, 0, 0, 0},
    };
    for (const auto& c : splits) {
        const DmsParts parts = SplitDegrees(c.angle);
        EXPECT_EQ(parts.degrees, c.degrees) << c.angle;
        EXPECT_EQ(parts.minutes, c.minutes) << c.angle;
        EXPECT_EQ(parts.seconds, c.seconds) << c.angle;
    }

    const DmsPosition sydney = FormatDmsPosition(-33.5, 151.25);
    EXPECT_EQ(sydney.latitude, "33\xBA 30' 0\" S");
    EXPECT_EQ(sydney.longitude, "151\xBA 15' 0\" E");
    const DmsPosition west = FormatDmsPosition(0.0, -0.5);
    EXPECT_EQ(west.latitude, "0\xBA 0' 0\" N");
    EXPECT_EQ(west.longitude, "0\xBA 30' 0\" W");
}

TEST(GreatCircle, NmeaValuesCarryRoundedMinutesIntoTheDegrees)
{
    const struct {
        double angle, value;
    } cases[] = {
        {48.1173, 4807.038}, {5.5, 530.0},      {0.0001, 0.006},    {48.9999999, 4900.0},
        {-70.25, 7015.0},    {-33.5, 3330.0},   {179.99999999, 18000.0}, {0.0, 0.0},
        {89.99999, 8959.9994}, {NAN, 0.0},      {INFINITY, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(DegreesToNmeaValue(c.angle), c.value, 1e-9) << c.angle;
}

} // namespace
