#include "SimulationClock.h"

#include "WorkerThread.h"

namespace {

class CSystemSimulationClock final : public ISimulationClock {
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    std::time_t UtcNow() const override
    {
        return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    }
    bool SleepUntil(TimePoint deadline, CWorkerThread& worker) override
    {
        if (deadline <= Now())
            return !worker.StopRequested();
        return worker.WaitUntil(deadline);
    }
};

} // namespace

ISimulationClock& SystemSimulationClock()
{
    static CSystemSimulationClock clock;
    return clock;
}
