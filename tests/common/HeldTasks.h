#pragma once
// A GUI dispatcher whose tasks wait until the test runs them, as the GUI
// thread would: for code that hands work back to the GUI thread from a
// worker.
//
// Threads: Post from any thread; the rest from the test's thread.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "GuiDispatcher.h"

class CHeldTasks final : public IGuiDispatcher {
public:
    void Post(std::function<void()> task) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_tasks.push_back(std::move(task));
        m_posted.notify_all();
    }
    // Waits until count tasks wait; false when the time passed first.
    bool WaitFor(std::size_t count, std::chrono::milliseconds timeout = std::chrono::minutes(1))
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_posted.wait_for(lock, timeout, [&] { return m_tasks.size() >= count; });
    }
    // Runs the tasks that wait, in the order they were posted.
    void RunAll()
    {
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            tasks.swap(m_tasks);
        }
        for (auto& task : tasks)
            task();
    }
    std::size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_tasks.size();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_posted;
    std::vector<std::function<void()>> m_tasks;
};
