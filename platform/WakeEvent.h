#pragma once
// A wake-up that a thread waiting in poll() can include among its
// descriptors: another thread signals it and the wait returns. It stays
// signalled until it is reset, so a signal sent before the wait began is
// not lost. Built on an eventfd.
//
// One built as Deferred holds no descriptor until Open, so an object that
// is built and never used costs none. Before that, Fd is -1 (which poll()
// passes over), Signal and Reset do nothing and IsSignalled is false: a
// signal sent before Open is not kept.
//
// Threads: every operation may be called from any thread.

#include <atomic>

class WakeEvent {
public:
    struct Deferred {};

    WakeEvent();
    explicit WakeEvent(Deferred) {}
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    // Makes the descriptor unless there is one; false (errno set) when it
    // could not be made.
    bool Open();

    // False when the descriptor could not be made, or before Open.
    bool IsValid() const { return m_nFd.load() >= 0; }
    // The descriptor to poll for POLLIN.
    int Fd() const { return m_nFd.load(); }

    void Signal();
    void Reset();
    bool IsSignalled() const;

private:
    std::atomic<int> m_nFd{-1};
};
