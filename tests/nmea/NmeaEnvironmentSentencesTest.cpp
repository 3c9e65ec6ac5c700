#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NmeaEnvironmentSentences.h"
#include "NmeaText.h"

namespace {

struct Measurement {
    int type;
    double value;
    std::string units;
    std::string name;
};

std::vector<Measurement> MeasurementsOf(const CNmeaXDR& xdr)
{
    std::vector<Measurement> all;
    for (const CNmeaTransducerMeasurement& m : xdr.m_aMeasurements)
        all.push_back({m.m_nType, m.m_dValue, m.m_sUnits, m.m_sName});
    return all;
}

// The values within tolerance: a composed value has three decimals.
void ExpectSameMeasurements(const std::vector<Measurement>& actual, const std::vector<Measurement>& expected,
                            double tolerance = 0.0)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("measurement " + std::to_string(i + 1));
        EXPECT_EQ(actual[i].type, expected[i].type);
        EXPECT_NEAR(actual[i].value, expected[i].value, tolerance);
        EXPECT_EQ(actual[i].units, expected[i].units);
        EXPECT_EQ(actual[i].name, expected[i].name);
    }
}

// n groups "C,<i>,C,T<i-1>" for i = 1 .. n, each led by a comma.
std::string Groups(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += ",C," + std::to_string(i + 1) + ",C,T" + std::to_string(i);
    return text;
}

std::vector<Measurement> GroupMeasurements(int count)
{
    std::vector<Measurement> all;
    for (int i = 0; i < count; ++i)
        all.push_back({'C', static_cast<double>(i + 1), "C", "T" + std::to_string(i)});
    return all;
}

} // namespace

TEST(NmeaXDR, KeepsEveryGroupWithAValueFieldUpToSixtyFour)
{
    const struct {
        const char* name;
        std::string line;
        std::vector<Measurement> measurements;
    } cases[] = {
        {"empty values read 0 and the groups after them are kept",
         "$IIXDR,C,,C,AIRTEMP,A,-1.0,D,HEEL,A,2.9,D,TRIM,P,,B,BARO,A,-3.9,D,RUDDER*29\r\n",
         {{'C', 0.0, "C", "AIRTEMP"},
          {'A', -1.0, "D", "HEEL"},
          {'A', 2.9, "D", "TRIM"},
          {'P', 0.0, "B", "BARO"},
          {'A', -3.9, "D", "RUDDER"}}},
        {"two groups", WithChecksum("$IIXDR" + Groups(2)), GroupMeasurements(2)},
        {"sixty-four groups", WithChecksum("$IIXDR" + Groups(64)), GroupMeasurements(64)},
        {"further groups are ignored", WithChecksum("$IIXDR" + Groups(200)), GroupMeasurements(64)},
        {"no group", WithChecksum("$IIXDR"), {}},
        {"no checksum: accepted", "$IIXDR" + Groups(1), GroupMeasurements(1)},
        {"a last group without its name", WithChecksum("$IIXDR,C,19.5,C"), {{'C', 19.5, "C", ""}}},
        {"a last group without its value field ends the list", WithChecksum("$IIXDR,C,19.5,C,T1,P"),
         {{'C', 19.5, "C", "T1"}}},
        {"a group of empty fields", WithChecksum("$IIXDR,,,,,C,1,C,T1"), {{0, 0.0, "", ""}, {'C', 1.0, "C", "T1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CNmeaXDR xdr;
        ASSERT_EQ(xdr.Parse(CNmeaSentence(WithChecksum("$IIXDR" + Groups(5)))), 1);
        ASSERT_EQ(xdr.Parse(CNmeaSentence(c.line)), 1);
        ExpectSameMeasurements(MeasurementsOf(xdr), c.measurements);
        CNmeaSentence out;
        ASSERT_EQ(xdr.Compose(out), 1);
        EXPECT_EQ(out.CountFields(), static_cast<int>(4 * c.measurements.size()));
        EXPECT_EQ(out.ChecksumState(out.CountFields() + 1), CHECKSUM_GOOD);
    }

    // A bad checksum keeps the measurements of the last success.
    CNmeaXDR xdr;
    ASSERT_EQ(xdr.Parse(CNmeaSentence(WithChecksum("$IIXDR" + Groups(2)))), 1);
    EXPECT_EQ(xdr.Parse(CNmeaSentence(WithStar("$IIXDR" + Groups(3), "00"))), 0);
    EXPECT_EQ(xdr.GetError(), "XDR, Invalid Checksum");
    EXPECT_EQ(xdr.m_aMeasurements.size(), 2u);
    xdr.Clear();
    EXPECT_TRUE(xdr.m_aMeasurements.empty());
}

TEST(NmeaXDR, InstrumentLinesKeepTheirMeasurementsThroughParseAndCompose)
{
    // Lines as weather stations, attitude sensors and engine monitors send
    // them, with values missing where a sensor has none.
    const std::string lines[] = {
        WithChecksum("$WIXDR,C,22.5,C,AIRTEMP,H,64.2,P,HUMIDITY,P,1.0132,B,BARO"),
        WithChecksum("$WIXDR,C,,C,AIRTEMP,H,,P,HUMIDITY,P,1.0129,B,BARO"),
        WithChecksum("$HCXDR,A,-1.5,D,PITCH,A,0.8,D,ROLL,A,,D,YAW"),
        WithChecksum("$ERXDR,T,1850,R,ENGINE#0,P,2.45,B,OIL#0,C,82.0,C,COOLANT#0,V,13.8,V,ALT#0"),
        WithChecksum("$YXXDR,N,,N,FORCE,F,0.25,M,FREEBOARD,D,12.5,D,ANGLE"),
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        CNmeaXDR received;
        ASSERT_EQ(received.Parse(CNmeaSentence(line)), 1);
        // Every group of the line is there.
        EXPECT_EQ(received.m_aMeasurements.size() * 4, static_cast<size_t>(CNmeaSentence(line).CountFields()));
        CNmeaSentence composed;
        ASSERT_EQ(received.Compose(composed), 1);
        CNmeaXDR again;
        ASSERT_EQ(again.Parse(composed), 1);
        ExpectSameMeasurements(MeasurementsOf(again), MeasurementsOf(received), 0.0005);
    }
}
