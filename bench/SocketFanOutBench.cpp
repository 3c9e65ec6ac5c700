// Fan-out of one sentence to ten TCP clients of a server connection through
// SendToClients, with 0, 1 and 5 of the ten never reading (with a small
// receive buffer, so they stop taking data soon). Reported per run:
//   items_per_second  sentences delivered to every reading client, per second
//   rate_vs_none      that rate against the run with no client stalled
//   longest_send_ms   the longest single SendToClients call
//   stalled_full      1 when every stalled client's queue was full (texts
//                     dropped for it); they are filled before the timed run
//   abandoned         clients given up during the run (a run stays below the
//                     2 s after which a full queue abandons its client)
// Goal: rate_vs_none at least 0.8 with 5 stalled, longest_send_ms at most 10.
// Loopback only.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "BriefRun.h"
#include "Connection.h"
#include "LoopbackReader.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kFannedRmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
constexpr int kClients = 10;
constexpr int kBatch = 1000;
constexpr int kStalledReceiveBuffer = 4096;

// The rate of the run with no client stalled, for rate_vs_none.
double g_rateWithNoneStalled = 0.0;

class CountingOwner : public ITransportOwner {
public:
    void OnSerialByte(char, const std::string&) override {}
    void OnSocketData(const std::string&, bool, const std::string&) override {}
    void PostSocketEvent(const std::string&, int event, const std::string&, int, std::uint64_t) override
    {
        if (event == SOCKET_EVENT_ESTABLISHED)
            ++m_established;
        if (event == SOCKET_EVENT_ABANDONED)
            ++m_abandoned;
    }
    void PostStatusText(const std::string&) override {}
    std::atomic<int> m_established{0};
    std::atomic<int> m_abandoned{0};
};

// A TCP server connection with ten connected clients; the first `stalled`
// never read, each other one is read by its own thread.
class FanOut {
public:
    explicit FanOut(int stalled) : m_stalled(stalled)
    {
        const std::uint16_t port = FreeLoopbackPort();
        m_connection.m_nType = CONN_TCP_SERVER;
        m_connection.m_bServerMode = true;
        m_connection.SetPortText(std::to_string(port));
        m_connection.SetServerSocketOwner(&m_owner);
        m_ok = m_connection.StartServer(true);
        for (int i = 0; i < kClients && m_ok; ++i) {
            m_clients.push_back(ConnectLoopbackClient(port, i < stalled ? kStalledReceiveBuffer : 0));
            while (m_owner.m_established < i + 1)
                std::this_thread::yield();
            m_connection.StartServer(true); // the next free socket takes the next client, as the main frame does
        }
        m_readerCount = kClients - stalled;
        m_received = std::make_unique<std::atomic<std::uint64_t>[]>(static_cast<std::size_t>(m_readerCount));
        for (int r = 0; r < m_readerCount && m_ok; ++r) {
            m_received[r] = 0;
            m_readers.emplace_back([this, r] { Read(m_clients[static_cast<std::size_t>(m_stalled + r)], m_received[r]); });
        }
    }
    ~FanOut()
    {
        m_stop = true;
        for (std::thread& t : m_readers)
            t.join();
        m_connection.StopServers();
        for (int fd : m_clients)
            ::close(fd);
    }
    bool Ok() const
    {
        return m_ok && static_cast<int>(m_clients.size()) == kClients &&
               std::none_of(m_clients.begin(), m_clients.end(), [](int fd) { return fd < 0; });
    }
    CConnection& Connection() { return m_connection; }
    int Abandoned() const { return m_owner.m_abandoned.load(); }
    // Whether every stalled client's queue has refused texts.
    bool StalledFull() const
    {
        for (int i = 0; i < m_stalled; ++i) {
            if (m_connection.m_aServerSockets[static_cast<std::size_t>(i)].GetDroppedSends() == 0)
                return false;
        }
        return m_stalled > 0;
    }
    // Waits until every reading client has received the given bytes.
    void WaitForDelivery(std::uint64_t bytes)
    {
        for (int r = 0; r < m_readerCount; ++r)
            while (m_received[r].load() < bytes)
                std::this_thread::yield();
    }

private:
    void Read(int fd, std::atomic<std::uint64_t>& received)
    {
        std::vector<char> buffer(1 << 16);
        while (!m_stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                return;
            received += static_cast<std::uint64_t>(n);
        }
    }

    const int m_stalled;
    CountingOwner m_owner;
    CConnection m_connection{"Bench"};
    std::vector<int> m_clients;
    std::vector<std::thread> m_readers;
    std::unique_ptr<std::atomic<std::uint64_t>[]> m_received;
    int m_readerCount = 0;
    std::atomic<bool> m_stop{false};
    bool m_ok = false;
};

void BM_FanOutToTenClients(benchmark::State& state)
{
    const int stalled = static_cast<int>(state.range(0));
    FanOut fanOut(stalled);
    if (!fanOut.Ok()) {
        state.SkipWithError("the ten clients could not connect");
        return;
    }
    // Fill the stalled clients first, so that their queues are full for the
    // whole measured run.
    std::uint64_t sent = 0;
    const std::string block(32 * 1024, 'w');
    while (stalled > 0 && !fanOut.StalledFull()) {
        fanOut.Connection().SendToClients(block);
        sent += block.size();
        fanOut.WaitForDelivery(sent);
    }

    Clock::duration longest{};
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            const auto before = Clock::now();
            fanOut.Connection().SendToClients(kFannedRmc);
            longest = std::max(longest, Clock::now() - before);
        }
        sent += static_cast<std::uint64_t>(kBatch) * kFannedRmc.size();
        fanOut.WaitForDelivery(sent);
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        seconds += took;
        state.SetIterationTime(took);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);

    const double rate = seconds > 0.0 ? static_cast<double>(state.iterations()) * kBatch / seconds : 0.0;
    if (stalled == 0)
        g_rateWithNoneStalled = rate;
    state.counters["rate_vs_none"] = g_rateWithNoneStalled > 0.0 ? rate / g_rateWithNoneStalled : 0.0;
    state.counters["longest_send_ms"] = std::chrono::duration<double, std::milli>(longest).count();
    state.counters["stalled_full"] = fanOut.StalledFull() ? 1 : 0;
    state.counters["abandoned"] = fanOut.Abandoned();
}
// The run with none stalled goes first: it gives the rate the others are
// compared with. A fixed number of batches keeps each run below the 2 s
// after which a full queue's client is abandoned (abandoned shows it).
BENCHMARK(BM_FanOutToTenClients)
    ->ArgName("stalled")
    ->Arg(0)
    ->Arg(1)
    ->Arg(5)
    ->UseManualTime()
    ->Iterations(FullOrBrief(40, 2))
    ->Unit(benchmark::kMillisecond);

} // namespace
