// Log playback: loading a large log, and the pace of a real playback.
//
// BM_LoadLargeLog builds a mixed log of 1 GiB in a temporary folder by
// repeating the real receiver logs, and then, seven times in turn, counts
// its lines with `wc -l` and loads and counts it with LoadLogFile, each in a
// fresh process (quarn_log_load_once for the load, so that every load
// starts with a fresh process's memory, as a user's first load does), the
// file in the page cache for both. It reports the medians: the seconds of
// wc -l (from its start to its end) and of the load (LoadLogFile alone),
// their ratio (goal: at most 5), and the resident high-water mark of the
// loading process (peak_MB; goal: no more than the 76 MB it took when the
// track grew as one vector, which then was copied to its size), beside the
// memory of the track itself (track_MB); and the lines, the counted lines
// and the fixes. Every load must give the same counts and the same track
// (the label shows a hash of its bits). The file is deleted at the end.
// Run it on a machine that does nothing else, or pinned to one core
// (`taskset -c 3 build/bench/quarn_bench --benchmark_filter=LoadLargeLog`);
// on a busy one, the turns (wc -l, then the load, seven times) let both
// meet the same business, and the medians leave out the odd turn.
//
// BM_PlaybackInterval/rate plays a real log with the real clock at the rate
// on a TCP client connection to a loopback peer that reads everything, and
// reports the mean, smallest and largest interval between two played lines
// in milliseconds (nominal 910, 460 and 10 ms for rates 1, 6 and 11; goal:
// the mean at most 5 ms above).
//
// BM_PlaybackFirstLine/MiB builds a log of that many MiB in a temporary
// folder from the real receiver logs again and again, each time with the
// recorded times of every fix 1,000 s later than the time before (within
// the day; checksums worked out again), without their HDT lines, and one
// HDT line at the end. It then times how long a playback at the fastest
// rate takes to hand its first line, without and with "Real Time" (_rt),
// three times each: from Start (first_ms), and in loop mode from the end
// of a pass to the first line of the next (loop_ms), the pass before having
// played the HDT line alone (the connection selects HDT, so that the pass
// reads the whole file and re-stamps nothing; then every kind). Goal: with
// "Real Time" as soon as without, on every pass. The medians; the file is
// deleted at the end.
//
// BM_TrackRepaint builds a loaded track of 10 million fixes from the fixes
// of the real receiver logs, repeated, makes its plot points in
// kilometres as the loading thread does when a load ends (reported once,
// as rebuild_ms), and times what
// a repaint of the 483 x 239 plot does with them: the view fitted to the
// points and the line reduced to the pixels it passes through (goal: at most
// 100 ms; pixels is what the window then draws a line through). The drawing
// the loading thread makes of such a track (PrepareTrack) is timed once
// (prepare_ms), and so is the longest wait for a stop asked for at one of
// several moments during it (stop_ms; goal: at most 250 ms).
//
// BM_TrackRepaintJumping/fixes/kind does the same for 1 and 10 million
// fixes that jump across the plot, with the window's worker: what the GUI
// thread does (goal: nothing over 250 ms), how long the worker takes, and
// the memory the drawing takes beside the points (goal: under 64 MB).
//
// BM_TrackUnitChange changes the unit of the plot of that loaded track of
// 10 million fixes, as the playback panel does: what the GUI thread did
// when it made the points itself, and what it does now that a worker makes
// them (goal: nothing over 250 ms).
#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <malloc.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "BriefRun.h"
#include "Connection.h"
#include "HeldTasks.h"
#include "LogLoadThread.h"
#include "drawing/LineDrawingMaker.h"
#include "LogPlaybackThread.h"
#include "LoopbackReader.h"
#include "RunProgram.h"
#include "drawing/PlotScale.h"
#include "TrackPlot.h"
#include "TrackFixtures.h"
#include "TrackPointsMaker.h"

namespace {

using Clock = std::chrono::steady_clock;
const std::uint64_t kLogBytes = FullOrBrief(std::uint64_t(1) << 30, std::uint64_t(4) << 20);

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// The real receiver logs one after the other, each ending with a line end.
std::string ReceiverLogBlock()
{
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(ReceiverLogs()))
        paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::string block;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        block += text.str();
        if (!block.empty() && block.back() != '\n')
            block += '\n';
    }
    return block;
}

// Writes the block again and again until the file holds `bytes`, and waits
// until it is on the disk, so that no write-back runs beside the timings.
bool WriteRepeated(const std::string& path, const std::string& block, std::uint64_t bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = true;
    for (std::uint64_t written = 0; ok && written < bytes;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), bytes - written));
        ok = std::fwrite(block.data(), 1, n, file) == n;
        written += n;
    }
    ok = ok && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    return std::fclose(file) == 0 && ok;
}

// What one load in a process of its own (quarn_log_load_once) printed:
// its key=value pairs.
struct LoadOnce {
    std::map<std::string, std::string> values;
    bool ok = false;

    double Number(const std::string& key) const
    {
        const auto found = values.find(key);
        return found == values.end() ? -1.0 : std::atof(found->second.c_str());
    }
    // Everything that must be the same at each load of one file.
    std::string Outcome() const
    {
        std::string outcome;
        for (const auto& [key, value] : values)
            if (key != "load_s" && key != "peak_kB")
                outcome += key + "=" + value + " ";
        return outcome;
    }
};

// Runs `wc -l path`: the lines it counted (-1 when it failed) and its seconds.
long long RunWc(const std::string& path, double& seconds)
{
    const Clock::time_point begin = Clock::now();
    int status = -1;
    const std::string text = RunProgram({"wc", "-l", path}, status);
    seconds = Seconds(Clock::now() - begin);
    return status == 0 ? std::atoll(text.c_str()) : -1;
}

LoadOnce RunLoadOnce(const std::string& path)
{
    LoadOnce load;
    int status = -1;
    std::istringstream words(RunProgram({QUARN_LOG_LOAD_ONCE, path}, status));
    for (std::string word; words >> word;) {
        const std::size_t equals = word.find('=');
        if (equals != std::string::npos)
            load.values[word.substr(0, equals)] = word.substr(equals + 1);
    }
    load.ok = status == 0;
    return load;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void BM_LoadLargeLog(benchmark::State& state)
{
    const int kTurns = FullOrBrief(7, 1);
    std::string folder = (std::filesystem::temp_directory_path() / "quarn-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = folder + "/mixed.nmea";
    if (!WriteRepeated(path, ReceiverLogBlock(), kLogBytes)) {
        std::filesystem::remove_all(folder);
        state.SkipWithError("the log could not be written");
        return;
    }

    double seconds = 0.0;
    long long wcLines = RunWc(path, seconds); // brings the file into the page cache
    std::vector<double> wcSeconds, loadSeconds, peaks;
    LoadOnce first;
    std::string failure;
    for (auto _ : state) {
        for (int turn = 0; turn < kTurns && failure.empty(); ++turn) {
            if (RunWc(path, seconds) != wcLines || wcLines < 0)
                failure = "wc -l failed or counted other lines";
            wcSeconds.push_back(seconds);
            const LoadOnce load = RunLoadOnce(path);
            if (!load.ok)
                failure = "the load failed";
            else if (turn == 0)
                first = load;
            else if (load.Outcome() != first.Outcome())
                failure = "two loads gave other counts or another track";
            loadSeconds.push_back(load.Number("load_s"));
            peaks.push_back(load.Number("peak_kB") * 1024.0);
        }
        state.SetIterationTime(Median(loadSeconds));
    }
    std::filesystem::remove_all(folder);
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    const double fixes = first.Number("fixes");
    state.counters["load_s"] = Median(loadSeconds);
    state.counters["wc_l_s"] = Median(wcSeconds);
    state.counters["ratio_to_wc"] = Median(loadSeconds) / Median(wcSeconds);
    state.counters["peak_MB"] = Median(peaks) / 1e6;
    state.counters["track_MB"] = fixes * sizeof(GeoPoint) / 1e6;
    state.counters["fixes"] = fixes;
    state.counters["lines"] = static_cast<double>(wcLines);
    state.counters["counted"] = first.Number("total");
    state.counters["MB_per_s"] = static_cast<double>(kLogBytes) / 1e6 / Median(loadSeconds);
    state.SetLabel("track " + first.values["track_hash"]);
}
BENCHMARK(BM_LoadLargeLog)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Records when each played line was handed over, and stops the playback
// after `wanted` of them.
class IntervalSink final : public IPlaybackSink {
public:
    explicit IntervalSink(std::size_t wanted) : m_nWanted(wanted) {}
    void PostPlaybackOutput(std::shared_ptr<CPlaybackOutbox> outbox) override
    {
        const Clock::time_point now = Clock::now();
        const PlaybackOutput output = outbox->Take();
        std::lock_guard<std::mutex> lock(m_lock);
        for (std::size_t i = 0; i < output.lines.size(); ++i)
            m_times.push_back(now);
        if (m_times.size() >= m_nWanted && m_pPlayback)
            m_pPlayback->RequestStop();
    }
    std::vector<Clock::time_point> Times()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_times;
    }
    CLogPlaybackThread* m_pPlayback = nullptr;

private:
    const std::size_t m_nWanted;
    std::mutex m_lock;
    std::vector<Clock::time_point> m_times;
};

void BM_PlaybackInterval(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    // About nine seconds of lines at the slow rates, two at the fastest.
    const std::size_t intervals = BriefRun() ? 2 : rate == 1 ? 10 : rate == 6 ? 20 : 200;
    CLoopbackReader reader;
    CConnSocket socket;
    CConnection connection("Playback");
    if (!ConnectToReader(connection, socket, reader)) {
        state.SkipWithError("no loopback connection");
        return;
    }
    auto inputs = std::make_shared<CPlaybackInputs>();
    inputs->Update([&](PlaybackInputs& in) {
        in.filePath = ReceiverLogs() + "/telit-he910.log";
        in.rate = rate;
    });

    const CRoutingState routing;
    std::vector<double> gaps;
    for (auto _ : state) {
        IntervalSink sink(intervals + 1);
        CLogPlaybackThread playback(connection, inputs, routing, sink);
        sink.m_pPlayback = &playback;
        playback.Start();
        while (playback.IsRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        playback.Stop();
        const std::vector<Clock::time_point> times = sink.Times();
        if (times.size() < intervals + 1) {
            state.SkipWithError("the playback ended early");
            return;
        }
        for (std::size_t i = 1; i <= intervals; ++i)
            gaps.push_back(std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
    }
    double sum = 0.0;
    for (double gap : gaps)
        sum += gap;
    state.counters["nominal_ms"] = PlaybackPauseMs(rate);
    state.counters["mean_ms"] = sum / static_cast<double>(gaps.size());
    state.counters["min_ms"] = *std::min_element(gaps.begin(), gaps.end());
    state.counters["max_ms"] = *std::max_element(gaps.begin(), gaps.end());
    state.counters["bytes_sent"] = static_cast<double>(reader.Received());
    socket.Stop();
}
// The lines of the real receiver logs (ReceiverLogBlock), each with its
// terminator, and where the hhmmss of its recorded time is (a GGA, RMC or
// ZDA of any talker: field 1; a GLL: field 5; npos: none).
struct BlockLine {
    std::string text;
    std::size_t timeAt = std::string::npos;
};

std::vector<BlockLine> TimedBlockLines(const std::string& block)
{
    std::vector<BlockLine> lines;
    for (std::size_t start = 0; start < block.size();) {
        const std::size_t end = std::min(block.find('\n', start), block.size() - 1) + 1;
        BlockLine line{block.substr(start, end - start)};
        start = end;
        const std::string& text = line.text;
        if (text.size() < 7 || text[0] != '$')
            continue;
        if (text.compare(3, 3, "HDT") == 0)
            continue; // the log's one HDT line is its last
        const std::string mnemonic = text.substr(3, 3);
        const int field = mnemonic == "GLL" ? 5 : (mnemonic == "GGA" || mnemonic == "RMC" || mnemonic == "ZDA") ? 1 : 0;
        std::size_t at = 0;
        for (int comma = 0; field > 0 && comma < field && at != std::string::npos; ++comma)
            at = text.find(',', at + 1);
        if (field > 0 && at != std::string::npos && at + 7 <= text.size() &&
            std::all_of(text.begin() + static_cast<long>(at) + 1, text.begin() + static_cast<long>(at) + 7,
                        [](char c) { return c >= '0' && c <= '9'; }))
            line.timeAt = at + 1;
        lines.push_back(std::move(line));
    }
    return lines;
}

// The line with its hhmmss `seconds` later (within the day) and its "*hh"
// changed by the same bits, so that a right checksum stays right and a
// wrong one wrong.
void AppendAdvanced(std::string& out, const BlockLine& line, int seconds)
{
    const std::size_t begin = out.size();
    out += line.text;
    if (line.timeAt == std::string::npos || seconds == 0)
        return;
    char* time = out.data() + begin + line.timeAt;
    const int of = ((time[0] - '0') * 10 + time[1] - '0') * 3600 + ((time[2] - '0') * 10 + time[3] - '0') * 60 +
                   (time[4] - '0') * 10 + time[5] - '0';
    const int later = (of + seconds) % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d", later / 3600, later / 60 % 60, later % 60);
    unsigned change = 0;
    for (int i = 0; i < 6; ++i) {
        change ^= static_cast<unsigned char>(time[i]) ^ static_cast<unsigned char>(text[i]);
        time[i] = text[i];
    }
    const std::size_t star = out.rfind('*');
    const std::size_t digits = out.find_last_not_of("\r\n") + 1;
    if (star == std::string::npos || star < begin || digits != star + 3 || !std::isxdigit(out[star + 1]) ||
        !std::isxdigit(out[star + 2]))
        return;
    const unsigned sum = static_cast<unsigned>(std::stoul(out.substr(star + 1, 2), nullptr, 16)) ^ change;
    std::snprintf(text, sizeof text, "%02X", sum);
    out[star + 1] = text[0];
    out[star + 2] = text[1];
}

// Writes the real receiver logs again and again, each time 1,000 s later,
// until the file holds `bytes`, then an HDT line; waits until it is on the
// disk, so that no write-back runs beside the timings.
bool WriteAdvancingLog(const std::string& path, std::uint64_t bytes)
{
    const std::vector<BlockLine> lines = TimedBlockLines(ReceiverLogBlock());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = true;
    std::string text;
    for (std::uint64_t written = 0, turn = 0; ok && written < bytes; ++turn) {
        text.clear();
        for (const BlockLine& line : lines)
            AppendAdvanced(text, line, static_cast<int>(turn * 1000 % 86400));
        ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        written += text.size();
    }
    const std::string hdt = "$GPHDT,274.07,T*03\r\n";
    ok = ok && std::fwrite(hdt.data(), 1, hdt.size(), file) == hdt.size();
    ok = ok && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    return std::fclose(file) == 0 && ok;
}

// Times a playback's first line: from Start, or (afterPass) from the end of
// a first pass of the HDT line alone to the first line of the next pass.
class FirstLineSink final : public IPlaybackSink {
public:
    FirstLineSink(CConnection& connection, CPlaybackInputs& inputs, bool afterPass)
        : m_rConnection(connection), m_rInputs(inputs), m_bAfterPass(afterPass)
    {
    }
    void PostPlaybackOutput(std::shared_ptr<CPlaybackOutbox> outbox) override
    {
        const Clock::time_point now = Clock::now();
        const PlaybackOutput output = outbox->Take();
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_bAfterPass && !m_bPassEnded) {
            if (output.progress && output.progress->linesPlayed > 0 && output.progress->bytes == output.progress->fileSize) {
                m_bPassEnded = true;
                m_tFrom = now;
                SelectEveryKind(m_rConnection, m_rInputs);
            }
            return;
        }
        if (m_bAfterPass && output.progress && output.progress->bytes == output.progress->fileSize && !m_tFirst)
            m_tFrom = now; // the pass's last progress
        if (!output.lines.empty() && !m_tFirst) {
            m_tFirst = now;
            if (m_pPlayback)
                m_pPlayback->RequestStop();
        }
    }
    // Milliseconds from the start (or the pass's end) to the first line;
    // negative when there was none.
    double Ms(Clock::time_point started)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_tFirst)
            return -1.0;
        return std::chrono::duration<double, std::milli>(*m_tFirst - (m_bAfterPass ? m_tFrom : started)).count();
    }
    static void SelectEveryKind(CConnection& connection, CPlaybackInputs& inputs)
    {
        SentenceSelection& s = connection.m_oSentences;
        s.m_bRmc = s.m_bHdt = s.m_bGll = s.m_bGga = s.m_bVtg = s.m_bZda = true;
        inputs.Update([](PlaybackInputs& in) { in.gsa = in.gsv = true; });
    }
    CLogPlaybackThread* m_pPlayback = nullptr;

private:
    CConnection& m_rConnection;
    CPlaybackInputs& m_rInputs;
    const bool m_bAfterPass;
    std::mutex m_lock;
    bool m_bPassEnded = false;
    Clock::time_point m_tFrom{};
    std::optional<Clock::time_point> m_tFirst;
};

// One playback until its first line (of the second pass when afterPass):
// the milliseconds, negative when it had none.
double FirstLineMs(const std::string& path, bool realTime, bool afterPass)
{
    CConnection connection("First line");
    auto inputs = std::make_shared<CPlaybackInputs>();
    inputs->Update([&](PlaybackInputs& in) {
        in.filePath = path;
        in.rate = 11;
        in.realTime = realTime;
        in.loop = afterPass;
    });
    if (afterPass) {
        SentenceSelection& s = connection.m_oSentences;
        s.m_bRmc = s.m_bGll = s.m_bGga = s.m_bVtg = s.m_bZda = false;
        s.m_bHdt = true;
        inputs->Update([](PlaybackInputs& in) { in.gsa = in.gsv = false; });
    } else {
        FirstLineSink::SelectEveryKind(connection, *inputs);
    }
    const CRoutingState routing;
    FirstLineSink sink(connection, *inputs, afterPass);
    CLogPlaybackThread playback(connection, inputs, routing, sink);
    sink.m_pPlayback = &playback;
    const Clock::time_point started = Clock::now();
    if (!playback.Start())
        return -1.0;
    while (playback.IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    playback.Stop();
    return sink.Ms(started);
}

void BM_PlaybackFirstLine(benchmark::State& state)
{
    const std::uint64_t bytes = static_cast<std::uint64_t>(state.range(0)) << 20;
    const int kTurns = FullOrBrief(3, 1);
    std::string folder = (std::filesystem::temp_directory_path() / "quarn-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = folder + "/advancing.nmea";
    if (!WriteAdvancingLog(path, bytes)) {
        std::filesystem::remove_all(folder);
        state.SkipWithError("the log could not be written");
        return;
    }
    std::map<std::string, std::vector<double>> figures;
    bool failed = false;
    for (auto _ : state) {
        for (int turn = 0; turn < kTurns && !failed; ++turn)
            for (const bool afterPass : {false, true})
                for (const bool realTime : {false, true}) {
                    const double ms = FirstLineMs(path, realTime, afterPass);
                    failed = failed || ms < 0.0;
                    figures[std::string(afterPass ? "loop" : "first") + (realTime ? "_rt" : "") + "_ms"].push_back(ms);
                }
        state.SetIterationTime(Median(figures["first_rt_ms"]) / 1000.0);
    }
    std::filesystem::remove_all(folder);
    if (failed) {
        state.SkipWithError("a playback handed no line");
        return;
    }
    for (const auto& [name, values] : figures)
        state.counters[name] = Median(values);
}
BENCHMARK(BM_PlaybackFirstLine)
    ->Apply([](benchmark::internal::Benchmark* bench) {
        for (const int mib : FullOrBrief<std::vector<int>>({100, 256, 1024}, {4}))
            bench->Arg(mib);
    })
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double MsSince(Clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

void BM_TrackRepaint(benchmark::State& state)
{
    const std::size_t kFixes = FullOrBrief<std::size_t>(10000000, 100000);
    const std::vector<GeoPoint> track = RealLogTrack(kFixes);
    if (track.empty()) {
        state.SkipWithError("no fixes in the real receiver logs");
        return;
    }

    const Clock::time_point begin = Clock::now();
    const TrackPlotPoints points = MakeTrackPlotPoints(track, PLOT_UNIT_KM);
    const double pointsMs = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    PlotBounds bounds;
    for (std::size_t i = 0; i < points.xs.size(); ++i)
        bounds.Include(points.xs[i], points.ys[i]);
    const double rebuildMs = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();

    const PlotMargins margins{30, 30, 50, 100};
    std::size_t pixels = 0;
    for (auto _ : state) {
        const CPlotTransform transform = CPlotTransform::Fit(bounds, 483, 239, margins);
        const PlotLineDrawing drawing =
            MakeLineDrawing(points.xs.data(), points.ys.data(), points.xs.size(), transform);
        pixels = drawing.pixels.size();
        benchmark::DoNotOptimize(pixels);
    }
    state.counters["fixes"] = static_cast<double>(points.xs.size());
    state.counters["pixels"] = static_cast<double>(pixels);
    state.counters["rebuild_ms"] = rebuildMs;
    state.counters["points_ms"] = pointsMs;
    state.counters["goal_ms"] = 100.0;

    // The loading thread's drawing, whole and stopped part way.
    {
        PreparedTrack prepared;
        const Clock::time_point start = Clock::now();
        PrepareTrack(track, PLOT_UNIT_KM, prepared);
        state.counters["prepare_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    double longestStop = 0.0;
    for (const int afterMs : {0, 20, 50, 100, 200}) {
        std::atomic<bool> stop{false};
        std::atomic<Clock::rep> askedAt{0};
        PreparedTrack prepared;
        std::thread asker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            askedAt = Clock::now().time_since_epoch().count();
            stop = true;
        });
        PrepareTrack(track, PLOT_UNIT_KM, prepared, [&] { return stop.load(); });
        const Clock::time_point ended = Clock::now();
        asker.join();
        const Clock::time_point asked{Clock::duration(askedAt.load())};
        if (ended > asked)
            longestStop = std::max(longestStop, std::chrono::duration<double, std::milli>(ended - asked).count());
    }
    state.counters["stop_ms"] = longestStop;
}
BENCHMARK(BM_TrackRepaint)->Iterations(5)->Unit(benchmark::kMillisecond);

// A change of the plot's unit from kilometres to metres with 10 million
// fixes loaded (the points in kilometres drawn). Before, on the GUI thread:
// the drawn points let go, the new ones made and their bounds found
// (gui_before_ms). Now: the drawn points let go, the bounds taken from the
// fixes' bounds and the worker started (gui_request_ms); the worker makes
// the points (worker_ms, until they are handed over); the GUI thread takes
// them (gui_take_ms); a newer unit while they are made stops the worker
// (gui_supersede_ms, the longest of a few). Goal: no GUI thread part over
// 250 ms. Each figure is the longest of the iterations.
void BM_TrackUnitChange(benchmark::State& state)
{
    const std::size_t kFixes = FullOrBrief<std::size_t>(10000000, 100000);
    auto track = std::make_shared<const std::vector<GeoPoint>>(RealLogTrack(kFixes));
    if (track->empty()) {
        state.SkipWithError("no fixes in the real receiver logs");
        return;
    }
    PreparedTrack prepared;
    PrepareTrack(*track, PLOT_UNIT_KM, prepared);
    const PlotBounds degrees = prepared.degrees;
    prepared = PreparedTrack();
    double beforeMs = 0.0, requestMs = 0.0, workerMs = 0.0, takeMs = 0.0, supersedeMs = 0.0;
    for (auto _ : state) {
        // Before: all of it on the GUI thread.
        {
            auto drawn = std::make_unique<TrackPlotPoints>(MakeTrackPlotPoints(*track, PLOT_UNIT_KM));
            const Clock::time_point begin = Clock::now();
            drawn.reset();
            const TrackPlotPoints points = MakeTrackPlotPoints(*track, PLOT_UNIT_M);
            PlotBounds bounds;
            for (std::size_t i = 0; i < points.xs.size(); ++i)
                bounds.Include(points.xs[i], points.ys[i]);
            benchmark::DoNotOptimize(bounds);
            beforeMs = std::max(beforeMs, MsSince(begin));
        }
        // Now.
        auto drawn = std::make_unique<TrackPlotPoints>(MakeTrackPlotPoints(*track, PLOT_UNIT_KM));
        CHeldTasks dispatcher;
        CTrackPointsMaker maker;
        TrackPlotPoints taken;
        const Clock::time_point begin = Clock::now();
        drawn.reset();
        PlotBounds bounds = TrackPlotBounds(degrees, PLOT_UNIT_M);
        benchmark::DoNotOptimize(bounds);
        maker.Make(track, PLOT_UNIT_M, &dispatcher, [&](TrackPlotPoints points) { taken = std::move(points); });
        const Clock::time_point asked = Clock::now();
        requestMs = std::max(requestMs, MsSince(begin));
        if (!dispatcher.WaitFor(1)) {
            state.SkipWithError("no points were handed over");
            return;
        }
        const Clock::time_point handed = Clock::now();
        workerMs = std::max(workerMs, std::chrono::duration<double, std::milli>(handed - asked).count());
        dispatcher.RunAll();
        takeMs = std::max(takeMs, MsSince(handed));
        if (taken.xs.size() != track->size()) {
            state.SkipWithError("the points handed over are not the track's");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        for (const int afterMs : {0, 5, 20, 50, 100}) {
            maker.Make(track, PLOT_UNIT_NM, &dispatcher, {});
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            const Clock::time_point superseded = Clock::now();
            maker.Make(track, PLOT_UNIT_MILES, &dispatcher, {});
            supersedeMs = std::max(supersedeMs, MsSince(superseded));
            maker.Cancel();
            dispatcher.RunAll();
        }
    }
    state.counters["fixes"] = static_cast<double>(track->size());
    state.counters["gui_before_ms"] = beforeMs;
    state.counters["gui_request_ms"] = requestMs;
    state.counters["worker_ms"] = workerMs;
    state.counters["gui_take_ms"] = takeMs;
    state.counters["gui_supersede_ms"] = supersedeMs;
    state.counters["goal_ms"] = 250.0;
}
BENCHMARK(BM_TrackUnitChange)->Iterations(FullOrBrief(3, 1))->UseManualTime()->Unit(benchmark::kMillisecond);

// A repaint of the 483 x 239 track plot showing jumping fixes (the first
// argument: how many; the second: their kind, JumpingPoints), as the plot
// window does it: at paint the drawing is asked for (gui_paint_ms, the GUI
// thread's part, which starts the worker when the drawing is not quick),
// then the drawing is made on the worker (worker_ms, until it is handed
// over whole) and taken on the GUI thread (gui_take_ms, the longest of the
// hand-overs, pictures so far among them); a new track given while the
// drawing is made supersedes it (gui_supersede_ms, the longest of a few).
// The time is that of the whole making, until the drawing is there. Goal:
// no GUI thread part over 250 ms, and extra_MB (the growth of the resident
// high-water mark during the making, the points made before it) under 64.
// pixels are the kept runs' pixels, picture the drawing's picture pixels
// (0: runs).
void BM_TrackRepaintJumping(benchmark::State& state)
{
    const TrackPlotPoints points =
        JumpingPoints(static_cast<std::size_t>(state.range(0)), static_cast<int>(state.range(1)));
    auto xs = std::make_shared<const std::vector<double>>(points.xs);
    auto ys = std::make_shared<const std::vector<double>>(points.ys);
    PlotBounds bounds;
    for (std::size_t i = 0; i < points.xs.size(); ++i)
        bounds.Include(points.xs[i], points.ys[i]);
    const CPlotTransform transform = CPlotTransform::Fit(bounds, 483, 239, PlotMargins{30, 30, 50, 100});
    double extra = 0.0, paintMs = 0.0, takeMs = 0.0, workerMs = 0.0, supersedeMs = 0.0;
    std::size_t pixels = 0, picture = 0;
    for (auto _ : state) {
        ::malloc_trim(0); // what the heap holds free is given back, so that a new use shows
        ResetPeakMemory();
        const double before = PeakMemory();
        CHeldTasks dispatcher;
        CLineDrawingMaker maker;
        maker.SetPoints(xs, ys, 2);
        bool ready = false;
        const Clock::time_point begin = Clock::now();
        const PlotLineDrawing* drawing = maker.DrawingFor(transform, &dispatcher, [&] { ready = true; });
        const Clock::time_point asked = Clock::now();
        paintMs = std::max(paintMs, std::chrono::duration<double, std::milli>(asked - begin).count());
        // Pictures so far come first; the whole drawing last.
        while ((!drawing || maker.IsMaking()) && dispatcher.WaitFor(1)) {
            const Clock::time_point handed = Clock::now();
            workerMs = std::chrono::duration<double, std::milli>(handed - asked).count();
            dispatcher.RunAll();
            takeMs = std::max(takeMs, std::chrono::duration<double, std::milli>(Clock::now() - handed).count());
            drawing = maker.DrawingFor(transform, &dispatcher, {});
        }
        if (!drawing) {
            state.SkipWithError("no drawing was made");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        pixels = drawing->pixels.size();
        picture = drawing->picture.covered.size();
        extra = std::max(extra, PeakMemory() - before);
        // A new track while the drawing is made: the GUI thread's part.
        for (const int afterMs : {0, 5, 20, 50}) {
            maker.SetPoints(xs, ys, 2);
            maker.DrawingFor(transform, &dispatcher, {});
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            const Clock::time_point superseded = Clock::now();
            maker.SetPoints(xs, ys, 2);
            supersedeMs =
                std::max(supersedeMs, std::chrono::duration<double, std::milli>(Clock::now() - superseded).count());
        }
    }
    state.counters["fixes"] = static_cast<double>(points.xs.size());
    state.counters["pixels"] = static_cast<double>(pixels);
    state.counters["picture"] = static_cast<double>(picture);
    state.counters["extra_MB"] = extra / 1e6;
    state.counters["gui_paint_ms"] = paintMs;
    state.counters["gui_take_ms"] = takeMs;
    state.counters["worker_ms"] = workerMs;
    state.counters["gui_supersede_ms"] = supersedeMs;
}
void JumpingTracks(benchmark::internal::Benchmark* bench)
{
    for (const int kind : {0, 1, 2})
        for (const int fixes : FullOrBrief<std::vector<int>>({1000000, 10000000}, {100000}))
            bench->Args({fixes, kind});
}
BENCHMARK(BM_TrackRepaintJumping)
    ->Apply(JumpingTracks)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_PlaybackInterval)->Arg(1)->Arg(6)->Arg(11)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
