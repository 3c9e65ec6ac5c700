// The eight simulated sentence kinds, field by field, from a fixed state and
// a fixed UTC instant; the GSV, GSA and GGA lines of every satellites
// setting; one fix in every sentence; the bounds of every value, which keep
// each sentence to 82 characters; the time texts.
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NmeaParser.h"
#include "SatelliteDopEntry.h"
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
    const struct {
        int kind;
        const char* body;
    } cases[] = {
        {NMEA_OUTPUT_RMC, "GPRMC,235958,A,3330.0000,S,07015.0000,W,1303.460,45.000,290224,1.950,E"},
        // Magnetic track: 45 - 1.95 east.
        {NMEA_OUTPUT_VTG, "GPVTG,45.000,T,43.050,M,1303.460,N,2414.008,K"},
        {NMEA_OUTPUT_ZDA, "GPZDA,235958,29,02,2024,00,00"},
        // No differential fix: no age, no station.
        {NMEA_OUTPUT_GGA, "GPGGA,235958,3330.0000,S,07015.0000,W,1,3,3.0,100.0,M,-34.0,M,,"},
        // No satellite applied: one message with none in view.
        {NMEA_OUTPUT_GSV, "GPGSV,1,1,00"},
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

TEST_F(SentenceBuilders, SatellitesAreBoundedAndListedWithoutEmptyBlocks)
{
    m_satellites.m_nFixMode = 3;
    m_satellites.m_nGsvSatelliteCount = 4;
    m_satellites.m_nGsvMessageNumber = 2; // whatever it holds, a group starts at 1
    m_satellites.m_abSatelliteApplied[0] = true;
    m_satellites.m_aGsvSatellites[0] = {1, 30, 210, 11};
    m_satellites.m_aGsvSatellites[1] = {2, 95, 400, 150};  // elevation, azimuth, SNR out of range
    m_satellites.m_aGsvSatellites[2] = {150, -4, -30, -1}; // PRN too high; no SNR
    m_satellites.m_aGsvSatellites[3] = {0, 0, 0, 0};       // no satellite
    EXPECT_EQ(Build(NMEA_OUTPUT_GSV), Sentence("GPGSV,1,1,03,1,30,210,11,2,90,40,99,99,,330,"));

    // In use: those three, each in its row's place; 12 is not in view.
    m_satellites.m_aGsaPrn = {1, 2, 0, 400, 0, 0, 0, 0, 0, 0, 0, 12};
    m_inputs.pdop = 2.5;
    m_inputs.hdop = 1.25;
    m_inputs.vdop = 2.0;
    m_satellites.m_bAutomatic = true;
    EXPECT_EQ(Build(NMEA_OUTPUT_GSA), Sentence("GPGSA,A,3,1,2,,99,,,,,,,,,2.500,1.250,2.000"));
}

// The lines of one satellites setting: the GSV group, GSA and GGA.
struct SettingLines {
    const char* name;
    int rows; // the first rows checked
    FixChoice fix;
    bool automatic;
    std::vector<std::string> gsv;
    std::string gsa;
    std::string gga;
};

TEST_F(SentenceBuilders, TheLinesOfEverySatellitesSetting)
{
    // Row r of the dialog as it opens: PRN r, elevation 29 + r, azimuth
    // 209 + r, SNR 10 + r. GGA carries the satellites in use as the panel
    // takes them from the dialog.
    const std::string gga = "GPGGA,235958,3330.0000,S,07015.0000,W,1,";
    const std::string dops = ",3.000,3.000,3.000";
    const std::string b1 = "1,30,210,11", b2 = "2,31,211,12", b3 = "3,32,212,13", b4 = "4,33,213,14";
    const std::string b5 = "5,34,214,15", b6 = "6,35,215,16", b7 = "7,36,216,17", b8 = "8,37,217,18";
    const std::string b9 = "9,38,218,19", b10 = "10,39,219,20", b11 = "11,40,220,21", b12 = "12,41,221,22";
    const std::string first3 = b1 + "," + b2 + "," + b3, first4 = first3 + "," + b4;
    const std::string second4 = b5 + "," + b6 + "," + b7 + "," + b8;
    const std::string third4 = b9 + "," + b10 + "," + b11 + "," + b12;
    const std::string none = "GPGSV,1,1,00";
    const SettingLines settings[] = {
        {"none, 2D", 0, FixChoice::TwoD, false, {none}, "GPGSA,M,2,,,,,,,,,,,," + dops, gga + "0,3.0,100.0,M,-34.0,M,,"},
        {"none, 3D", 0, FixChoice::ThreeD, true, {none}, "GPGSA,A,3,,,,,,,,,,,," + dops, gga + "0,3.0,100.0,M,-34.0,M,,"},
        {"none, Not Defined", 0, FixChoice::NotDefined, false, {none}, "GPGSA,M,2,,,,,,,,,,,," + dops,
         gga + "0,3.0,100.0,M,-34.0,M,,"},
        {"3, 2D", 3, FixChoice::TwoD, false, {"GPGSV,1,1,03," + first3}, "GPGSA,M,2,1,2,3,,,,,,,,," + dops,
         gga + "3,3.0,100.0,M,-34.0,M,,"},
        {"3, 3D", 3, FixChoice::ThreeD, false, {"GPGSV,1,1,03," + first3}, "GPGSA,M,3,1,2,3,,,,,,,,," + dops,
         gga + "3,3.0,100.0,M,-34.0,M,,"},
        {"3, Not Defined, Automatic", 3, FixChoice::NotDefined, true, {"GPGSV,1,1,03," + first3},
         "GPGSA,A,2,1,2,3,,,,,,,,," + dops, gga + "3,3.0,100.0,M,-34.0,M,,"},
        {"4, 2D, Automatic", 4, FixChoice::TwoD, true, {"GPGSV,1,1,03," + first3}, "GPGSA,A,2,1,2,3,,,,,,,,," + dops,
         gga + "3,3.0,100.0,M,-34.0,M,,"},
        {"4, 3D", 4, FixChoice::ThreeD, false, {"GPGSV,1,1,04," + first4}, "GPGSA,M,3,1,2,3,4,,,,,,,," + dops,
         gga + "4,3.0,100.0,M,-34.0,M,,"},
        {"4, Not Defined", 4, FixChoice::NotDefined, false, {"GPGSV,1,1,04," + first4},
         "GPGSA,M,3,1,2,3,4,,,,,,,," + dops, gga + "4,3.0,100.0,M,-34.0,M,,"},
        {"9, 2D", 9, FixChoice::TwoD, false, {"GPGSV,1,1,03," + first3}, "GPGSA,M,2,1,2,3,,,,,,,,," + dops,
         gga + "3,3.0,100.0,M,-34.0,M,,"},
        {"9, 3D, Automatic", 9, FixChoice::ThreeD, true, {"GPGSV,1,1,04," + first4},
         "GPGSA,A,3,1,2,3,4,,,,,,,," + dops, gga + "4,3.0,100.0,M,-34.0,M,,"},
        {"9, Not Defined", 9, FixChoice::NotDefined, false,
         {"GPGSV,3,1,09," + first4, "GPGSV,3,2,09," + second4, "GPGSV,3,3,09," + b9},
         "GPGSA,M,3,1,2,3,4,5,6,7,8,9,,," + dops, gga + "9,3.0,100.0,M,-34.0,M,,"},
        {"12, 2D", 12, FixChoice::TwoD, false, {"GPGSV,1,1,03," + first3}, "GPGSA,M,2,1,2,3,,,,,,,,," + dops,
         gga + "3,3.0,100.0,M,-34.0,M,,"},
        {"12, 3D", 12, FixChoice::ThreeD, false, {"GPGSV,1,1,04," + first4}, "GPGSA,M,3,1,2,3,4,,,,,,,," + dops,
         gga + "4,3.0,100.0,M,-34.0,M,,"},
        {"12, Not Defined, Automatic", 12, FixChoice::NotDefined, true,
         {"GPGSV,3,1,12," + first4, "GPGSV,3,2,12," + second4, "GPGSV,3,3,12," + third4},
         "GPGSA,A,3,1,2,3,4,5,6,7,8,9,10,11,12" + dops, gga + "12,3.0,100.0,M,-34.0,M,,"},
    };
    for (const SettingLines& setting : settings) {
        std::array<bool, kSatelliteRows> checked{};
        for (int r = 0; r < setting.rows; ++r)
            checked[r] = true;
        m_satellites = SatelliteDopSettings();
        ApplySatelliteRows(m_satellites, DefaultSatelliteRows(checked), setting.fix);
        m_satellites.m_bAutomatic = setting.automatic;

        std::string group;
        for (const std::string& body : setting.gsv)
            group += Sentence(body);
        EXPECT_EQ(Build(NMEA_OUTPUT_GSV), group) << setting.name;
        EXPECT_EQ(Build(NMEA_OUTPUT_GSA), Sentence(setting.gsa)) << setting.name;
        EXPECT_EQ(Build(NMEA_OUTPUT_GGA), Sentence(setting.gga)) << setting.name;
    }
}

TEST_F(SentenceBuilders, EverySentenceHasTheFixOfTheQuality)
{
    ApplySatelliteRows(m_satellites, DefaultSatelliteRows({true, true, true, true}), FixChoice::ThreeD);
    m_satellites.m_bAutomatic = true;
    // "Fix not available": no fix in RMC, GLL and GSA either, and no
    // satellite in use in GSA and GGA. A fix made with corrections: their
    // age and station.
    const struct {
        int quality;
        const char* rmc;
        const char* gll;
        const char* gsa;
        const char* ggaTail;
    } cases[] = {
        {0, ",V,", ",V*", "$GPGSA,A,1,,,,,,,,,,,,,", ",0,0,3.0,100.0,M,-34.0,M,,*"},
        {1, ",A,", ",A*", "$GPGSA,A,3,1,2,3,4,,,,,,,,,", ",1,4,3.0,100.0,M,-34.0,M,,*"},
        {2, ",A,", ",A*", "$GPGSA,A,3,1,2,3,4,,,,,,,,,", ",2,4,3.0,100.0,M,-34.0,M,0.0,0*"},
        {3, ",A,", ",A*", "$GPGSA,A,3,1,2,3,4,,,,,,,,,", ",3,4,3.0,100.0,M,-34.0,M,,*"},
        {4, ",A,", ",A*", "$GPGSA,A,3,1,2,3,4,,,,,,,,,", ",4,4,3.0,100.0,M,-34.0,M,0.0,0*"},
        {5, ",A,", ",A*", "$GPGSA,A,3,1,2,3,4,,,,,,,,,", ",5,4,3.0,100.0,M,-34.0,M,0.0,0*"},
        {8, ",A,", ",A*", "$GPGSA,A,3,1,2,3,4,,,,,,,,,", ",8,4,3.0,100.0,M,-34.0,M,,*"},
    };
    for (const auto& c : cases) {
        m_inputs.fixQuality = c.quality;
        EXPECT_NE(Build(NMEA_OUTPUT_RMC).find(std::string("235958") + c.rmc), std::string::npos) << c.quality;
        EXPECT_NE(Build(NMEA_OUTPUT_GLL).find(std::string("235958") + c.gll), std::string::npos) << c.quality;
        EXPECT_EQ(Build(NMEA_OUTPUT_GSA).rfind(c.gsa, 0), 0u) << c.quality;
        EXPECT_NE(Build(NMEA_OUTPUT_GGA).find(c.ggaTail), std::string::npos) << c.quality << Build(NMEA_OUTPUT_GGA);
    }
}

TEST_F(SentenceBuilders, ACourseNextToNorthIsWrittenAsNorth)
{
    // RMC, VTG and HDT write courses with three decimals: one that would
    // round up to 360.000 is north, 0.000.
    for (const double course : {359.9996, 359.99999999, -0.0001}) {
        m_state.course = m_state.heading = course;
        m_state.latitude = m_state.longitude = 0.0;
        for (const int kind : {NMEA_OUTPUT_RMC, NMEA_OUTPUT_VTG, NMEA_OUTPUT_HDT}) {
            const std::string line = Build(kind);
            EXPECT_EQ(line.find("360.000"), std::string::npos) << course << " " << line;
            EXPECT_NE(line.find(",0.000,"), std::string::npos) << course << " " << line;
        }
    }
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

TEST_F(SentenceBuilders, NoSentenceIsLongerThan82CharactersWhateverTheControlsGive)
{
    // NMEA 0183 allows 82 characters with CR LF. Every control at the ends
    // of its range, and past them: the poles and the date line, courses
    // next to 360, the fastest slider in knots and a manual speed of twenty
    // digits, the altitude and geoid spin controls' ends, the DOPs' end,
    // twelve satellites whose digit fields hold twenty digits, every fix
    // choice, qualities with and without differential data, the last
    // second of a year.
    SatelliteRows rows = DefaultSatelliteRows({});
    for (SatelliteRowEntry& row : rows) {
        row.set = true;
        row.elevation = row.azimuth = row.snr = std::string(20, '9');
    }
    const struct {
        double lat, lon;
    } positions[] = {{-90, -180}, {89.9999999999, 179.9999999999}, {-0.0000001, -179.99999999}};
    const struct {
        bool manual;
        const char* text;
        SpeedUnit unit;
    } speeds[] = {{false, "3000.00", SPEED_UNIT_KNOTS},
                  {false, "99999999999999999999", SPEED_UNIT_KNOTS},
                  {true, "99999999999999999999", SPEED_UNIT_KNOTS},
                  {true, "99999999999999999999", SPEED_UNIT_KPH}};
    const double heights[][2] = {{0, -1000}, {10000, 1000}, {10000, -1000}, {-1e12, 1e12}};
    const std::time_t yearEnd = 4102444799; // 2099-12-31 23:59:59 UTC
    std::size_t longest = 0;
    std::string longestSentence;
    int built = 0;
    for (FixChoice fix : {FixChoice::TwoD, FixChoice::ThreeD, FixChoice::NotDefined})
        for (const auto& position : positions)
            for (double course : {0.0, 359.99999999})
                for (const auto& speed : speeds)
                    for (const auto& height : heights)
                        for (double dop : {60.0, 1e12})
                            for (int quality : {0, 2, 8}) {
                                m_satellites = SatelliteDopSettings();
                                ApplySatelliteRows(m_satellites, rows, fix);
                                m_satellites.m_bAutomatic = true;
                                m_state.latitude = position.lat;
                                m_state.longitude = position.lon;
                                m_state.course = m_state.heading = course;
                                m_inputs.manualSpeed = speed.manual;
                                m_inputs.knotsText = speed.text;
                                m_inputs.manualSpeedText = speed.text;
                                m_inputs.speedUnit = speed.unit;
                                m_inputs.altitude = height[0];
                                m_inputs.geoidHeight = height[1];
                                m_inputs.pdop = m_inputs.hdop = m_inputs.vdop = dop;
                                m_inputs.fixQuality = quality;
                                for (int kind = 0; kind < 10; ++kind)
                                    for (const std::string& sentence : SplitSentences(Build(kind, yearEnd))) {
                                        ++built;
                                        if (sentence.size() > longest) {
                                            longest = sentence.size();
                                            longestSentence = sentence;
                                        }
                                        ASSERT_EQ(sentence.substr(sentence.size() - 2), "\r\n") << sentence;
                                    }
                            }
    EXPECT_GT(built, 10000);
    EXPECT_LE(longest, 82u) << longestSentence;
}

TEST_F(SentenceBuilders, EachSentenceTakesItsTimeAndDateFromOneInstant)
{
    // The last second of a leap year, and the first of the next.
    const std::time_t lastSecond = 1735689599; // 2024-12-31 23:59:59 UTC
    EXPECT_EQ(Build(NMEA_OUTPUT_ZDA, lastSecond), Sentence("GPZDA,235959,31,12,2024,00,00"));
    EXPECT_EQ(Build(NMEA_OUTPUT_ZDA, lastSecond + 1), Sentence("GPZDA,000000,01,01,2025,00,00"));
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
    } cases[] = {{90, 10, 80},          {5, 10, 355},          {355, -10, 5},          {0, 0, 0},
                 {359.9999, -0.0001, 0}, {NAN, 3, 357},          {359.9996, 0, 0},       {-0.0004, 0, 0},
                 {359.9995, 0, 0},       {359.9994, 0, 359.9994}, {0.0004, 0.0008, 0}};
    for (const auto& c : cases) {
        const double track = MagneticTrack(c.course, c.variation);
        EXPECT_NEAR(track, c.track, 1e-9) << c.course << " " << c.variation;
        // Written with three decimals, as the sentences write it.
        EXPECT_LT(TextToDouble(StringFormat("%.3f", track).c_str()), 360.0) << c.course << " " << c.variation;
    }
}

} // namespace
