// The pacing of a real simulation with the real clock: 200 cycles at a
// period of 100 ms with all eight kinds selected, sent on a TCP client
// connection to a loopback peer that reads everything. Reports, in
// milliseconds, the median and the worst error of a cycle's length against
// the period, and the drift of the 201st cycle's start from where 200
// periods put it (and of the 101st, half way: a drift that grows with the
// cycles would show there).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "BriefRun.h"
#include "Connection.h"
#include "LoopbackReader.h"
#include "SimulationEngine.h"
#include "SimulationInputs.h"
#include "SimulationRun.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPeriodMs = 100;
const int kCycles = FullOrBrief(200, 5);

double Ms(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

void BM_SimulationPacing(benchmark::State& state)
{
    CLoopbackReader reader;
    CConnSocket socket;
    CConnection connection("Pacing");
    if (!ConnectToReader(connection, socket, reader)) {
        state.SkipWithError("no loopback connection");
        return;
    }

    // All eight kinds: the connection's six and the satellite sentences.
    for (std::atomic<bool>* kind : {&connection.m_oSentences.m_bRmc, &connection.m_oSentences.m_bHdt,
                                    &connection.m_oSentences.m_bGll, &connection.m_oSentences.m_bGga,
                                    &connection.m_oSentences.m_bVtg, &connection.m_oSentences.m_bZda})
        kind->store(true);

    const SimulationInputs route = BenchRoute(kPeriodMs, true);

    // One satellite applied, so that GSV carries a satellite block.
    SatelliteDopSettings settings;
    settings.m_abSatelliteApplied[0] = true;
    settings.m_aGsvSatellites[0] = {1, 30, 210, 11};
    const CSharedSatelliteDop satellites(settings);
    const CRoutingState routing;

    std::vector<double> errors;
    double drift = 0.0;
    double halfDrift = 0.0;
    for (auto _ : state) {
        CCycleTimingSink sink(kCycles + 1);
        auto inputs = std::make_shared<CSimulationInputs>(route);
        CSimulationEngine engine(connection, inputs, satellites, routing, sink);
        RunUntilTheSinkStops(engine, sink);

        const std::vector<Clock::time_point> starts = sink.Starts();
        if (static_cast<int>(starts.size()) < kCycles + 1) {
            state.SkipWithError("the run ended early");
            return;
        }
        for (int k = 1; k <= kCycles; ++k)
            errors.push_back(std::fabs(Ms(starts[k] - starts[k - 1]) - kPeriodMs));
        drift = Ms(starts[kCycles] - starts[0]) - kCycles * kPeriodMs;
        halfDrift = Ms(starts[kCycles / 2] - starts[0]) - kCycles / 2 * kPeriodMs;
    }
    std::sort(errors.begin(), errors.end());
    state.counters["median_error_ms"] = errors[errors.size() / 2];
    state.counters["worst_error_ms"] = errors.back();
    state.counters["drift_ms"] = drift;
    state.counters["half_run_drift_ms"] = halfDrift;
    state.counters["bytes_sent"] = static_cast<double>(reader.Received());
    state.counters["kinds_selected"] = CountSelectedSentences(connection.m_oSentences, route);
    socket.Stop();
}
BENCHMARK(BM_SimulationPacing)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
