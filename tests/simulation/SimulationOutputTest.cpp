// What a simulation produces besides its sentences and where its lines go:
// the status text and HttpRecord of the worked route's first cycle, byte for
// byte; sending on a real TCP connection and to the multiplexer; the
// Bluetooth position line and the HTTP record, once for a whole GSV group;
// the logs, each GSV message in them; sentences that parse back across the
// date line and over a pole; and how quickly a real run stops.
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ClientConnect.h"
#include "Connection.h"
#include "ConnectionManager.h"
#include "FileContents.h"
#include "HttpClient.h"
#include "LoopbackSockets.h"
#include "NmeaFixSentences.h"
#include "NmeaParser.h"
#include "SatelliteDopEntry.h"
#include "SimulationEngine.h"
#include "SimulationRecords.h"
#include "SimulationTestSupport.h"
#include "TempDir.h"
#include "TextFormat.h"
#include "WaitUntil.h"
#include "support/LocalHttpServer.h"
#include "support/LoopbackConnections.h"
#include "support/RecordingOwner.h"

using namespace std::chrono_literals;
using loopback::Peer;
using simulation_test::FakeClock;
using simulation_test::RecordingSink;
using simulation_test::WorkedRoute;

namespace {

// The worked route's first cycle at 02/29/2024 23:59:58 UTC: 10N 20E to
// 10N 30E at 1500 mph (1303.46 knots), one second travelled; the course is
// the great-circle bearing from there to the end.
const char kCycleOneStatus[] =
    "02/29/2024 23:59:58|10\xBA 0' 0\" N|20\xBA 0' 22\" E|1303.46 knots|0.416667 miles|89.130678|1.000621 E|"
    "89.129615|680.452255|10\xBA 0' 0\" N|20\xBA 0' 0\" E|10\xBA 0' 0\" N|30\xBA 0' 0\" E|10\xBA 2' 14\" N|"
    "25\xBA 0' 0\" E";
const char kCycleOneRecord[] = "02/29/2024 23:59:58|10.000091544549|20.006122438617|1303.46|0.416667|89.130678|"
                               "1.000621|89.129615|680.452255|10.000000000000|20.000000000000|10.000000000000|"
                               "30.000000000000|10.037423045911|25.000000000000";

void SelectOnly(CConnection& connection, bool rmc, bool gga, bool hdt)
{
    SentenceSelection& s = connection.m_oSentences;
    s.m_bRmc = rmc;
    s.m_bGga = gga;
    s.m_bHdt = hdt;
    s.m_bVtg = s.m_bZda = s.m_bGll = false;
}

// Runs an engine until it ends by itself or a hook stops it.
void RunThrough(CSimulationEngine& engine)
{
    ASSERT_TRUE(engine.Start());
    ASSERT_TRUE(WaitUntil([&] { return !engine.IsRunning(); }, std::chrono::seconds(60)));
    engine.Stop();
}

using TcpClient = LoopbackTcpClient;

// The first nine rows of the satellites dialog with "Not Defined": a GSV
// group of three messages.
void NineSatellites(CSharedSatelliteDop& satellites)
{
    satellites.Update([](SatelliteDopSettings& settings) {
        std::array<bool, kSatelliteRows> rows{};
        for (int r = 0; r < 9; ++r)
            rows[r] = true;
        ApplySatelliteRows(settings, DefaultSatelliteRows(rows), FixChoice::NotDefined);
    });
}

// A connected HTTP connection to a local server of the test, which the
// proxy settings of the environment leave alone.
struct HttpConnection {
    HttpConnection()
    {
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        connection.m_nType = CONN_HTTP;
        connection.m_pHttpClient = &client;
        connection.SetHttpServer("127.0.0.1:" + std::to_string(server.Port()));
        connection.SetHttpOwner(&owner);
        connection.m_bConnected = true;
    }

    LocalHttpServer server;
    RecordingOwner owner;
    CHttpClient client;
    CConnection connection{"Web"};
};

} // namespace

TEST(SimulationOutput, TheFirstCycleStatusAndHttpRecordAreExact)
{
    HttpConnection http;
    ASSERT_TRUE(http.server.IsRunning());
    LocalHttpServer& server = http.server;
    CConnection& connection = http.connection;
    SelectOnly(connection, true, false, false);

    FakeClock clock;
    RecordingSink sink;
    auto inputs = std::make_shared<CSimulationInputs>(WorkedRoute());
    CSimulationEngine engine(connection, inputs, sink.satellites, sink.routing, sink, clock);
    clock.onSleep = [&] { engine.RequestStop(); }; // after the first sentence
    RunThrough(engine);

    ASSERT_EQ(sink.Status().size(), 1u);
    EXPECT_EQ(sink.Status()[0], kCycleOneStatus);
    ASSERT_EQ(sink.Steps().size(), 1u);
    EXPECT_EQ(BuildHttpRecord(sink.Steps()[0].state, inputs->Get(), simulation_test::kLeapDayEvening), kCycleOneRecord);

    // The HTTP connection forwarded the sentence with that record.
    ASSERT_TRUE(connection.WaitHttpIdle(20000));
    const std::vector<ReceivedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine,
              "GET /mypage.php?" + CConnection::BuildHttpQuery(kCycleOneRecord) + " HTTP/1.0");
}

TEST(SimulationOutput, LinesGoToTheConnectionAndToTheMultiplexerAsAsked)
{
    const struct {
        const char* name;
        bool connected, sendToThis, muxSource, muxRunning;
        bool sent, multiplexed;
    } cases[] = {
        {"sent", true, true, false, false, true, false},
        {"sent and multiplexed", true, true, true, true, true, true},
        {"multiplexer stopped", true, true, true, false, true, false},
        {"not a multiplexer source", true, true, false, true, true, false},
        {"not connected", false, true, true, true, false, false},
        {"not sent to this connection", true, false, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TcpClient tcp;
        ASSERT_TRUE(tcp.server.IsOpen());
        tcp.connection.m_bConnected = c.connected;
        tcp.connection.m_bMuxSource = c.muxSource;
        SelectOnly(tcp.connection, true, true, false);
        SimulationInputs route = WorkedRoute();
        route.sendToConnection = c.sendToThis;
        route.endLongitude = 20.0275; // four cycles
        FakeClock clock;
        RecordingSink sink;
        sink.routing.Set(RoutingDirection::Multiplex, c.muxRunning);
        auto inputs = std::make_shared<CSimulationInputs>(route);
        CSimulationEngine engine(tcp.connection, inputs, sink.satellites, sink.routing, sink, clock);
        RunThrough(engine);

        const std::vector<std::string> lines = sink.Lines();
        ASSERT_EQ(lines.size(), 8u) << "every line is shown, whatever is sent";
        std::string all;
        for (const std::string& line : lines)
            all += line;
        EXPECT_EQ(tcp.server.ReceiveBytes(c.sent ? all.size() : 1, c.sent ? 5000 : 200), c.sent ? all : "");
        EXPECT_EQ(sink.Multiplexed(), c.multiplexed ? lines : std::vector<std::string>{});
    }
}

TEST(SimulationOutput, APhoneThatTakesPositionsGetsOneLinePerKind)
{
    CConnection connection("Phone");
    connection.m_nType = CONN_ANDROID;
    connection.m_bAndroidNmea = false;
    SelectOnly(connection, true, true, true);
    SimulationInputs route = WorkedRoute();
    route.endLongitude = 20.015; // two cycles
    route.altitude = 12.5;
    route.gsv = true; // a group of three messages, one kind
    FakeClock clock;
    RecordingSink sink;
    NineSatellites(sink.satellites);
    auto inputs = std::make_shared<CSimulationInputs>(route);
    {
        CSimulationEngine engine(connection, inputs, sink.satellites, sink.routing, sink, clock);
        RunThrough(engine);
    }
    const std::vector<SimulationStep> steps = sink.Steps();
    ASSERT_EQ(steps.size(), 2u);
    std::vector<std::string> expected;
    for (const SimulationStep& step : steps)
        for (int kind = 0; kind < 4; ++kind)
            expected.push_back(StringFormat("lat=%4.12lf,lon=%4.12lf,alt=12.500000000000", step.state.latitude,
                                            step.state.longitude));
    EXPECT_EQ(sink.Lines(), expected);

    // A phone that takes sentences gets the sentences, each GSV message too.
    connection.m_bAndroidNmea = true;
    RecordingSink nmeaSink;
    FakeClock nmeaClock;
    NineSatellites(nmeaSink.satellites);
    CSimulationEngine engine(connection, inputs, nmeaSink.satellites, nmeaSink.routing, nmeaSink, nmeaClock);
    RunThrough(engine);
    ASSERT_EQ(nmeaSink.Lines().size(), 12u);
    EXPECT_EQ(nmeaSink.Lines()[0].substr(0, 7), "$GPRMC,");
    EXPECT_EQ(nmeaSink.Lines()[4].substr(0, 14), "$GPGSV,3,3,09,");
}

TEST(SimulationOutput, AnHttpConnectionGetsEveryGsvMessageOrOneRecordForTheGroup)
{
    for (const bool nmea : {true, false}) {
        SCOPED_TRACE(nmea ? "sentences" : "records");
        HttpConnection http;
        ASSERT_TRUE(http.server.IsRunning());
        LocalHttpServer& server = http.server;
        CConnection& connection = http.connection;
        connection.m_bHttpNmea = nmea;
        SelectOnly(connection, false, false, false);
        SimulationInputs route = WorkedRoute();
        route.gsv = true;
        FakeClock clock;
        RecordingSink sink;
        NineSatellites(sink.satellites);
        CSimulationEngine engine(connection, std::make_shared<CSimulationInputs>(route), sink.satellites,
                                 sink.routing, sink, clock);
        clock.onSleep = [&] { engine.RequestStop(); }; // after the first group
        RunThrough(engine);

        ASSERT_EQ(sink.Lines().size(), 3u);
        ASSERT_TRUE(connection.WaitHttpIdle(20000));
        const std::vector<ReceivedRequest> requests = server.Requests();
        ASSERT_EQ(requests.size(), nmea ? 3u : 1u);
        for (std::size_t i = 0; i < requests.size(); ++i) {
            const std::string wanted = nmea ? "?NMEA=$GPGSV,3," + std::to_string(i + 1) + ",09," : "?date=";
            EXPECT_NE(requests[i].requestLine.find(wanted), std::string::npos) << requests[i].requestLine;
        }
    }
}

TEST(SimulationOutput, EveryLineIsLoggedAndDescribed)
{
    TempDir dir;
    CConnection connection("Logged");
    connection.SetLogPaths(dir.File("raw.txt"), dir.File("parsed.txt"), "");
    connection.m_bLogRaw = true;
    connection.m_bLogParsed = true;
    SelectOnly(connection, true, true, false);
    SimulationInputs route = WorkedRoute();
    route.endLongitude = 20.01;
    route.gsv = true;
    FakeClock clock;
    RecordingSink sink;
    NineSatellites(sink.satellites);
    auto inputs = std::make_shared<CSimulationInputs>(route);
    CSimulationEngine engine(connection, inputs, sink.satellites, sink.routing, sink, clock);
    RunThrough(engine);

    std::string all;
    for (const std::string& line : sink.Lines())
        all += line;
    ASSERT_EQ(sink.Lines().size(), 5u) << "RMC, GGA and each of three GSV messages";
    EXPECT_EQ(ReadFile(dir.File("raw.txt")), all);
    const std::string parsed = ReadFile(dir.File("parsed.txt"));
    EXPECT_NE(parsed.find("knots, track made good 90.000000 degrees true."), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("Satellite No:9 "), std::string::npos) << parsed;
    EXPECT_EQ(parsed.find("Could not parse"), std::string::npos) << parsed;
}

TEST(SimulationOutput, SentencesParseBackAcrossTheDateLineAndOverAPole)
{
    const struct {
        const char* name;
        double startLat, startLon, endLat, endLon, speed;
    } routes[] = {
        {"eastwards across the date line", 10, 179, 10, -179, 3600},
        {"westwards across the date line", -45, -179.5, -44, 179.5, 3000},
        {"over the north pole", 80, 0, 80, 180, 20000},
        {"over the south pole", -85, -90, -85, 90, 6000},
        {"from the north pole", 90, 0, 80, 45, 3000},
    };
    for (const auto& r : routes) {
        SCOPED_TRACE(r.name);
        CConnection connection("Pole");
        connection.m_oSentences.m_bRmc = connection.m_oSentences.m_bVtg = connection.m_oSentences.m_bZda = true;
        connection.m_oSentences.m_bGga = connection.m_oSentences.m_bGll = connection.m_oSentences.m_bHdt = true;
        SimulationInputs route;
        route.startLatitude = r.startLat;
        route.startLongitude = r.startLon;
        route.endLatitude = r.endLat;
        route.endLongitude = r.endLon;
        route.speedMph = r.speed;
        route.gsv = route.gsa = true;
        route.periodMs = 0;
        FakeClock clock;
        RecordingSink sink;
        CNmeaParser parser;
        int checked = 0;
        bool crossed = false;
        double lastLongitude = r.startLon;
        sink.onLine = [&](const std::string& line) {
            const SimulationState state = sink.LastStep().state;
            ASSERT_TRUE(std::isfinite(state.latitude) && std::isfinite(state.longitude));
            ASSERT_GE(state.longitude, -180.0);
            ASSERT_LT(state.longitude, 180.0);
            crossed = crossed || std::fabs(state.longitude - lastLongitude) > 90.0;
            lastLongitude = state.longitude;
            parser.SetSentence(line);
            ASSERT_EQ(parser.Parse(), 1) << line << parser.GetError();
            ASSERT_EQ(line.find("nan"), std::string::npos) << line;
            ASSERT_EQ(line.find("inf"), std::string::npos) << line;
            const CNmeaPosition* position = nullptr;
            if (parser.GetLastMnemonic() == "RMC")
                position = &parser.Find<CNmeaRMC>("RMC")->m_oPosition;
            else if (parser.GetLastMnemonic() == "GGA")
                position = &parser.Find<CNmeaGGA>("GGA")->m_oPosition;
            else if (parser.GetLastMnemonic() == "GLL")
                position = &parser.Find<CNmeaGLL>("GLL")->m_oPosition;
            if (!position)
                return;
            double lat = position->m_oLatitude.m_dValue.DecimalDegrees();
            double lon = position->m_oLongitude.m_dValue.DecimalDegrees();
            if (position->m_oLatitude.m_nHemisphere == 2)
                lat = -lat;
            if (position->m_oLongitude.m_nHemisphere == 2)
                lon = -lon;
            ASSERT_NEAR(lat, state.latitude, 1e-4) << line;
            ASSERT_LT(std::fabs(std::remainder(lon - state.longitude, 360.0)), 1e-4) << line;
            ++checked;
        };
        auto inputs = std::make_shared<CSimulationInputs>(route);
        CSimulationEngine engine(connection, inputs, sink.satellites, sink.routing, sink, clock);
        RunThrough(engine);
        EXPECT_GT(sink.Steps().size(), 20u);
        EXPECT_EQ(checked, static_cast<int>(sink.Steps().size()) * 3);
        if (std::string(r.name).find("date line") != std::string::npos ||
            std::string(r.name).find("over the") != std::string::npos) {
            EXPECT_TRUE(crossed) << "the route crossed the date line or a pole";
        }
    }
}

TEST(SimulationOutput, AStopEndsARealRunPromptly)
{
    // The real clock and sleep: a run at a period of a minute is stopped in
    // the middle of its pause.
    TcpClient tcp;
    ASSERT_TRUE(tcp.server.IsOpen());
    SelectOnly(tcp.connection, true, false, false);
    SimulationInputs route = WorkedRoute();
    route.tracking = false;
    route.periodMs = 60000;
    RecordingSink sink;
    auto inputs = std::make_shared<CSimulationInputs>(route);
    CSimulationEngine engine(tcp.connection, inputs, sink.satellites, sink.routing, sink);
    ASSERT_TRUE(engine.Start());
    const std::string first = tcp.server.ReceiveBytes(10, 5000);
    ASSERT_EQ(first.substr(0, 7), "$GPRMC,");
    std::this_thread::sleep_for(200ms);
    const auto before = std::chrono::steady_clock::now();
    engine.Stop();
    const auto took = std::chrono::steady_clock::now() - before;
    std::cout << "Stop took " << std::chrono::duration<double, std::milli>(took).count() << " ms\n";
    EXPECT_LT(took, 10s);
    EXPECT_FALSE(engine.IsRunning());
    EXPECT_TRUE(sink.Finished());
}

TEST(SimulationOutput, TheConnectionManagerStopsTheSimulationBeforeItsTransport)
{
    struct IdleGui : IGuiDispatcher {
        void Post(std::function<void()>) override {}
    } gui;
    CConnectionManager manager(gui);
    Peer listener = Peer::Listen();
    auto record = std::make_unique<CConnection>("Sim");
    record->m_nType = CONN_TCP_CLIENT;
    record->SetServerIp("127.0.0.1");
    record->SetPortText(loopback::PortText(listener.LocalPort()));
    record->m_sCaption = MakeConnectionCaption(*record);
    ConnectionTransports transports = manager.MakeTransports(*record);
    CConnection* connection = manager.Add(std::move(record), std::move(transports));
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(loopback::ConnectClient(*connection->m_pSocket, "127.0.0.1", connection->m_sPort, SOCK_STREAM));
    connection->m_bConnected = true;
    Peer far = listener.Accept();
    ASSERT_TRUE(far.IsOpen());
    SelectOnly(*connection, true, true, false);

    SimulationInputs route = WorkedRoute();
    route.tracking = false;
    route.periodMs = 10;
    RecordingSink sink;
    auto inputs = std::make_shared<CSimulationInputs>(route);
    CSimulationEngine engine(*connection, inputs, sink.satellites, sink.routing, sink);
    manager.AttachSender(*connection, engine);
    ASSERT_TRUE(engine.Start());
    std::string received = far.ReceiveBytes(1000);
    ASSERT_GE(received.size(), 1000u);

    ASSERT_TRUE(manager.Remove(connection));
    EXPECT_FALSE(engine.IsRunning());
    EXPECT_TRUE(sink.Finished());
    bool closed = false;
    for (int i = 0; i < 100 && !closed; ++i)
        received += far.Receive(2000, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(received.substr(received.size() - 2), "\r\n") << "the last line went out whole";
}
