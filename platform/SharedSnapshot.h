#pragma once
// A record shared between a window and its worker threads: the window
// writes it on every change (Update), a worker reads a copy (Get) when it
// needs the values, so neither ever holds the other up for longer than a
// copy. Any thread.

#include <mutex>

template <typename Record>
class CSharedSnapshot {
public:
    CSharedSnapshot() = default;
    explicit CSharedSnapshot(const Record& record) : m_oRecord(record) {}

    Record Get() const
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        return m_oRecord;
    }

    template <typename Change>
    void Update(Change change)
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        change(m_oRecord);
    }

private:
    mutable std::mutex m_oLock;
    Record m_oRecord;
};
