// The queue that takes connects off the GUI thread: outcomes in the order
// asked whatever order the work ends in, one at a time also through a
// nested loop, one request per key, at most eight workers, and cancelling or
// stopping a connect or an HTTP probe to a silent server at once.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConnectQueue.h"
#include "Connection.h"
#include "HttpProbe.h"
#include "LocalHttpServer.h"
#include "LoopbackSockets.h"
#include "WaitUntil.h"
#include "net/NetSocket.h"
#include "support/ManagerTestSupport.h"

using namespace std::chrono_literals;

namespace {

// Holds works until the test opens it. A gate outlives the queue whose
// works pass it.
class Gate {
public:
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_open = true;
        }
        m_changed.notify_all();
    }
    // Waits until open, for 10 s at most: a test held up by the queue
    // while a work waits here fails instead of waiting without end (the
    // gate then stays open). Counts the waiters meanwhile.
    void Pass()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        ++m_waiting;
        m_most = std::max(m_most, m_waiting);
        m_changed.notify_all();
        if (!m_changed.wait_for(lock, 10s, [this] { return m_open; })) {
            ADD_FAILURE() << "a work waited 10 s at its gate and went on: the test never opened it, held up meanwhile";
            m_open = true;
        }
        --m_waiting;
    }
    bool WaitForWaiters(int count)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, 10s, [&] { return m_waiting >= count; });
    }
    int Most() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_most;
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_waiting = 0;
    int m_most = 0;
};

// The keys of the requests.
int kA = 0, kB = 0, kC = 0, kD = 0;

} // namespace

TEST(ConnectQueue, OutcomesComeInTheOrderAskedWhateverOrderTheWorkEndsIn)
{
    TestDispatcher gui;
    CConnectQueue queue(gui);
    std::vector<bool> busy;
    queue.SetBusyHandler([&](bool b) { busy.push_back(b); });
    std::vector<std::string> applied;
    Gate first;
    std::atomic<int> ended{0};

    ASSERT_TRUE(queue.Submit(
        &kA,
        [&](CWorkerThread&) {
            first.Pass();
            ++ended;
            return std::string("A");
        },
        [&](std::string& result) { applied.push_back(result); }));
    ASSERT_TRUE(queue.RunInOrder(&kB, [&] { applied.push_back("B, no work"); }));
    ASSERT_TRUE(queue.Submit(&kC, [&](CWorkerThread&) -> CConnectQueue::Apply {
        ++ended;
        return [&] { applied.push_back("C"); };
    }));
    EXPECT_TRUE(queue.IsPending(&kA) && queue.IsPending(&kB) && queue.IsPending(&kC));
    EXPECT_FALSE(queue.Submit(&kC, [](CWorkerThread&) { return CConnectQueue::Apply(); })) << "one request per key";
    EXPECT_FALSE(queue.RunInOrder(&kA, [] {}));

    // C has ended; its outcome waits for A's.
    ASSERT_TRUE(gui.PumpUntil([&] { return ended == 1; }));
    gui.PumpFor(50ms);
    EXPECT_TRUE(applied.empty());
    first.Open();
    ASSERT_TRUE(gui.PumpUntil([&] { return !queue.IsBusy(); }));
    EXPECT_EQ(applied, (std::vector<std::string>{"A", "B, no work", "C"}));
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));

    // With nothing waiting, a step runs at once; a key is free again.
    EXPECT_TRUE(queue.RunInOrder(&kA, [&] { applied.push_back("A again"); }));
    EXPECT_EQ(applied.back(), "A again");
    EXPECT_EQ(busy.size(), 2u);
}

TEST(ConnectQueue, AnOutcomeWhoseBoxRunsALoopHoldsBackTheNextUntilItReturns)
{
    Gate cGate;
    Gate bGate;
    TestDispatcher gui;
    CConnectQueue queue(gui);
    std::vector<std::string> applied;
    bool inA = false;
    std::atomic<bool> bEnded{false};

    // C, asked first and called off while it still works, holds nothing
    // back.
    ASSERT_TRUE(queue.Submit(&kC, [&](CWorkerThread&) -> CConnectQueue::Apply {
        cGate.Pass();
        return [&] { applied.push_back("C"); };
    }));
    ASSERT_TRUE(cGate.WaitForWaiters(1));
    const auto cancelling = std::chrono::steady_clock::now();
    queue.Cancel(&kC);
    EXPECT_LT(std::chrono::steady_clock::now() - cancelling, 2500ms) << "Cancel waited for the work";
    ASSERT_TRUE(queue.Submit(&kA, [&](CWorkerThread&) -> CConnectQueue::Apply {
        return [&] {
            // A modal box: its loop runs the GUI thread's tasks meanwhile.
            inA = true;
            bGate.Open();
            gui.PumpUntil([&] { return bEnded.load(); });
            gui.PumpFor(50ms);
            applied.push_back(queue.IsPending(&kB) ? "A, B still pending" : "A, B applied");
            inA = false;
        };
    }));
    ASSERT_TRUE(queue.Submit(&kB, [&](CWorkerThread&) -> CConnectQueue::Apply {
        bGate.Pass();
        bEnded = true;
        return [&] { applied.push_back(inA ? "B inside A" : "B"); };
    }));
    ASSERT_TRUE(gui.PumpUntil([&] { return !queue.IsBusy(); }));
    EXPECT_EQ(applied, (std::vector<std::string>{"A, B still pending", "B"}));
    cGate.Open();
    gui.PumpFor(50ms);
    EXPECT_EQ(applied.size(), 2u);
}

TEST(ConnectQueue, AtMostEightWorkAtOnceAndTheRestFollowInOrder)
{
    constexpr int kMostAtOnce = 8;
    Gate gate;
    TestDispatcher gui;
    CConnectQueue queue(gui);
    const int requests = kMostAtOnce + 3;
    std::vector<int> keys(static_cast<std::size_t>(requests));
    std::vector<int> applied;
    for (int i = 0; i < requests; ++i) {
        ASSERT_TRUE(queue.Submit(
            &keys[static_cast<std::size_t>(i)],
            [&gate, i](CWorkerThread&) {
                gate.Pass();
                return i;
            },
            [&](int& result) { applied.push_back(result); }));
    }
    ASSERT_TRUE(gate.WaitForWaiters(kMostAtOnce));
    gui.PumpFor(100ms);
    gate.Open();
    ASSERT_TRUE(gui.PumpUntil([&] { return !queue.IsBusy(); }));
    EXPECT_EQ(gate.Most(), kMostAtOnce);
    ASSERT_EQ(applied.size(), static_cast<std::size_t>(requests));
    for (int i = 0; i < requests; ++i)
        EXPECT_EQ(applied[static_cast<std::size_t>(i)], i);
}

// Connects and HTTP probes to a silent server give up at once when called
// off: neither Cancel nor Stop waits for the five seconds of their
// time-outs, and no outcome of theirs is applied.
TEST(ConnectQueue, CancelAndStopCallSilentConnectsAndProbesOffAtOnce)
{
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    const loopback::SilentPort silent;
    ASSERT_TRUE(silent.IsOpen());
    const std::string port = loopback::PortText(silent.Port());
    TestDispatcher gui;
    // What each work found, and how long it took.
    std::vector<std::string> ends;
    std::vector<double> took;
    std::mutex lock;
    const auto record = [&](std::string end, std::chrono::steady_clock::time_point start) {
        std::lock_guard<std::mutex> guard(lock);
        ends.push_back(std::move(end));
        took.push_back(SecondsSince(start));
    };
    const auto connect = [&](CWorkerThread& worker) -> CConnectQueue::Apply {
        const auto start = std::chrono::steady_clock::now();
        CNetSocket socket;
        const bool connected =
            socket.ConnectTo("127.0.0.1", port, AF_INET, SOCK_STREAM, CNetSocket::kConnectTimeoutMs, worker.WakeFd());
        record(connected ? "connected" : errno == ECANCELED ? "connect called off" : "connect failed", start);
        return [] { ADD_FAILURE() << "a cancelled outcome was applied"; };
    };
    const auto probe = [&](CWorkerThread& worker) -> CConnectQueue::Apply {
        const auto start = std::chrono::steady_clock::now();
        const HttpProbe request{true, "http://127.0.0.1:" + port + "/"};
        record(CConnection::ConnectHttp(request, CConnection::kHttpProbeTimeoutMs, worker.WakeFd()) == 0 ? "answered"
                                                                                                       : "unanswered",
               start);
        return [] { ADD_FAILURE() << "a cancelled outcome was applied"; };
    };
    const auto ended = [&] {
        std::lock_guard<std::mutex> guard(lock);
        return ends.size();
    };

    {
        CConnectQueue queue(gui);
        ASSERT_TRUE(queue.Submit(&kA, connect));
        gui.PumpFor(200ms); // under way
        const auto start = std::chrono::steady_clock::now();
        queue.Cancel(&kA);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms) << "Cancel waited for the connect's 5 s";
        EXPECT_FALSE(queue.IsPending(&kA));
        EXPECT_TRUE(queue.Submit(&kA, [](CWorkerThread&) -> CConnectQueue::Apply { return {}; }))
            << "the key is free again";
        ASSERT_TRUE(gui.PumpUntil([&] { return ended() == 1 && !queue.IsBusy(); }));

        ASSERT_TRUE(queue.Submit(&kB, connect));
        ASSERT_TRUE(queue.Submit(&kC, probe));
        gui.PumpFor(200ms);
        const auto stopping = std::chrono::steady_clock::now();
        queue.Stop();
        EXPECT_LT(SecondsSince(stopping), 2.5) << "Stop joins without waiting for the time-outs";
        EXPECT_EQ(ended(), 3u);
        EXPECT_FALSE(queue.IsBusy());
        EXPECT_FALSE(queue.Submit(&kD, connect)) << "a stopped queue takes nothing";
        EXPECT_FALSE(queue.RunInOrder(&kD, [] { ADD_FAILURE(); }));
    }
    gui.PumpFor(100ms); // what the workers posted finds the queue gone
    std::sort(ends.begin() + 1, ends.end());
    EXPECT_EQ(ends, (std::vector<std::string>{"connect called off", "connect called off", "unanswered"}));
    for (const double seconds : took)
        EXPECT_LT(seconds, 2.5);
}
