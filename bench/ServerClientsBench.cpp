// The clients of a TCP server connection as they come, read and go.
//
// BM_SlowReader: one client reads at a set share (range(0), in per cent) of
// the rate the server sends at: 10 numbered lines of 72 bytes every
// millisecond (720 000 bytes a second) for 10 s. Once the sending ends the
// client reads at full speed until nothing more comes. Reported:
//   connected        1 when the client was still served at the end
//   dropped_after_s  when the server gave the client up (0 when it did not)
//   bytes_taken      bytes the client read
//   texts_sent, texts_received, texts_dropped (the server socket's count of
//                    texts it had no room for)
//   texts_lost_uncounted  sent, neither received nor counted as dropped
// Goal: a client that takes bytes stays connected and loses only whole,
// counted texts (texts_lost_uncounted 0).
//
// BM_ShortLivedClients: 4 000 clients, four at a time, each connects, reads
// at once until it has 5 numbered markers and leaves; a sender sends a
// marker to every client (SendToClients) every 200 us, and the server is
// started and stopped, and its events applied, on a thread of their own as
// the main frame does on the GUI thread, by the main frame's own rules
// (SocketEvents.h: a client that leaves has its socket stopped). The moment
// the server accepted each client is taken from the accept itself.
// Reported:
//   clients, unaccepted (clients the server never accepted), refused
//                    (clients it accepted and closed before they had a
//                    marker: it found no socket to serve them),
//                    unserved (clients it accepted that got no marker
//                    in 2 s and were not closed)
//   markers_after_accept  markers sent after a client's accept, up to the
//                    last one it read
//   lost_markers     of those, the ones the client never got
//   clients_with_loss, late_handovers (clients whose first marker was sent
//                    more than 1 ms after their accept while earlier ones
//                    missed them), longest_handover_ms
// Goal: no marker lost: a client is served from its accept.
// Loopback only.
#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <mutex>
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
#include "ConnectionOperations.h"
#include "GuiThreadStandIn.h"
#include "LoopbackReader.h"
#include "SocketEvents.h"

namespace {

using Clock = std::chrono::steady_clock;

// The moment each client was accepted, by its port, while recorded.
std::atomic<bool> g_recordAccepts{false};
std::array<std::atomic<std::int64_t>, 65536> g_acceptedAt{};

std::int64_t Ticks(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

} // namespace

// Every accept of this program passes here: the moment the server took a
// client is recorded before anything else of the server sees it.
extern "C" int accept4(int fd, sockaddr* address, socklen_t* length, int flags)
{
    using Accept = int (*)(int, sockaddr*, socklen_t*, int);
    static const Accept real = reinterpret_cast<Accept>(::dlsym(RTLD_NEXT, "accept4"));
    const int client = real(fd, address, length, flags);
    if (client >= 0 && g_recordAccepts.load()) {
        const std::int64_t now = Ticks(Clock::now());
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        if (::getpeername(client, reinterpret_cast<sockaddr*>(&peer), &size) == 0)
            g_acceptedAt[ntohs(peer.sin_port)].store(now);
    }
    return client;
}

namespace {

// The owner of a TCP server connection, and the thread that plays the part
// of the main frame's GUI thread: the server is connected and disconnected
// there, and its events are applied there by the main frame's own rules
// (SocketEvents.h).
class ServerEvents : public ITransportOwner {
public:
    explicit ServerEvents(CConnection& connection) : m_connection(connection) {}
    void Stop() { m_thread.Stop(); }
    // Connects the server on the events' thread, as the connection's own
    // toggle does; true when it started.
    bool StartServer()
    {
        bool started = false;
        m_thread.Run([&] { started = ConnectConnection(m_connection, ConnectRequest::Toggle, -1).connected; });
        return started;
    }
    // Disconnects it there; events handled later start nothing.
    void StopServer()
    {
        m_thread.Run([this] { DisconnectConnection(m_connection, ConnectRequest::Toggle); });
    }
    void OnSerialByte(char, const std::string&) override {}
    void OnSocketData(const std::string&, bool, const std::string&) override {}
    void PostStatusText(const std::string&) override {}
    void PostSocketEvent(const std::string&, int event, const std::string&, int slot,
                         std::uint64_t generation) override
    {
        if (event == SOCKET_EVENT_ABANDONED)
            m_abandonedAt.store(Ticks(Clock::now()));
        m_thread.Post([this, event, slot, generation] {
            ApplyServerSocketEvent(m_connection, event, slot, generation);
        });
    }
    // When a client was last given up (0: never).
    std::int64_t AbandonedAt() const { return m_abandonedAt.load(); }

private:
    CConnection& m_connection;
    std::atomic<std::int64_t> m_abandonedAt{0};
    // Last: it ends, running what was posted, before the rest goes.
    CGuiThreadStandIn m_thread;
};

// A started TCP server connection on a free loopback port.
struct Server {
    Server() : events(connection)
    {
        port = FreeLoopbackPort();
        connection.m_nType = CONN_TCP_SERVER;
        connection.m_bServerMode = true;
        connection.SetPortText(std::to_string(port));
        connection.m_sCaption = MakeConnectionCaption(connection);
        connection.SetServerSocketOwner(&events);
        connection.SetServerSocketNames(connection.GetCaption());
        started = events.StartServer();
    }
    ~Server()
    {
        events.StopServer();
        events.Stop();
    }
    CConnection connection{"Clients"};
    ServerEvents events;
    std::uint16_t port = 0;
    bool started = false;
};

std::uint16_t LocalPort(int fd)
{
    sockaddr_in a{};
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    return ntohs(a.sin_port);
}

// A numbered line of 72 bytes.
std::string NumberedLine(std::uint64_t n)
{
    char head[32];
    std::snprintf(head, sizeof head, "$GPTXT,%010llu,", static_cast<unsigned long long>(n));
    std::string line(head);
    line.resize(70, 'x');
    return line + "\r\n";
}

void BM_SlowReader(benchmark::State& state)
{
    constexpr int kLinesPerMs = 10;
    const int kSendMs = FullOrBrief(10000, 200);
    constexpr double kBytesPerSecond = kLinesPerMs * 72 * 1000.0;
    constexpr int kReceiveBuffer = 4096;
    const double share = static_cast<double>(state.range(0)) / 100.0;
    for (auto _ : state) {
        Server server;
        const int client = server.started ? ConnectLoopbackClient(server.port, kReceiveBuffer) : -1;
        const auto ready = Clock::now() + std::chrono::seconds(5);
        while (client >= 0 && !server.connection.m_aServerSockets[0].IsOpen() && Clock::now() < ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (client < 0 || !server.connection.m_aServerSockets[0].IsOpen()) {
            state.SkipWithError("the server and its client could not be set up");
            if (client >= 0)
                ::close(client);
            break;
        }
        // A link that holds little on its way, as a radio link or a small
        // device does: what the reader has not taken waits in the server's
        // queue.
        const int sendBuffer = static_cast<int>(state.range(1));
        ::setsockopt(server.connection.m_aServerSockets[0].GetSocket(), SOL_SOCKET, SO_SNDBUF, &sendBuffer,
                     sizeof sendBuffer);
        const auto start = Clock::now();
        std::atomic<bool> sending{true};
        std::uint64_t sent = 0;
        std::thread sender([&] {
            auto tick = start;
            for (int ms = 0; ms < kSendMs; ++ms) {
                std::this_thread::sleep_until(tick);
                tick += std::chrono::milliseconds(1);
                for (int i = 0; i < kLinesPerMs; ++i)
                    server.connection.SendToClients(NumberedLine(sent++));
            }
            sending = false;
        });

        // Reads at the share of the rate while the server sends, then all
        // that comes until nothing has come for a second.
        std::uint64_t taken = 0;
        std::uint64_t received = 0;
        std::int64_t closedAt = 0;
        std::vector<char> buffer(1 << 16);
        auto quietSince = Clock::now();
        for (;;) {
            const bool paced = sending.load();
            std::size_t want = buffer.size();
            if (paced) {
                const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
                const double allowed = seconds * kBytesPerSecond * share - static_cast<double>(taken);
                if (allowed < 1.0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    continue;
                }
                want = std::min(want, static_cast<std::size_t>(allowed));
            } else if (Clock::now() - quietSince > std::chrono::seconds(1)) {
                break;
            }
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = ::recv(client, buffer.data(), want, 0);
            if (n <= 0) {
                closedAt = Ticks(Clock::now());
                break;
            }
            taken += static_cast<std::uint64_t>(n);
            received += static_cast<std::uint64_t>(std::count(buffer.data(), buffer.data() + n, '\n'));
            quietSince = Clock::now();
        }
        sender.join();
        const std::uint64_t dropped = server.connection.m_aServerSockets[0].GetDroppedSends();
        const bool connected = closedAt == 0 && server.connection.m_aServerSockets[0].IsReceiving();
        state.counters["connected"] = connected ? 1 : 0;
        state.counters["dropped_after_s"] =
            connected ? 0.0 : static_cast<double>(server.events.AbandonedAt() - Ticks(start)) / 1e9;
        state.counters["bytes_taken"] = static_cast<double>(taken);
        state.counters["texts_sent"] = static_cast<double>(sent);
        state.counters["texts_received"] = static_cast<double>(received);
        state.counters["texts_dropped"] = static_cast<double>(dropped);
        state.counters["texts_lost_uncounted"] =
            static_cast<double>(sent - std::min(sent, received + dropped));
        ::close(client);
    }
    state.SetLabel(std::to_string(state.range(0)) + " % of the rate");
}

// One short-lived client: what it read and when it was accepted.
struct ClientRun {
    std::uint16_t port = 0;
    std::vector<std::uint64_t> markers;
    bool closed = false; // by the server
};

void BM_ShortLivedClients(benchmark::State& state)
{
    const int kClients = FullOrBrief(4000, 40);
    constexpr int kAtOnce = 4;
    constexpr std::size_t kMarkersEach = 5;
    constexpr auto kMarkerEvery = std::chrono::microseconds(200);
    for (auto _ : state) {
        Server server;
        if (!server.started) {
            state.SkipWithError("the server could not be started");
            break;
        }
        for (auto& at : g_acceptedAt)
            at.store(0);
        g_recordAccepts = true;

        // Markers, each with the moment its send began.
        std::vector<std::int64_t> sentAt;
        sentAt.reserve(1 << 22);
        std::mutex sentLock;
        std::atomic<bool> marking{true};
        std::thread marker([&] {
            auto tick = Clock::now();
            for (std::uint64_t n = 0; marking.load(); ++n) {
                std::this_thread::sleep_until(tick);
                tick += kMarkerEvery;
                {
                    std::lock_guard<std::mutex> lock(sentLock);
                    sentAt.push_back(Ticks(Clock::now()));
                }
                server.connection.SendToClients("M" + std::to_string(n) + "\n");
            }
        });

        std::vector<ClientRun> runs(kClients);
        std::atomic<int> next{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < kAtOnce; ++c) {
            clients.emplace_back([&] {
                for (int i = next++; i < kClients; i = next++) {
                    const int fd = ConnectLoopbackClient(server.port);
                    if (fd < 0)
                        continue;
                    ClientRun& run = runs[static_cast<std::size_t>(i)];
                    run.port = LocalPort(fd);
                    std::string pending;
                    char buffer[4096];
                    const auto giveUp = Clock::now() + std::chrono::seconds(2);
                    while (run.markers.size() < kMarkersEach && Clock::now() < giveUp) {
                        pollfd p{fd, POLLIN, 0};
                        if (::poll(&p, 1, 20) <= 0)
                            continue;
                        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                        if (n <= 0) {
                            run.closed = true;
                            break;
                        }
                        pending.append(buffer, static_cast<std::size_t>(n));
                        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                            run.markers.push_back(std::stoull(pending.substr(1, end - 1)));
                            pending.erase(0, end + 1);
                        }
                    }
                    ::close(fd);
                }
            });
        }
        for (std::thread& t : clients)
            t.join();
        marking = false;
        marker.join();
        g_recordAccepts = false;

        std::uint64_t unaccepted = 0;
        std::uint64_t refused = 0;
        std::uint64_t unserved = 0;
        std::uint64_t afterAccept = 0;
        std::uint64_t lost = 0;
        std::uint64_t withLoss = 0;
        std::uint64_t late = 0;
        double longest = 0.0;
        for (const ClientRun& run : runs) {
            const std::int64_t accepted = run.port ? g_acceptedAt[run.port].load() : 0;
            if (accepted == 0) {
                ++unaccepted;
                continue;
            }
            if (run.markers.empty()) {
                ++(run.closed ? refused : unserved);
                continue;
            }
            // The first marker whose send began after the accept.
            const auto first = static_cast<std::uint64_t>(
                std::upper_bound(sentAt.begin(), sentAt.end(), accepted) - sentAt.begin());
            const std::uint64_t last = run.markers.back();
            if (last < first)
                continue;
            afterAccept += last - first + 1;
            std::uint64_t missed = 0;
            for (std::uint64_t m = first; m <= last; ++m)
                if (std::find(run.markers.begin(), run.markers.end(), m) == run.markers.end())
                    ++missed;
            lost += missed;
            if (missed == 0)
                continue;
            ++withLoss;
            const double handover =
                static_cast<double>(sentAt[static_cast<std::size_t>(run.markers.front())] - accepted) / 1e6;
            longest = std::max(longest, handover);
            if (handover > 1.0)
                ++late;
        }
        state.counters["clients"] = kClients;
        state.counters["unaccepted"] = static_cast<double>(unaccepted);
        state.counters["refused"] = static_cast<double>(refused);
        state.counters["unserved"] = static_cast<double>(unserved);
        state.counters["markers_after_accept"] = static_cast<double>(afterAccept);
        state.counters["lost_markers"] = static_cast<double>(lost);
        state.counters["clients_with_loss"] = static_cast<double>(withLoss);
        state.counters["late_handovers"] = static_cast<double>(late);
        state.counters["longest_handover_ms"] = longest;
    }
}

} // namespace

BENCHMARK(BM_SlowReader)->Args({50, 16384})->Args({90, 16384})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShortLivedClients)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
