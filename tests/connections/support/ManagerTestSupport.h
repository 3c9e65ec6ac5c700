#pragma once
// For tests of the connection manager and what hangs on it: a GUI
// dispatcher whose queue the test's own thread runs, as the GUI thread would,
// and connection records made as the dialogs make them.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ConnectionManager.h"

// Queues what the manager posts; the test runs it, as the GUI thread would.
class TestDispatcher : public IGuiDispatcher {
public:
    void Post(std::function<void()> task) override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_tasks.push_back(std::move(task));
            ++m_posts;
        }
        m_changed.notify_all();
    }

    // Runs every task posted so far.
    void Pump()
    {
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            tasks.swap(m_tasks);
        }
        for (auto& task : tasks)
            task();
    }

    // Runs tasks as they come until done() holds or the time passes.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            Pump();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::unique_lock<std::mutex> lock(m_lock);
            m_changed.wait_for(lock, std::chrono::milliseconds(5), [this] { return !m_tasks.empty(); });
        }
    }

    // Runs tasks as they come for the given time.
    void PumpFor(std::chrono::milliseconds duration)
    {
        PumpUntil([] { return false; }, duration);
    }

    std::size_t Posts() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_posts;
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::function<void()>> m_tasks;
    std::size_t m_posts = 0;
};

// A record of the kind, named and captioned as the dialogs make them; a
// serial one with the connection dialog's first settings (9600 8N1).
inline std::unique_ptr<CConnection> MakeRecord(const std::string& name, ConnectionType type, const std::string& port = "4000")
{
    auto record = std::make_unique<CConnection>(name);
    if (type == CONN_SERIAL)
        record->SetComSettings(7, 9600, 8, 1, 'N');
    record->m_nType = type;
    record->m_nComPort = 7;
    record->m_sServerIp = "127.0.0.1";
    record->m_sPort = port;
    record->m_bServerMode = type == CONN_TCP_SERVER || type == CONN_UDP_SERVER;
    record->m_sCaption = MakeConnectionCaption(*record);
    return record;
}
