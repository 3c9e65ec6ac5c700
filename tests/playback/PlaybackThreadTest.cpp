// The playback thread with a clock that moves only when the playback sleeps:
// the pacing, the filter, the passes of loop mode and the track they feed,
// the progress a stop or the end leaves, the re-stamping, and where played
// lines go (the panel, the connection, the multiplexer, a phone, an HTTP
// page, the logs, the connection manager).
#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ClientConnect.h"
#include "Connection.h"
#include "ConnectionManager.h"
#include "HttpClient.h"
#include "LogLines.h"
#include "LogLoadThread.h"
#include "LogPlaybackThread.h"
#include "NmeaParser.h"
#include "NmeaSentence.h"
#include "NmeaText.h"
#include "PlaybackTestSupport.h"
#include "SimulationTestSupport.h"
#include "TempDir.h"
#include "WaitUntil.h"
#include "support/LocalHttpServer.h"
#include "support/LoopbackConnections.h"
#include "support/RecordingOwner.h"

using namespace std::chrono_literals;
using playback_test::RecordingSink;
using playback_test::kRmcExample;
using simulation_test::FakeClock;

namespace {

// An RMC fix at 10 N, 20 + k/1000 E, k seconds after 12:00:00.
std::string Rmc(int k)
{
    char text[96];
    std::snprintf(text, sizeof text, "$GPRMC,12%02d%02d,A,1000.000,N,020%02d.%03d,E,010.0,090.0,010124,,", k / 60 % 60,
                  k % 60, k * 60 / 1000 % 60, k * 60 % 1000);
    return WithChecksum(text);
}

void SelectOnly(CConnection& connection, const std::vector<LogSentenceKind>& kinds)
{
    SentenceSelection& s = connection.m_oSentences;
    s.m_bRmc = s.m_bHdt = s.m_bGll = s.m_bGga = s.m_bVtg = s.m_bZda = false;
    for (LogSentenceKind kind : kinds) {
        s.m_bRmc = s.m_bRmc || kind == LOG_KIND_RMC;
        s.m_bHdt = s.m_bHdt || kind == LOG_KIND_HDT;
        s.m_bGll = s.m_bGll || kind == LOG_KIND_GLL;
        s.m_bGga = s.m_bGga || kind == LOG_KIND_GGA;
        s.m_bVtg = s.m_bVtg || kind == LOG_KIND_VTG;
        s.m_bZda = s.m_bZda || kind == LOG_KIND_ZDA;
    }
}

const std::initializer_list<LogSentenceKind> kSixKinds = {LOG_KIND_RMC, LOG_KIND_HDT, LOG_KIND_GLL,
                                                          LOG_KIND_GGA, LOG_KIND_VTG, LOG_KIND_ZDA};

// Runs a playback until it ends by itself or a hook of the test stops it.
void RunThrough(CLogPlaybackThread& playback)
{
    ASSERT_TRUE(playback.Start());
    ASSERT_TRUE(WaitUntil([&] { return !playback.IsRunning(); }, 60s)) << "the playback did not end";
    playback.Stop();
}

// One playback of one file on one connection with the fake clock.
struct FakePlayback {
    explicit FakePlayback(CConnection& connection, const std::string& path, int rate = 11,
                          std::time_t utc = simulation_test::kLeapDayEvening)
        : clock(utc)
    {
        PlaybackInputs values;
        values.filePath = path;
        values.rate = rate;
        inputs->Update([&](PlaybackInputs& in) { in = values; });
        sink.onLine = [this](const std::string&) { clock.CountLine(); };
        playback = std::make_unique<CLogPlaybackThread>(connection, inputs, sink.routing, sink, clock);
    }
    void Set(const std::function<void(PlaybackInputs&)>& change) { inputs->Update(change); }
    std::vector<long> Gaps() const
    {
        std::vector<long> gaps;
        long last = 0;
        for (const auto& sleep : clock.Sleeps()) {
            gaps.push_back(static_cast<long>(sleep.since.count()) - last);
            last = static_cast<long>(sleep.since.count());
        }
        return gaps;
    }

    std::shared_ptr<CPlaybackInputs> inputs = std::make_shared<CPlaybackInputs>();
    FakeClock clock;
    RecordingSink sink;
    std::unique_ptr<CLogPlaybackThread> playback;
};

} // namespace

TEST(PlaybackThread, PausesAfterEachPlayedLineByTheRate)
{
    // Five RMC lines between lines the filter rejects: a rejected line is
    // skipped without a pause. Each line takes a time to go out; the next
    // one is due a pause after it was, so the lines keep the rate, unless
    // going out takes longer than the pause: then the next one follows at
    // once, and none catches up.
    TempDir dir;
    std::string log;
    for (int k = 0; k < 5; ++k)
        log += Rmc(k) + WithChecksum("$GNRMC,120000,A,1000.000,N,02000.000,E,,,010124,,") + WithChecksum("$GPGGA,120000,,,,,0,,,,,");
    WriteFile(dir.File("log"), log);
    const struct {
        int rate;
        std::chrono::milliseconds sending;
        long gap;
    } cases[] = {
        {1, 0ms, 910}, {6, 0ms, 460}, {11, 0ms, 10}, {9, 4ms, 190}, {1, 300ms, 910}, {11, 25ms, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " " << c.sending.count() << " ms");
        CConnection connection("Paced");
        SelectOnly(connection, {LOG_KIND_RMC});
        FakePlayback run(connection, dir.File("log"), c.rate);
        run.sink.onLine = [&run, &c](const std::string&) {
            run.clock.CountLine();
            run.clock.Advance(c.sending);
        };
        RunThrough(*run.playback);
        EXPECT_EQ(run.Gaps(), std::vector<long>(5, c.gap));
        std::vector<std::size_t> before;
        for (const auto& sleep : run.clock.Sleeps())
            before.push_back(sleep.linesBefore);
        EXPECT_EQ(before, (std::vector<std::size_t>{1, 2, 3, 4, 5})) << "each pause follows its line";
        EXPECT_EQ(run.sink.Lines().size(), 5u);
    }
}

TEST(PlaybackThread, PlaysTheLinesTheFilterPassesByteForByte)
{
    const std::string path = std::string(QUARN_TESTDATA_DIR) + "/playback/counts.nmea";
    const std::vector<std::string> lines = playback_test::SplitLines(ReadFile(path));
    const struct {
        const char* name;
        std::initializer_list<LogSentenceKind> selected;
        bool gsa, gsv;
    } cases[] = {
        {"RMC only", {LOG_KIND_RMC}, false, false},
        {"the six kinds and both boxes", kSixKinds, true, true},
        {"only the two boxes", {}, true, true},
        {"GGA, HDT and GSV", {LOG_KIND_GGA, LOG_KIND_HDT}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CConnection connection("Filtered");
        SelectOnly(connection, c.selected);
        std::vector<std::string> expected;
        for (const std::string& line : lines)
            if (AcceptSentence(LogSentenceKindOf(line), connection.m_oSentences, c.gsa, c.gsv))
                expected.push_back(line + "\r\n");
        ASSERT_FALSE(expected.empty());
        FakePlayback run(connection, path);
        run.Set([&](PlaybackInputs& in) {
            in.gsa = c.gsa;
            in.gsv = c.gsv;
        });
        RunThrough(*run.playback);
        EXPECT_EQ(run.sink.Lines(), expected);
        EXPECT_EQ(run.clock.Sleeps().size(), expected.size());
        EXPECT_TRUE(run.sink.Messages().empty());
        EXPECT_TRUE(run.sink.Finished());
    }
}

TEST(PlaybackThread, LoopModePlaysPassesAndTheFirst99FixesOfEachFeedTheTrack)
{
    TempDir dir;
    std::string log;
    for (int k = 0; k < 150; ++k)
        log += Rmc(k);
    WriteFile(dir.File("log"), log);
    WriteFile(dir.File("copy"), log);
    CConnection connection("Looped");
    SelectOnly(connection, {LOG_KIND_RMC});
    FakePlayback run(connection, dir.File("log"));
    run.Set([](PlaybackInputs& in) { in.loop = true; });
    // A file chosen during the second pass plays from the third on; the
    // loop box is cleared during the third pass: that pass is the last.
    run.clock.onSleep = [&] {
        if (run.clock.Sleeps().size() == 150 + 20)
            run.Set([&](PlaybackInputs& in) { in.filePath = dir.File("copy"); });
        if (run.clock.Sleeps().size() == 2 * 150 + 20)
            run.Set([](PlaybackInputs& in) { in.loop = false; });
    };
    RunThrough(*run.playback);

    EXPECT_EQ(run.sink.Lines().size(), 3u * 150);
    const std::vector<GeoPoint> track = run.sink.Track();
    ASSERT_EQ(track.size(), 3u * 99);
    for (std::size_t i = 0; i < track.size(); ++i) {
        const int k = static_cast<int>(i % 99);
        EXPECT_NEAR(track[i].latitude, 10.0, 1e-9);
        EXPECT_NEAR(track[i].longitude, 20.0 + k / 1000.0, 1e-9) << i;
    }
    // Each pass starts its count at 0 and the last leaves its count and a
    // full gauge.
    const std::uint64_t size = log.size();
    std::vector<std::uint64_t> starts;
    const std::vector<PlaybackProgress> progress = run.sink.Progress();
    for (const PlaybackProgress& p : progress)
        if (p.linesPlayed == 0)
            starts.push_back(p.bytes);
    EXPECT_EQ(starts, std::vector<std::uint64_t>(3, 0));
    EXPECT_EQ(progress.back().linesPlayed, 150u);
    EXPECT_EQ(progress.back().bytes, size);
    EXPECT_EQ(progress.back().fileSize, size);
    EXPECT_TRUE(run.sink.Finished());
    // A status for each fix; none before the first fix of the playback and
    // of the other file, but the same file's last fix before its next pass.
    const std::vector<std::string> status = run.sink.Status();
    ASSERT_EQ(status.size(), 3u * 150 + 2);
    EXPECT_EQ(status[0], kNoFixInfoText);
    EXPECT_EQ(status[1 + 2 * 150], kNoFixInfoText);
    EXPECT_EQ(std::count(status.begin(), status.end(), kNoFixInfoText), 2);
}

TEST(PlaybackThread, AStopSetsTheCountBackAndTheEndKeepsIt)
{
    TempDir dir;
    std::string log;
    for (int k = 0; k < 10; ++k)
        log += Rmc(k);
    WriteFile(dir.File("log"), log);
    const struct {
        const char* name;
        bool loop;
        std::size_t stopAfter; // sleeps; 0 for never
        std::size_t lines;
        PlaybackProgress last;
    } cases[] = {
        {"played to the end", false, 0, 10, {10, log.size(), log.size()}},
        {"stopped in a pause", false, 4, 4, {0, 0, log.size()}},
        {"stopped in loop mode", true, 13, 13, {0, 0, log.size()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CConnection connection("Stopped");
        SelectOnly(connection, {LOG_KIND_RMC});
        FakePlayback run(connection, dir.File("log"));
        run.Set([&](PlaybackInputs& in) { in.loop = c.loop; });
        run.clock.onSleep = [&] {
            if (run.clock.Sleeps().size() == c.stopAfter)
                run.playback->RequestStop();
        };
        RunThrough(*run.playback);
        EXPECT_EQ(run.sink.Lines().size(), c.lines);
        const PlaybackProgress last = run.sink.Progress().back();
        EXPECT_EQ(last.linesPlayed, c.last.linesPlayed);
        EXPECT_EQ(last.bytes, c.last.bytes);
        EXPECT_EQ(last.fileSize, c.last.fileSize);
        EXPECT_TRUE(run.sink.Finished());
        EXPECT_TRUE(run.sink.Messages().empty());
    }
}

TEST(PlaybackThread, AFileThatCannotBePlayedSaysWhy)
{
    TempDir dir;
    WriteFile(dir.File("other-talkers"), WithChecksum("$GNRMC,120000,A,1000.000,N,02000.000,E,,,010124,,") + "\n\n");
    ::mkdir(dir.File("folder").c_str(), 0700);
    const struct {
        const char* name;
        std::string path;
        const char* message;
    } cases[] = {
        {"no file chosen", "", "Error: Please select NMEA Log File."},
        {"a missing file", dir.File("missing"), "Error: Could not open NMEA Log File."},
        {"a folder", dir.File("folder"), "Error: Could not open NMEA Log File."},
        {"a read that fails", "/proc/self/mem", "Error: Could not read NMEA Log File: Input/output error."},
        {"nothing the filter passes, in loop mode", dir.File("other-talkers"),
         "There is no NMEA sentence found in loaded file for simulation."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CConnection connection("Nothing");
        SelectOnly(connection, kSixKinds);
        FakePlayback run(connection, c.path);
        run.Set([](PlaybackInputs& in) { in.loop = true; });
        RunThrough(*run.playback);
        EXPECT_EQ(run.sink.Messages(), std::vector<std::string>{c.message}) << "said once, and the loop ends";
        EXPECT_TRUE(run.sink.Lines().empty());
        EXPECT_TRUE(run.clock.Sleeps().empty());
        EXPECT_TRUE(run.sink.Finished());
    }
}

TEST(PlaybackThread, RealTimeReStampsTheTimedKindsAndDropsWhatItCannot)
{
    // From 29 February 2024 23:59:58 UTC, 910 ms a line. The GGA lines are
    // a fix of their own, a second after the RMC's.
    TempDir dir;
    const std::string gsv = WithChecksum("$GPGSV,1,1,01,01,40,083,46");
    const std::string vtg = WithChecksum("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K");
    const std::string gllWithoutTime = WithChecksum("$GPGLL,4916.45,N,12311.12,W");
    WriteFile(dir.File("log"), std::string(kRmcExample) + "\n" +
                                   "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\n" + vtg +
                                   "$GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4E\n" +
                                   "$GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4D\n" + gsv +
                                   gllWithoutTime);
    CConnection connection("Stamped");
    SelectOnly(connection, kSixKinds);
    FakePlayback run(connection, dir.File("log"), 1);
    run.Set([](PlaybackInputs& in) { in.realTime = true; });
    RunThrough(*run.playback);

    EXPECT_EQ(run.sink.Lines(),
              (std::vector<std::string>{
                  WithChecksum("$GPRMC,235958,A,4807.038,N,01131.000,E,022.4,084.4,290224,003.1,W"), vtg,
                  WithChecksum("$GPGGA,000001,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), gsv,
                  gllWithoutTime}));
    EXPECT_EQ(run.clock.Sleeps().size(), 7u) << "a line not re-stamped still takes its pause";
    // The status text shows the recorded sentence, after none at the start.
    ASSERT_EQ(run.sink.Status().size(), 2u);
    EXPECT_EQ(run.sink.Status()[0], kNoFixInfoText);
    EXPECT_EQ(run.sink.Status()[1].substr(0, 18), "23/03/94 12:35:19|");
}

TEST(PlaybackThread, RealTimeWritesTheDateOfEveryDayInTwoDigits)
{
    // A ZDA recorded with one-digit fields, as some receivers send it, and
    // an RMC of the same fix, played at rate 1 from the clock's first
    // reading on each date.
    TempDir dir;
    WriteFile(dir.File("log"),
              WithChecksum("$GPZDA,201530,4,7,2002,0,-5") +
                  WithChecksum("$GPRMC,201530,A,4807.038,N,01131.000,E,022.4,084.4,040702,003.1,W"));
    const struct {
        std::time_t utc;
        const char* zda;
        const char* rmcDate;
    } cases[] = {
        {1772704800, "$GPZDA,100000,05,03,2026,00,-05", "050326"}, // 5 March 2026 10:00:00
        {1788944949, "$GPZDA,090909,09,09,2026,00,-05", "090926"},
        {1798761599, "$GPZDA,235959,31,12,2026,00,-05", "311226"},
        {1798761600, "$GPZDA,000000,01,01,2027,00,-05", "010127"},
        {1835481599, "$GPZDA,235959,29,02,2028,00,-05", "290228"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zda);
        CConnection connection("Dated");
        SelectOnly(connection, {LOG_KIND_ZDA, LOG_KIND_RMC});
        FakePlayback run(connection, dir.File("log"), 1, c.utc);
        run.Set([](PlaybackInputs& in) { in.realTime = true; });
        RunThrough(*run.playback);
        const std::vector<std::string> lines = run.sink.Lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], WithChecksum(c.zda));
        EXPECT_EQ(CNmeaSentence(lines[1]).FieldView(9), c.rmcDate) << lines[1];
    }
}

TEST(PlaybackThread, RealTimeGivesEverySentenceOfARecordedFixOneTime)
{
    // A real log at rate 8 (280 ms a line), twice, from 23:59:58 on 29
    // February 2024. Each recorded fix is a GGA, a GSA, at times three GSV
    // and an RMC of one recorded second. All its timed sentences carry the
    // time the clock read when its first sentence went out; the second pass
    // repeats the recorded times and the clock passes midnight, and the new
    // times still never go back.
    const std::string path = playback_test::ReceiverLog("bu353s4.log");
    CConnection connection("Fixes");
    SelectOnly(connection, kSixKinds);
    std::vector<std::string> recorded;
    for (const std::string& line : playback_test::SplitLines(ReadFile(path)))
        if (AcceptSentence(LogSentenceKindOf(line), connection.m_oSentences, true, true))
            recorded.push_back(line);
    FakePlayback run(connection, path, 8);
    run.Set([](PlaybackInputs& in) {
        in.realTime = true;
        in.loop = true;
    });
    run.clock.onSleep = [&] {
        if (run.clock.Sleeps().size() == recorded.size() + 1)
            run.Set([](PlaybackInputs& in) { in.loop = false; });
    };
    RunThrough(*run.playback);
    const std::vector<std::string> lines = run.sink.Lines();
    ASSERT_EQ(lines.size(), 2 * recorded.size()) << "every line of this log can be re-stamped";

    // Seconds after 23:59:58 of a stamped hhmmss.
    const auto seconds = [](std::string_view hhmmss) {
        const int of = std::stoi(std::string(hhmmss.substr(0, 2))) * 3600 +
                       std::stoi(std::string(hhmmss.substr(2, 2))) * 60 + std::stoi(std::string(hhmmss.substr(4, 2)));
        return (of - (23 * 3600 + 59 * 60 + 58) + 86400) % 86400;
    };
    struct Fix {
        std::size_t first; // its first line played
        std::string recordedTime;
        std::set<int> times;
    };
    std::vector<Fix> fixes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LogSentenceKind kind = LogSentenceKindOf(lines[i]);
        if (kind != LOG_KIND_GGA && kind != LOG_KIND_RMC)
            continue;
        const CNmeaSentence was(recorded[i % recorded.size()]);
        const CNmeaSentence now(lines[i]);
        if (fixes.empty() || i == recorded.size() || fixes.back().recordedTime != was.FieldView(1))
            fixes.push_back({i, std::string(was.FieldView(1)), {}});
        const int at = seconds(now.FieldView(1));
        fixes.back().times.insert(at);
        if (kind == LOG_KIND_RMC) {
            EXPECT_EQ(now.FieldView(9), at < 2 ? "290224" : "010324") << lines[i];
        }
    }
    ASSERT_EQ(fixes.size(), 50u);
    std::size_t split = 0;
    int last = 0;
    for (const Fix& fix : fixes) {
        SCOPED_TRACE(testing::Message() << "the fix recorded at " << fix.recordedTime << ", line " << fix.first);
        split += fix.times.size() > 1;
        EXPECT_EQ(fix.times, std::set<int>{static_cast<int>(fix.first * 280 / 1000)})
            << "the time of its first sentence";
        EXPECT_GE(*fix.times.begin(), last) << "never back";
        last = *fix.times.rbegin();
    }
    std::cout << "recorded fixes stamped with more than one time: " << split << " of " << fixes.size() << "\n";
    EXPECT_EQ(split, 0u);
}

TEST(PlaybackThread, RealTimeFixesHaveDigitsEveryLineCanWriteAndNeverGoBack)
{
    // Files of five fixes a second apart, each a GGA recorded with three
    // fraction digits and an RMC recorded in whole seconds, played at the
    // fastest rate (10 ms a line, 50 fixes a second) from 7 March 2026
    // 14:05:09 UTC, one file a pass of loop mode. In a file whose RMC lines
    // are of 82 characters, with no room for a fraction, every fix is in
    // whole seconds, its GGA too; in one whose RMC lines have room, or
    // where the connection plays the GGA alone, every fix has a time of its
    // own. No time is earlier than one before it (as a reader reads them,
    // 140509 is earlier than 140509.080), nor later than the clock when its
    // line goes out: after a file with room, the first fix of a file
    // without waits for the next whole second, and no line waits longer
    // than that. A fix whose lines go on further than the playback reads
    // ahead (its GGA and its RMC 70 KiB apart) is in whole seconds too. A
    // clock set back an hour holds no line: the fixes keep the time before
    // until the clock is past it. Every line goes out.
    TempDir dir;
    const std::string withRoom = dir.File("with-room.nmea");
    const std::string withoutRoom = dir.File("without-room.nmea");
    const std::string farApart = dir.File("far-apart.nmea");
    WriteFile(withRoom, playback_test::GgaAndRmcFixes(5, 0));
    WriteFile(withoutRoom, playback_test::GgaAndRmcFixes(5, 82));
    // Between each GGA and its RMC, 70 KiB of satellite lines that are
    // never played (another talker's).
    std::string gsvs;
    while (gsvs.size() < 70 * 1024)
        gsvs += WithChecksum("$GLGSV,3,1,10,66,37,078,27,67,62,349,26,68,20,296,25,75,04,018,");
    std::string farApartText;
    for (const std::string& line : playback_test::SplitLines(ReadFile(withRoom)))
        farApartText += line + "\r\n" + (LogSentenceKindOf(line) == LOG_KIND_GGA ? gsvs : "");
    WriteFile(farApart, farApartText);
    const struct {
        const char* name;
        std::vector<std::string> files; // one a pass
        std::vector<LogSentenceKind> kinds = {LOG_KIND_GGA, LOG_KIND_RMC};
        std::chrono::seconds setBack{0}; // the clock, after the first fix
    } cases[] = {
        {"an RMC without room", {withoutRoom}},
        {"a file with room, then one without", {withRoom, withoutRoom}},
        {"a file without room, then one with", {withoutRoom, withRoom}},
        {"the GGA alone, beside RMC lines without room that are not played", {withoutRoom}, {LOG_KIND_GGA}},
        {"a fix's lines further apart than the playback reads ahead", {withRoom, farApart}},
        {"the clock set back an hour", {withRoom, withRoom}, {LOG_KIND_GGA, LOG_KIND_RMC}, std::chrono::hours(1)},
    };
    constexpr std::time_t kMarchSeventh = 1772892309; // 14:05:09 UTC
    using Instant = ISimulationClock::UtcTime;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CConnection connection("Digits");
        SelectOnly(connection, c.kinds);
        const std::size_t perFix = c.kinds.size(); // lines
        FakePlayback run(connection, c.files[0], 11, kMarchSeventh);
        run.Set([](PlaybackInputs& in) {
            in.realTime = true;
            in.loop = true;
        });
        // Each line with the clock when it went out; the next pass plays
        // the next file, and the last ends the loop.
        std::vector<std::pair<std::string, Instant>> played;
        run.sink.onLine = [&](const std::string& line) {
            played.emplace_back(line, run.clock.UtcTimeNow());
            if (played.size() == perFix)
                run.clock.SetUtcBack(c.setBack);
            if (played.size() % (5 * perFix) != 0)
                return;
            const std::size_t pass = played.size() / (5 * perFix);
            run.Set([&](PlaybackInputs& in) {
                if (pass < c.files.size())
                    in.filePath = c.files[pass];
                else
                    in.loop = false;
            });
        };
        RunThrough(*run.playback);
        ASSERT_EQ(played.size(), 5 * perFix * c.files.size()) << "every line goes out";
        for (const long gap : run.Gaps())
            EXPECT_LE(gap, 10 + 1000) << "a line waits for the clock a second at most";

        Instant last{};
        for (std::size_t i = 0; i < played.size(); ++i) {
            const auto& [line, clock] = played[i];
            SCOPED_TRACE(line);
            const Instant at = playback_test::NamedInstant(CNmeaSentence(line).FieldView(1), clock);
            EXPECT_GE(at, last) << "no time earlier than one before";
            if (clock < last) {
                EXPECT_EQ(at, last) << "the clock behind the times written: the time before";
            } else if (i % perFix != 0) {
                EXPECT_EQ(at, last) << "the GGA's and the RMC's of one fix are one";
                EXPECT_LE(at, clock) << "no time later than the clock";
            } else if (c.files[i / (5 * perFix)] == withRoom || perFix == 1) {
                EXPECT_GT(at, last) << "a fix of its own time";
                EXPECT_LE(at, clock) << "no time later than the clock";
            } else {
                EXPECT_EQ(at.time_since_epoch() % std::chrono::seconds(1), std::chrono::milliseconds(0))
                    << "whole seconds";
                EXPECT_LE(at, clock) << "no time later than the clock";
            }
            last = at;
        }
    }
}

TEST(PlaybackThread, AKindSelectedWhileARealTimeFixPlaysIsPlayedFromTheNextFixOn)
{
    // Five fixes, each a GGA with room for three fraction digits and an RMC
    // of 82 characters with room for none, played with "Real Time" at the
    // fastest rate from 14:05:09 UTC, the GGA alone; the RMC is selected as
    // the second fix's GGA goes out with its time 140509.010. That fix's
    // RMC, which could write only whole seconds, is not played: the RMC is
    // played from the third fix on, each naming its GGA's instant.
    TempDir dir;
    WriteFile(dir.File("fixes.nmea"), playback_test::GgaAndRmcFixes(5, 82));
    CConnection connection("Digits");
    SelectOnly(connection, {LOG_KIND_GGA});
    constexpr std::time_t kMarchSeventh = 1772892309; // 14:05:09 UTC
    FakePlayback run(connection, dir.File("fixes.nmea"), 11, kMarchSeventh);
    run.Set([](PlaybackInputs& in) { in.realTime = true; });
    std::vector<std::pair<std::string, ISimulationClock::UtcTime>> played; // with the clock
    run.sink.onLine = [&](const std::string& line) {
        played.emplace_back(line, run.clock.UtcTimeNow());
        if (played.size() == 2)
            connection.m_oSentences.m_bRmc = true;
    };
    RunThrough(*run.playback);

    std::vector<std::string> kinds;
    for (const auto& [line, clock] : played)
        kinds.push_back(line.substr(3, 3));
    EXPECT_EQ(kinds, (std::vector<std::string>{"GGA", "GGA", "GGA", "RMC", "GGA", "RMC", "GGA", "RMC"}));
    ASSERT_GE(played.size(), 2u);
    EXPECT_EQ(CNmeaSentence(played[1].first).FieldView(1), "140509.010") << "the fix the RMC was selected in";
    for (std::size_t i = 1; i < played.size(); ++i) {
        if (kinds[i] != "RMC")
            continue;
        const auto named = [&](std::size_t at) {
            return playback_test::NamedInstant(CNmeaSentence(played[at].first).FieldView(1), played[at].second);
        };
        EXPECT_EQ(named(i), named(i - 1)) << "names its GGA's instant: " << played[i].first;
    }
}

TEST(PlaybackThread, LinesGoToTheConnectionAndTheMultiplexerAsAsked)
{
    TempDir dir;
    WriteFile(dir.File("log"), Rmc(0) + Rmc(1) + Rmc(2));
    const struct {
        const char* name;
        bool connected, sendToThis, muxSource, muxRunning;
        bool sent, multiplexed;
    } cases[] = {
        {"sent", true, true, false, false, true, false},
        {"sent and multiplexed", true, true, true, true, true, true},
        {"multiplexer stopped", true, true, true, false, true, false},
        {"not connected", false, true, true, true, false, false},
        {"not sent to this connection", true, false, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackTcpClient tcp;
        ASSERT_TRUE(tcp.server.IsOpen());
        tcp.connection.m_bConnected = c.connected;
        tcp.connection.m_bMuxSource = c.muxSource;
        SelectOnly(tcp.connection, {LOG_KIND_RMC});
        FakePlayback run(tcp.connection, dir.File("log"));
        run.sink.routing.Set(RoutingDirection::Multiplex, c.muxRunning);
        run.Set([&](PlaybackInputs& in) { in.sendToConnection = c.sendToThis; });
        RunThrough(*run.playback);

        const std::vector<std::string> lines = run.sink.Lines();
        ASSERT_EQ(lines.size(), 3u) << "every line is shown, whatever is sent";
        const std::string all = run.sink.Joined();
        EXPECT_EQ(tcp.server.ReceiveBytes(c.sent ? all.size() : 1, c.sent ? 5000 : 200), c.sent ? all : "");
        EXPECT_EQ(run.sink.Multiplexed(), c.multiplexed ? lines : std::vector<std::string>{});
    }
}

TEST(PlaybackThread, APhoneThatTakesPositionsGetsThemFromEachLine)
{
    TempDir dir;
    const std::string gga = WithChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    WriteFile(dir.File("log"), std::string(kRmcExample) + "\r\n" + gga);
    CConnection connection("Phone");
    connection.m_nType = CONN_ANDROID;
    SelectOnly(connection, kSixKinds);
    {
        FakePlayback run(connection, dir.File("log"));
        RunThrough(*run.playback);
        EXPECT_EQ(run.sink.Lines(), (std::vector<std::string>{"lat=48.117300000000,lon=11.516666666667,alt=0.000000000000",
                                                              "lat=0.000000000000,lon=0.000000000000,alt=0.000000000000"}));
    }
    connection.m_bAndroidNmea = true;
    FakePlayback run(connection, dir.File("log"));
    RunThrough(*run.playback);
    EXPECT_EQ(run.sink.Lines(), (std::vector<std::string>{std::string(kRmcExample) + "\r\n", gga}));
}

TEST(PlaybackThread, HttpRecordsMeasureFromThePanelsFirstRecordStatusFromThePlaybacks)
{
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    LocalHttpServer server;
    ASSERT_TRUE(server.IsRunning());
    RecordingOwner owner;
    CHttpClient client;
    CConnection connection("Web");
    connection.m_nType = CONN_HTTP;
    connection.m_pHttpClient = &client;
    connection.SetHttpServer("127.0.0.1:" + std::to_string(server.Port()));
    connection.SetHttpOwner(&owner);
    connection.m_bConnected = true;
    SelectOnly(connection, kSixKinds);

    TempDir dir;
    WriteFile(dir.File("first"), WithChecksum("$GPRMC,120000,A,1000.000,N,02000.000,E,010.0,090.0,010124,,") +
                                     WithChecksum("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K") +
                                     WithChecksum("$GPRMC,120010,A,1000.000,N,02001.000,E,010.0,090.0,010124,,"));
    WriteFile(dir.File("second"), WithChecksum("$GPRMC,130000,A,3000.000,S,04000.000,W,010.0,090.0,010124,,"));
    auto inputs = std::make_shared<CPlaybackInputs>();
    inputs->Update([&](PlaybackInputs& in) {
        in.filePath = dir.File("first");
        in.rate = 11;
    });
    FakeClock clock;
    RecordingSink sink;
    CLogPlaybackThread playback(connection, inputs, sink.routing, sink, clock);
    RunThrough(playback);
    inputs->Update([&](PlaybackInputs& in) { in.filePath = dir.File("second"); });
    RunThrough(playback);

    ASSERT_TRUE(connection.WaitHttpIdle(20000));
    std::vector<std::string> targets;
    for (const ReceivedRequest& request : server.Requests())
        targets.push_back(request.requestLine);
    const auto get = [](const std::string& record) {
        return "GET /mypage.php?" + CConnection::BuildHttpQuery(record) + " HTTP/1.0";
    };
    EXPECT_EQ(targets,
              (std::vector<std::string>{
                  get("01/01/24 12:00:00|10.000000000000|20.000000000000|10.000000|0.000000|90.000000|0.000000|NA|NA|"
                      "10.000000000000|20.000000000000|NA|Not Applicable|NA|NA"),
                  "GET /mypage.php?Error:%20NMEA%20from%20Logfile%20is%20not%20a%20GPRMC%20sentence. HTTP/1.0",
                  get("01/01/24 12:00:10|10.000000000000|20.016666666667|10.000000|0.031966|90.000000|0.000000|NA|"
                      "NA|10.000000000000|20.000000000000|NA|Not Applicable|NA|NA"),
                  get("01/01/24 13:00:00|-30.000000000000|-40.000000000000|10.000000|11.507790|90.000000|0.000000|"
                      "NA|NA|10.000000000000|20.000000000000|NA|Not Applicable|NA|NA")}));
    // The second playback's status text starts from its own first fix,
    // after none: the first playback's fixes are not the second's.
    const std::vector<std::string> status = sink.Status();
    ASSERT_EQ(status.size(), 5u);
    EXPECT_EQ(status[0], kNoFixInfoText);
    EXPECT_EQ(status[3], kNoFixInfoText);
    EXPECT_EQ(status.back(), "01/01/24 13:00:00|30\xBA 0' 0\" S|40\xBA 0' 0\" W|10.000000|0.000000 miles|90.000000|"
                             "0.000000 W|Not Applicable|Not Applicable|30\xBA 0' 0\" S|40\xBA 0' 0\" W|Not Applicable|"
                             "Not Applicable|Not Applicable|Not Available");
}

TEST(PlaybackThread, EveryPlayedLineIsLogged)
{
    TempDir dir;
    WriteFile(dir.File("log"), std::string(kRmcExample) + "\n" + WithChecksum("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K"));
    CConnection connection("Logged");
    connection.SetLogPaths(dir.File("raw.txt"), dir.File("parsed.txt"), "");
    connection.m_bLogRaw = true;
    connection.m_bLogParsed = true;
    SelectOnly(connection, kSixKinds);
    FakePlayback run(connection, dir.File("log"));
    RunThrough(*run.playback);
    EXPECT_EQ(ReadFile(dir.File("raw.txt")), run.sink.Joined());
    const std::string parsed = ReadFile(dir.File("parsed.txt"));
    EXPECT_NE(parsed.find("making 22.400000 knots"), std::string::npos) << parsed;
    EXPECT_EQ(parsed.find("Could not parse"), std::string::npos) << parsed;
}

TEST(PlaybackThread, TheConnectionManagerStopsThePlaybackBeforeItsTransport)
{
    struct IdleGui : IGuiDispatcher {
        void Post(std::function<void()>) override {}
    } gui;
    CConnectionManager manager(gui);
    loopback::Peer listener = loopback::Peer::Listen();
    auto record = std::make_unique<CConnection>("Play");
    record->m_nType = CONN_TCP_CLIENT;
    record->SetServerIp("127.0.0.1");
    record->SetPortText(loopback::PortText(listener.LocalPort()));
    record->m_sCaption = MakeConnectionCaption(*record);
    ConnectionTransports transports = manager.MakeTransports(*record);
    CConnection* connection = manager.Add(std::move(record), std::move(transports));
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(loopback::ConnectClient(*connection->m_pSocket, "127.0.0.1", connection->m_sPort, SOCK_STREAM));
    connection->m_bConnected = true;
    loopback::Peer far = listener.Accept();
    ASSERT_TRUE(far.IsOpen());
    SelectOnly(*connection, {LOG_KIND_RMC});

    TempDir dir;
    std::string log;
    for (int k = 0; k < 1000; ++k)
        log += Rmc(k);
    WriteFile(dir.File("log"), log);
    auto inputs = std::make_shared<CPlaybackInputs>();
    inputs->Update([&](PlaybackInputs& in) {
        in.filePath = dir.File("log");
        in.rate = 11;
        in.loop = true;
    });
    RecordingSink sink;
    CLogPlaybackThread playback(*connection, inputs, sink.routing, sink);
    manager.AttachSender(*connection, playback);
    ASSERT_TRUE(playback.Start());
    std::string received = far.ReceiveBytes(300);
    ASSERT_GE(received.size(), 300u);

    ASSERT_TRUE(manager.Remove(connection));
    EXPECT_FALSE(playback.IsRunning());
    EXPECT_TRUE(sink.Finished());
    bool closed = false;
    for (int i = 0; i < 100 && !closed; ++i)
        received += far.Receive(2000, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(received.substr(received.size() - 2), "\r\n") << "the last line went out whole";
}

TEST(PlaybackThread, ADamagedRmcCountsAndPlaysButIsNoFix)
{
    // Each line alone in a log, loaded and played: it counts as an RMC
    // line and plays as recorded, and only a fix goes on the loaded track
    // and feeds the playback's track.
    const auto rmc = [](const std::string& position) {
        return WithChecksum("$GPRMC,123519,A," + position + ",022.4,084.4,230394,003.1,W");
    };
    const std::string clean = rmc("4807.038,N,01131.000,E");
    std::string wrongChecksum = clean;
    wrongChecksum.replace(wrongChecksum.find("022.4"), 5, "022.5");
    const struct {
        const char* name;
        std::string line;
        bool fix;
        double latitude, longitude;
    } rows[] = {
        {"clean", clean, true, 48.1173, 11.0 + 31.0 / 60},
        {"without a checksum", clean.substr(0, clean.find('*')) + "\r\n", true, 48.1173, 11.0 + 31.0 / 60},
        {"minutes just below 60", rmc("4859.999,S,01159.999,W"), true, -(48.0 + 59.999 / 60), -(11.0 + 59.999 / 60)},
        {"a wrong checksum", wrongChecksum, false, 0, 0},
        {"latitude minutes 60", rmc("4860.000,N,01131.000,E"), false, 0, 0},
        {"latitude minutes 99.999", rmc("4899.999,N,01131.000,E"), false, 0, 0},
        {"longitude minutes 60", rmc("4807.038,N,01160.000,E"), false, 0, 0},
        {"longitude minutes 99.999", rmc("4807.038,N,01199.999,E"), false, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        WriteFile(dir.File("log"), row.line);
        const LogLoadResult loaded = LoadLogFile(dir.File("log"));
        ASSERT_EQ(loaded.status, LOG_LOADED);
        EXPECT_EQ(loaded.counters.rmc, 1u);
        EXPECT_EQ(loaded.counters.total, 1u);
        CConnection connection("Damaged");
        SelectOnly(connection, {LOG_KIND_RMC});
        FakePlayback run(connection, dir.File("log"));
        RunThrough(*run.playback);
        EXPECT_EQ(run.sink.Lines(), std::vector<std::string>{row.line}) << "played as recorded";
        for (const std::vector<GeoPoint>& track : {loaded.track, run.sink.Track()}) {
            ASSERT_EQ(track.size(), row.fix ? 1u : 0u);
            if (row.fix) {
                EXPECT_NEAR(track[0].latitude, row.latitude, 1e-9);
                EXPECT_NEAR(track[0].longitude, row.longitude, 1e-9);
            }
        }
    }
}

TEST(PlaybackThread, APositionOffTheEarthOrNotANumberPlaysButFeedsNoTrack)
{
    TempDir dir;
    const std::string far = WithChecksum("$GPRMC,123520,A,1e99900.0,N,01131.000,E,022.4,084.4,230394,003.1,W");
    const std::string nan = WithChecksum("$GPRMC,123521,A,4807.038,N,nan00.0,E,022.4,084.4,230394,003.1,W");
    const std::string nanAlone = WithChecksum("$GPRMC,123522,A,nan,N,01130.000,E,022.4,084.4,230394,003.1,W");
    const std::string wrongLetter = WithChecksum("$GPRMC,123523,A,9000.000,Q,18000.000,Z,022.4,084.4,230394,,");
    WriteFile(dir.File("log"), far + std::string(kRmcExample) + "\r\n" + nan + nanAlone + wrongLetter);
    CConnection connection("Hostile");
    SelectOnly(connection, {LOG_KIND_RMC});
    {
        FakePlayback run(connection, dir.File("log"));
        RunThrough(*run.playback);
        EXPECT_EQ(run.sink.Lines(), (std::vector<std::string>{far, std::string(kRmcExample) + "\r\n", nan, nanAlone,
                                                              wrongLetter}))
            << "every line plays as recorded";
        const std::vector<GeoPoint> track = run.sink.Track();
        ASSERT_EQ(track.size(), 1u);
        EXPECT_NEAR(track[0].latitude, 48.1173, 1e-9);
    }
    // A phone that takes positions gets none for them.
    connection.m_nType = CONN_ANDROID;
    FakePlayback run(connection, dir.File("log"));
    RunThrough(*run.playback);
    const std::vector<std::string> lines = run.sink.Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "lat=0.000000000000,lon=0.000000000000,alt=0.000000000000");
    for (const std::size_t i : {2u, 3u, 4u})
        EXPECT_EQ(lines[i], lines[0]) << i;
}
