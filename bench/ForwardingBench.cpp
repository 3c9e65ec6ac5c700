// Data forwarding from a TCP client source to a TCP server destination,
// against socat relaying the same stream from TCP to TCP. A loopback feeder
// writes the real receiver logs of tests/data (every line that is
// not a "#" comment) as fast as the source takes them; one client of the
// destination reads. Reported per run:
//   sentences_per_second  lines the reader received, per second of feeding
//   source_lines_per_second  lines the feeder wrote, per second
//   delivered_fraction    lines received of those that pass the filter; a
//                         destination that cannot take what comes drops it
//                         (its queue is bounded), it never slows the source
//   p99_latency_ms        99th percentile of the time from the feeder's
//                         write of a line to the reader's receipt of it
//   rate_vs_socat         sentences_per_second against socat's run
// The forwarding runs with "Any data" and with a two-kind filter (RMC,
// GGA); the stalled run feeds three times as long while the destination's
// one client never reads, and reports the growth of the resident memory
// (rss_growth_kb). Goal: rate_vs_socat at least 0.5 with "Any data", and no
// growth with the stalled client.
//
// The paced runs feed at a realistic rate instead, 100 000 lines per second
// (100 lines every millisecond) for 10 s, a million lines, with "Any data"
// and with the RMC and GGA filter, and report lines_sent (fed),
// lines_expected (those that pass the filter), lines_received (by the
// reader, which keeps up), lines_lost (expected and not received),
// dropped_texts (texts the destination's send queue had no room for),
// inbox_dropped_bytes (received bytes the manager's inbox had no room for),
// dropped_long_lines (lines the filter's line splitter gave up on as too
// long), counted_lines (lines the connection manager counted as not
// reaching a peer, from every queue) and p50_latency_ms. Goal: every expected line received,
// none dropped, and a p99_latency_ms of at most 10 ms: a destination sends
// what it forwards at once. Run them on a loaded machine too: a healthy
// reader loses nothing there either.
//
// The paced runs report too what the activity history would say once the
// drops are told, in two sums of its lines: history_dropped_lines ("Lines
// dropped for ...", lines that did not reach a peer) and
// history_unshown_texts ("Texts not shown for ...", texts that were sent or
// received but that the window had no room for). They run once more with
// the destination's window open ("shown"): each forwarded text is shown
// there, as "Forwarded data: ...", by a GUI thread that is busy elsewhere
// for 100 ms once a second (longer than the texts that may wait to be shown
// take to come with the filter, so that some of them find no room). Goal: a
// reader that receives every line is told no drop.
// The "stalled" paced run ("Any data") has its reader stop reading for
// 1.5 s (less than the 2 s after which a peer that takes nothing is
// dropped) halfway: the lines it loses are lost in the destination's queue
// (dropped_texts counts its texts, a block of lines each, one per receive
// of the source), and history_dropped_lines must equal lines_lost: the
// history tells the lines the reader missed.
//
// BM_ForwardingToManyReaders forwards ("Any data") what the source
// receives, range(1) lines every millisecond for 10 s, to range(0) TCP
// client connections, each read whole by one reading thread, and reports
// lines_received_per_reader (the least any of them got), lines_expected and
// program_cpu_seconds: the processor time of the process over the run less
// that of the feeder and of the reading thread, the program's own. Goal: no
// line lost, also beside one busy loop per core, and the processor time no
// higher than before a change.
// Loopback only.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "ConnectionManager.h"
#include "DataRouter.h"
#include "ForwardingFixtures.h"
#include "GuiThreadStandIn.h"

extern char** environ;

namespace {

double g_socatRate = 0.0;

long ResidentKb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

void Report(benchmark::State& state, const FeedResult& feed, const LineReader& reader, double seconds)
{
    std::vector<double> latencies;
    const std::vector<Mark>& received = reader.Marks();
    std::size_t r = 0;
    for (const Mark& send : feed.sends) {
        while (r < received.size() && received[r].lines < send.lines)
            ++r;
        if (r == received.size())
            break;
        latencies.push_back(std::chrono::duration<double, std::milli>(received[r].time - send.time).count());
    }
    const double p99 = Percentile(latencies, 99);
    state.counters["p50_latency_ms"] = Percentile(latencies, 50);
    const double rate = static_cast<double>(reader.Lines()) / seconds;
    state.counters["sentences_per_second"] = rate;
    state.counters["source_lines_per_second"] = static_cast<double>(feed.fedLines) / seconds;
    state.counters["p99_latency_ms"] = p99;
    state.counters["delivered_fraction"] =
        feed.expectedLines ? static_cast<double>(reader.Lines()) / static_cast<double>(feed.expectedLines) : 0.0;
    if (g_socatRate > 0.0)
        state.counters["rate_vs_socat"] = rate / g_socatRate;
}

void BM_SocatRelay(benchmark::State& state)
{
    std::uint16_t readerPort = 0;
    const int readerListen = ListenOnLoopback(readerPort);
    const std::uint16_t relayPort = FreeLoopbackPort();
    const std::string listen = "TCP-LISTEN:" + std::to_string(relayPort) + ",bind=127.0.0.1,reuseaddr";
    const std::string forward = "TCP:127.0.0.1:" + std::to_string(readerPort);
    const char* argv[] = {"socat", "-b65536", listen.c_str(), forward.c_str(), nullptr};
    pid_t pid = -1;
    if (::posix_spawnp(&pid, "socat", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        ::close(readerListen);
        state.SkipWithError("socat is not installed");
        return;
    }
    int feeder = -1;
    for (int attempt = 0; attempt < 200 && feeder < 0; ++attempt) {
        feeder = ConnectLoopbackClient(relayPort);
        if (feeder < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pollfd p{readerListen, POLLIN, 0};
    const int readerFd = feeder >= 0 && ::poll(&p, 1, 5000) > 0 ? ::accept(readerListen, nullptr, nullptr) : -1;
    for (auto _ : state) {
        if (readerFd < 0) {
            state.SkipWithError("socat did not relay");
            break;
        }
        LineReader reader(readerFd);
        const auto start = Clock::now();
        const FeedResult feed = Feed(feeder, false);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        WaitForReader(reader, feed.expectedLines);
        reader.Stop();
        Report(state, feed, reader, seconds);
        g_socatRate = state.counters["sentences_per_second"];
    }
    if (feeder >= 0)
        ::close(feeder);
    if (readerFd >= 0)
        ::close(readerFd);
    ::close(readerListen);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

// Keeps the GUI thread busy for 100 ms once a second, until it goes.
class BusyGuiThread {
public:
    explicit BusyGuiThread(IGuiDispatcher& gui)
    {
        m_thread = std::thread([this, &gui] {
            std::unique_lock<std::mutex> lock(m_lock);
            while (!m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_stop; }))
                gui.Post([] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
        });
    }
    ~BusyGuiThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

// A manager with a TCP client source joined to a feeder and a TCP server
// destination with one client, forwarding from one to the other; the
// destination's window shows what it forwards when `shown`. The manager's
// hand-overs run on a thread that stands for the GUI thread, and so does
// what the program does with the manager on its GUI thread: the set-up, the
// telling of the drops and the removal of the connections.
class ForwardingRig {
public:
    ForwardingRig(bool anyData, int destinationReceiveBuffer, bool shown = false)
    {
        m_gui.Run([&] { SetUp(anyData, destinationReceiveBuffer, shown); });
    }
    ~ForwardingRig()
    {
        m_busy.reset();
        m_gui.Run([this] { m_manager.RemoveAll(); });
        for (int fd : {m_feeder, m_reader, m_feedListen})
            if (fd >= 0)
                ::close(fd);
    }
    bool Ok() const { return m_ok; }
    int Feeder() const { return m_feeder; }
    int Reader() const { return m_reader; }
    // Texts the destination's server socket dropped for want of room.
    std::uint64_t DroppedTexts() const { return m_server->m_aServerSockets[0].GetDroppedSends(); }
    // Lines the source's line splitter dropped as too long.
    std::uint64_t DroppedLongLines() { return m_manager.Router().DroppedLongLines(); }
    // Received bytes the manager's inbox dropped.
    std::uint64_t InboxDroppedBytes() const { return m_manager.DroppedBytes(); }
    // Lines the manager counted as not reaching a peer, from every queue;
    // every drop is told in the history then.
    std::uint64_t CountedLines()
    {
        std::uint64_t lines = 0;
        m_gui.Run([&] {
            m_manager.TellDrops(true);
            lines = m_manager.DroppedLines();
        });
        return lines;
    }
    const HistoryRecorder& History() const { return m_history; }

private:
    void SetUp(bool anyData, int destinationReceiveBuffer, bool shown)
    {
        std::uint16_t feedPort = 0;
        m_feedListen = ListenOnLoopback(feedPort);
        m_source = AddTcpClient(m_manager, "Gps", feedPort, m_ok);
        pollfd p{m_feedListen, POLLIN, 0};
        m_feeder = ::poll(&p, 1, 5000) > 0 ? ::accept(m_feedListen, nullptr, nullptr) : -1;
        // The feeder stands for a receiver: its bytes leave when they are
        // written.
        const int on = 1;
        if (m_feeder >= 0)
            ::setsockopt(m_feeder, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

        m_server = AddServerWithReader(m_manager, destinationReceiveBuffer, m_reader);
        m_ok = m_ok && m_feeder >= 0 && m_server != nullptr;
        if (m_server && shown) {
            m_server->m_bWorkspaceOpen = true;
            m_manager.Router().SetDisplay([](const std::string&, const std::string&) {});
            m_busy = std::make_unique<BusyGuiThread>(m_gui);
        }

        DataMuxSettings forward;
        SetPrimaryName(forward, m_source->GetCaption());
        AddName(forward, m_server->GetCaption());
        forward.m_bAnyData = anyData;
        forward.m_oFilter.m_bRmc = !anyData;
        forward.m_oFilter.m_bGga = !anyData;
        forward.m_bConfigured = true;
        CRoutingState running;
        running.Set(RoutingDirection::Forward, true);
        m_manager.SetRoutingSettings(forward, DataMuxSettings(), running);
    }

    CGuiThreadStandIn m_gui;
    HistoryRecorder m_history;
    CConnectionManager m_manager{m_gui, &m_history};
    std::unique_ptr<BusyGuiThread> m_busy;
    CConnection* m_source = nullptr;
    CConnection* m_server = nullptr;
    int m_feedListen = -1;
    int m_feeder = -1;
    int m_reader = -1;
    bool m_ok = false;
};

// range(0): 1 "Any data", 0 the RMC and GGA filter; range(1): lines fed
// per millisecond, 0 as fast as the source takes them; range(2): 1 the
// destination's window shows what is forwarded, 2 the reader stops reading
// for 1.5 s halfway, 0 neither.
void BM_Forwarding(benchmark::State& state)
{
    const bool anyData = state.range(0) == 1;
    const auto linesPerMillisecond = static_cast<std::size_t>(state.range(1));
    const bool shown = state.range(2) == 1;
    const bool stalled = state.range(2) == 2;
    ForwardingRig rig(anyData, stalled ? 4096 : 0, shown);
    for (auto _ : state) {
        if (!rig.Ok()) {
            state.SkipWithError("the forwarding connections could not be set up");
            break;
        }
        const auto halfway = std::chrono::milliseconds(kPacedTicks / 2);
        LineReader reader(rig.Reader(), halfway, stalled ? std::chrono::milliseconds(1500) : Clock::duration::zero());
        const auto start = Clock::now();
        const FeedResult feed = Feed(rig.Feeder(), !anyData, linesPerMillisecond);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        WaitForReader(reader, feed.expectedLines);
        reader.Stop();
        Report(state, feed, reader, seconds);
        if (linesPerMillisecond > 0) {
            state.counters.erase("rate_vs_socat"); // the rate is the pace
            state.counters["lines_sent"] = static_cast<double>(feed.fedLines);
            state.counters["lines_expected"] = static_cast<double>(feed.expectedLines);
            state.counters["lines_received"] = static_cast<double>(reader.Lines());
            state.counters["lines_lost"] =
                static_cast<double>(feed.expectedLines - std::min(feed.expectedLines, reader.Lines()));
            state.counters["inbox_dropped_bytes"] = static_cast<double>(rig.InboxDroppedBytes());
            state.counters["counted_lines"] = static_cast<double>(rig.CountedLines());
            state.counters["dropped_texts"] = static_cast<double>(rig.DroppedTexts());
            state.counters["dropped_long_lines"] = static_cast<double>(rig.DroppedLongLines());
            state.counters["history_dropped_lines"] =
                static_cast<double>(rig.History().Told("Lines dropped for "));
            state.counters["history_unshown_texts"] =
                static_cast<double>(rig.History().Told("Texts not shown for "));
        }
    }
    state.SetLabel(std::string(anyData ? "any data" : "RMC and GGA") + (linesPerMillisecond > 0 ? ", paced" : "") +
                   (shown ? ", shown" : "") + (stalled ? ", stalled" : ""));
}

void BM_ForwardingToAStalledDestination(benchmark::State& state)
{
    ForwardingRig rig(true, 4096);
    for (auto _ : state) {
        if (!rig.Ok()) {
            state.SkipWithError("the forwarding connections could not be set up");
            break;
        }
        // The first runs fill what may fill (queues, the allocator's pools);
        // the last must not grow.
        Feed(rig.Feeder(), false);
        Feed(rig.Feeder(), false);
        const long before = ResidentKb();
        Feed(rig.Feeder(), false);
        state.counters["rss_growth_kb"] = static_cast<double>(ResidentKb() - before);
    }
}

// The processor time of a clock (the process's, or a thread's), in seconds.
double CpuSeconds(clockid_t clock)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Reads every one of the descriptors whole, counting line ends for each,
// on one thread, until it goes.
class ManyLineReader {
public:
    explicit ManyLineReader(std::vector<int> fds) : m_fds(std::move(fds)), m_lines(m_fds.size())
    {
        m_thread = std::thread([this] {
            ::pthread_getcpuclockid(::pthread_self(), &m_clock);
            m_started = true;
            std::vector<pollfd> polls;
            for (int fd : m_fds)
                polls.push_back({fd, POLLIN, 0});
            std::vector<char> buffer(1 << 16);
            while (!m_stop) {
                if (::poll(polls.data(), polls.size(), 20) <= 0)
                    continue;
                for (std::size_t i = 0; i < polls.size(); ++i) {
                    if ((polls[i].revents & POLLIN) == 0)
                        continue;
                    const ssize_t n = ::recv(polls[i].fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
                    if (n > 0)
                        m_lines[i] += static_cast<std::uint64_t>(std::count(buffer.data(), buffer.data() + n, '\n'));
                }
            }
        });
        while (!m_started)
            std::this_thread::yield();
    }
    ~ManyLineReader()
    {
        m_stop = true;
        m_thread.join();
    }
    // The fewest lines any descriptor gave.
    std::uint64_t FewestLines() const
    {
        std::uint64_t fewest = UINT64_MAX;
        for (const std::atomic<std::uint64_t>& lines : m_lines)
            fewest = std::min(fewest, lines.load());
        return m_lines.empty() ? 0 : fewest;
    }
    double CpuSeconds() const { return ::CpuSeconds(m_clock); }

private:
    std::vector<int> m_fds;
    std::vector<std::atomic<std::uint64_t>> m_lines;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_started{false};
    clockid_t m_clock{};
    std::thread m_thread;
};

void BM_ForwardingToManyReaders(benchmark::State& state)
{
    const auto destinations = static_cast<int>(state.range(0));
    const auto linesPerMs = static_cast<std::size_t>(state.range(1));
    CGuiThreadStandIn gui;
    HistoryRecorder history;
    CConnectionManager manager(gui, &history);

    // The source, joined to the feeder, and the destinations, each a TCP
    // client of a listener of its own: set up on the GUI thread's stand-in.
    std::uint16_t feedPort = 0;
    const int feedListen = ListenOnLoopback(feedPort);
    bool ok = false;
    int feeder = -1;
    std::vector<int> listeners;
    std::vector<int> readers;
    gui.Run([&] {
        CConnection* gps = AddTcpClient(manager, "Gps", feedPort, ok);
        pollfd waitFeeder{feedListen, POLLIN, 0};
        feeder = ::poll(&waitFeeder, 1, 5000) > 0 ? ::accept(feedListen, nullptr, nullptr) : -1;
        const int on = 1;
        if (feeder >= 0)
            ::setsockopt(feeder, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ok = ok && feeder >= 0;

        DataMuxSettings forward;
        SetPrimaryName(forward, gps->GetCaption());
        for (int d = 0; d < destinations && ok; ++d) {
            std::uint16_t port = 0;
            listeners.push_back(ListenOnLoopback(port));
            CConnection* chart = AddTcpClient(manager, "Chart" + std::to_string(d), port, ok);
            if (!ok)
                break;
            readers.push_back(::accept(listeners.back(), nullptr, nullptr));
            ok = readers.back() >= 0 && AddName(forward, chart->GetCaption());
        }
        forward.m_bAnyData = true;
        forward.m_bConfigured = true;
        CRoutingState running;
        running.Set(RoutingDirection::Forward, true);
        manager.SetRoutingSettings(forward, DataMuxSettings(), running);
    });

    for (auto _ : state) {
        if (!ok) {
            state.SkipWithError("the forwarding connections could not be set up");
            break;
        }
        ManyLineReader reader(readers);
        const double processBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double feederBefore = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double readerBefore = reader.CpuSeconds();
        const FeedResult feed = Feed(feeder, false, linesPerMs);
        // Every line is waited for (2 s at most after the last came).
        std::uint64_t last = reader.FewestLines();
        auto quietSince = Clock::now();
        while (reader.FewestLines() < feed.expectedLines && Clock::now() - quietSince < std::chrono::seconds(2)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (reader.FewestLines() != last) {
                last = reader.FewestLines();
                quietSince = Clock::now();
            }
        }
        const double process = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
        const double feederCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - feederBefore;
        const double readerCpu = reader.CpuSeconds() - readerBefore;
        state.counters["lines_expected"] = static_cast<double>(feed.expectedLines);
        state.counters["lines_received_per_reader"] = static_cast<double>(reader.FewestLines());
        state.counters["program_cpu_seconds"] = process - feederCpu - readerCpu;
        gui.Run([&] {
            manager.TellDrops(true);
            state.counters["counted_lines"] = static_cast<double>(manager.DroppedLines());
        });
    }
    gui.Run([&] { manager.RemoveAll(); });
    for (int fd : readers)
        ::close(fd);
    for (int fd : listeners)
        ::close(fd);
    if (feeder >= 0)
        ::close(feeder);
    ::close(feedListen);
}

} // namespace

BENCHMARK(BM_SocatRelay)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Forwarding)
    ->Args({1, 0, 0})
    ->Args({0, 0, 0})
    ->Args({1, 100, 0}) // 100 000 lines per second
    ->Args({0, 100, 0})
    ->Args({1, 100, 1})
    ->Args({0, 100, 1})
    ->Args({1, 100, 2})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ForwardingToAStalledDestination)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ForwardingToManyReaders)
    ->Args({50, 10}) // 10 000 lines per second to each of 50
    ->Args({50, 20})
    ->Args({10, 100})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
