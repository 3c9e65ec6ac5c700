// A simulation sent on a TCP server connection to its one reader.
//
// BM_SimulationSentenceArrival sends sentences at a receiver's pace and
// reports how long each takes from its write to its reader (see the
// function).
//
// BM_SimulationStalledReader runs a simulation of the eight kinds every
// 100 ms on a TCP server connection whose one client (its receive buffer
// range(0) bytes, set before it connects; 0 leaves it to the system) reads
// for 2 s and then stops reading, and reports seconds_to_disconnect, from
// the stop until the server gives the client up (0: not within 120 s), and
// bytes_per_second, the rate the simulation sent at while it was read.
// Goal: about what the client's system takes for it (up to twice its
// receive buffer) and the 16 kB the server's system holds for it unsent, at
// that rate, and the reader's least patience (20 s) more: within 60 s for a
// client whose receive buffer is 4 KiB and within 120 s for 64 KiB. (A
// client whose buffer the system sizes is given more while it reads
// nothing, and keeps its connection for many minutes.)
//
// BM_SimulationSlowReader runs the same simulation for range(3) seconds to
// one client (its receive buffer range(0) bytes) that reads range(1) bytes
// every range(2) ms, more slowly than it is sent to, and then reads what is
// left on its way. It reports connected_seconds, how long the client kept
// its connection (the whole run when it was never given up), and the
// lines it missed (lines_missed: sent, as a second client that keeps up
// reads them, and not read whole) against those told as lost to a full
// queue (lines_full) and to a reader dropped for taking nothing
// (lines_dropped). Goal: a reader that reads is kept for the whole run (the
// slowest kept: 240 bytes a second with a receive buffer of 4 KiB,
// 700 with 64 KiB), and every line it missed is told, as a full queue.
// Loopback only.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "ForwardingFixtures.h"
#include "GuiThreadStandIn.h"
#include "SimulationRun.h"

namespace {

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
    const int kCycles = FullOrBrief(100, 5);
    CGuiThreadStandIn gui;
    CConnectionManager manager(gui);
    int readerFd = -1;
    CConnection* server = nullptr;
    gui.Run([&] { server = AddSimulatedServer(manager, 0, readerFd, state); });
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
    gui.Run([&] { manager.RemoveAll(); });
    ::close(readerFd);
}

void BM_SimulationStalledReader(benchmark::State& state)
{
    constexpr int kPeriodMs = 100;
    constexpr auto kReadFor = std::chrono::seconds(2);
    constexpr auto kGiveUpAfter = std::chrono::seconds(120);
    CGuiThreadStandIn gui;
    CConnectionManager manager(gui);
    int readerFd = -1;
    CConnection* server = nullptr;
    gui.Run([&] { server = AddSimulatedServer(manager, static_cast<int>(state.range(0)), readerFd, state); });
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
    gui.Run([&] { manager.RemoveAll(); });
    ::close(readerFd);
}

// A brief run takes the small buffer alone.
void StalledReaderBuffers(benchmark::internal::Benchmark* bench)
{
    for (const int bytes : FullOrBrief<std::vector<int>>({4096, 65536, 131072, 0}, {4096}))
        bench->Arg(bytes);
}

void BM_SimulationSlowReader(benchmark::State& state)
{
    constexpr int kPeriodMs = 100;
    const int readBytes = static_cast<int>(state.range(1));
    const auto readEvery = std::chrono::milliseconds(state.range(2));
    const auto runFor = std::chrono::seconds(FullOrBrief<std::int64_t>(state.range(3), 2));
    CGuiThreadStandIn gui;
    CConnectionManager manager(gui);
    int readerFd = -1;
    CConnection* server = nullptr;
    gui.Run([&] { server = AddSimulatedServer(manager, static_cast<int>(state.range(0)), readerFd, state); });
    if (!server)
        return;
    // The second client, which reads all that is sent.
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getpeername(readerFd, reinterpret_cast<sockaddr*>(&address), &length);
    const int allFd = ConnectLoopbackClient(ntohs(address.sin_port));
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (allFd >= 0 && !server->m_aServerSockets[1].IsOpen() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (allFd < 0 || !server->m_aServerSockets[1].IsOpen()) {
        state.SkipWithError("the second client could not connect");
        gui.Run([&] { manager.RemoveAll(); });
        ::close(readerFd);
        if (allFd >= 0)
            ::close(allFd);
        return;
    }
    // Slow enough for the journey to last the run (at 1500 mph it ends
    // after about 160 s of cycles of 100 ms).
    SimulationInputs route = BenchRoute(kPeriodMs, true);
    route.speedMph = 200.0;
    const CSharedSatelliteDop satellites{SatelliteDopSettings()};
    const CRoutingState routing;
    CConnSocket& served = server->m_aServerSockets[0];

    for (auto _ : state) {
        LineReader all(allFd);
        CCycleTimingSink sink(INT_MAX);
        auto inputs = std::make_shared<CSimulationInputs>(route);
        CSimulationEngine engine(*server, inputs, satellites, routing, sink);
        sink.m_engine = &engine;
        engine.Start();
        std::uint64_t lines = 0;
        bool ended = false;
        std::vector<char> buffer(std::max(readBytes, 1 << 16));
        const auto read = [&](std::size_t most) {
            const ssize_t n = ::recv(readerFd, buffer.data(), most, MSG_DONTWAIT);
            if (n > 0)
                lines += static_cast<std::uint64_t>(std::count(buffer.begin(), buffer.begin() + n, '\n'));
            else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                ended = true;
            return n;
        };
        const auto start = Clock::now();
        auto connected = runFor;
        for (auto next = start; Clock::now() - start < runFor && !ended; next += readEvery) {
            std::this_thread::sleep_until(next);
            read(static_cast<std::size_t>(readBytes));
            if (!served.IsReceiving() && connected == runFor)
                connected = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start);
        }
        engine.Stop();
        // What is still on its way is read at once, until nothing more
        // comes for a while.
        for (auto quiet = Clock::now(); !ended && Clock::now() - quiet < std::chrono::seconds(2);) {
            pollfd p{readerFd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0 && read(buffer.size()) > 0)
                quiet = Clock::now();
        }
        all.Stop();
        const std::uint64_t sent = all.Lines();
        const LineLosses lost = served.GetDroppedLines();
        state.counters["connected_seconds"] = static_cast<double>(connected.count());
        state.counters["lines_sent"] = static_cast<double>(sent);
        state.counters["lines_missed"] = static_cast<double>(sent - std::min<std::uint64_t>(sent, lines));
        state.counters["lines_lost_by_all"] = static_cast<double>(server->m_aServerSockets[1].GetDroppedLines().Total());
        state.counters["lines_full"] = static_cast<double>(lost[LineLoss::QueueFull]);
        state.counters["lines_dropped"] = static_cast<double>(lost[LineLoss::ReaderDropped]);
        // A reader kept to the end is told every line it missed, as a full
        // queue (a run that finds otherwise gives up with an error, so that
        // its brief run fails as a test).
        if (connected == runFor && sent - std::min<std::uint64_t>(sent, lines) != lost.Total())
            state.SkipWithError("the lines a reader kept to the end missed are not those told");
    }
    state.SetLabel("receive buffer " + std::to_string(state.range(0)) + ", " + std::to_string(readBytes) +
                   " bytes every " + std::to_string(readEvery.count()) + " ms");
    gui.Run([&] { manager.RemoveAll(); });
    ::close(readerFd);
    ::close(allFd);
}

// Readers that read more slowly than they are sent to, for 10 minutes; a
// brief run takes the first for a moment.
void SlowReaders(benchmark::internal::Benchmark* bench)
{
    const std::vector<std::vector<std::int64_t>> readers = {
        {4096, 48, 100, 600},   // a bridge to a line of 4800 baud
        {4096, 1000, 1000, 600},
        {65536, 1000, 1000, 600},
        {4096, 24, 100, 600},   // the slowest paces the help book says are kept
        {65536, 700, 1000, 600},
    };
    for (const auto& reader : FullOrBrief<std::vector<std::vector<std::int64_t>>>(readers, {readers.front()}))
        bench->Args(reader);
}

} // namespace

BENCHMARK(BM_SimulationSentenceArrival)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimulationStalledReader)
    ->Apply(StalledReaderBuffers)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SimulationSlowReader)->Apply(SlowReaders)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
