#pragma once
// The hand-over from a worker that produces lines (a simulation, a log
// playback) to the window that shows them.
//
// The worker never touches a window. It changes what waits in the outbox
// (Put) and tells the window once, when nothing was waiting for it before;
// the window takes everything that waits in one piece on the GUI thread
// (Take), and the next change tells it again. So the window's event queue
// holds at most one notice per worker, however fast the worker goes. Lines
// are kept in order and never dropped: when the window falls so far behind
// that the line limit is reached, the worker waits for the window
// (WaitForRoom) or for its own stop (Interrupt) before it goes on. Values of
// which only the latest counts are simply overwritten by Put.
//
// Output is the record taken at once: any struct with the two line lists
// `lines` and `multiplexed` (std::vector<std::string>), which together count
// against the limit, and whatever else its worker hands over.
//
// Threads: Put and WaitForRoom belong to the worker, Take to the window's
// thread, Interrupt and WaitingLines to any thread. Owners share the outbox
// (std::shared_ptr) so that a notice still in the window's queue stays valid
// after the worker is gone.
//
// CCurrentOutbox is where the owner of such a worker keeps the outbox of the
// current run: a new one for every run, interrupted by the run's stop.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>

template <typename Output>
class CWindowOutbox {
public:
    explicit CWindowOutbox(std::size_t lineLimit) : m_nLineLimit(lineLimit) {}

    // Worker: applies change(Output&) to what waits, under the outbox's lock.
    // True when the window must be told: nothing was waiting for it before.
    template <typename Change>
    bool Put(Change&& change)
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        std::forward<Change>(change)(m_oWaiting);
        if (m_bNotified)
            return false;
        m_bNotified = true;
        return true;
    }

    // Worker: while the line limit is reached, waits until the window takes
    // the lines; false when interrupted first.
    bool WaitForRoom()
    {
        std::unique_lock<std::mutex> lock(m_oLock);
        m_oTaken.wait(lock, [this] { return m_bInterrupted || Lines(m_oWaiting) < m_nLineLimit; });
        return !m_bInterrupted;
    }

    // Ends every wait for room, now and later. Any thread.
    void Interrupt()
    {
        {
            std::lock_guard<std::mutex> lock(m_oLock);
            m_bInterrupted = true;
        }
        m_oTaken.notify_all();
    }

    // The window's thread: takes everything that waits.
    Output Take()
    {
        Output taken;
        {
            std::lock_guard<std::mutex> lock(m_oLock);
            taken = std::move(m_oWaiting);
            m_oWaiting = Output();
            m_bNotified = false;
        }
        m_oTaken.notify_all();
        return taken;
    }

    // The lines waiting now. Any thread.
    std::size_t WaitingLines() const
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        return Lines(m_oWaiting);
    }

private:
    static std::size_t Lines(const Output& output) { return output.lines.size() + output.multiplexed.size(); }

    const std::size_t m_nLineLimit;
    mutable std::mutex m_oLock;
    std::condition_variable m_oTaken;
    Output m_oWaiting;
    bool m_bNotified = false;
    bool m_bInterrupted = false;
};

// The outbox of a worker's current run (any class with Interrupt, such as a
// CWindowOutbox): Renew makes a new one as a run starts, Get and Interrupt
// reach the one there is, if any.
//
// Threads: any thread.
template <typename Box>
class CCurrentOutbox {
public:
    template <typename... Args>
    std::shared_ptr<Box> Renew(Args&&... args)
    {
        auto box = std::make_shared<Box>(std::forward<Args>(args)...);
        std::lock_guard<std::mutex> lock(m_oLock);
        m_pBox = box;
        return box;
    }

    std::shared_ptr<Box> Get() const
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        return m_pBox;
    }

    // Ends the current run's waits for room, now and later.
    void Interrupt()
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        if (m_pBox)
            m_pBox->Interrupt();
    }

private:
    mutable std::mutex m_oLock;
    std::shared_ptr<Box> m_pBox;
};
