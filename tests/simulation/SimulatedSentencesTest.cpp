// The eight simulated sentence kinds, field by field, from a fixed state and
// a fixed UTC instant; the bounds of satellite values; the time texts.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "NmeaParser.h"
#include "SimulatedSentences.h"
#include "SimulationTestSupport.h"
#include "TextFormat.h"

using simulation_test::kLeapDayEvening;

namespace {

// "$" + body + "*" + checksum + CR LF.
std::string Sentence(const std::string& body)
{
    unsigned char sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    return "$" + body + StringFormat("*%02X\r\n", sum);
}

// A receiver in Chile (variation 1.95 E there) going north-east.
SimulationState ChileState()
{
    SimulationState state;
    state.latitude = -33.5;
    state.longitude = -70.25;
    state.course = 45.0;
    state.heading = 30.0;
    return state;
}

SimulationInputs ChileInputs()
{
    SimulationInputs inputs;
    inputs.fixQuality = 1;
    return inputs;
}

class SentenceBuilders : public ::testing::Test {
protected:
    std::string Build(int kind, std::time_t utc = kLeapDayEvening)
    {
        return m_builder.BuildSentenceByType(kind, {m_state, m_inputs, m_satellites, utc});
    }

    CSimulatedSentences m_builder;
    SimulationState m_state = ChileState();
    SimulationInputs m_inputs = ChileInputs();
    SatelliteDopSettings m_satellites;
};

TEST_F(SentenceBuilders, EveryKindFromTheState)
{
    m_satellites.m_nGsvMessageNumber = 1;
    const struct {
        int kind;
        const char* body;
    } cases[] = {
        {NMEA_OUTPUT_RMC, "GPRMC,235958,A,3330.0000,S,07015.0000,W,1303.460,45.000,290224,1.950,E"},
        // Magnetic track: 45 - 1.95 east.
        {NMEA_OUTPUT_VTG, "GPVTG,45.000,T,43.050,M,1303.460,N,2414.008,K"},
        {NMEA_OUTPUT_ZDA, "GPZDA,235958,29,2,2024,0,0"},
        {NMEA_OUTPUT_GGA, "GPGGA,235958,3330.0000,S,07015.0000,W,1,3,3.000,100.000,M,-34.000,M,0.000,0"},
        // No satellite applied: three empty blocks, total messages = fix mode.
        {NMEA_OUTPUT_GSV, "GPGSV,2,1,3,,,,,,,,,,,,"},
        {NMEA_OUTPUT_GLL, "GPGLL,3330.0000,S,07015.0000,W,235958,A"},
        {NMEA_OUTPUT_GSA, "GPGSA,M,2,,,,,,,,,,,,,3.000,3.000,3.000"},
        {NMEA_OUTPUT_HDT, "GPHDT,30.000,T"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Build(c.kind), Sentence(c.body)) << "kind " << c.kind;
    for (int kind : {int(NMEA_OUTPUT_RTE), int(NMEA_OUTPUT_WPL), -1, 10, 42})
        EXPECT_EQ(Build(kind), "") << "kind " << kind;
}

TEST_F(SentenceBuilders, WestVariationAndTheDateLine)
{
    // 10N 75W: variation 6 W, so the magnetic track is course + 6.
    m_state.latitude = 10.0;
    m_state.longitude = -75.0;
    m_state.course = 357.0;
    EXPECT_EQ(Build(NMEA_OUTPUT_RMC),
              Sentence("GPRMC,235958,A,1000.0000,N,07500.0000,W,1303.460,357.000,290224,6.000,W"));
    EXPECT_EQ(Build(NMEA_OUTPUT_VTG), Sentence("GPVTG,357.000,T,3.000,M,1303.460,N,2414.008,K"));

    m_state.latitude = 0.0;
    m_state.longitude = -180.0;
    EXPECT_EQ(Build(NMEA_OUTPUT_GLL), Sentence("GPGLL,0000.0000,N,18000.0000,W,235958,A"));
}

TEST_F(SentenceBuilders, ManualSpeedInKphIsReportedInKnots)
{
    m_inputs.manualSpeed = true;
    m_inputs.manualSpeedText = "20";
    m_inputs.speedUnit = SPEED_UNIT_KPH;
    EXPECT_EQ(Build(NMEA_OUTPUT_VTG), Sentence("GPVTG,45.000,T,43.050,M,10.799,N,20.000,K"));
    EXPECT_NE(Build(NMEA_OUTPUT_RMC).find(",10.799,45.000,"), std::string::npos);
}

TEST_F(SentenceBuilders, SatellitesAreBoundedAndNumberedBySettings)
{
    m_satellites.m_nFixMode = 3;
    m_satellites.m_nGsvSatelliteCount = 4;
    m_satellites.m_nGsvMessageNumber = 2;
    m_satellites.m_abSatelliteApplied[0] = true;
    m_satellites.m_aGsvSatellites[0] = {1, 30, 210, 11};
    m_satellites.m_aGsvSatellites[1] = {2, 95, 400, 150};  // elevation, azimuth, SNR out of range
    m_satellites.m_aGsvSatellites[2] = {150, -4, -30, -1}; // PRN too high; no SNR
    m_satellites.m_aGsvSatellites[3] = {0, 0, 0, 0};
    EXPECT_EQ(Build(NMEA_OUTPUT_GSV), Sentence("GPGSV,3,2,4,1,30,210,11,2,90,40,99,99,,330,,,,,"));

    m_satellites.m_aGsaPrn = {1, 2, 0, 400, 0, 0, 0, 0, 0, 0, 0, 12};
    m_inputs.pdop = 2.5;
    m_inputs.hdop = 1.25;
    m_inputs.vdop = 2.0;
    m_satellites.m_bAutomatic = true;
    EXPECT_EQ(Build(NMEA_OUTPUT_GSA), Sentence("GPGSA,A,3,1,2,,99,,,,,,,,12,2.500,1.250,2.000"));
    m_satellites.m_nFixMode = 5;
    EXPECT_EQ(Build(NMEA_OUTPUT_GSA).substr(0, 11), "$GPGSA,A,1,");
    m_satellites.m_bAutomatic = false;
    EXPECT_EQ(Build(NMEA_OUTPUT_GSA).substr(0, 11), "$GPGSA,M,2,");
}

TEST_F(SentenceBuilders, NoFieldIsEverNotANumber)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    m_state.latitude = nan;
    m_state.longitude = inf;
    m_state.course = nan;
    m_state.heading = -inf;
    m_inputs.altitude = inf;
    m_inputs.hdop = nan;
    m_inputs.knotsText = "nan";
    for (int kind = 0; kind < 10; ++kind) {
        const std::string line = Build(kind);
        for (const char* bad : {"nan", "inf", "NAN", "INF"})
            EXPECT_EQ(line.find(bad), std::string::npos) << line;
    }
    EXPECT_EQ(BluetoothPositionLine(nan, inf, 1.5), "lat=0.000000000000,lon=0.000000000000,alt=1.500000000000");
}

TEST_F(SentenceBuilders, EachSentenceTakesItsTimeAndDateFromOneInstant)
{
    // The last second of a leap year, and the first of the next.
    const std::time_t lastSecond = 1735689599; // 2024-12-31 23:59:59 UTC
    EXPECT_EQ(Build(NMEA_OUTPUT_ZDA, lastSecond), Sentence("GPZDA,235959,31,12,2024,0,0"));
    EXPECT_EQ(Build(NMEA_OUTPUT_ZDA, lastSecond + 1), Sentence("GPZDA,000000,1,1,2025,0,0"));
    EXPECT_NE(Build(NMEA_OUTPUT_RMC, lastSecond + 1).find(",000000,A,"), std::string::npos);
    EXPECT_NE(Build(NMEA_OUTPUT_RMC, lastSecond + 1).find(",010125,"), std::string::npos);

    const UtcParts parts = ToUtcParts(kLeapDayEvening + 2);
    EXPECT_EQ(UtcDateText(parts), "03/01/2024");
    EXPECT_EQ(UtcTimeText(parts), "000000");
    EXPECT_EQ(UtcDateTextDdMmYy(parts), "010324");
}

TEST(SimulatedSentences, MagneticTrackWrapsRoundTheCircle)
{
    const struct {
        double course, variation, track;
    } cases[] = {{90, 10, 80}, {5, 10, 355}, {355, -10, 5}, {0, 0, 0}, {359.9999, -0.0001, 0}, {NAN, 3, 357}};
    for (const auto& c : cases) {
        const double track = MagneticTrack(c.course, c.variation);
        EXPECT_NEAR(track, c.track, 1e-9) << c.course << " " << c.variation;
        EXPECT_LT(track, 360.0);
    }
}

} // namespace
