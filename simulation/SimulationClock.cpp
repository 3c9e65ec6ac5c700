#include "SimulationClock.h"

#include "WorkerThread.h"

namespace {

class CSystemSimulationClock final : public ISimulationClock {
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    UtcTime UtcTimeAt(TimePoint moment) const override
    {
        const auto since = std::chrono::steady_clock::now() - moment;
        const auto at = std::chrono::system_clock::now() -
                        std::chrono::duration_cast<std::chrono::system_clock::duration>(since);
        return std::chrono::floor<std::chrono::milliseconds>(at);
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
