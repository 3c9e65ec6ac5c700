// The simulation thread's send cycle with a clock that moves only when the
// simulation sleeps: the order and pacing of the kinds, the GSV skip, the
// stop tests, the route's cycles, the schedule and the hand-over to the
// window.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Connection.h"
#include "GreatCircle.h"
#include "NmeaParser.h"
#include "NmeaText.h"
#include "SatelliteDopEntry.h"
#include "SimulationEngine.h"
#include "SimulationRecords.h"
#include "SimulationTestSupport.h"
#include "TextFormat.h"
#include "WaitUntil.h"

using namespace std::chrono_literals;
using simulation_test::FakeClock;
using simulation_test::RecordingSink;

namespace {

// The six connection flags by name; GSV and GSA are panel boxes.
void Select(CConnection& connection, SimulationInputs& inputs, const std::vector<std::string>& kinds)
{
    SentenceSelection& s = connection.m_oSentences;
    s.m_bRmc = s.m_bVtg = s.m_bZda = s.m_bGga = s.m_bGll = s.m_bHdt = false;
    inputs.gsv = inputs.gsa = false;
    for (const std::string& kind : kinds) {
        if (kind == "RMC")
            s.m_bRmc = true;
        else if (kind == "VTG")
            s.m_bVtg = true;
        else if (kind == "ZDA")
            s.m_bZda = true;
        else if (kind == "GGA")
            s.m_bGga = true;
        else if (kind == "GLL")
            s.m_bGll = true;
        else if (kind == "HDT")
            s.m_bHdt = true;
        else if (kind == "GSV")
            inputs.gsv = true;
        else if (kind == "GSA")
            inputs.gsa = true;
    }
}

const std::vector<std::string> kAllKinds = {"RMC", "VTG", "ZDA", "GGA", "GSV", "GLL", "GSA", "HDT"};

// The kind of a line: "RMC" of "$GPRMC,...".
std::string KindOf(const std::string& line)
{
    return line.size() >= 6 ? line.substr(3, 3) : line;
}

std::vector<std::string> Kinds(const std::vector<std::string>& lines)
{
    std::vector<std::string> kinds;
    for (const std::string& line : lines)
        kinds.push_back(KindOf(line));
    return kinds;
}

// A route along the equator that takes the given simulated seconds at
// 3600 mph, so that it runs the whole seconds below that many cycles.
void RouteOfSeconds(SimulationInputs& inputs, double seconds)
{
    inputs.tracking = true;
    inputs.startLatitude = 0.0;
    inputs.startLongitude = 0.0;
    inputs.endLatitude = 0.0;
    inputs.endLongitude = 1.0;
    inputs.speedMph = HaversineMiles(0, 0, 1, 0) * 3600.0 / seconds;
}

class EngineRun : public ::testing::Test {
protected:
    void SetUp() override { m_connection.m_nType = CONN_TCP_CLIENT; }

    void SetInputs(const SimulationInputs& inputs)
    {
        m_inputs->Update([&](SimulationInputs& current) { current = inputs; });
    }
    // Runs to the end (a route) and returns once the thread has ended.
    void RunToEnd()
    {
        ASSERT_TRUE(m_engine.Start());
        WaitUntil([&] { return !m_engine.IsRunning(); }, 60s);
        ASSERT_FALSE(m_engine.IsRunning()) << "the run did not end";
        m_engine.Stop();
        EXPECT_TRUE(m_sink.Finished());
    }
    // Runs until a hook of the test asks for the stop.
    void RunUntilStopped()
    {
        ASSERT_TRUE(m_engine.Start());
        WaitUntil([&] { return !m_engine.IsRunning(); }, 60s);
        ASSERT_FALSE(m_engine.IsRunning()) << "the run was not stopped";
        m_engine.Stop();
    }
    // The sleeps' deadlines from the start, milliseconds.
    std::vector<long> Deadlines() const
    {
        std::vector<long> deadlines;
        for (const auto& sleep : m_clock.Sleeps())
            deadlines.push_back(static_cast<long>(sleep.since.count()));
        return deadlines;
    }

    CConnection m_connection{"Sim"};
    std::shared_ptr<CSimulationInputs> m_inputs = std::make_shared<CSimulationInputs>();
    FakeClock m_clock;
    RecordingSink m_sink;
    CSimulationEngine m_engine{m_connection, m_inputs, m_sink.satellites, m_sink.routing, m_sink, m_clock};
};

TEST_F(EngineRun, KindsGoOutInTheirOrderEachFollowedByItsSlice)
{
    const struct {
        const char* name;
        int period;
        std::vector<std::string> kinds;
        std::vector<long> deadlines;      // of the first cycle
        std::vector<std::size_t> before;  // lines sent before each of those sleeps
    } cases[] = {
        {"three kinds in 1000 ms", 1000, {"HDT", "GGA", "RMC"}, {333, 666, 999, 1000}, {1, 2, 3, 3}},
        {"all eight in 1000 ms", 1000, kAllKinds, {125, 250, 375, 500, 625, 750, 875, 1000, 1000},
         {1, 2, 3, 4, 5, 6, 7, 8, 8}},
        {"a period shorter than the kinds", 5, kAllKinds, {5}, {8}},
        {"one kind", 200, {"GLL"}, {200, 200}, {1, 1}},
    };
    const std::vector<std::string> order = {"RMC", "VTG", "ZDA", "GGA", "GSV", "GLL", "GSA", "HDT"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        RecordingSink sink;
        SimulationInputs inputs;
        RouteOfSeconds(inputs, 1.5); // one cycle
        inputs.periodMs = c.period;
        Select(m_connection, inputs, c.kinds);
        sink.onLine = [&](const std::string&) { clock.CountLine(); };
        auto shared = std::make_shared<CSimulationInputs>(inputs);
        {
            CSimulationEngine engine(m_connection, shared, sink.satellites, sink.routing, sink, clock);
            ASSERT_TRUE(engine.Start());
            ASSERT_TRUE(WaitUntil([&] { return !engine.IsRunning(); }, 60s));
        }
        std::vector<std::string> expected;
        for (const std::string& kind : order)
            if (std::find(c.kinds.begin(), c.kinds.end(), kind) != c.kinds.end())
                expected.push_back(kind);
        EXPECT_EQ(Kinds(sink.Lines()), expected);
        std::vector<long> deadlines;
        std::vector<std::size_t> before;
        for (const auto& sleep : clock.Sleeps()) {
            deadlines.push_back(static_cast<long>(sleep.since.count()));
            before.push_back(sleep.linesBefore);
        }
        EXPECT_EQ(deadlines, c.deadlines);
        EXPECT_EQ(before, c.before);
    }
}

TEST_F(EngineRun, PeriodZeroNeverSleeps)
{
    SimulationInputs inputs;
    RouteOfSeconds(inputs, 50.5);
    inputs.periodMs = 0;
    Select(m_connection, inputs, kAllKinds);
    SetInputs(inputs);
    RunToEnd();
    EXPECT_TRUE(m_clock.Sleeps().empty());
    EXPECT_EQ(m_sink.Steps().size(), 50u);
    // GSV three cycles in four: 50 cycles send 38 of them.
    EXPECT_EQ(m_sink.Lines().size(), 50u * 7 + 38);
}

TEST_F(EngineRun, GsvGoesOutAsAWholeGroupThreeCyclesInFour)
{
    // Nine satellites: three messages, sent one after another in the cycle.
    m_sink.satellites.Update([](SatelliteDopSettings& settings) {
        std::array<bool, kSatelliteRows> rows{};
        rows.fill(true);
        rows[9] = rows[10] = rows[11] = false;
        ApplySatelliteRows(settings, DefaultSatelliteRows(rows), FixChoice::NotDefined);
    });
    SimulationInputs inputs;
    RouteOfSeconds(inputs, 8.5); // 8 cycles
    inputs.periodMs = 1000;
    Select(m_connection, inputs, {"GSV"});
    SetInputs(inputs);
    m_sink.onLine = [&](const std::string&) { m_clock.CountLine(); };
    RunToEnd();
    std::vector<std::string> heads;
    for (const std::string& line : m_sink.Lines())
        heads.push_back(line.substr(0, 14));
    const std::vector<std::string> group = {"$GPGSV,3,1,09,", "$GPGSV,3,2,09,", "$GPGSV,3,3,09,"};
    std::vector<std::string> expected;
    for (int groups = 0; groups < 6; ++groups) // cycles 1, 2, 3, 5, 6 and 7
        expected.insert(expected.end(), group.begin(), group.end());
    EXPECT_EQ(heads, expected);
    // Cycles with GSV sleep its one slice after the whole group, then the
    // (empty) rest; the fourth sleeps its whole period at the end.
    EXPECT_EQ(Deadlines(), (std::vector<long>{1000, 1000, 2000, 2000, 3000, 3000, 4000, 5000, 5000, 6000, 6000,
                                              7000, 7000, 8000}));
    std::vector<std::size_t> before;
    for (const auto& sleep : m_clock.Sleeps())
        before.push_back(sleep.linesBefore);
    EXPECT_EQ(before, (std::vector<std::size_t>{3, 3, 6, 6, 9, 9, 9, 12, 12, 15, 15, 18, 18, 18}));
}

TEST(SimulationEngine, TwoSimulationsCountTheirOwnGsvCycles)
{
    struct One {
        CConnection connection{"One"};
        std::shared_ptr<CSimulationInputs> inputs = std::make_shared<CSimulationInputs>();
        FakeClock clock;
        RecordingSink sink;
        CSimulationEngine engine{connection, inputs, sink.satellites, sink.routing, sink, clock};
    };
    One a;
    One b;
    for (One* one : {&a, &b}) {
        SimulationInputs inputs;
        RouteOfSeconds(inputs, 3.5);
        inputs.periodMs = 10;
        Select(one->connection, inputs, {"GSV", "RMC"});
        one->inputs->Update([&](SimulationInputs& current) { current = inputs; });
    }
    ASSERT_TRUE(a.engine.Start());
    ASSERT_TRUE(b.engine.Start());
    ASSERT_TRUE(WaitUntil([&] { return !a.engine.IsRunning() && !b.engine.IsRunning(); }, 60s));
    // Each run's three cycles all send GSV, whatever the other counts.
    for (One* one : {&a, &b})
        EXPECT_EQ(Kinds(one->sink.Lines()), (std::vector<std::string>{"RMC", "GSV", "RMC", "GSV", "RMC", "GSV"}))
            << one->connection.m_sName;
}

TEST_F(EngineRun, AStopDuringASliceEndsTheRunAtOnce)
{
    SimulationInputs inputs;
    inputs.tracking = false; // runs until stopped
    inputs.periodMs = 1000;
    Select(m_connection, inputs, {"RMC", "GGA", "HDT"});
    SetInputs(inputs);
    int sleeps = 0;
    m_clock.onSleep = [&] {
        if (++sleeps == 6) // the second slice of the second cycle
            m_engine.RequestStop();
    };
    RunUntilStopped();
    EXPECT_EQ(Kinds(m_sink.Lines()), (std::vector<std::string>{"RMC", "GGA", "HDT", "RMC", "GGA"}));
    EXPECT_EQ(m_clock.Sleeps().size(), 6u);
    EXPECT_TRUE(m_sink.Finished());
}

TEST_F(EngineRun, AStopIsSeenAfterEveryKindEvenWithoutPauses)
{
    // A period of 0 never sleeps: the test after each kind alone ends the run.
    const struct {
        std::size_t stopAt;
        std::vector<std::string> lines;
    } cases[] = {
        {1, {"RMC"}},
        {3, {"RMC", "VTG", "ZDA"}},
        {8, {"RMC", "VTG", "ZDA", "GGA", "GSV", "GLL", "GSA", "HDT"}},
        {9, {"RMC", "VTG", "ZDA", "GGA", "GSV", "GLL", "GSA", "HDT", "RMC"}},
    };
    for (const auto& c : cases) {
        FakeClock clock;
        RecordingSink sink;
        SimulationInputs inputs;
        inputs.tracking = false;
        inputs.periodMs = 0;
        Select(m_connection, inputs, kAllKinds);
        auto shared = std::make_shared<CSimulationInputs>(inputs);
        CSimulationEngine engine(m_connection, shared, sink.satellites, sink.routing, sink, clock);
        std::size_t lines = 0;
        sink.onLine = [&](const std::string&) {
            if (++lines == c.stopAt)
                engine.RequestStop();
        };
        ASSERT_TRUE(engine.Start());
        ASSERT_TRUE(WaitUntil([&] { return !engine.IsRunning(); }, 60s));
        engine.Stop();
        EXPECT_EQ(Kinds(sink.Lines()), c.lines) << "stop at line " << c.stopAt;
        EXPECT_TRUE(sink.Finished());
    }
}

TEST_F(EngineRun, AStopWhileNothingRunsIsHarmless)
{
    m_engine.Stop();
    m_engine.Stop();
    EXPECT_FALSE(m_engine.IsRunning());
    EXPECT_EQ(m_engine.Outbox(), nullptr);
}

TEST_F(EngineRun, AnEmptySelectionWaitsItsPeriodAndGoesOn)
{
    SimulationInputs inputs;
    inputs.tracking = false;
    inputs.periodMs = 500;
    Select(m_connection, inputs, {});
    SetInputs(inputs);
    int sleeps = 0;
    m_clock.onSleep = [&] {
        ++sleeps;
        if (sleeps == 2)
            m_connection.m_oSentences.m_bRmc = true; // selected again during the run
        if (sleeps == 4)
            m_engine.RequestStop();
    };
    RunUntilStopped();
    EXPECT_EQ(Deadlines(), (std::vector<long>{500, 1000, 1500, 1500}));
    EXPECT_EQ(Kinds(m_sink.Lines()), std::vector<std::string>{"RMC"});
}

TEST_F(EngineRun, EveryCycleStampsAllItsSentencesWithTheTimeOfItsStart)
{
    // From 29 February 2024 23:59:58 UTC; offset is the first cycle's start
    // after that, and each sentence takes lineCost to build and send. "Late
    // wakes" lets every other cycle begin 2 ms after its scheduled start, as
    // a loaded machine does.
    const std::vector<std::string> costly = {"235958 290224", "235959 290224", "235959 290224",
                                             "000000 010324", "000000 010324", "000001 010324"};
    const struct {
        const char* name;
        int period;
        std::vector<std::string> kinds;
        std::chrono::milliseconds offset;
        std::chrono::milliseconds lineCost;
        bool lateWakes;
        std::vector<std::string> epochs; // hhmmss ddmmyy of each cycle
    } cases[] = {
        {"a cycle across midnight into March", 1000, kAllKinds, 1500ms, 0ms, false,
         {"235959 290224", "000000 010324", "000001 010324"}},
        {"late wakes at the end of a second", 1000, {"RMC"}, 999ms, 0ms, true,
         {"235958 290224", "235959 290224", "000000 010324", "000001 010324", "000002 010324"}},
        {"the longest period, sentences that take time", 1000, {"RMC", "GGA"}, 500ms, 300ms, false,
         {"235958 290224", "235959 290224", "000000 010324", "000001 010324"}},
        // Cycles of 600 ms from 0.5 s on: 0.5, 1.1, 1.7, 2.3, 2.9 and 3.5 s;
        // the GGA of the third crosses into the next second with its cycle's
        // time.
        {"a period of 0 across seconds and midnight", 0, {"RMC", "GGA"}, 500ms, 300ms, false, costly},
        {"a period of 1 ms that the sentences outlast", 1, {"RMC", "GGA"}, 500ms, 300ms, false, costly},
        {"a period of 0 and all kinds", 0, kAllKinds, 999ms, 100ms, false,
         {"235958 290224", "235959 290224", "000000 010324", "000001 010324"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        clock.Advance(c.offset);
        RecordingSink sink;
        SimulationInputs inputs;
        inputs.tracking = false;
        inputs.periodMs = c.period;
        Select(m_connection, inputs, c.kinds);
        auto shared = std::make_shared<CSimulationInputs>(inputs);
        CSimulationEngine engine(m_connection, shared, sink.satellites, sink.routing, sink, clock);
        // A run at a period of 0 never sleeps: it is stopped from its lines.
        auto stopWhenDone = [&] {
            if (sink.Status().size() > c.epochs.size())
                engine.RequestStop();
        };
        sink.onLine = [&](const std::string&) {
            clock.Advance(c.lineCost);
            stopWhenDone();
        };
        int sleeps = 0;
        clock.onSleep = [&] {
            if (c.lateWakes && ++sleeps % 4 == 1)
                clock.Advance(2ms);
            stopWhenDone();
        };
        ASSERT_TRUE(engine.Start());
        ASSERT_TRUE(WaitUntil([&] { return !engine.IsRunning(); }, 60s));
        engine.Stop();

        // Each cycle begins with its RMC; every time and date field of the
        // cycle, and its status text, carry the cycle's epoch.
        std::vector<std::string> epochs;
        std::vector<std::string> statusTimes;
        for (const std::string& line : sink.Lines()) {
            const CNmeaSentence sentence(line);
            const std::string kind = KindOf(line);
            if (kind == "RMC") {
                epochs.push_back(sentence.FieldText(1) + " " + sentence.FieldText(9));
                continue;
            }
            ASSERT_FALSE(epochs.empty());
            const std::string& epoch = epochs.back();
            if (kind == "GGA") {
                EXPECT_EQ(sentence.FieldText(1), epoch.substr(0, 6)) << line;
            } else if (kind == "GLL") {
                EXPECT_EQ(sentence.FieldText(5), epoch.substr(0, 6)) << line;
            } else if (kind == "ZDA") {
                const std::string date = StringFormat("%02d%02d%02d", TextToInt(sentence.FieldText(2).c_str()),
                                                      TextToInt(sentence.FieldText(3).c_str()),
                                                      TextToInt(sentence.FieldText(4).c_str()) % 100);
                EXPECT_EQ(sentence.FieldText(1) + " " + date, epoch) << line;
            }
        }
        ASSERT_GE(epochs.size(), c.epochs.size());
        epochs.resize(c.epochs.size());
        EXPECT_EQ(epochs, c.epochs);
        const std::vector<std::string> status = sink.Status();
        ASSERT_GE(status.size(), c.epochs.size());
        for (std::size_t i = 0; i < c.epochs.size(); ++i) {
            const std::string& e = c.epochs[i];
            // "MM/DD/YYYY HH:MM:SS|..."
            const std::string shown = e.substr(9, 2) + "/" + e.substr(7, 2) + "/20" + e.substr(11, 2) + " " +
                                      e.substr(0, 2) + ":" + e.substr(2, 2) + ":" + e.substr(4, 2) + "|";
            EXPECT_EQ(status[i].substr(0, shown.size()), shown) << "cycle " << i + 1;
        }
    }
}

TEST_F(EngineRun, ZdaWritesItsDayMonthAndZoneInTwoDigitsOnEveryDate)
{
    // The clock's first reading on each date; the cycle's ZDA and RMC.
    const struct {
        std::time_t utc;
        const char* zda;
        const char* rmcDate;
    } cases[] = {
        {1772704800, "$GPZDA,100000,05,03,2026,00,00", "050326"}, // 5 March 2026 10:00:00
        {1788944949, "$GPZDA,090909,09,09,2026,00,00", "090926"},
        {1791633600, "$GPZDA,120000,10,10,2026,00,00", "101026"},
        {1798761599, "$GPZDA,235959,31,12,2026,00,00", "311226"},
        {1798761600, "$GPZDA,000000,01,01,2027,00,00", "010127"},
        {1835481599, "$GPZDA,235959,29,02,2028,00,00", "290228"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zda);
        FakeClock clock(c.utc);
        RecordingSink sink;
        SimulationInputs inputs;
        inputs.tracking = false;
        Select(m_connection, inputs, {"RMC", "ZDA"});
        auto shared = std::make_shared<CSimulationInputs>(inputs);
        CSimulationEngine engine(m_connection, shared, sink.satellites, sink.routing, sink, clock);
        sink.onLine = [&](const std::string&) {
            if (sink.Lines().size() >= 2)
                engine.RequestStop();
        };
        ASSERT_TRUE(engine.Start());
        ASSERT_TRUE(WaitUntil([&] { return !engine.IsRunning(); }, 60s)) << "two lines of the first cycle";
        engine.Stop();
        const std::vector<std::string> lines = sink.Lines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(CNmeaSentence(lines[0]).FieldText(9), c.rmcDate) << lines[0];
        EXPECT_EQ(lines[1], WithChecksum(c.zda));
    }
}

TEST(SimulationClock, TheSystemClockGivesTheUtcTimeOfAMoment)
{
    // The seconds of the system's real-time clock. (std::time reads a
    // coarser copy of it, which may still show the second before.)
    const auto utcNow = [] {
        using namespace std::chrono;
        return system_clock::to_time_t(floor<seconds>(system_clock::now()));
    };
    ISimulationClock& clock = SystemSimulationClock();
    const std::time_t before = utcNow();
    const std::time_t now = clock.UtcAt(clock.Now());
    const std::time_t earlier = clock.UtcAt(clock.Now() - 90s);
    const std::time_t after = utcNow();
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    EXPECT_GE(earlier, before - 90);
    EXPECT_LE(earlier, after - 90);
}

TEST_F(EngineRun, TheWorkedRouteRunsItsWholeSecondsAlongTheGreatCircle)
{
    SimulationInputs inputs = simulation_test::WorkedRoute();
    Select(m_connection, inputs, {"RMC"});
    SetInputs(inputs);
    RunToEnd();

    const std::vector<SimulationStep> steps = m_sink.Steps();
    ASSERT_EQ(steps.size(), 1633u);
    const double bearing = InitialBearing(20, 10, 30, 10);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const double k = static_cast<double>(i + 1);
        const GeoPoint expected = DestinationPoint(20, 10, bearing, k * 0.4166667);
        const GeoPoint exact = DestinationPoint(20, 10, bearing, k * 1500.0 / 3600.0);
        const SimulationState& s = steps[i].state;
        ASSERT_NEAR(s.latitude, expected.latitude, 1e-6) << "cycle " << k;
        ASSERT_NEAR(s.longitude, expected.longitude, 1e-6) << "cycle " << k;
        ASSERT_NEAR(s.latitude, exact.latitude, 1e-9) << "cycle " << k;
        ASSERT_NEAR(s.longitude, exact.longitude, 1e-9) << "cycle " << k;
        ASSERT_NEAR(s.travelledMiles, k * 1500.0 / 3600.0, 1e-9) << "cycle " << k;
        ASSERT_NEAR(s.totalMiles, 680.452254771924, 1e-9);
        ASSERT_NEAR(s.bearing, bearing, 1e-9);
    }
    // The end itself is never reported.
    EXPECT_LT(steps.back().state.longitude, 30.0);
    const std::vector<std::string> lines = m_sink.Lines();
    ASSERT_EQ(lines.size(), 1633u);
    EXPECT_EQ(m_sink.Status().size(), 1633u);

    // The course over ground is where the receiver goes: it turns from
    // 89.13 to 90.87 degrees along the great circle, and each RMC carries
    // the direction of the next second's travel.
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        const SimulationState& s = steps[i].state;
        const SimulationState& next = steps[i + 1].state;
        const double travel = InitialBearing(s.longitude, s.latitude, next.longitude, next.latitude);
        ASSERT_NEAR(s.course, travel, 0.001) << "cycle " << i + 1;
        ASSERT_EQ(CNmeaSentence(lines[i]).FieldText(8), StringFormat("%.3f", s.course)) << lines[i];
    }
    EXPECT_NEAR(steps.front().state.course, 89.13, 0.01);
    EXPECT_NEAR(steps.back().state.course, 90.87, 0.01);
}

TEST_F(EngineRun, RoutesTooShortOrTooSlowRunNoCycle)
{
    const struct {
        const char* name;
        double endLongitude, speed;
        std::size_t cycles;
    } cases[] = {
        {"one second or less", 1.0, HaversineMiles(0, 0, 1, 0) * 3600.0 * 1.000001, 0},
        {"no speed", 1.0, 0.0, 0},
        {"no distance", 0.0, 100.0, 0},
        {"just over three seconds", 1.0, HaversineMiles(0, 0, 1, 0) * 3600.0 / 3.0001, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        RecordingSink sink;
        SimulationInputs inputs;
        inputs.startLatitude = 0.0;
        inputs.startLongitude = 0.0;
        inputs.endLatitude = 0.0;
        inputs.endLongitude = c.endLongitude;
        inputs.speedMph = c.speed;
        Select(m_connection, inputs, {"RMC"});
        auto shared = std::make_shared<CSimulationInputs>(inputs);
        CSimulationEngine engine(m_connection, shared, sink.satellites, sink.routing, sink, clock);
        ASSERT_TRUE(engine.Start());
        ASSERT_TRUE(WaitUntil([&] { return !engine.IsRunning(); }, 60s));
        engine.Stop();
        EXPECT_EQ(sink.Steps().size(), c.cycles);
        EXPECT_TRUE(sink.Finished()) << "every end is reported";
    }
}

TEST_F(EngineRun, AFixedPositionRepeatsTheStartWithNothingTravelled)
{
    SimulationInputs inputs;
    inputs.tracking = false;
    inputs.startLatitude = -33.5;
    inputs.startLongitude = 190.0; // entered past the date line
    inputs.endLatitude = 12.0;
    inputs.endLongitude = 40.0;
    inputs.periodMs = 1000;
    Select(m_connection, inputs, {"RMC", "HDT"});
    SetInputs(inputs);
    int sleeps = 0;
    m_clock.onSleep = [&] {
        if (++sleeps == 9)
            m_engine.RequestStop();
    };
    RunUntilStopped();
    const std::vector<SimulationStep> steps = m_sink.Steps();
    ASSERT_EQ(steps.size(), 3u);
    // A fixed receiver's course is the great-circle bearing from the start
    // to the end, and it heads that way.
    const double course = InitialBearing(190.0, -33.5, 40.0, 12.0);
    for (const SimulationStep& step : steps) {
        EXPECT_EQ(step.state.latitude, -33.5);
        EXPECT_DOUBLE_EQ(step.state.longitude, -170.0);
        EXPECT_EQ(step.state.travelledMiles, 0.0);
        EXPECT_NEAR(step.state.course, course, 1e-9);
        EXPECT_EQ(step.state.heading, step.state.course);
    }
    for (const std::string& line : m_sink.Lines()) {
        if (KindOf(line) == "HDT") {
            EXPECT_EQ(line.rfind(StringFormat("$GPHDT,%.3f,T*", course), 0), 0u) << line;
        }
    }
}

// A run at a period of 100 ms with three kinds, whose cycles have the
// deadlines 33, 66, 99 and 100 after their start. Each sentence takes 7 ms
// but one, which takes longer.
struct LateCycle {
    const char* name;
    int slowLine; // the line that takes longer, counted from 1
    std::chrono::milliseconds slowCost;
    int stopLine; // the run is stopped after this line
    std::vector<long> deadlines;
};

void PrintTo(const LateCycle& cycle, std::ostream* out)
{
    *out << cycle.name;
}

class EngineSchedule : public EngineRun, public ::testing::WithParamInterface<LateCycle> {};

TEST_P(EngineSchedule, CyclesKeepTheirScheduleWhateverTheSentencesCost)
{
    const LateCycle& c = GetParam();
    SimulationInputs inputs;
    inputs.tracking = false;
    inputs.periodMs = 100;
    Select(m_connection, inputs, {"RMC", "GGA", "HDT"});
    SetInputs(inputs);
    int lines = 0;
    m_sink.onLine = [&](const std::string&) {
        ++lines;
        m_clock.Advance(lines == c.slowLine ? c.slowCost : 7ms);
        if (lines == c.stopLine)
            m_engine.RequestStop();
    };
    RunUntilStopped();
    EXPECT_EQ(Deadlines(), c.deadlines);
}

INSTANTIATE_TEST_SUITE_P(
    LateCycles, EngineSchedule,
    ::testing::Values(
        // Cycles 1 and 2 keep their deadlines although the sentences take
        // time. Cycle 2 ends at 246, 46 ms after its period: cycle 3 still
        // begins at 200, where that period ends, not when cycle 2 ended.
        LateCycle{"EndsLateByLessThanAPeriod", 6, 80ms, 9, {33, 66, 99, 100, 133, 166, 199, 200, 233, 266, 299}},
        // Cycle 3 is stalled until 493, past two periods: cycle 4 starts
        // from the time it found (500) instead of rushing through the
        // deadlines it missed.
        LateCycle{"IsStalledPastTwoPeriods",
                  8,
                  260ms,
                  15,
                  {33, 66, 99, 100, 133, 166, 199, 200, 233, 266, 299, 300, 533, 566, 599, 600, 633, 666, 699}}),
    [](const ::testing::TestParamInfo<LateCycle>& info) { return std::string(info.param.name); });

TEST_F(EngineRun, APeriodChangedDuringTheRunTakesEffectNextCycle)
{
    SimulationInputs inputs;
    inputs.tracking = false;
    inputs.periodMs = 1000;
    Select(m_connection, inputs, {"RMC", "GGA"});
    SetInputs(inputs);
    int sleeps = 0;
    m_clock.onSleep = [&] {
        ++sleeps;
        if (sleeps == 1)
            m_inputs->Update([](SimulationInputs& in) { in.periodMs = 100; });
        if (sleeps == 6)
            m_engine.RequestStop();
    };
    RunUntilStopped();
    EXPECT_EQ(Deadlines(), (std::vector<long>{500, 1000, 1000, 1050, 1100, 1100}));
}

TEST_F(EngineRun, SatellitesChangedDuringACycleShowInGgaGsvAndGsaFromTheNextCycle)
{
    // Another panel's satellites dialog closed with OK while a cycle goes
    // on (three satellites in 2D become twelve, "Not Defined", with
    // "Automatic"): the cycle's GGA, GSV and GSA all keep the satellites the
    // cycle began with, and the next cycle's all carry the new ones,
    // wherever between the kinds the change falls.
    const struct {
        const char* name;
        int afterSleep; // the change comes in this sleep of the first cycle
    } cases[] = {
        {"after GGA, before GSV and GSA", 1},
        {"after GSV, before GSA", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        RecordingSink sink;
        sink.satellites.Update([](SatelliteDopSettings& settings) {
            std::array<bool, kSatelliteRows> rows{};
            rows[0] = rows[1] = rows[2] = true;
            ApplySatelliteRows(settings, DefaultSatelliteRows(rows), FixChoice::TwoD);
        });
        SimulationInputs inputs;
        inputs.tracking = false;
        inputs.periodMs = 1000;
        inputs.fixQuality = GPS_FIX_GPS;
        Select(m_connection, inputs, {"GGA", "GSV", "GSA"});
        auto shared = std::make_shared<CSimulationInputs>(inputs);
        CSimulationEngine engine(m_connection, shared, sink.satellites, sink.routing, sink, clock);
        int sleeps = 0;
        clock.onSleep = [&] {
            ++sleeps;
            if (sleeps == c.afterSleep)
                sink.satellites.Update([](SatelliteDopSettings& settings) {
                    std::array<bool, kSatelliteRows> rows{};
                    rows.fill(true);
                    ApplySatelliteRows(settings, DefaultSatelliteRows(rows), FixChoice::NotDefined);
                    settings.m_bAutomatic = true;
                });
            if (sleeps == 7) // after the second cycle's GSA
                engine.RequestStop();
        };
        ASSERT_TRUE(engine.Start());
        ASSERT_TRUE(WaitUntil([&] { return !engine.IsRunning(); }, 60s)) << "the run was not stopped";
        engine.Stop();

        // Each cycle: GGA, its GSV group, GSA. What each says of the
        // satellites in use: GGA's count, GSV's satellites in view, GSA's
        // PRNs; and GSA's mode.
        std::vector<std::string> cycles;
        for (const std::string& line : sink.Lines()) {
            const std::vector<std::string> f = SentenceFields(line);
            if (KindOf(line) == "GGA") {
                cycles.push_back("GGA " + std::to_string(TextToInt(f.at(7))));
            } else if (cycles.empty()) {
                ADD_FAILURE() << "a cycle began without GGA: " << line;
            } else if (KindOf(line) == "GSV" && f.at(2) == "1") {
                cycles.back() += ", GSV " + std::to_string(TextToInt(f.at(3)));
            } else if (KindOf(line) == "GSA") {
                const auto listed =
                    std::count_if(f.begin() + 3, f.begin() + 15, [](const std::string& prn) { return !prn.empty(); });
                cycles.back() += ", GSA " + std::to_string(listed) + " " + f.at(1);
            }
        }
        EXPECT_EQ(cycles, (std::vector<std::string>{"GGA 3, GSV 3, GSA 3 M", "GGA 12, GSV 12, GSA 12 A"}));
    }
}

TEST_F(EngineRun, TheWindowGetsOneNoticeAndTheEngineWaitsWhenItFallsBehind)
{
    // A window that does not take what waits: with a period of 0 the
    // engine fills its outbox to the limit of 10000 lines, tells the window
    // once, and waits for it.
    constexpr std::size_t kOutboxLines = 10000;
    SimulationInputs inputs;
    inputs.tracking = false;
    inputs.periodMs = 0;
    Select(m_connection, inputs, {"RMC", "GGA"});
    SetInputs(inputs);
    m_sink.m_bTakeAtOnce = false;
    ASSERT_TRUE(m_engine.Start());
    std::shared_ptr<CSimulationOutbox> outbox = m_engine.Outbox();
    ASSERT_NE(outbox, nullptr);
    WaitUntil([&] { return outbox->WaitingLines() >= kOutboxLines; }, 30s);
    std::this_thread::sleep_for(100ms); // it would go on here if it did not wait
    EXPECT_EQ(outbox->WaitingLines(), kOutboxLines);
    EXPECT_EQ(m_sink.Notices(), 1);
    SimulationOutput first = outbox->Take();
    EXPECT_EQ(first.lines.size(), kOutboxLines);
    EXPECT_FALSE(first.status.empty());
    ASSERT_TRUE(first.step.has_value());
    // Taking lets the engine go on, and it tells the window again.
    WaitUntil([&] { return m_sink.Notices() >= 2; });
    EXPECT_EQ(m_sink.Notices(), 2);
    // A stop ends the wait.
    WaitUntil([&] { return outbox->WaitingLines() >= kOutboxLines; }, 30s);
    const auto before = std::chrono::steady_clock::now();
    m_engine.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
    SimulationOutput rest = outbox->Take();
    EXPECT_TRUE(rest.finished);
    EXPECT_LE(rest.lines.size(), kOutboxLines + 1);
    // Nothing was lost or reordered: RMC and GGA alternate throughout.
    rest.lines.insert(rest.lines.begin(), first.lines.begin(), first.lines.end());
    for (std::size_t i = 0; i < rest.lines.size(); ++i)
        ASSERT_EQ(KindOf(rest.lines[i]), i % 2 == 0 ? "RMC" : "GGA") << i;
}

} // namespace
