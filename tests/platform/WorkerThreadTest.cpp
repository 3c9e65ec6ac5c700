// The shared worker thread: start, interruptible waits, stop and join, and
// starting again.
#include <atomic>
#include <chrono>
#include <poll.h>

#include <gtest/gtest.h>

#include "WorkerThread.h"

using namespace std::chrono_literals;

TEST(WorkerThread, AStopEndsEveryWaitAtOnce)
{
    CWorkerThread worker;
    std::atomic<int> waitResult{-1};
    std::atomic<bool> waiting{false};
    ASSERT_TRUE(worker.Start([&](CWorkerThread& self) {
        waiting = true;
        waitResult = self.WaitFor(1h) ? 1 : 0;
    }));
    EXPECT_TRUE(worker.IsRunning());
    // A second start while the body runs is refused.
    EXPECT_FALSE(worker.Start([](CWorkerThread&) {}));
    while (!waiting)
        std::this_thread::yield();

    const auto start = std::chrono::steady_clock::now();
    worker.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(waitResult, 0);
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_TRUE(worker.StopRequested());
    // A wait after the stop returns false at once.
    EXPECT_FALSE(worker.WaitUntil(CWorkerThread::Clock::now() + 1h));
}

TEST(WorkerThread, AWaitWithoutStopLastsItsTime)
{
    CWorkerThread worker;
    std::atomic<int> waitResult{-1};
    ASSERT_TRUE(worker.Start([&](CWorkerThread& self) { waitResult = self.WaitFor(20ms) ? 1 : 0; }));
    worker.Join();
    EXPECT_EQ(waitResult, 1);
    EXPECT_FALSE(worker.StopRequested());
}

TEST(WorkerThread, ThePollDescriptorWakesOnStop)
{
    CWorkerThread worker;
    std::atomic<int> polled{-1};
    ASSERT_TRUE(worker.Start([&](CWorkerThread& self) {
        pollfd wake{self.WakeFd(), POLLIN, 0};
        polled = ::poll(&wake, 1, -1);
    }));
    worker.Stop();
    EXPECT_EQ(polled, 1);
}

TEST(WorkerThread, ABodyMayJoinOrStopItselfAndTheWorkerStartsAgain)
{
    CWorkerThread worker;
    std::atomic<int> runs{0};
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(worker.Start([&](CWorkerThread& self) {
            EXPECT_TRUE(self.IsCurrentThread());
            self.Stop(); // from its own thread: no deadlock
            ++runs;
        }, "quarn-test-worker-with-a-long-name"))
            << round;
        worker.Join();
        EXPECT_FALSE(worker.IsCurrentThread());
    }
    EXPECT_EQ(runs, 3);
    // A stop request of an earlier run does not end the next one early.
    std::atomic<int> waitResult{-1};
    ASSERT_TRUE(worker.Start([&](CWorkerThread& self) { waitResult = self.WaitFor(1ms) ? 1 : 0; }));
    worker.Join();
    EXPECT_EQ(waitResult, 1);
}

TEST(WorkerThread, JoinAndStopWithoutAThreadDoNothing)
{
    CWorkerThread worker;
    worker.Join();
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
}
