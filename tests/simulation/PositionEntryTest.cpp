// The rules of the "Set Positions" dialogs: a signed coordinate as a
// magnitude with a hemisphere, in decimal degrees or in degrees, minutes
// and seconds, and the checks of the latter.
#include <string>

#include <gtest/gtest.h>

#include "PositionEntry.h"

TEST(PositionEntry, DegreesMinutesAndSecondsShownAndHandedBack)
{
    const struct {
        double value;
        bool negative;
        int degrees, minutes, seconds;
        double back; // what OK hands back without a change
    } cases[] = {
        {-33.8568, true, 33, 51, 24, -33.85666666666667},
        {12.5, false, 12, 30, 0, 12.5},
        {-0.5, true, 0, 30, 0, -0.5},
        {45.00833333333333, false, 45, 0, 29, 45.008055555555556},
        {89.99999999999999, false, 90, 0, 0, 90.0},
        {0.0, false, 0, 0, 0, 0.0},
        {-179.999, true, 179, 59, 56, -179.99888888888888},
    };
    for (const auto& c : cases) {
        const DmsEntry entry = ToDmsEntry(c.value);
        EXPECT_EQ(entry.negative, c.negative) << c.value;
        EXPECT_EQ(entry.parts.degrees, c.degrees) << c.value;
        EXPECT_EQ(entry.parts.minutes, c.minutes) << c.value;
        EXPECT_EQ(entry.parts.seconds, c.seconds) << c.value;
        EXPECT_DOUBLE_EQ(FromDmsEntry(entry.parts.degrees, entry.parts.minutes, entry.parts.seconds, entry.negative),
                         c.back)
            << c.value;
    }
    EXPECT_DOUBLE_EQ(FromDmsEntry(45, 0, 30, false), 45.00833333333333);
}

TEST(PositionEntry, DecimalDegrees)
{
    const DecimalEntry south = ToDecimalEntry(-45.125);
    EXPECT_EQ(south.magnitude, 45.125);
    EXPECT_TRUE(south.negative);
    EXPECT_FALSE(ToDecimalEntry(0.0).negative) << "0 shows N or E";
    EXPECT_EQ(FromDecimalEntry(45.125, false), 45.125) << "the choice alone gives the sign";
    EXPECT_EQ(FromDecimalEntry(45.125, true), -45.125);
}

TEST(PositionEntry, DegreesMinutesAndSecondsThatAreRefused)
{
    const struct {
        CoordinateKind kind;
        int degrees, minutes, seconds;
        const char* error; // empty: taken
    } cases[] = {
        {CoordinateKind::Latitude, 33, 60, 0, "Start Latitude: minutes and seconds must be between 0 and 59."},
        {CoordinateKind::Latitude, 33, 0, 60, "Start Latitude: minutes and seconds must be between 0 and 59."},
        {CoordinateKind::Latitude, 33, 59, 59, ""},
        {CoordinateKind::Latitude, 90, 0, 0, ""},
        {CoordinateKind::Latitude, 90, 0, 1, "Start Latitude cannot be more than 90 degrees."},
        {CoordinateKind::Latitude, 90, 60, 60, "Start Latitude: minutes and seconds must be between 0 and 59."},
        {CoordinateKind::Longitude, 180, 0, 0, ""},
        {CoordinateKind::Longitude, 180, 59, 0, "Start Latitude cannot be more than 180 degrees."},
        {CoordinateKind::Longitude, 179, 59, 59, ""},
        {CoordinateKind::Longitude, -1, 0, 0, "Start Latitude: degrees, minutes and seconds cannot be negative."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DmsEntryError("Start Latitude", c.kind, c.degrees, c.minutes, c.seconds), c.error)
            << c.degrees << " " << c.minutes << " " << c.seconds;
}
