// Two TCP server connections that are never closed, with readers of every
// kind at once.
//
// BM_ReadersOfEveryKind runs for range(0) seconds: "Sim" is sent eight
// numbered lines of 72 bytes every 5 ms, one send each, as a simulation
// sends; "Hub" is a forwarding destination, sent a block of eight RMC lines
// every 5 ms that its source receives. Each server has ten readers, as many
// as it serves: two that stall (their receive buffer 4 KiB, set before
// they connect, and never read), two that read slowly (1 KiB every 20 ms),
// two that read a while, stop, and leave with lines unread, two that leave
// at once or after one read and connect again at once, many times, and two
// that keep up for a while and then leave. Each connects again when it is
// done. The servers' events are applied by the main window's own rules
// (SocketEvents.h), on a thread that stands for its GUI thread: a client
// that went has its socket stopped, unless that socket serves another one
// since, and a free socket is named for the next client. Reported, for
// each server (sim_, hub_): lines lost to a full queue (full_lines), to a
// reader dropped for taking nothing (dropped_lines), to a reader that left
// (left_lines), and to a connection closed here (closed_lines), all counted
// while the servers ran; and clients_served, the clients both accepted.
// Goal: closed_lines 0 for both, also beside one busy loop per core:
// neither server is closed, so no line is lost to a closed connection (a
// run that tells one gives up with an error, so that its brief run fails as
// a test). Loopback only.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <poll.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "BriefRun.h"
#include "ConnectionManager.h"
#include "DataMuxSettings.h"
#include "GuiThreadStandIn.h"
#include "LoopbackReader.h"
#include "SocketEvents.h"

namespace {

using Clock = std::chrono::steady_clock;

// Applies the servers' events by the main window's own rules, on the
// thread that stands for its GUI thread.
class ServerWindow : public IConnectionEvents {
public:
    void OnSerialReceived(CConnection&, const std::string&) override {}
    void OnSocketReceived(CConnection&, const std::string&, bool) override {}
    void OnSocketEvent(CConnection& connection, const std::string&, int event, int slot,
                       std::uint64_t generation) override
    {
        if (event == SOCKET_EVENT_ESTABLISHED)
            ++m_nServed;
        ApplyServerSocketEvent(connection, event, slot, generation);
    }
    void OnStatusText(const std::string&) override {}
    void OnErrorText(const std::string&, const std::string&) override {}
    void OnHistoryText(const std::string&) override {}

    std::uint64_t Served() const { return m_nServed.load(); }

private:
    std::atomic<std::uint64_t> m_nServed{0};
};

enum class Reader { Stalls, ReadsSlowly, Leaves, ComesAgain, KeepsUp };

// One reader of the kind, connecting again each time it is done, until
// stop.
void RunReader(Reader kind, std::uint16_t port, unsigned seed, const std::atomic<bool>& stop)
{
    std::mt19937 random(seed);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<char> buffer(1 << 16);
    while (!stop.load()) {
        const bool small = kind == Reader::Stalls || kind == Reader::ReadsSlowly;
        const int fd = ConnectLoopbackClient(port, small ? 4096 : 0);
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        // Reads for the time, at most `piece` bytes at once and then
        // pausing; false once the server has ended the connection.
        const auto readFor = [&](Clock::duration time, std::size_t piece, Clock::duration pause) {
            const auto end = Clock::now() + time;
            while (!stop.load() && Clock::now() < end) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 10) <= 0)
                    continue;
                const ssize_t n = ::recv(fd, buffer.data(), piece, MSG_DONTWAIT);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                    return false;
                std::this_thread::sleep_for(pause);
            }
            return true;
        };
        switch (kind) {
        case Reader::Stalls: {
            // Until the server gives it up.
            const auto end = Clock::now() + std::chrono::seconds(20);
            while (!stop.load() && Clock::now() < end) {
                pollfd p{fd, POLLRDHUP, 0};
                if (::poll(&p, 1, 20) > 0 && (p.revents & (POLLHUP | POLLERR | POLLRDHUP)))
                    break;
            }
            break;
        }
        case Reader::ReadsSlowly:
            readFor(std::chrono::milliseconds(pick(500, 6000)), 1024, std::chrono::milliseconds(20));
            break;
        case Reader::Leaves:
            if (readFor(std::chrono::milliseconds(pick(0, 300)), buffer.size(), Clock::duration::zero()))
                std::this_thread::sleep_for(std::chrono::milliseconds(pick(0, 300)));
            break;
        case Reader::ComesAgain:
            if (pick(0, 1))
                readFor(std::chrono::milliseconds(pick(0, 5)), buffer.size(), Clock::duration::zero());
            break;
        case Reader::KeepsUp:
            readFor(std::chrono::milliseconds(pick(2000, 15000)), buffer.size(), Clock::duration::zero());
            break;
        }
        ::close(fd);
    }
}

// A numbered line of 72 bytes that begins with the head.
std::string Line(const char* head, std::uint64_t n)
{
    std::string line = head + std::to_string(n) + ",";
    line.resize(70, '9');
    return line + "\r\n";
}

// The lines the server's sockets lost so far, by reason.
LineLosses Lost(const CConnection& server)
{
    LineLosses lost;
    for (const CConnSocket& socket : server.m_aServerSockets)
        lost += socket.GetDroppedLines();
    return lost;
}

void Report(benchmark::State& state, const std::string& prefix, const LineLosses& lost)
{
    state.counters[prefix + "full_lines"] = static_cast<double>(lost[LineLoss::QueueFull]);
    state.counters[prefix + "dropped_lines"] = static_cast<double>(lost[LineLoss::ReaderDropped]);
    state.counters[prefix + "left_lines"] = static_cast<double>(lost[LineLoss::PeerLeft]);
    state.counters[prefix + "closed_lines"] = static_cast<double>(lost[LineLoss::ConnectionClosed]);
}

void BM_ReadersOfEveryKind(benchmark::State& state)
{
    const auto runFor = std::chrono::seconds(FullOrBrief<std::int64_t>(state.range(0), 1));
    constexpr auto kTick = std::chrono::milliseconds(5);
    for (auto _ : state) {
        ServerWindow window;
        CGuiThreadStandIn gui;
        CConnectionManager manager(gui, &window);
        CConnection* sim = nullptr;
        CConnection* hub = nullptr;
        CConnection* source = nullptr;
        const std::uint16_t simPort = FreeLoopbackPort();
        const std::uint16_t hubPort = FreeLoopbackPort();
        bool ok = false;
        gui.Run([&] {
            const auto add = [&](const std::string& name, ConnectionType type, std::uint16_t port) {
                auto record = std::make_unique<CConnection>(name);
                record->m_nType = type;
                record->m_bServerMode = type == CONN_TCP_SERVER;
                record->SetServerIp("127.0.0.1");
                record->SetPortText(std::to_string(port));
                record->m_sCaption = MakeConnectionCaption(*record);
                ConnectionTransports transports = manager.MakeTransports(*record);
                return manager.Add(std::move(record), std::move(transports));
            };
            sim = add("Sim", CONN_TCP_SERVER, simPort);
            hub = add("Hub", CONN_TCP_SERVER, hubPort);
            // The source stands for a receiver whose lines its receive
            // thread hands over.
            source = add("Gps", CONN_TCP_CLIENT, FreeLoopbackPort());
            if (!sim || !hub || !source || !sim->StartServer(true) || !hub->StartServer(true))
                return;
            sim->m_bConnected = hub->m_bConnected = true;
            DataMuxSettings forward;
            SetPrimaryName(forward, source->GetCaption());
            AddName(forward, hub->GetCaption());
            forward.m_oFilter.m_bRmc = true;
            forward.m_bConfigured = true;
            CRoutingState running;
            running.Set(RoutingDirection::Forward, true);
            manager.SetRoutingSettings(forward, DataMuxSettings(), running);
            ok = true;
        });
        if (!ok) {
            state.SkipWithError("the servers could not be started");
            gui.Run([&] { manager.RemoveAll(); });
            gui.Stop();
            break;
        }

        std::atomic<bool> stop{false};
        std::thread simulation([&] {
            auto tick = Clock::now();
            for (std::uint64_t n = 0; !stop.load();) {
                for (int i = 0; i < 8; ++i)
                    sim->SendToClients(Line("$GPTXT,", n++));
                tick += kTick;
                std::this_thread::sleep_until(tick);
            }
        });
        std::thread receiver([&] {
            auto tick = Clock::now();
            for (std::uint64_t n = 0; !stop.load();) {
                std::string block;
                for (int i = 0; i < 8; ++i)
                    block += Line("$GPRMC,", n++);
                manager.OnSocketData(block, false, source->GetCaption());
                tick += kTick;
                std::this_thread::sleep_until(tick);
            }
        });
        std::vector<std::thread> readers;
        unsigned seed = 1;
        for (const std::uint16_t port : {simPort, hubPort}) {
            for (const Reader kind : {Reader::Stalls, Reader::ReadsSlowly, Reader::Leaves, Reader::ComesAgain,
                                      Reader::KeepsUp}) {
                for (int i = 0; i < 2; ++i)
                    readers.emplace_back([kind, port, s = seed++, &stop] { RunReader(kind, port, s, stop); });
            }
        }
        std::this_thread::sleep_for(runFor);
        // What the servers told while they ran; their removal below closes
        // them.
        const LineLosses simLost = Lost(*sim);
        const LineLosses hubLost = Lost(*hub);
        Report(state, "sim_", simLost);
        Report(state, "hub_", hubLost);
        stop = true;
        for (std::thread& reader : readers)
            reader.join();
        simulation.join();
        receiver.join();
        state.counters["clients_served"] = static_cast<double>(window.Served());
        gui.Run([&] { manager.RemoveAll(); });
        // Nothing the manager handed over runs beside its end.
        gui.Stop();
        if (simLost[LineLoss::ConnectionClosed] + hubLost[LineLoss::ConnectionClosed] > 0)
            state.SkipWithError("a server that was never closed lost lines to a closed connection");
    }
}

} // namespace

BENCHMARK(BM_ReadersOfEveryKind)->Arg(120)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
