// The panel's rules that need no window: its speed conversions, the speed
// the sentences report, and the checks that refuse a start.
#include <string>

#include <gtest/gtest.h>

#include "Connection.h"
#include "ConnectionSend.h"
#include "SimulationInputs.h"

namespace {

TEST(SimulationInputs, SliderSpeedsByUnit)
{
    const struct {
        int value;
        SpeedUnit unit;
        const char* knotsText;
        const char* valueLabel;
        double mph;
    } cases[] = {
        {1500, SPEED_UNIT_MPH, "1303.46", "1500 mph", 1500.0},
        {100, SPEED_UNIT_KPH, "54.00", "100 kph", 100 * 0.5399568034557235 * 1.150779},
        {10, SPEED_UNIT_KNOTS, "10.00", "10 knots", 11.50779},
        {0, SPEED_UNIT_MPH, "0.00", "0 mph", 0.0},
    };
    for (const auto& c : cases) {
        const SliderSpeed speed = ConvertSliderSpeed(c.value, c.unit);
        EXPECT_EQ(speed.knotsText, c.knotsText) << c.valueLabel;
        EXPECT_EQ(speed.valueLabel, c.valueLabel);
        EXPECT_EQ(speed.knotsLabel, std::string(c.knotsText) + " knots");
        EXPECT_NEAR(speed.mph, c.mph, 1e-9) << c.valueLabel;
    }
}

TEST(SimulationInputs, TheReportedSpeed)
{
    SimulationInputs inputs;
    inputs.knotsText = " 1303.46 ";
    EXPECT_EQ(ReportedSpeedText(inputs), "1303.46");
    EXPECT_DOUBLE_EQ(ReportedKnots(inputs), 1303.46);

    inputs.manualSpeed = true;
    const struct {
        const char* typed;
        SpeedUnit unit;
        const char* text;
    } cases[] = {
        {"20", SPEED_UNIT_KPH, "10.799136"},
        {"20", SPEED_UNIT_MPH, "17.379532"},
        {"20", SPEED_UNIT_KNOTS, "20.000000"},
        {"fast", SPEED_UNIT_KNOTS, "0.000000"},
    };
    for (const auto& c : cases) {
        inputs.manualSpeedText = c.typed;
        inputs.speedUnit = c.unit;
        EXPECT_EQ(ReportedSpeedText(inputs), c.text) << c.typed;
    }
}

TEST(SimulationInputs, StartChecksInTheirOrder)
{
    const std::string noSentences = "Error: No NMEA sentences selected for simulation.\nPlease select at least one "
                                    "sentence in NMEA Sentence selection window.";
    const std::string zeroRoute = "Error: Start and End positions are 0\xBA 0' 0\" with tracking mode enabled.\n"
                                  "Please uncheck the tracking mode or change the positions to start the simulation.";
    const struct {
        const char* name;
        bool forwardDestination, forwardRunning, muxDestination, muxRunning;
        bool rmc, gsa, tracking, zeroRoute;
        std::string error;
    } cases[] = {
        {"ready", false, false, false, false, true, false, true, false, ""},
        {"forwarding to it", true, true, true, true, false, false, true, true, kForwardRefusalText},
        {"multiplexing to it", false, true, true, true, false, false, true, true, kMuxRefusalText},
        {"routings stopped", true, false, true, false, true, false, true, false, ""},
        {"nothing selected", false, false, false, false, false, false, true, true, noSentences},
        {"only a box", false, false, false, false, false, true, true, false, ""},
        {"tracking nowhere", false, false, false, false, true, false, true, true, zeroRoute},
        {"standing at 0, 0", false, false, false, false, true, false, false, true, ""},
    };
    for (const auto& c : cases) {
        CConnection connection("Sim");
        connection.m_bForwardDestination = c.forwardDestination;
        connection.m_bMuxDestination = c.muxDestination;
        connection.m_oSentences.m_bRmc = c.rmc;
        SimulationInputs inputs;
        inputs.gsa = c.gsa;
        inputs.tracking = c.tracking;
        if (!c.zeroRoute)
            inputs.endLongitude = 1.0;
        EXPECT_EQ(SimulationStartError(connection, inputs, c.forwardRunning, c.muxRunning), c.error) << c.name;
    }
}

} // namespace
