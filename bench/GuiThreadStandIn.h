#pragma once
// A thread that stands for the program's GUI thread in the benchmarks: it
// runs the tasks posted to it one at a time, in the order they came, as the
// GUI thread runs what is handed over to it. What the program does on its
// GUI thread (starting and stopping a server, adding and removing
// connections, setting the routing, telling the drops) a benchmark does
// there too, through Run, so that it never runs beside a hand-over that it
// would not meet in the program.
//
// Threads: Post and Run from any thread but its own; Run waits until its
// task has run, and is for before Stop. Stop (and the destructor) runs what
// was posted before it, then ends the thread; what is posted later is never
// run.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "GuiDispatcher.h"

class CGuiThreadStandIn : public IGuiDispatcher {
public:
    CGuiThreadStandIn()
    {
        m_thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_lock);
            for (;;) {
                m_wake.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
                if (m_tasks.empty())
                    return;
                const std::function<void()> task = std::move(m_tasks.front());
                m_tasks.pop_front();
                lock.unlock();
                task();
                lock.lock();
            }
        });
    }
    ~CGuiThreadStandIn() override { Stop(); }
    CGuiThreadStandIn(const CGuiThreadStandIn&) = delete;
    CGuiThreadStandIn& operator=(const CGuiThreadStandIn&) = delete;

    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void Post(std::function<void()> task) override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_stop)
                return;
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_all();
    }

    // Runs the task on the thread, and waits for its end.
    void Run(const std::function<void()>& task)
    {
        std::promise<void> done;
        Post([&] {
            task();
            done.set_value();
        });
        done.get_future().wait();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stop = false;
    std::thread m_thread;
};
