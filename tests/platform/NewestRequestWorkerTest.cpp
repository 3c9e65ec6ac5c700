// The "newest request wins" worker with jobs the test holds: a newer
// request, a cancel or the worker's end returns at once while the job
// being made still runs, the job then sees that it should stop, and its
// hand-over never runs; hand-overs of the newest request run, what it hands
// over meanwhile too; and every thread ends once its worker has.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HeldTasks.h"
#include "NewestRequestWorker.h"
#include "ThreadCount.h"
#include "WaitUntil.h"
#include "WorkerThread.h"

using namespace std::chrono_literals;

namespace {

// A job that says when it runs and then waits until the test lets it go,
// or until its own deadline (so that a worker that waits for it still
// ends): what the test learns of it once it has.
class CHeldJob {
public:
    explicit CHeldJob(std::string made) : m_sMade(std::move(made)) {}

    CNewestRequestWorker::Job Job(std::vector<std::string>& handedOver)
    {
        return [this, &handedOver](const CNewestRequestWorker::Request& request) {
            {
                std::unique_lock<std::mutex> lock(m_lock);
                m_bRunning = true;
                m_changed.notify_all();
                m_changed.wait_for(lock, 10s, [this] { return m_bLetGo; });
                m_bSawStop = request.StopRequested();
                m_bEnded = true;
                m_changed.notify_all();
            }
            return CNewestRequestWorker::HandOver([this, &handedOver] { handedOver.push_back(m_sMade); });
        };
    }
    bool WaitUntilRunning()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, 10s, [this] { return m_bRunning; });
    }
    void LetGo()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bLetGo = true;
        m_changed.notify_all();
    }
    bool WaitUntilEnded()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, 20s, [this] { return m_bEnded; });
    }
    bool Ended()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_bEnded;
    }
    bool SawStop()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_bSawStop;
    }

private:
    const std::string m_sMade;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_bRunning = false, m_bLetGo = false, m_bEnded = false, m_bSawStop = false;
};

const std::string kThreadName = "held jobs";

int WorkerThreads()
{
    return CountThreadsNamed(CWorkerThread::SystemName(kThreadName));
}

} // namespace

TEST(NewestRequestWorker, NeitherANewerRequestNorACancelNorTheEndWaitsForTheJobBeingMade)
{
    enum class Ends { Newer, Cancel, End };
    const struct {
        const char* what;
        Ends how;
    } cases[] = {{"a newer request", Ends::Newer}, {"a cancel", Ends::Cancel}, {"the worker's end", Ends::End}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CHeldTasks tasks;
        std::vector<std::string> handedOver;
        CHeldJob held("held"), newer("newer");
        auto worker = std::make_unique<CNewestRequestWorker>(kThreadName);
        ASSERT_TRUE(worker->Start(held.Job(handedOver), tasks));
        ASSERT_TRUE(held.WaitUntilRunning()) << "the job never ran";
        EXPECT_TRUE(worker->IsMaking());

        if (c.how == Ends::Newer)
            ASSERT_TRUE(worker->Start(newer.Job(handedOver), tasks));
        else if (c.how == Ends::Cancel)
            worker->Cancel();
        else
            worker.reset();
        // Returned while the job still runs: it has not been let go (a
        // worker that waited for it returns after its ten seconds).
        EXPECT_FALSE(held.Ended()) << "the GUI thread waited for the job being made";
        if (worker) {
            EXPECT_EQ(worker->IsMaking(), c.how == Ends::Newer);
        }

        held.LetGo();
        ASSERT_TRUE(held.WaitUntilEnded());
        EXPECT_TRUE(held.SawStop()) << "the superseded job was not told to stop";
        if (c.how == Ends::Newer) {
            ASSERT_TRUE(newer.WaitUntilRunning()) << "the newer job never ran";
            newer.LetGo();
            ASSERT_TRUE(tasks.WaitFor(1)) << "the newer job handed nothing over";
        }
        tasks.RunAll();
        EXPECT_EQ(handedOver, c.how == Ends::Newer ? std::vector<std::string>{"newer"} : std::vector<std::string>{});
        EXPECT_FALSE(newer.SawStop());
        if (worker) {
            EXPECT_FALSE(worker->IsMaking());
        }
    }
    // The threads of ended workers end too.
    EXPECT_TRUE(WaitUntil([] { return WorkerThreads() == 0; })) << ProgramThreadNames();
}

TEST(NewestRequestWorker, OnlyTheNewestRequestHandsOverAndWhatItMakesMeanwhileComesFirst)
{
    CHeldTasks tasks;
    CNewestRequestWorker worker(kThreadName);
    std::vector<std::string> handedOver;
    // A job that hands over twice meanwhile, then ends.
    auto job = [&handedOver](const std::string& name) {
        return [&handedOver, name](const CNewestRequestWorker::Request& request) {
            for (const char* part : {" part 1", " part 2"})
                request.HandOverMeanwhile([&handedOver, what = name + part] { handedOver.push_back(what); });
            return CNewestRequestWorker::HandOver([&handedOver, name] { handedOver.push_back(name); });
        };
    };
    ASSERT_TRUE(worker.Start(job("first"), tasks));
    ASSERT_TRUE(tasks.WaitFor(3));
    // What it made meanwhile keeps the request being made; its end ends it.
    tasks.RunAll();
    EXPECT_EQ(handedOver, (std::vector<std::string>{"first part 1", "first part 2", "first"}));
    EXPECT_FALSE(worker.IsMaking());

    // Posted before a newer request, run after it: dropped.
    handedOver.clear();
    ASSERT_TRUE(worker.Start(job("second"), tasks));
    ASSERT_TRUE(tasks.WaitFor(3));
    CHeldJob held("third");
    ASSERT_TRUE(worker.Start(held.Job(handedOver), tasks));
    tasks.RunAll();
    EXPECT_TRUE(handedOver.empty());
    EXPECT_TRUE(worker.IsMaking());
    held.LetGo();
    ASSERT_TRUE(tasks.WaitFor(1));
    tasks.RunAll();
    EXPECT_EQ(handedOver, std::vector<std::string>{"third"});
    EXPECT_FALSE(worker.IsMaking());
}

TEST(NewestRequestWorker, EveryThreadEndsOnceItsWorkerHas)
{
    // Workers that end while their jobs still run: each job stops at its
    // next check, and nothing they make is handed over.
    CHeldTasks tasks;
    std::atomic<int> running{0}, stopped{0};
    const int before = WorkerThreads();
    for (int i = 1; i <= 20; ++i) {
        CNewestRequestWorker worker(kThreadName);
        ASSERT_TRUE(worker.Start(
            [&running, &stopped](const CNewestRequestWorker::Request& request) {
                ++running;
                while (!request.StopRequested())
                    std::this_thread::sleep_for(1ms);
                ++stopped;
                return CNewestRequestWorker::HandOver([] { ADD_FAILURE() << "a superseded job handed over"; });
            },
            tasks));
        ASSERT_TRUE(WaitUntil([&] { return running == i; })) << "job " << i << " never ran";
    }
    EXPECT_TRUE(WaitUntil([&] { return stopped == 20; })) << stopped << " of 20 jobs stopped";
    EXPECT_TRUE(WaitUntil([&] { return WorkerThreads() == before; })) << ProgramThreadNames();
    tasks.RunAll();
}
