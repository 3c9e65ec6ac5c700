// Real runs read by gpsd: a simulation at a period of 200 ms sends on a TCP
// server connection and on a COM port (a socat pseudo-terminal pair), and
// every position gpsd reports lies on the simulated track, in order; and a
// receiver that sends six kinds a second is reported moving along the great
// circle in every fix.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ComPort.h"
#include "Connection.h"
#include "GreatCircle.h"
#include "LoopbackSockets.h"
#include "RealPeers.h"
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
