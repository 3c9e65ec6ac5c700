#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "NmeaPosition.h"
#include "NmeaSentence.h"

TEST(NmeaCoordinate, SplitsDegreesAndMinutes)
{
    const CNmeaCoordinate c(4807.038);
    EXPECT_NEAR(c.Minutes(), 7.038, 1e-9);
    EXPECT_NEAR(c.DecimalDegrees(), 48.1173, 1e-9);
    EXPECT_NEAR(c.Seconds(), 2.28, 1e-6);
    EXPECT_EQ(c.WholeDegrees(), 48);
}

TEST(NmeaCoordinate, HostileValuesStayDefined)
{
    EXPECT_EQ(CNmeaCoordinate(1e300).WholeDegrees(), 2147483647);
    EXPECT_EQ(CNmeaCoordinate(std::numeric_limits<double>::quiet_NaN()).WholeDegrees(), 0);
    EXPECT_EQ(CNmeaCoordinate(std::numeric_limits<double>::infinity()).WholeDegrees(), 0);
}

TEST(NmeaPosition, ParsesComposesAndDescribes)
{
    CNmeaSentence in("$GPWPL,4807.038,N,01131.000,E,WPTNME*5C\r\n");
    CNmeaPosition p;
    EXPECT_EQ(p.Parse(1, 2, 3, 4, in), 1);
    EXPECT_EQ(p.Describe(), "Latitude 48  7.03800 North, Longitude 11 31.00000 East");

    CNmeaSentence out("$GPWPL");
    out.AppendLatLong(p);
    EXPECT_EQ(out.GetText(), "$GPWPL,4807.0380,N,01131.0000,E");

    CNmeaPosition copy;
    copy.Assign(p);
    EXPECT_EQ(copy.Describe(), p.Describe());
}

TEST(NmeaPosition, PadsValuesAndComposesHemispheres)
{
    CNmeaPosition p;
    p.m_oLatitude.Set(512.5, "S");
    p.m_oLongitude.Set(1131.0, "W");
    CNmeaSentence out;
    p.Compose(out);
    EXPECT_EQ(out.GetText(), ",0512.5000,S,01131.0000,W");
}

TEST(NmeaPosition, ClearedPositionComposesZerosWithEmptyHemispheres)
{
    CNmeaPosition p;
    p.m_oLatitude.Set(4807.038, "N");
    p.Clear();
    CNmeaSentence out;
    out.AppendLatLong(p);
    EXPECT_EQ(out.GetText(), ",0000.0000,,00000.0000,");
    EXPECT_EQ(p.m_oLatitude.IsValid(), 0);
}

TEST(NmeaPosition, HemisphereIsTheFirstCharacterOnly)
{
    CNmeaSentence in("$GPXXX,4807.038,North,01131.000,East*00");
    CNmeaPosition p;
    EXPECT_EQ(p.Parse(1, 2, 3, 4, in), 1);
    EXPECT_EQ(p.m_oLatitude.m_nHemisphere, 1);

    CNmeaSentence lower("$GPXXX,4807.038,n,01131.000,E*00");
    EXPECT_EQ(p.Parse(1, 2, 3, 4, lower), 0);
    EXPECT_EQ(p.m_oLatitude.m_nHemisphere, 0);
    EXPECT_DOUBLE_EQ(p.m_oLatitude.m_dValue, 4807.038); // stored all the same
    EXPECT_EQ(p.m_oLongitude.m_nHemisphere, 1);
}

TEST(NmeaPosition, HemisphereZeroDescribesAsSouthAndWest)
{
    CNmeaPosition p;
    p.m_oLatitude.Set(4807.038, "");
    p.m_oLongitude.Set(1131.0, "");
    EXPECT_EQ(p.Describe(), "Latitude 48  7.03800 South, Longitude 11 31.00000 West");
}

TEST(NmeaCoordinate, MinutesAndDegreesAsTheRemainderGivesThem)
{
    const double values[] = {0.0,     -0.0,   4807.038, -4807.038, 12231.94543, -100.0, 9959.99999, 17959.999995,
                             99.5,    -0.25,  1e17,     -1e17,     1e19,        -3e20,  1e300,      4503599627370497.0,
                             std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (const double v : values) {
        const double whole = std::floor(v);
        const double minutes = std::fmod(whole, 100.0) + (v - whole);
        const double degrees = (whole - std::fmod(whole, 100.0)) / 100.0 + minutes * 0.016666666666666666;
        const CNmeaCoordinate c(v);
        // Bit for bit, so that the sign of a zero and a NaN count too.
        EXPECT_EQ(std::bit_cast<uint64_t>(c.Minutes()), std::bit_cast<uint64_t>(minutes)) << v;
        EXPECT_EQ(std::bit_cast<uint64_t>(c.DecimalDegrees()), std::bit_cast<uint64_t>(degrees)) << v;
    }
}
