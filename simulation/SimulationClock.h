#pragma once
// The clock and the sleep of a simulation, behind an interface so that tests
// step time instead of waiting. The simulation schedules by deadlines on the
// steady clock and stamps its sentences with the wall clock's UTC time.
//
// Threads: the system clock may be used by any number of simulations at
// once. A test clock belongs to its test.
//
// This code needs no window toolkit.

#include <chrono>
#include <ctime>

class CWorkerThread;

class ISimulationClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    // A UTC instant to the millisecond.
    using UtcTime = std::chrono::sys_time<std::chrono::milliseconds>;

    virtual ~ISimulationClock() = default;

    // The steady time that deadlines are measured in.
    virtual TimePoint Now() const = 0;
    // The UTC time at a moment of the steady clock (now or in the recent
    // past), to the millisecond: a cycle stamps its sentences with the time
    // of its scheduled start, so that a late wake-up near a second's end
    // neither repeats nor skips a second.
    virtual UtcTime UtcTimeAt(TimePoint moment) const = 0;
    // The same in whole seconds (the second the moment falls in).
    std::time_t UtcAt(TimePoint moment) const
    {
        return std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(UtcTimeAt(moment)));
    }
    // The current UTC time, to the millisecond.
    UtcTime UtcTimeNow() const { return UtcTimeAt(Now()); }
    // Waits until the deadline (at once when it has passed) or until the
    // worker is asked to stop; false when a stop was requested before or
    // during the wait.
    virtual bool SleepUntil(TimePoint deadline, CWorkerThread& worker) = 0;
};

// The real clocks; the sleep is the worker's own interruptible wait.
ISimulationClock& SystemSimulationClock();
