#pragma once
// For the benchmarks of forwarding and of a simulation sent to a reader
// (ForwardingBench.cpp, SimulationServerBench.cpp): the lines of the real
// receiver logs and a feeder that writes them to a source, paced or as fast
// as it takes them; a reader that counts the lines it gets and when; the
// connections such a run is made of (a TCP client to a loopback port, a TCP
// server with one reader); and what the activity history is told.
// Loopback only.
//
// Threads: a LineReader reads on a thread of its own; the rest runs on the
// caller's thread, the connections' set-up on the thread that stands for
// the GUI thread (GuiThreadStandIn.h).

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BriefRun.h"
#include "ClientConnect.h"
#include "ConnectionManager.h"
#include "LoopbackReader.h"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::duration kFeedTime = FullOrBrief<Clock::duration>(std::chrono::seconds(2), std::chrono::milliseconds(200));
// The paced runs: a million lines at 100 000 a second, in blocks of one
// millisecond.
const int kPacedTicks = FullOrBrief(10000, 400);

// The lines of every real receiver log, with CR LF ends.
inline const std::vector<std::string>& AllReceiverLogLines()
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

inline bool PassesTwoKinds(const std::string& line)
{
    return line.rfind("$GPRMC", 0) == 0 || line.rfind("$GPGGA", 0) == 0;
}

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
inline FeedResult Feed(int fd, bool twoKinds, std::size_t linesPerTick = 0)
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
inline void WaitForReader(const LineReader& reader, std::uint64_t expected)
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
inline double Percentile(std::vector<double> values, int percent)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() * static_cast<std::size_t>(percent) / 100];
}

// Adds a TCP client connection to the manager, connected to the loopback
// port with its receive thread running; connected is false when the connect
// or the thread failed.
inline CConnection* AddTcpClient(CConnectionManager& manager, const std::string& name, std::uint16_t port,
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
inline CConnection* AddServerWithReader(CConnectionManager& manager, int receiveBuffer, int& reader)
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

} // namespace
