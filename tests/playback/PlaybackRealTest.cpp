// Real receiver logs played on a real TCP server connection: read by gpsd,
// whose fixes are the logs' RMC positions, in order, none lost, and by a
// plain client that gets every line the filter passes byte for byte;
// re-stamped with the real clock, and read by gpsd as one fix for each
// recorded fix; and stopped in the middle of a pause.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "Connection.h"
#include "FileContents.h"
#include "LogLines.h"
#include "LogPlaybackThread.h"
#include "NmeaParser.h"
#include "NmeaSentence.h"
#include "PlaybackTestSupport.h"
#include "SimulatedSentences.h"
#include "RealPeers.h"
#include "SimulationTestSupport.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "support/GpsdWatch.h"
#include "support/LoopbackConnections.h"
#include "support/RecordingOwner.h"

using namespace std::chrono_literals;
using loopback::Peer;
using playback_test::RecordingSink;
using playback_test::ReceiverLog;

namespace {

// A TCP server connection on a free loopback port, its events handled as
// the main window would.
struct TcpServer {
    TcpServer()
    {
        port = loopback::OnFreePort([&](std::uint16_t p) { return StartTcpServer(connection, owner, p); });
        started = port != 0;
        connection.m_bConnected = true;
    }
    ~TcpServer() { connection.StopServers(); }
    // Waits until the server has taken its nth client.
    bool HasClients(int count)
    {
        return driver.PumpUntil([&] { return driver.Handled(SOCKET_EVENT_ESTABLISHED) >= count; }, 10000);
    }

    RecordingOwner owner;
    CConnection connection{"Replay"};
    ServerDriver driver{connection, owner};
    std::uint16_t port = 0;
    bool started = false;
};

// gpsd started on the server as its first client, with its watch on and
// nothing to report yet.
::testing::AssertionResult WatchesTheServer(GpsdWatch& gpsd, TcpServer& server)
{
    if (!server.started)
        return ::testing::AssertionFailure() << "the server did not start";
    if (!gpsd.Start("tcp://127.0.0.1:" + loopback::PortText(server.port)))
        return ::testing::AssertionFailure() << "gpsd did not start";
    if (!server.HasClients(1))
        return ::testing::AssertionFailure() << "gpsd did not connect to the server";
    if (!gpsd.Watch())
        return ::testing::AssertionFailure() << "gpsd did not turn its watch on";
    if (gpsd.NextPosition(1000))
        return ::testing::AssertionFailure() << "gpsd reported a position before anything was played";
    return ::testing::AssertionSuccess();
}

// The lines of the log the filter passes, each with CR LF.
std::vector<std::string> Passed(const std::string& path, const CConnection& connection, bool gsa, bool gsv)
{
    std::vector<std::string> lines;
    for (const std::string& line : playback_test::SplitLines(ReadFile(path)))
        if (AcceptSentence(LogSentenceKindOf(line), connection.m_oSentences, gsa, gsv))
            lines.push_back(line + "\r\n");
    return lines;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line;
    return all;
}

void SelectAll(CConnection& connection)
{
    SentenceSelection& s = connection.m_oSentences;
    s.m_bRmc = s.m_bHdt = s.m_bGll = s.m_bGga = s.m_bVtg = s.m_bZda = true;
}

void WaitForEnd(CLogPlaybackThread& playback, std::chrono::seconds limit)
{
    EXPECT_TRUE(WaitUntil([&] { return !playback.IsRunning(); }, limit)) << "the playback did not end";
    playback.Stop();
}

// The real clocks, but every pause lasts 30 s longer: a stop that did not
// wake the playback from its pause would wait far beyond any bound, and
// still end, so that the test fails rather than hangs.
class LongPauses final : public ISimulationClock {
public:
    TimePoint Now() const override { return SystemSimulationClock().Now(); }
    UtcTime UtcTimeAt(TimePoint moment) const override { return SystemSimulationClock().UtcTimeAt(moment); }
    bool SleepUntil(TimePoint deadline, CWorkerThread& worker) override
    {
        m_paused = true;
        return SystemSimulationClock().SleepUntil(deadline + std::chrono::seconds(30), worker);
    }
    // The playback has begun a pause.
    bool Paused() const { return m_paused; }

private:
    std::atomic<bool> m_paused{false};
};

} // namespace

TEST(PlaybackWithGpsd, ReportsTheRmcFixesOfRealLogsInOrder)
{
    REQUIRE_PEER(GpsdWatch::Installed(), "gpsd or ncat");
    for (const char* name : {"et-332.log", "bu353s4.log", "mt3339.log"}) {
        SCOPED_TRACE(name);
        TcpServer server;
        GpsdWatch gpsd;
        ASSERT_TRUE(WatchesTheServer(gpsd, server));
        Peer reader = Peer::Tcp(server.port);
        ASSERT_TRUE(reader.IsOpen());
        ASSERT_TRUE(server.HasClients(2));

        // Only RMC lines, so that every fix gpsd reports is one of them.
        server.connection.m_oSentences.m_bRmc = true;
        std::vector<std::pair<double, double>> fixes;
        for (const std::string& line : Passed(ReceiverLog(name), server.connection, false, false)) {
            GeoPoint fix;
            if (RmcToDecimalLatLon(line, fix))
                fixes.emplace_back(fix.latitude, fix.longitude);
        }
        ASSERT_GE(fixes.size(), 10u);

        auto inputs = std::make_shared<CPlaybackInputs>();
        inputs->Update([&](PlaybackInputs& in) {
            in.filePath = ReceiverLog(name);
            in.rate = 11;
            in.gsa = in.gsv = false;
        });
        RecordingSink sink;
        CLogPlaybackThread playback(server.connection, inputs, sink.routing, sink);
        ASSERT_TRUE(playback.Start());
        WaitForEnd(playback, 30s);

        const std::string expected = Joined(Passed(ReceiverLog(name), server.connection, false, false));
        EXPECT_EQ(sink.Joined(), expected);
        EXPECT_EQ(reader.ReceiveBytes(expected.size()), expected) << "the client gets every line byte for byte";

        std::vector<std::pair<double, double>> reported;
        while (reported.size() < fixes.size())
            if (auto position = gpsd.NextPosition(3000))
                reported.push_back(*position);
            else
                break;
        ASSERT_EQ(reported.size(), fixes.size()) << "gpsd reported every fix";
        for (std::size_t i = 0; i < fixes.size(); ++i) {
            EXPECT_NEAR(reported[i].first, fixes[i].first, 1e-6) << i;
            EXPECT_NEAR(reported[i].second, fixes[i].second, 1e-6) << i;
        }
    }
}

namespace {

// The distinct times of gpsdecode's TPV reports of a text, in order: a
// time that does not come after the one before is reported as a failure.
std::vector<std::string> GpsdecodeTimes(const std::string& text)
{
    TempDir dir;
    const std::string path = dir.File("played.nmea");
    WriteFile(path, text);
    ChildProcess decoder;
    if (!decoder.Start({"sh", "-c", "exec gpsdecode < '" + path + "'"})) {
        ADD_FAILURE() << "gpsdecode did not start";
        return {};
    }
    std::vector<std::string> times;
    std::string line;
    // gpsdecode ends at the end of its input; it has 10 s for a small log.
    while (decoder.ReadLine(line, 10000)) {
        const std::size_t at = line.find("\"time\":\"");
        if (line.find("\"class\":\"TPV\"") == std::string::npos || at == std::string::npos)
            continue;
        const std::string time = line.substr(at + 8, line.find('"', at + 8) - at - 8);
        if (!times.empty() && time == times.back())
            continue;
        EXPECT_TRUE(times.empty() || times.back() < time) << time << " after " << times.back();
        times.push_back(time);
    }
    return times;
}

// The distinct times the recording's GGA, GLL, RMC and ZDA lines carry, the
// zeros that end a fraction left out.
std::size_t RecordedTimes(const std::vector<std::string>& lines)
{
    std::set<std::string> times;
    for (const std::string& line : lines) {
        const LogSentenceKind kind = LogSentenceKindOf(line);
        if (kind != LOG_KIND_GGA && kind != LOG_KIND_GLL && kind != LOG_KIND_RMC && kind != LOG_KIND_ZDA)
            continue;
        std::string time(CNmeaSentence(line).FieldView(kind == LOG_KIND_GLL ? 5 : 1));
        if (time.find('.') != std::string::npos) {
            while (time.back() == '0')
                time.pop_back();
            if (time.back() == '.')
                time.pop_back();
        }
        if (!time.empty())
            times.insert(time);
    }
    return times.size();
}

// A log played with every kind on a TCP server that gpsd reads.
class GpsdPlayback {
public:
    GpsdPlayback(const std::string& path, int rate, bool realTime, ISimulationClock& clock)
        : m_inputs(std::make_shared<CPlaybackInputs>()),
          m_playback(m_server.connection, m_inputs, m_sink.routing, m_sink, clock)
    {
        SelectAll(m_server.connection);
        m_inputs->Update([&](PlaybackInputs& in) {
            in.filePath = path;
            in.rate = rate;
            in.realTime = realTime;
        });
    }
    ::testing::AssertionResult Start()
    {
        const ::testing::AssertionResult watching = WatchesTheServer(m_gpsd, m_server);
        if (!watching)
            return watching;
        if (!m_playback.Start())
            return ::testing::AssertionFailure() << "the playback did not start";
        return ::testing::AssertionSuccess();
    }
    void WaitForEnd() { ::WaitForEnd(m_playback, 30s); }
    // The distinct times of gpsd's reports, in order (a time that does not
    // come after the one before is a failure), and the last position
    // reported with each; at most limit times are read.
    void ReadReports(std::size_t limit)
    {
        while (times.size() <= limit) {
            const std::optional<std::string> tpv = m_gpsd.NextReport("TPV", 3000);
            if (!tpv)
                break;
            const std::size_t at = tpv->find("\"time\":\"");
            if (at == std::string::npos)
                continue;
            const std::string time = tpv->substr(at + 8, tpv->find('"', at + 8) - at - 8);
            if (times.empty() || times.back() != time) {
                EXPECT_TRUE(times.empty() || times.back() < time) << time << " after " << times.back();
                times.push_back(time);
                positions.emplace_back();
            }
            const std::optional<double> lat = JsonNumber(*tpv, "lat");
            const std::optional<double> lon = JsonNumber(*tpv, "lon");
            if (lat && lon)
                positions.back() = {*lat, *lon};
        }
    }
    const CConnection& Connection() const { return m_server.connection; }
    std::string Played() const { return m_sink.Joined(); }

    std::vector<std::string> times;
    std::vector<std::pair<double, double>> positions;

private:
    TcpServer m_server;
    GpsdWatch m_gpsd;
    RecordingSink m_sink;
    std::shared_ptr<CPlaybackInputs> m_inputs;
    CLogPlaybackThread m_playback;
};

struct RealTimeCase {
    const char* log;
    int rate;
    bool realClock;
};

class RealTimeWithReaders : public ::testing::TestWithParam<RealTimeCase> {};

} // namespace

TEST_P(RealTimeWithReaders, EveryRecordedFixGetsATimeOfItsOwn)
{
    // Every recorded fix goes out with one new time, later than the one
    // before: gpsd reports as many times, with the same positions, as it
    // does for the recording played as it stands, and gpsdecode reads as
    // many times in both. At the fastest rate (10 ms a line) several fixes
    // go out each second, so their times carry fractions read from the real
    // clock; the fake clock plays the times of a slower rate without its
    // pauses.
    REQUIRE_PEER(GpsdWatch::Installed(), "gpsd or ncat");
    REQUIRE_PEER(!ChildProcess::Find("gpsdecode").empty(), "gpsdecode");
    const RealTimeCase& c = GetParam();
    const std::string path = ReceiverLog(c.log);
    simulation_test::FakeClock fakeClock, recordingClock;
    GpsdPlayback recording(path, 11, false, recordingClock);
    GpsdPlayback played(path, c.rate, true,
                        c.realClock ? SystemSimulationClock() : static_cast<ISimulationClock&>(fakeClock));
    // One after the other, as a receiver's log is played once at a time.
    ASSERT_TRUE(recording.Start());
    recording.WaitForEnd();
    ASSERT_TRUE(played.Start());
    played.WaitForEnd();

    const std::vector<std::string> lines = Passed(path, recording.Connection(), true, true);
    const std::size_t recordedTimes = RecordedTimes(lines);
    recording.ReadReports(2 * recordedTimes);
    played.ReadReports(2 * recordedTimes);
    std::cout << c.log << " at rate " << c.rate << ": gpsd reported " << played.times.size() << " times, "
              << recording.times.size() << " for the recording, which has " << recordedTimes << "\n";
    ASSERT_GE(recording.times.size(), 10u);
    ASSERT_GE(recording.times.size() + 1, recordedTimes) << "gpsd misses at most one time of the recording";
    EXPECT_EQ(played.times.size(), recording.times.size()) << "gpsd: one time for each recorded time";
    if (played.positions.size() == recording.positions.size())
        for (std::size_t i = 0; i < played.positions.size(); ++i) {
            EXPECT_NEAR(played.positions[i].first, recording.positions[i].first, 1e-6) << played.times[i];
            EXPECT_NEAR(played.positions[i].second, recording.positions[i].second, 1e-6) << played.times[i];
        }
    const std::size_t decoded = GpsdecodeTimes(played.Played()).size();
    const std::size_t decodedRecording = GpsdecodeTimes(Joined(lines)).size();
    std::cout << "gpsdecode read " << decoded << " times, " << decodedRecording << " in the recording\n";
    EXPECT_EQ(decoded, decodedRecording) << "gpsdecode reads as many times as in the recording";
}

INSTANTIATE_TEST_SUITE_P(PlaybackWithGpsd, RealTimeWithReaders,
                         ::testing::Values(RealTimeCase{"bu353s4.log", 11, true}, RealTimeCase{"et-332.log", 11, true},
                                           RealTimeCase{"saab-r4.log", 11, true}, RealTimeCase{"bu353s4.log", 5, false},
                                           RealTimeCase{"bu353s4.log", 1, false}, RealTimeCase{"et-332.log", 1, false},
                                           RealTimeCase{"saab-r4.log", 1, false}, RealTimeCase{"hemi.log", 1, false}),
                         [](const ::testing::TestParamInfo<RealTimeCase>& info) {
                             std::string name = info.param.log;
                             name = name.substr(0, name.find('.'));
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name + "AtRate" + std::to_string(info.param.rate);
                         });

TEST(PlaybackOverTcp, EveryRealLogArrivesAsTheFilterPassesIt)
{
    // The fake clock plays without pauses; the transport is real.
    for (const std::string& name : playback_test::ReceiverLogNames()) {
        SCOPED_TRACE(name);
        TcpServer server;
        ASSERT_TRUE(server.started);
        Peer reader = Peer::Tcp(server.port);
        ASSERT_TRUE(reader.IsOpen());
        ASSERT_TRUE(server.HasClients(1));
        SelectAll(server.connection);
        server.connection.m_oSentences.m_bVtg = false; // one kind left out
        auto inputs = std::make_shared<CPlaybackInputs>();
        inputs->Update([&](PlaybackInputs& in) {
            in.filePath = ReceiverLog(name);
            in.gsv = false;
        });
        simulation_test::FakeClock clock;
        RecordingSink sink;
        CLogPlaybackThread playback(server.connection, inputs, sink.routing, sink, clock);
        ASSERT_TRUE(playback.Start());
        WaitForEnd(playback, 30s);

        const std::string expected = Joined(Passed(ReceiverLog(name), server.connection, true, false));
        EXPECT_EQ(sink.Joined(), expected);
        EXPECT_EQ(reader.ReceiveBytes(expected.size()), expected);
        EXPECT_EQ(reader.Receive(100), "") << "and nothing more";
    }
}

TEST(PlaybackRealTime, ReStampsRealLinesWithTodaysUtcDate)
{
    const std::string path = ReceiverLog("navika-100-fix.log"); // GGA, GLL, RMC and more, CR LF line ends
    CConnection connection("Today");
    SelectAll(connection);
    auto inputs = std::make_shared<CPlaybackInputs>();
    inputs->Update([&](PlaybackInputs& in) {
        in.filePath = path;
        in.rate = 11;
        in.realTime = true;
    });
    RecordingSink sink;
    CLogPlaybackThread playback(connection, inputs, sink.routing, sink);
    const UtcParts before = ToUtcParts(std::time(nullptr));
    ASSERT_TRUE(playback.Start());
    WaitForEnd(playback, 30s);
    const UtcParts after = ToUtcParts(std::time(nullptr));

    const std::vector<std::string> passed = Passed(path, connection, true, true);
    std::size_t unchanged = 0, stamped = 0;
    CNmeaParser parser;
    for (const std::string& line : sink.Lines()) {
        const LogSentenceKind kind = LogSentenceKindOf(line);
        if (kind != LOG_KIND_GGA && kind != LOG_KIND_GLL && kind != LOG_KIND_RMC && kind != LOG_KIND_ZDA) {
            EXPECT_NE(std::find(passed.begin(), passed.end(), line), passed.end()) << line;
            ++unchanged;
            continue;
        }
        parser.SetSentence(line);
        ASSERT_EQ(parser.Parse(), 1) << line << parser.GetError();
        const CNmeaSentence& sentence = parser.GetSentence();
        // The log records hhmmss.ss: the second, and the fraction read from the clock.
        const std::string time(sentence.FieldView(kind == LOG_KIND_GLL ? 5 : 1).substr(0, 6));
        EXPECT_EQ(sentence.FieldView(kind == LOG_KIND_GLL ? 5 : 1).size(), 9u) << line;
        if (UtcTimeText(before) <= UtcTimeText(after)) { // not across midnight
            EXPECT_GE(time, UtcTimeText(before)) << line;
            EXPECT_LE(time, UtcTimeText(after)) << line;
        }
        if (kind == LOG_KIND_RMC) {
            const std::string date(sentence.FieldView(9));
            EXPECT_TRUE(date == UtcDateTextDdMmYy(before) || date == UtcDateTextDdMmYy(after)) << line;
        }
        ++stamped;
    }
    EXPECT_GT(stamped, 50u);
    EXPECT_GT(unchanged, 50u);
    EXPECT_EQ(sink.Lines().size(), passed.size()) << "every line of this log can be re-stamped";
}

TEST(PlaybackOverTcp, AStopWakesARealPlaybackFromItsPause)
{
    TcpServer server;
    ASSERT_TRUE(server.started);
    Peer reader = Peer::Tcp(server.port);
    ASSERT_TRUE(server.HasClients(1));
    SelectAll(server.connection);
    auto inputs = std::make_shared<CPlaybackInputs>();
    inputs->Update([&](PlaybackInputs& in) {
        in.filePath = ReceiverLog("telit-he910.log");
        in.rate = 1;
        in.loop = true;
    });
    RecordingSink sink;
    LongPauses clock;
    CLogPlaybackThread playback(server.connection, inputs, sink.routing, sink, clock);
    ASSERT_TRUE(playback.Start());
    ASSERT_FALSE(reader.ReceiveBytes(5).empty());
    ASSERT_TRUE(WaitUntil([&] { return clock.Paused(); }));
    const auto before = std::chrono::steady_clock::now();
    playback.Stop();
    const auto took = std::chrono::steady_clock::now() - before;
    std::cout << "Stop took " << std::chrono::duration<double, std::milli>(took).count() << " ms\n";
    EXPECT_LT(took, 2500ms) << "the stop waited for the pause";
    EXPECT_FALSE(playback.IsRunning());
    EXPECT_TRUE(sink.Finished());
    EXPECT_EQ(sink.Progress().back().linesPlayed, 0u);
}
