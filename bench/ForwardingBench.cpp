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
// The simulation run sends sentences on a TCP server connection at a
// receiver's pace and reports how long each takes from its write to its
// reader (BM_SimulationSentenceArrival).
//
// BM_ForwardingToFiftyReaders forwards ("Any data") what the source
// receives, 10 lines every millisecond for 10 s, to 50 TCP client
// connections, each read whole by one reading thread, and reports
// lines_received_per_reader (the least any of them got), lines_expected and
// program_cpu_seconds: the processor time of the process over the run less
// that of the feeder and of the reading thread, the program's own. Goal: no
// line lost, and the processor time no higher than before a change.
//
// BM_SimulationStalledReader runs a simulation of the eight kinds every
// 100 ms on a TCP server connection whose one client (its receive buffer
// range(0) bytes, set before it connects) reads for 2 s and then stops
// reading, and reports seconds_to_disconnect, from the stop until the
// server gives the client up (0: not within 120 s), and bytes_per_second,
// the rate the simulation sent at while it was read. Goal: about what the
// client's system takes for it (up to twice its receive buffer) and the
// 32 kB the server's system holds for it, at that rate, and 2 s more:
// within 60 s for a client whose receive buffer is 4 KiB. Loopback only.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <netinet/in.h>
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
#include <climits>
#include <ctime>

#include "ClientConnect.h"
#include "ConnectionManager.h"
#include "DataRouter.h"
#include "LoopbackReader.h"
#include "SimulationRun.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFeedTime = std::chrono::seconds(2);
// The paced runs: a million lines at 100 000 a second, in blocks of one
// millisecond.
constexpr int kPacedTicks = 10000;

double g_socatRate = 0.0;

// The lines of every real receiver log, with CR LF ends.
const std::vector<std::string>& AllReceiverLogLines()
{
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> all;
        std::vector<std::filesystem::path> logs;
        for (const auto& entry : std::filesystem::directory_iterator(QUARN_TESTDATA_DIR "/nmea-logs"))
            logs.push_back(entry.path());
        std::sort(logs.begin(), logs.end());
        for (const auto& path : logs) {
            std::ifstream in(path, std::ios::binary);
            for (std::string line; std::getline(in, line);) {
                while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
                    line.pop_back();
                if (!line.empty() && line[0] != '#')
                    all.push_back(line + "\r\n");
            }
        }
        return all;
    }();
    return lines;
}

bool PassesTwoKinds(const std::string& line)
{
    return line.rfind("$GPRMC", 0) == 0 || line.rfind("$GPGGA", 0) == 0;
}

int ListenOnLoopback(std::uint16_t& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 4);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    port = ntohs(a.sin_port);
    return fd;
}

long ResidentKb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Runs the manager's hand-overs on a thread of its own, as the GUI thread
// would.
class ThreadDispatcher : public IGuiDispatcher {
public:
    ThreadDispatcher()
    {
        m_thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_lock);
            for (;;) {
                m_wake.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
                if (m_tasks.empty())
                    return;
                auto task = std::move(m_tasks.front());
                m_tasks.pop_front();
                lock.unlock();
                task();
                lock.lock();
            }
        });
    }
    ~ThreadDispatcher()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void Post(std::function<void()> task) override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stop = false;
    std::thread m_thread;
};

struct Mark {
    Clock::time_point time;
    std::uint64_t lines; // lines the reader should have once this write arrives
};

// Reads a socket, counting line ends, until told to stop; `pauseAfter`
// from its start on it reads nothing for `pause` (when that is not zero).
class LineReader {
public:
    explicit LineReader(int fd, Clock::duration pauseAfter = {}, Clock::duration pause = {}) : m_fd(fd)
    {
        m_thread = std::thread([this, pauseAfter, pause] {
            std::vector<char> buffer(1 << 16);
            const auto pauseAt = Clock::now() + pauseAfter;
            bool paused = pause == Clock::duration::zero();
            while (!m_stop) {
                if (!paused && Clock::now() >= pauseAt) {
                    paused = true;
                    std::this_thread::sleep_for(pause);
                }
                pollfd p{m_fd, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0)
                    continue;
                const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), 0);
                if (n <= 0)
                    return;
                m_count += static_cast<std::uint64_t>(std::count(buffer.data(), buffer.data() + n, '\n'));
                m_marks.push_back({Clock::now(), m_count});
                m_lines = m_count;
            }
        });
    }
    ~LineReader() { Stop(); }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    std::uint64_t Lines() const { return m_lines.load(); }
    const std::vector<Mark>& Marks() const { return m_marks; }

private:
    int m_fd;
    std::atomic<bool> m_stop{false};
    std::uint64_t m_count = 0;
    std::atomic<std::uint64_t> m_lines{0};
    std::vector<Mark> m_marks;
    std::thread m_thread;
};

struct FeedResult {
    std::uint64_t fedLines = 0;
    std::uint64_t expectedLines = 0;
    std::vector<Mark> sends;
};

// Writes the receiver lines to fd in blocks; every block is marked with the
// lines the reader should have once it arrives. Only whole blocks are
// written and counted. Unpaced, a block goes out as soon as it holds 4096
// bytes, for the feed time; paced, it holds linesPerTick lines and goes out
// at the start of its millisecond, for kPacedTicks milliseconds (a feeder
// that fell behind catches up at once).
FeedResult Feed(int fd, bool twoKinds, std::size_t linesPerTick = 0)
{
    const std::vector<std::string>& lines = AllReceiverLogLines();
    FeedResult result;
    std::string block;
    std::size_t blockLines = 0;
    std::uint64_t blockPassing = 0;
    const auto start = Clock::now();
    const auto end = start + kFeedTime;
    auto tick = start;
    int ticks = 0;
    const auto more = [&] { return linesPerTick > 0 ? ticks < kPacedTicks : Clock::now() < end; };
    for (std::size_t i = 0; more(); i = (i + 1) % lines.size()) {
        block += lines[i];
        ++blockLines;
        if (!twoKinds || PassesTwoKinds(lines[i]))
            ++blockPassing;
        if (linesPerTick == 0 ? block.size() < 4096 : blockLines < linesPerTick)
            continue;
        if (linesPerTick > 0) {
            std::this_thread::sleep_until(tick);
            tick += std::chrono::milliseconds(1);
            ++ticks;
        }
        const auto sent = Clock::now();
        std::size_t at = 0;
        while (at < block.size()) {
            const ssize_t n = ::send(fd, block.data() + at, block.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return result;
            at += static_cast<std::size_t>(n);
        }
        result.fedLines += blockLines;
        result.expectedLines += blockPassing;
        result.sends.push_back({sent, result.expectedLines});
        block.clear();
        blockLines = 0;
        blockPassing = 0;
    }
    return result;
}

// Waits until the reader has every expected line, or nothing came for a
// while.
void WaitForReader(const LineReader& reader, std::uint64_t expected)
{
    std::uint64_t last = reader.Lines();
    auto quietSince = Clock::now();
    while (reader.Lines() < expected && Clock::now() - quietSince < std::chrono::seconds(2)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (reader.Lines() != last) {
            last = reader.Lines();
            quietSince = Clock::now();
        }
    }
}

// The value below which the share of them lies (0 for none).
double Percentile(std::vector<double> values, int percent)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() * static_cast<std::size_t>(percent) / 100];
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

// Adds a TCP client connection to the manager, connected to the loopback
// port with its receive thread running; connected is false when the connect
// or the thread failed.
CConnection* AddTcpClient(CConnectionManager& manager, const std::string& name, std::uint16_t port,
                          bool& connected)
{
    auto record = std::make_unique<CConnection>(name);
    record->m_nType = CONN_TCP_CLIENT;
    record->SetServerIp("127.0.0.1");
    record->SetPortText(std::to_string(port));
    record->m_sCaption = MakeConnectionCaption(*record);
    ConnectionTransports transports = manager.MakeTransports(*record);
    CConnection* client = manager.Add(std::move(record), std::move(transports));
    connected = client && loopback::ConnectClient(*client->m_pSocket, "127.0.0.1", client->m_sPort, SOCK_STREAM) &&
                client->m_pSocket->StartReceiver();
    if (client)
        client->m_bConnected = true;
    return client;
}

// Adds a started TCP server connection to the manager with one client, the
// reader (its receive buffer set when not 0), served by its first server
// socket. Null when it cannot be set up; reader is then -1 or still the
// caller's to close.
CConnection* AddServerWithReader(CConnectionManager& manager, int receiveBuffer, int& reader)
{
    const std::uint16_t serverPort = FreeLoopbackPort();
    auto record = std::make_unique<CConnection>("Hub");
    record->m_nType = CONN_TCP_SERVER;
    record->m_bServerMode = true;
    record->SetPortText(std::to_string(serverPort));
    record->m_sCaption = MakeConnectionCaption(*record);
    CConnection* server = manager.Add(std::move(record));
    if (!server || !server->StartServer(true))
        return nullptr;
    server->m_bConnected = true;
    reader = ConnectLoopbackClient(serverPort, receiveBuffer);
    // The server socket that took the client sends to it once open.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (reader >= 0 && !server->m_aServerSockets[0].IsOpen() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return reader >= 0 && server->m_aServerSockets[0].IsOpen() ? server : nullptr;
}

// Keeps the lines of the activity history; the rest of what the
// transports report goes nowhere.
class HistoryRecorder : public IConnectionEvents {
public:
    void OnSerialReceived(CConnection&, const std::string&) override {}
    void OnSocketReceived(CConnection&, const std::string&, bool) override {}
    void OnSocketEvent(CConnection&, const std::string&, int, int, std::uint64_t) override {}
    void OnStatusText(const std::string&) override {}
    void OnErrorText(const std::string&, const std::string&) override {}
    void OnHistoryText(const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_lines.push_back(text);
    }
    // The sum of the numbers the lines that begin with `head` tell
    // ("<head> <caption>: <n> (...)").
    std::uint64_t Told(const std::string& head) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::uint64_t told = 0;
        for (const std::string& line : m_lines) {
            const std::size_t reason = line.find(" (");
            const std::size_t colon = line.rfind(": ", reason);
            if (line.rfind(head, 0) == 0 && colon != std::string::npos)
                told += std::stoull(line.substr(colon + 2));
        }
        return told;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
};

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
// destination's window shows what it forwards when `shown`.
class ForwardingRig {
public:
    ForwardingRig(bool anyData, int destinationReceiveBuffer, bool shown = false)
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
            m_busy = std::make_unique<BusyGuiThread>(m_dispatcher);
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
    ~ForwardingRig()
    {
        m_busy.reset();
        m_manager.RemoveAll();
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
        m_manager.TellDrops(true);
        return m_manager.DroppedLines();
    }
    const HistoryRecorder& History() const { return m_history; }

private:
    ThreadDispatcher m_dispatcher;
    HistoryRecorder m_history;
    CConnectionManager m_manager{m_dispatcher, &m_history};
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

// AddServerWithReader for a simulation: the server sends the six kinds a
// connection selects. Null, with the run skipped and no reader left open,
// when it cannot be set up.
CConnection* AddSimulatedServer(CConnectionManager& manager, int receiveBuffer, int& readerFd,
                                benchmark::State& state)
{
    CConnection* server = AddServerWithReader(manager, receiveBuffer, readerFd);
    if (!server) {
        state.SkipWithError("the server connection could not be set up");
        if (readerFd >= 0)
            ::close(readerFd);
        readerFd = -1;
        return nullptr;
    }
    SentenceSelection& kinds = server->m_oSentences;
    kinds.m_bRmc = kinds.m_bVtg = kinds.m_bZda = kinds.m_bGga = kinds.m_bGll = kinds.m_bHdt = true;
    return server;
}

// A simulation sending on a TCP server connection whose one client reads,
// as gpsd would: RMC, VTG, ZDA, GGA, GLL and HDT every 60 ms, one sentence
// every 10 ms, for 100 cycles. sentence_p50_ms and sentence_p99_ms are the
// times from the moment the engine sends a sentence (it hands each to the
// window just before) until the client has it. Goal: a receiver's bytes
// leave when they are made, a p99 of a few milliseconds at most.
void BM_SimulationSentenceArrival(benchmark::State& state)
{
    constexpr int kPeriodMs = 60;
    constexpr int kCycles = 100;
    ThreadDispatcher dispatcher;
    CConnectionManager manager(dispatcher);
    int readerFd = -1;
    CConnection* server = AddSimulatedServer(manager, 0, readerFd, state);
    if (!server)
        return;
    const SimulationInputs route = BenchRoute(kPeriodMs, false);
    const CSharedSatelliteDop satellites{SatelliteDopSettings()};
    const CRoutingState routing;

    for (auto _ : state) {
        LineReader reader(readerFd);
        CCycleTimingSink sink(kCycles + 1);
        auto inputs = std::make_shared<CSimulationInputs>(route);
        CSimulationEngine engine(*server, inputs, satellites, routing, sink);
        RunUntilTheSinkStops(engine, sink);
        const std::vector<Clock::time_point> written = sink.LineTimes();
        WaitForReader(reader, written.size());
        reader.Stop();

        std::vector<double> latencies;
        const std::vector<Mark>& received = reader.Marks();
        std::size_t r = 0;
        for (std::size_t line = 0; line < written.size(); ++line) {
            while (r < received.size() && received[r].lines <= line)
                ++r;
            if (r == received.size())
                break;
            latencies.push_back(std::chrono::duration<double, std::milli>(received[r].time - written[line]).count());
        }
        state.counters["sentences"] = static_cast<double>(latencies.size());
        state.counters["sentence_p50_ms"] = Percentile(latencies, 50);
        state.counters["sentence_p99_ms"] = Percentile(latencies, 99);
    }
    manager.RemoveAll();
    ::close(readerFd);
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

void BM_ForwardingToFiftyReaders(benchmark::State& state)
{
    constexpr int kDestinations = 50;
    constexpr std::size_t kLinesPerMs = 10;
    ThreadDispatcher dispatcher;
    HistoryRecorder history;
    CConnectionManager manager(dispatcher, &history);

    // The source, joined to the feeder.
    std::uint16_t feedPort = 0;
    const int feedListen = ListenOnLoopback(feedPort);
    bool ok = false;
    CConnection* gps = AddTcpClient(manager, "Gps", feedPort, ok);
    pollfd waitFeeder{feedListen, POLLIN, 0};
    const int feeder = ::poll(&waitFeeder, 1, 5000) > 0 ? ::accept(feedListen, nullptr, nullptr) : -1;
    const int on = 1;
    if (feeder >= 0)
        ::setsockopt(feeder, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ok = ok && feeder >= 0;

    // The destinations, each a TCP client of a listener of its own.
    DataMuxSettings forward;
    SetPrimaryName(forward, gps->GetCaption());
    std::vector<int> listeners;
    std::vector<int> readers;
    for (int d = 0; d < kDestinations && ok; ++d) {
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

    for (auto _ : state) {
        if (!ok) {
            state.SkipWithError("the forwarding connections could not be set up");
            break;
        }
        ManyLineReader reader(readers);
        const double processBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double feederBefore = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double readerBefore = reader.CpuSeconds();
        const FeedResult feed = Feed(feeder, false, kLinesPerMs);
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
        state.counters["counted_lines"] = [&] {
            manager.TellDrops(true);
            return static_cast<double>(manager.DroppedLines());
        }();
    }
    manager.RemoveAll();
    for (int fd : readers)
        ::close(fd);
    for (int fd : listeners)
        ::close(fd);
    if (feeder >= 0)
        ::close(feeder);
    ::close(feedListen);
}

void BM_SimulationStalledReader(benchmark::State& state)
{
    constexpr int kPeriodMs = 100;
    constexpr auto kReadFor = std::chrono::seconds(2);
    constexpr auto kGiveUpAfter = std::chrono::seconds(120);
    ThreadDispatcher dispatcher;
    CConnectionManager manager(dispatcher);
    int readerFd = -1;
    CConnection* server = AddSimulatedServer(manager, static_cast<int>(state.range(0)), readerFd, state);
    if (!server)
        return;
    const SimulationInputs route = BenchRoute(kPeriodMs, true);
    const CSharedSatelliteDop satellites{SatelliteDopSettings()};
    const CRoutingState routing;
    CConnSocket& served = server->m_aServerSockets[0];

    for (auto _ : state) {
        CCycleTimingSink sink(INT_MAX);
        auto inputs = std::make_shared<CSimulationInputs>(route);
        CSimulationEngine engine(*server, inputs, satellites, routing, sink);
        sink.m_engine = &engine;
        engine.Start();
        // The client reads for a while, then stops.
        std::uint64_t bytes = 0;
        std::vector<char> buffer(1 << 16);
        const auto start = Clock::now();
        while (Clock::now() - start < kReadFor) {
            pollfd p{readerFd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = ::recv(readerFd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n > 0)
                bytes += static_cast<std::uint64_t>(n);
        }
        const auto stopped = Clock::now();
        while (served.IsReceiving() && Clock::now() - stopped < kGiveUpAfter)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const bool dropped = !served.IsReceiving();
        const double seconds = std::chrono::duration<double>(Clock::now() - stopped).count();
        engine.Stop();
        state.counters["seconds_to_disconnect"] = dropped ? seconds : 0.0;
        state.counters["bytes_per_second"] =
            static_cast<double>(bytes) / std::chrono::duration<double>(stopped - start).count();
    }
    state.SetLabel("receive buffer " + (state.range(0) > 0 ? std::to_string(state.range(0)) : std::string("of the system")));
    manager.RemoveAll();
    ::close(readerFd);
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
BENCHMARK(BM_SimulationSentenceArrival)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ForwardingToFiftyReaders)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimulationStalledReader)
    ->Arg(4096)
    ->Arg(131072)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
