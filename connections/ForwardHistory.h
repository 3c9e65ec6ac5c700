#pragma once
// The texts that routing has passed on, one entry per destination that
// received a text. The list is emptied before an append once it holds more
// than 1000 entries, so it never grows without bound; the main frame empties
// it when it closes. The routing settings dialogs are given it.
//
// Threads: forwarding appends on the thread that received the data while the
// GUI thread may read or clear the list, so every operation takes the lock.

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

class CForwardHistory {
public:
    static constexpr std::size_t kClearAbove = 1000;

    void Append(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_entries.size() > kClearAbove)
            m_entries.clear();
        m_entries.push_back(text);
    }

    std::vector<std::string> Entries() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }

    std::size_t Size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries.size();
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};
