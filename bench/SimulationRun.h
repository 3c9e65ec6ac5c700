#pragma once
// For benchmarks that run a real simulation: their route, a sink that
// records when each cycle began (a cycle hands its step over first thing)
// and when each sentence was made (a sentence is handed over just before it
// is sent) and stops the engine once a number of cycles has begun, and a run
// until it has.

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "SimulationEngine.h"
#include "SimulationInputs.h"

// Ten degrees east along the tenth parallel, at the period, with or without
// the satellite sentences.
inline SimulationInputs BenchRoute(int periodMs, bool satelliteSentences)
{
    SimulationInputs route;
    route.startLatitude = 10.0;
    route.startLongitude = 20.0;
    route.endLatitude = 10.0;
    route.endLongitude = 30.0;
    route.gsv = route.gsa = satelliteSentences;
    route.periodMs = periodMs;
    return route;
}

class CCycleTimingSink final : public ISimulationSink {
public:
    using Clock = std::chrono::steady_clock;

    // Stops the engine when cycle number stopAt (from 1) begins.
    explicit CCycleTimingSink(int stopAt) : m_nStopAt(stopAt) {}

    void PostSimulationOutput(std::shared_ptr<CSimulationOutbox> outbox) override
    {
        const SimulationOutput output = outbox->Take();
        const Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> lock(m_lock);
        m_lines.insert(m_lines.end(), output.lines.size(), now);
        if (!output.step)
            return;
        m_starts.push_back(now);
        if (static_cast<int>(m_starts.size()) == m_nStopAt && m_engine)
            m_engine->RequestStop();
    }

    std::vector<Clock::time_point> Starts()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_starts;
    }
    std::vector<Clock::time_point> LineTimes()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lines;
    }
    CSimulationEngine* m_engine = nullptr;

private:
    const int m_nStopAt;
    std::mutex m_lock;
    std::vector<Clock::time_point> m_starts;
    std::vector<Clock::time_point> m_lines;
};

// Runs the engine until the sink stops it.
inline void RunUntilTheSinkStops(CSimulationEngine& engine, CCycleTimingSink& sink)
{
    sink.m_engine = &engine;
    engine.Start();
    while (engine.IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    engine.Stop();
}
