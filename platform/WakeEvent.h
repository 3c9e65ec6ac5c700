#pragma once
// A wake-up that a thread waiting in poll() can include among its
// descriptors: another thread signals it and the wait returns. It stays
// signalled until it is reset, so a signal sent before the wait began is
// not lost. Built on an eventfd.

class WakeEvent {
public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    // False when the descriptor could not be created.
    bool IsValid() const { return m_nFd >= 0; }
    // The descriptor to poll for POLLIN.
    int Fd() const { return m_nFd; }

    void Signal();
    void Reset();
    bool IsSignalled() const;

private:
    int m_nFd;
};
