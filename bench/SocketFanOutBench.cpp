// Fan-out of one sentence to ten TCP clients of a server connection through
// SendToClients: sentences per second delivered to every reading client,
// with all ten reading and with one of them never reading (which the server
// abandons after the send bound). Loopback only.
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

#include "Connection.h"
#include "net/LocalAddress.h"

namespace {

const std::string kFannedRmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
constexpr int kClients = 10;
constexpr int kBatch = 1000;

class CountingOwner : public ITransportOwner {
public:
    void OnSerialByte(char, const std::string&) override {}
    void OnSocketData(const std::string&, bool, const std::string&) override {}
    void PostSocketEvent(const std::string&, int event, const std::string&, int) override
    {
        if (event == SOCKET_EVENT_ESTABLISHED)
            ++m_established;
    }
    void PostStatusText(const std::string&) override {}
    std::atomic<int> m_established{0};
};

std::uint16_t FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(fd);
    return ntohs(a.sin_port);
}

int ConnectClient(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A TCP server connection with ten connected clients, each but the stalled
// one read by its own thread.
class FanOut {
public:
    explicit FanOut(bool oneStalled)
    {
        SetServerAddressOverride(INADDR_LOOPBACK);
        const std::uint16_t port = FreePort();
        m_connection.m_nType = CONN_TCP_SERVER;
        m_connection.m_bServerMode = true;
        m_connection.SetPortText(std::to_string(port));
        m_connection.SetServerSocketOwner(&m_owner);
        m_ok = m_connection.StartServer(true);
        for (int i = 0; i < kClients && m_ok; ++i) {
            m_clients.push_back(ConnectClient(port));
            while (m_owner.m_established < i + 1)
                std::this_thread::yield();
            m_connection.StartServer(true); // the next free socket listens, as the main frame does
        }
        const int readers = oneStalled ? kClients - 1 : kClients;
        m_received = std::make_unique<std::atomic<std::uint64_t>[]>(readers);
        for (int i = 0; i < readers; ++i) {
            m_received[i] = 0;
            m_readers.emplace_back([this, i] { Read(m_clients[i], m_received[i]); });
        }
        m_readerCount = readers;
    }
    ~FanOut()
    {
        m_stop = true;
        for (std::thread& t : m_readers)
            t.join();
        m_connection.StopServers();
        for (int fd : m_clients)
            ::close(fd);
        SetServerAddressOverride(std::nullopt);
    }
    bool Ok() const { return m_ok && static_cast<int>(m_clients.size()) == kClients; }
    CConnection& Connection() { return m_connection; }
    // Waits until every reading client has received the given bytes.
    void WaitForDelivery(std::uint64_t bytes)
    {
        for (int i = 0; i < m_readerCount; ++i)
            while (m_received[i].load() < bytes)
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

    CountingOwner m_owner;
    CConnection m_connection{"Bench"};
    std::vector<int> m_clients;
    std::vector<std::thread> m_readers;
    std::unique_ptr<std::atomic<std::uint64_t>[]> m_received;
    int m_readerCount = 0;
    std::atomic<bool> m_stop{false};
    bool m_ok = false;
};

void RunFanOut(benchmark::State& state, bool oneStalled)
{
    FanOut fanOut(oneStalled);
    if (!fanOut.Ok()) {
        state.SkipWithError("the ten clients could not connect");
        return;
    }
    std::uint64_t sent = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i)
            fanOut.Connection().SendToClients(kFannedRmc);
        sent += static_cast<std::uint64_t>(kBatch) * kFannedRmc.size();
        fanOut.WaitForDelivery(sent);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // Sentences delivered to every reading client, per second.
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_FanOutToTenClients(benchmark::State& state)
{
    RunFanOut(state, false);
}
BENCHMARK(BM_FanOutToTenClients)->UseManualTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);

// The stalled client costs one send bound (about 2 s) before it is
// abandoned; the long run spreads that over the rate.
void BM_FanOutWithOneClientNotReading(benchmark::State& state)
{
    RunFanOut(state, true);
}
BENCHMARK(BM_FanOutWithOneClientNotReading)->UseManualTime()->MinTime(10.0)->Unit(benchmark::kMillisecond);

} // namespace
