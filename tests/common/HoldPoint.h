#pragma once
// A point in the program's code where its threads wait while the test holds
// it, so that the test can bring about something else at exactly that
// moment: a test's subclass, owner or replaced call passes the point, and
// the test waits until a thread has reached it and then lets it go.
//
// Threads: Pass on the program's threads; the rest on the test's. A thread
// waits at the point at most 30 s, so that a test that fails never hangs
// there.

#include <chrono>
#include <condition_variable>
#include <mutex>

class CHoldPoint {
public:
    explicit CHoldPoint(bool holding = false) : m_holding(holding) {}

    // Threads that pass from now on wait, until Release.
    void Hold()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_holding = true;
        m_reached = false;
    }
    // The point itself: waits while the point is held.
    void Pass()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_holding)
            return;
        m_reached = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return !m_holding; });
    }
    // Whether a thread has reached the point since it was held.
    bool IsReached() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_reached;
    }
    bool WaitUntilReached(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, timeout, [this] { return m_reached; });
    }
    // Lets every waiting thread go; later ones pass at once.
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_holding = false;
        m_changed.notify_all();
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_holding;
    bool m_reached = false;
};
