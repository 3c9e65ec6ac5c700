#pragma once
// A clock whose time moves only when the simulation sleeps, and a sink that
// records everything a simulation hands over (and holds what the simulation
// reads of the program), for tests that run whole simulations without
// waiting.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "RoutingState.h"
#include "SatelliteDopSettings.h"
#include "SimulationClock.h"
#include "SimulationInputs.h"
#include "SimulationOutbox.h"
#include "WorkerThread.h"

namespace simulation_test {

using namespace std::chrono_literals;

// 2024-02-29 23:59:58 UTC.
inline constexpr std::time_t kLeapDayEvening = 1709251198;

// Steady time starts at an arbitrary point and advances to each sleep's
// deadline; UTC advances with it from a fixed instant, which a test may set
// back (a user setting the computer's clock back). onSleep runs on the
// simulation thread before a sleep returns (for example to ask for a stop).
class FakeClock final : public ISimulationClock {
public:
    struct Sleep {
        std::chrono::milliseconds since; // the deadline, from the clock's start
        std::size_t linesBefore;          // lines handed over before the sleep
    };

    explicit FakeClock(std::time_t utc = kLeapDayEvening) : m_utc(utc) {}

    TimePoint Now() const override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_now;
    }
    UtcTime UtcTimeAt(TimePoint moment) const override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::from_time_t(m_utc)) +
               std::chrono::floor<std::chrono::milliseconds>(moment - kStart);
    }
    // UTC goes back by the seconds from now on; steady time goes on.
    void SetUtcBack(std::chrono::seconds by)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_utc -= static_cast<std::time_t>(by.count());
    }
    bool SleepUntil(TimePoint deadline, CWorkerThread& worker) override
    {
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_sleeps.push_back({std::chrono::duration_cast<std::chrono::milliseconds>(deadline - kStart), m_lines});
            if (deadline > m_now)
                m_now = deadline;
            hook = onSleep;
        }
        if (hook)
            hook();
        return !worker.StopRequested();
    }

    // Time passes without a sleep (the work of a sentence).
    void Advance(std::chrono::nanoseconds duration)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_now += std::chrono::duration_cast<TimePoint::duration>(duration);
    }
    // Counts a line handed over, so that sleeps show where they fell.
    void CountLine()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_lines;
    }
    std::vector<Sleep> Sleeps() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_sleeps;
    }

    std::function<void()> onSleep;

private:
    static inline const TimePoint kStart = TimePoint() + std::chrono::hours(1000);
    mutable std::mutex m_lock;
    TimePoint m_now = kStart;
    std::time_t m_utc;
    std::size_t m_lines = 0;
    std::vector<Sleep> m_sleeps;
};

// Takes every outbox at once on the simulation thread and keeps what came
// out, in order. onLine runs for every line (on the simulation thread). It
// also holds what the engine reads of the program, as the context does for
// the panel: pass satellites and routing to the engine.
class RecordingSink final : public ISimulationSink {
public:
    void PostSimulationOutput(std::shared_ptr<CSimulationOutbox> outbox) override
    {
        ++m_notices;
        if (!m_bTakeAtOnce)
            return;
        Record(outbox->Take());
    }

    void Record(SimulationOutput output)
    {
        std::vector<std::string> lines;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            for (std::string& line : output.lines) {
                lines.push_back(line);
                m_lines.push_back(std::move(line));
            }
            for (std::string& line : output.multiplexed)
                m_multiplexed.push_back(std::move(line));
            if (!output.status.empty())
                m_status.push_back(output.status);
            if (output.step)
                m_steps.push_back(*output.step);
            m_finished = m_finished || output.finished;
        }
        for (const std::string& line : lines)
            if (onLine)
                onLine(line);
    }

    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lines;
    }
    std::vector<std::string> Multiplexed() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_multiplexed;
    }
    std::vector<std::string> Status() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_status;
    }
    std::vector<SimulationStep> Steps() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_steps;
    }
    // The newest step, without copying them all (a check made for every
    // line of a long run would otherwise copy the run once per line).
    SimulationStep LastStep() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_steps.empty() ? SimulationStep{} : m_steps.back();
    }
    bool Finished() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_finished;
    }
    int Notices() const { return m_notices; }

    std::function<void(const std::string&)> onLine;
    CSharedSatelliteDop satellites;
    CRoutingState routing;
    // False: the sink only counts notices and the test takes the outbox.
    std::atomic<bool> m_bTakeAtOnce{true};

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_multiplexed;
    std::vector<std::string> m_status;
    std::vector<SimulationStep> m_steps;
    bool m_finished = false;
    std::atomic<int> m_notices{0};
};

// The worked route: 10N 20E to 10N 30E at 1500 mph, a period of 1000 ms.
inline SimulationInputs WorkedRoute()
{
    SimulationInputs inputs;
    inputs.startLatitude = 10.0;
    inputs.startLongitude = 20.0;
    inputs.endLatitude = 10.0;
    inputs.endLongitude = 30.0;
    inputs.speedMph = 1500.0;
    inputs.periodMs = 1000;
    return inputs;
}

} // namespace simulation_test
