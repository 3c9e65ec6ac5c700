#pragma once
// A point in the program's code where its threads wait while the test holds
// it, so that the test can bring about something else at exactly that
// moment: a test's subclass, owner or replaced call passes the point, and
// the test waits until a thread has reached it and then lets it go.
//
// Threads: Pass and PassUnless on the program's threads; the rest on the
// test's. A thread waits at the point at most 30 s, so that a test that
// fails never hangs there.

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
        if (!Arrive())
            return;
        m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return !m_holding; });
        --m_waiting;
    }
    // The point in a wait of the program that something else may end (an
    // answer, a cancel): waits while the point is held, until ended(),
    // asked every millisecond without the point's lock, says the wait has
    // ended.
    template <typename Ended>
    void PassUnless(Ended ended)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!Arrive())
            return;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (m_holding && std::chrono::steady_clock::now() < giveUp) {
            lock.unlock();
            const bool over = ended();
            lock.lock();
            if (over)
                break;
            m_changed.wait_for(lock, std::chrono::milliseconds(1), [this] { return !m_holding; });
        }
        --m_waiting;
    }
    // Whether a thread has reached the point since it was held.
    bool IsReached() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_reached;
    }
    // Whether a thread waits at the point now: it has reached it, and
    // neither has it been let go (by Release, or by the 30 s) nor has its
    // wait ended otherwise (PassUnless).
    bool IsWaiting() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_waiting > 0;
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
    // Under the lock: a thread comes to the point; true when it is to wait
    // there (and is counted as waiting).
    bool Arrive()
    {
        if (!m_holding)
            return false;
        m_reached = true;
        ++m_waiting;
        m_changed.notify_all();
        return true;
    }

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_holding;
    bool m_reached = false;
    int m_waiting = 0;
};
