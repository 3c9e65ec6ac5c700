// Real runs read by gpsd: a simulation at a period of 200 ms sends on a TCP
// server connection and on a COM port (a socat pseudo-terminal pair), and
// every position gpsd reports lies on the simulated track, in order; a
// receiver that sends six kinds a second is reported moving along the great
// circle in every fix; and for every setting of the satellites dialog gpsd
// lists each satellite the GSV group lists once, as many as it says are in
// view, and the same ones in use as GSA.
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ComPort.h"
#include "Connection.h"
#include "GreatCircle.h"
#include "LoopbackSockets.h"
#include "NmeaSentence.h"
#include "RealPeers.h"
#include "SatelliteDopEntry.h"
#include "SimulationEngine.h"
#include "SimulationTestSupport.h"
#include "WaitUntil.h"
#include "WorkingDirectory.h"
#include "ChildProcess.h"
#include "support/GpsdWatch.h"
#include "support/LoopbackConnections.h"
#include "support/RecordingOwner.h"

using namespace std::chrono_literals;
using simulation_test::RecordingSink;

namespace {

// Runs the simulation on the connection until gpsd has reported `wanted`
// positions, and checks each lies within 1e-4 degrees of a simulated step,
// the steps in the order they were sent.
void ExpectGpsdFollowsTheTrack(CConnection& connection, GpsdWatch& gpsd, std::size_t wanted)
{
    connection.m_oSentences.m_bRmc = true;
    connection.m_oSentences.m_bGga = true;
    RecordingSink sink;
    SimulationInputs route = simulation_test::WorkedRoute();
    route.periodMs = 200;
    auto inputs = std::make_shared<CSimulationInputs>(route);
    CSimulationEngine engine(connection, inputs, sink.satellites, sink.routing, sink);
    ASSERT_TRUE(engine.Start());

    std::vector<std::pair<double, double>> reported;
    const auto end = std::chrono::steady_clock::now() + 40s;
    while (reported.size() < wanted && std::chrono::steady_clock::now() < end)
        if (auto position = gpsd.NextPosition(500))
            reported.push_back(*position);
    engine.Stop();
    ASSERT_GE(reported.size(), wanted) << "gpsd reported too few positions";

    const std::vector<SimulationStep> steps = sink.Steps();
    std::size_t last = 0;
    std::size_t distinct = 0;
    for (const auto& [lat, lon] : reported) {
        std::size_t found = steps.size();
        for (std::size_t i = last; i < steps.size() && found == steps.size(); ++i)
            if (std::fabs(steps[i].state.latitude - lat) < 1e-4 && std::fabs(steps[i].state.longitude - lon) < 1e-4)
                found = i;
        ASSERT_LT(found, steps.size()) << "gpsd reported " << lat << ", " << lon << " off the track";
        distinct += found != last || distinct == 0;
        last = found;
    }
    EXPECT_GE(distinct, wanted / 2) << "gpsd saw the receiver move";
}

// A connected TCP server connection on a free loopback port, its events
// handled as the main window would, with gpsd reading it and watching.
struct GpsdOnTcpServer {
    explicit GpsdOnTcpServer(const std::string& caption) : connection(caption), driver(connection, owner) {}
    ~GpsdOnTcpServer() { connection.StopServers(); }

    testing::AssertionResult Start()
    {
        const std::uint16_t port =
            loopback::OnFreePort([&](std::uint16_t p) { return StartTcpServer(connection, owner, p); });
        if (port == 0)
            return testing::AssertionFailure() << "the server did not start";
        connection.m_bConnected = true;
        if (!gpsd.Start("tcp://127.0.0.1:" + loopback::PortText(port)))
            return testing::AssertionFailure() << "gpsd did not start";
        if (!driver.PumpUntil([&] { return owner.CountEvents(SOCKET_EVENT_ESTABLISHED) >= 1; }, 10000))
            return testing::AssertionFailure() << "gpsd did not connect to the server";
        if (!gpsd.Watch())
            return testing::AssertionFailure() << "gpsd was not asked to watch";
        return testing::AssertionSuccess();
    }

    RecordingOwner owner;
    CConnection connection;
    ServerDriver driver;
    GpsdWatch gpsd;
};

} // namespace

TEST(SimulationWithGpsd, FollowsTheTrackSentByATcpServer)
{
    REQUIRE_PEER(GpsdWatch::Installed(), "gpsd or ncat");
    GpsdOnTcpServer server("Track");
    ASSERT_TRUE(server.Start());
    ExpectGpsdFollowsTheTrack(server.connection, server.gpsd, 10);
}

TEST(SimulationWithGpsd, FollowsTheTrackSentOnAComPort)
{
    REQUIRE_PEER(GpsdWatch::Installed(), "gpsd or ncat");
    REQUIRE_PEER(ProgramInstalled("socat"), "socat");
    WorkingDirectory dir;
    ChildProcess socat;
    ASSERT_TRUE(socat.Start({ChildProcess::Find("socat"), "pty,raw,echo=0,link=" + dir.File("COM5"),
                             "pty,raw,echo=0,link=" + dir.File("COM5peer")}));
    ASSERT_TRUE(WaitUntil([] { return std::filesystem::exists("COM5") && std::filesystem::exists("COM5peer"); }))
        << "socat made no pseudo-terminals";

    GpsdWatch gpsd;
    ASSERT_TRUE(gpsd.Start(dir.File("COM5peer")));
    ASSERT_TRUE(gpsd.Watch());

    CComPort port;
    ASSERT_EQ(port.OpenPort(5, 4800, 'N', 8, 1, EV_RXCHAR | EV_CTS, 2240), COMPORT_OK);
    ASSERT_TRUE(port.StartMonitoring());
    CConnection connection("Track");
    connection.SetComSettings(5, 4800, 8, 1.0, 'N');
    connection.m_pComPort = &port;
    connection.m_bConnected = true;
    ExpectGpsdFollowsTheTrack(connection, gpsd, 10);
    port.ClosePort();
}

TEST(SimulationWithGpsd, ReportsEveryFixMovingOnTheGreatCircle)
{
    REQUIRE_PEER(GpsdWatch::Installed(), "gpsd or ncat");
    GpsdOnTcpServer server("Course");
    ASSERT_TRUE(server.Start());

    // Paris to Berlin, where the great-circle bearing (58.2 to 66.7 degrees)
    // differs from the constant rhumb-line course (62.4) by up to 4 degrees,
    // at the speed of an airliner; a receiver's usual kinds spread over each
    // second.
    SentenceSelection& kinds = server.connection.m_oSentences;
    kinds.m_bRmc = kinds.m_bVtg = kinds.m_bZda = kinds.m_bGga = kinds.m_bGll = kinds.m_bHdt = true;
    SimulationInputs route;
    route.startLatitude = 48.8566;
    route.startLongitude = 2.3522;
    route.endLatitude = 52.52;
    route.endLongitude = 13.405;
    route.speedMph = 600.0;
    route.knotsText = "521.39";
    route.periodMs = 1000;
    RecordingSink sink;
    CSimulationEngine engine(server.connection, std::make_shared<CSimulationInputs>(route), sink.satellites,
                             sink.routing, sink);
    ASSERT_TRUE(engine.Start());

    std::vector<std::string> fixes;
    const auto end = std::chrono::steady_clock::now() + 40s;
    while (fixes.size() < 8 && std::chrono::steady_clock::now() < end)
        if (auto report = server.gpsd.NextReport("TPV", 500); report && JsonNumber(*report, "lat"))
            fixes.push_back(*report);
    engine.Stop();
    ASSERT_GE(fixes.size(), 8u) << "gpsd reported too few fixes";

    for (const std::string& fix : fixes) {
        const double lat = JsonNumber(fix, "lat").value_or(0.0);
        const double lon = JsonNumber(fix, "lon").value_or(0.0);
        const std::optional<double> speed = JsonNumber(fix, "speed");
        const std::optional<double> track = JsonNumber(fix, "track");
        EXPECT_TRUE(speed && *speed > 0.0) << "a fix without motion: " << fix;
        EXPECT_NEAR(track.value_or(-1.0), InitialBearing(lon, lat, route.endLongitude, route.endLatitude), 0.1)
            << fix;
    }
}

namespace {

// A setting of the satellites dialog: its first rows checked, the fix choice
// and "Automatic".
struct SatellitesSetting {
    const char* name;
    int rows;
    FixChoice fix;
    bool automatic;
};

// The satellite numbers of a SKY report, in its order.
std::vector<int> SkyPrns(const std::string& report)
{
    std::vector<int> prns;
    for (std::size_t at = report.find("\"PRN\":"); at != std::string::npos; at = report.find("\"PRN\":", at + 1))
        prns.push_back(static_cast<int>(JsonNumber(report.substr(at), "PRN").value_or(-1)));
    return prns;
}

// The satellites the last GSV group lists, and how many it says are in
// view (-1 when none was sent).
void ReadLastGsvGroup(const std::vector<std::string>& lines, std::vector<int>& prns, int& inView)
{
    inView = -1;
    for (const std::string& line : lines) {
        if (line.rfind("$GPGSV,", 0) != 0)
            continue;
        const CNmeaSentence sentence(line);
        if (sentence.ReadInt(2) == 1)
            prns.clear();
        inView = sentence.ReadInt(3);
        for (int field = 4; field + 3 <= sentence.CountFields(); field += 4)
            prns.push_back(sentence.ReadInt(field));
    }
}

void PrintTo(const SatellitesSetting& setting, std::ostream* out)
{
    *out << setting.name;
}

class SatellitesWithGpsd : public ::testing::TestWithParam<SatellitesSetting> {};

} // namespace

TEST_P(SatellitesWithGpsd, ListsEachSatelliteOnceAndAsManyAsGsvSaysAreInView)
{
    REQUIRE_PEER(GpsdWatch::Installed(), "gpsd or ncat");
    const SatellitesSetting& setting = GetParam();
    GpsdOnTcpServer server("Sky");
    ASSERT_TRUE(server.Start());

    RecordingSink sink;
    std::array<bool, kSatelliteRows> checked{};
    for (int r = 0; r < setting.rows; ++r)
        checked[r] = true;
    int inUse = 0;
    sink.satellites.Update([&](SatelliteDopSettings& settings) {
        ApplySatelliteRows(settings, DefaultSatelliteRows(checked), setting.fix);
        settings.m_bAutomatic = setting.automatic;
        inUse = settings.GsvSatellites().m_nCount;
    });
    server.connection.m_oSentences.m_bRmc = true;
    server.connection.m_oSentences.m_bGga = true;
    SimulationInputs inputs = simulation_test::WorkedRoute();
    inputs.tracking = false;
    inputs.periodMs = 100;
    inputs.gsv = inputs.gsa = true;
    CSimulationEngine engine(server.connection, std::make_shared<CSimulationInputs>(inputs), sink.satellites,
                             sink.routing, sink);
    ASSERT_TRUE(engine.Start());

    // Three sky reports that list satellites, or, with none in view, ten
    // fixes, by which several GSV groups have gone out.
    std::vector<std::string> skies;
    int fixes = 0;
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end && (inUse == 0 ? fixes < 10 : skies.size() < 3))
        if (const std::optional<std::string> report = server.gpsd.NextLine(500)) {
            if (report->find("\"class\":\"SKY\"") != std::string::npos && !SkyPrns(*report).empty())
                skies.push_back(*report);
            else if (report->find("\"class\":\"TPV\"") != std::string::npos)
                ++fixes;
        }
    engine.Stop();

    // What the GSV groups sent.
    std::vector<int> listed;
    int inView = -1;
    ReadLastGsvGroup(sink.Lines(), listed, inView);
    ASSERT_GE(inView, 0) << "no GSV was sent";
    ASSERT_EQ(static_cast<int>(listed.size()), inView) << "the group lists as many as it says are in view";
    ASSERT_EQ(inView, inUse);

    if (inView == 0) {
        EXPECT_GE(fixes, 10) << "gpsd reported too few fixes";
        EXPECT_TRUE(skies.empty()) << "gpsd listed satellites none of which is in view: " << skies.front();
        return;
    }
    ASSERT_EQ(skies.size(), 3u) << "gpsd reported too few skies";
    bool inUseReported = false;
    for (const std::string& sky : skies) {
        const std::vector<int> prns = SkyPrns(sky);
        EXPECT_EQ(std::set<int>(prns.begin(), prns.end()).size(), prns.size()) << "a satellite twice: " << sky;
        EXPECT_EQ(std::set<int>(prns.begin(), prns.end()), std::set<int>(listed.begin(), listed.end())) << sky;
        EXPECT_EQ(JsonNumber(sky, "nSat").value_or(-1), inView) << sky;
        const double used = JsonNumber(sky, "uSat").value_or(0);
        EXPECT_LE(used, inView) << "more in use than in view: " << sky;
        inUseReported = inUseReported || used == inView;
    }
    EXPECT_TRUE(inUseReported) << "gpsd never took every satellite in view as in use";
}

INSTANTIATE_TEST_SUITE_P(
    EverySetting, SatellitesWithGpsd,
    testing::Values(SatellitesSetting{"None2D", 0, FixChoice::TwoD, false},
                    SatellitesSetting{"None3D", 0, FixChoice::ThreeD, false},
                    SatellitesSetting{"NoneNotDefined", 0, FixChoice::NotDefined, false},
                    SatellitesSetting{"Three2D", 3, FixChoice::TwoD, false},
                    SatellitesSetting{"Three3D", 3, FixChoice::ThreeD, false},
                    SatellitesSetting{"ThreeNotDefinedAutomatic", 3, FixChoice::NotDefined, true},
                    SatellitesSetting{"Four2D", 4, FixChoice::TwoD, false},
                    SatellitesSetting{"Four3DAutomatic", 4, FixChoice::ThreeD, true},
                    SatellitesSetting{"FourNotDefined", 4, FixChoice::NotDefined, false},
                    SatellitesSetting{"Nine2DAutomatic", 9, FixChoice::TwoD, true},
                    SatellitesSetting{"Nine3D", 9, FixChoice::ThreeD, false},
                    SatellitesSetting{"NineNotDefined", 9, FixChoice::NotDefined, false},
                    SatellitesSetting{"Twelve2D", 12, FixChoice::TwoD, false},
                    SatellitesSetting{"Twelve3D", 12, FixChoice::ThreeD, false},
                    SatellitesSetting{"TwelveNotDefined", 12, FixChoice::NotDefined, false},
                    SatellitesSetting{"TwelveNotDefinedAutomatic", 12, FixChoice::NotDefined, true}),
    [](const testing::TestParamInfo<SatellitesSetting>& info) { return std::string(info.param.name); });
