#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "HttpForwardWorker.h"
#include "WaitUntil.h"

namespace {

// A handler that records the lines of the jobs it gets and holds each job
// until the gate is opened, standing in for a server that is slow to answer.
// A job is held 10 s at most: a test held up by the worker meanwhile fails
// instead of waiting without end, and the gate opens.
class GatedHandler {
public:
    void operator()(const HttpForwardJob& job)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_started.push_back(job.line);
        m_changed.notify_all();
        if (!m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_open; })) {
            ADD_FAILURE() << "job " << job.line << " was held 10 s and went on: the test never let it go";
            m_open = true;
        }
        m_done.push_back(job.line);
    }

    void Open()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_open = true;
        m_changed.notify_all();
    }

    bool WaitStarted(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_started.size() >= count; });
    }

    std::vector<std::string> Done()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_done;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
    std::vector<std::string> m_started;
    std::vector<std::string> m_done;
};

HttpForwardJob Job(int number)
{
    HttpForwardJob job;
    job.line = std::to_string(number);
    return job;
}

} // namespace

TEST(HttpForwardWorker, KeepsTheOrderAndDropsTheNewestWhenTheQueueIsFull)
{
    constexpr size_t kCapacity = 4;
    GatedHandler handler;
    CHttpForwardWorker worker([&](const HttpForwardJob& job, int) { handler(job); }, kCapacity);

    ASSERT_TRUE(worker.Enqueue(Job(0)));
    ASSERT_TRUE(handler.WaitStarted(1)) << "the first job is being performed and no longer queued";
    std::vector<bool> accepted;
    for (int n = 1; n <= 7; ++n)
        accepted.push_back(worker.Enqueue(Job(n)));
    EXPECT_EQ(accepted, (std::vector<bool>{true, true, true, true, false, false, false}));
    EXPECT_EQ(worker.Dropped(), 3u);
    EXPECT_FALSE(worker.WaitIdle(50)) << "the worker is still busy";

    handler.Open();
    ASSERT_TRUE(worker.WaitIdle(5000));
    EXPECT_EQ(handler.Done(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));

    // Room again once the queue has been worked off.
    EXPECT_TRUE(worker.Enqueue(Job(8)));
    ASSERT_TRUE(worker.WaitIdle(5000));
    EXPECT_EQ(handler.Done().back(), "8");
    EXPECT_EQ(worker.Dropped(), 3u);
}

TEST(HttpForwardWorker, StopFinishesTheJobInProgressAndDiscardsTheRest)
{
    GatedHandler handler;
    CHttpForwardWorker worker([&](const HttpForwardJob& job, int) { handler(job); });
    ASSERT_TRUE(worker.Enqueue(Job(1)));
    ASSERT_TRUE(handler.WaitStarted(1));
    ASSERT_TRUE(worker.Enqueue(Job(2)));
    EXPECT_EQ(worker.Queued(), 1u);

    // The job in progress is let go only once Stop has discarded the queue.
    std::thread opener([&] {
        WaitUntil([&] { return worker.Queued() == 0; });
        handler.Open();
    });
    worker.Stop();
    opener.join();

    EXPECT_EQ(handler.Done(), (std::vector<std::string>{"1"}));
    EXPECT_FALSE(worker.Enqueue(Job(3))) << "a stopped worker takes nothing";
    // The job discarded and the one refused never went out.
    EXPECT_EQ(worker.Dropped(), 2u);
    LineLosses lost;
    lost[LineLoss::ConnectionClosed] = 2;
    EXPECT_EQ(worker.DroppedLines(), lost) << ::testing::PrintToString(worker.DroppedLines().lines);
    EXPECT_TRUE(worker.WaitIdle(0));
}

TEST(HttpForwardWorker, AFailingJobDoesNotEndTheWorker)
{
    std::vector<std::string> done;
    CHttpForwardWorker worker([&](const HttpForwardJob& job, int) {
        if (job.line == "bad")
            throw std::runtime_error("request failed");
        done.push_back(job.line);
    });
    HttpForwardJob bad;
    bad.line = "bad";
    ASSERT_TRUE(worker.Enqueue(bad));
    ASSERT_TRUE(worker.Enqueue(Job(1)));
    ASSERT_TRUE(worker.WaitIdle(5000));
    EXPECT_EQ(done, (std::vector<std::string>{"1"}));
}
