#pragma once
// A clock for the code under test that stands still until the test lets it
// run, and then runs as the steady clock does, on from where it stood: what
// is measured on it cannot come to an end while the test holds it, and
// comes to its end in real time once the test lets it go. The test may also
// move it ahead at once, standing or running, so that what would take that
// long comes to its end now. A socket measures a stalled peer on one so
// (CNetSocket::SetStallClock).
//
// Threads: the clock is read from any thread; Run and Skip belong to the
// test's.

#include <atomic>
#include <chrono>

class CStillClock {
public:
    using Clock = std::chrono::steady_clock;

    Clock::time_point operator()() const
    {
        const Clock::time_point since = m_runsSince.load();
        const Clock::time_point at = kStart + Clock::duration(m_skipped.load());
        return since == Clock::time_point{} ? at : at + (Clock::now() - since);
    }
    // The clock runs from now on (a clock that runs already runs on).
    void Run()
    {
        Clock::time_point standing{};
        m_runsSince.compare_exchange_strong(standing, Clock::now());
    }
    // The clock is `by` later from now on.
    void Skip(Clock::duration by) { m_skipped.fetch_add(by.count()); }

private:
    // An arbitrary moment where the clock stands.
    static constexpr Clock::time_point kStart = Clock::time_point{} + std::chrono::hours(1);
    // Since when it runs; the epoch while it stands still.
    std::atomic<Clock::time_point> m_runsSince{};
    // How far the test has moved it ahead.
    std::atomic<Clock::rep> m_skipped{0};
};
