#pragma once
// A joinable worker thread that stops when asked: the life cycle every
// worker of the program shares (send threads, transport threads, the
// simulation and playback engines).
//
// The body runs on the thread and is handed the worker, through which it
// asks whether a stop was requested and waits. A wait returns early, with
// false, as soon as a stop is requested, so no worker ever sleeps through a
// stop. A body that waits in poll() includes WakeFd() among its descriptors
// to be woken the same way.
//
// A worker that was never started holds no thread and no descriptor.
//
// Threads: Start, Join and Stop belong to the owner's thread; RequestStop,
// StopRequested and IsRunning may be called from any thread; WaitFor and
// WaitUntil are meant for the body. Join from the worker's own thread does
// nothing, so a body that ends its own worker cannot deadlock. The
// destructor stops and joins.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "WakeEvent.h"

class CWorkerThread {
public:
    using Clock = std::chrono::steady_clock;
    using Body = std::function<void(CWorkerThread&)>;

    CWorkerThread() = default;
    ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Every thread of the program is named kNamePrefix followed by its name
    // in the system's thread list, so that the program's own threads can be
    // told from those of the libraries it uses (the window toolkit's).
    static constexpr char kNamePrefix[] = "q:";
    // The system's name of a worker started with the given name: the prefix
    // and the name ("worker" when none), cut to the 15 characters the
    // system keeps.
    static std::string SystemName(const std::string& name);

    // Starts the body on a new thread, named SystemName(name) for the
    // system's thread list. A worker whose body has returned may be started
    // again (it is joined first); its stop request is cleared. False while
    // the body still runs, from the worker's own thread, or when the system
    // cannot create a thread.
    bool Start(Body body, const std::string& name = std::string());

    // Asks the body to stop and wakes any wait of it; returns at once.
    void RequestStop();
    bool StopRequested() const { return m_bStop.load(); }

    // Waits the given time, or until the deadline; false when a stop was
    // requested before or during the wait.
    bool WaitFor(std::chrono::nanoseconds duration);
    bool WaitUntil(Clock::time_point deadline);

    // Waits for the thread's end; nothing from the thread itself or when no
    // thread was started.
    void Join();
    // RequestStop, then Join.
    void Stop();

    // The body has not returned yet.
    bool IsRunning() const { return m_bRunning.load(); }
    // A thread was started and has not been joined yet (it may have ended).
    // The owner's thread only.
    bool IsJoinable() const { return m_oThread.joinable(); }
    // The caller is this worker's thread.
    bool IsCurrentThread() const;

    // A descriptor that becomes readable (POLLIN) when a stop is requested;
    // made by the first Start (-1 before).
    int WakeFd() const;

private:
    std::thread m_oThread;
    // The running thread's id, set by the thread itself before its body.
    std::atomic<std::thread::id> m_oThreadId{};
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bRunning{false};
    mutable std::mutex m_oLock;
    std::condition_variable m_oChanged;
    // Made by the first Start, so that a worker that never runs holds no
    // descriptor; read by RequestStop from any thread.
    std::atomic<WakeEvent*> m_pWake{nullptr};
};
