#include "NewestRequestWorker.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include <pthread.h>

#include "WorkerThread.h"

// What the worker shares with its thread and with the tasks it posts, all of
// which may outlive it.
struct CNewestRequestWorker::Core {
    // The newest request's number: a job of another number is superseded.
    // Written on the GUI thread (under lock), read anywhere.
    std::atomic<std::uint64_t> newest{0};
    std::mutex lock;
    std::condition_variable wake;
    // Under lock: the job waiting for the thread, its number and where its
    // hand-over goes; the worker's end.
    Job pending;
    std::uint64_t pendingNumber = 0;
    IGuiDispatcher* pendingDispatcher = nullptr;
    bool ended = false;
    // The GUI thread's: a request is being made.
    bool making = false;
    // Set by the thread as the last thing it does.
    std::atomic<bool> finished{false};

    // A new number, which supersedes every request made so far; lock held.
    std::uint64_t Supersede()
    {
        const std::uint64_t number = newest.load() + 1;
        newest.store(number);
        return number;
    }

    // Posts the hand-over of a request while it is the newest. Under the
    // lock: once the worker's end has taken it, nothing more goes to the
    // dispatcher. The task runs it if the request is still the newest then;
    // the last one of a request also ends its making.
    static void Post(const std::shared_ptr<Core>& core, std::uint64_t number, IGuiDispatcher& dispatcher,
                     HandOver& handOver, bool last)
    {
        std::lock_guard<std::mutex> guard(core->lock);
        if (core->newest.load() != number || core->ended)
            return;
        dispatcher.Post([core, number, last, handOver = std::move(handOver)] {
            if (core->newest.load() != number)
                return; // superseded, cancelled or ended meanwhile
            if (last)
                core->making = false;
            handOver();
        });
    }
};

CNewestRequestWorker::Request::Request(std::shared_ptr<Core> core, std::uint64_t number, IGuiDispatcher& dispatcher)
    : m_pCore(std::move(core)), m_nNumber(number), m_rDispatcher(dispatcher)
{
}

bool CNewestRequestWorker::Request::StopRequested() const
{
    return m_pCore->newest.load() != m_nNumber;
}

void CNewestRequestWorker::Request::HandOverMeanwhile(HandOver handOver) const
{
    if (handOver)
        Core::Post(m_pCore, m_nNumber, m_rDispatcher, handOver, false);
}

namespace {

// Threads of ended workers, until they have ended too. A thread is joined
// once its body has returned, by the next Keep or at the program's end; by
// then every kept thread has been told to stop, and stops at its job's next
// check.
class CEndingThreads {
public:
    ~CEndingThreads()
    {
        for (Ending& ending : m_aEnding)
            ending.thread.join();
    }

    void Keep(std::thread thread, std::shared_ptr<const std::atomic<bool>> finished)
    {
        std::vector<std::thread> done;
        {
            std::lock_guard<std::mutex> guard(m_oLock);
            for (auto it = m_aEnding.begin(); it != m_aEnding.end();) {
                if (it->finished->load()) {
                    done.push_back(std::move(it->thread));
                    it = m_aEnding.erase(it);
                } else {
                    ++it;
                }
            }
            m_aEnding.push_back({std::move(thread), std::move(finished)});
        }
        // Their bodies have returned: only the threads' own ends are left.
        for (std::thread& ended : done)
            ended.join();
    }

private:
    struct Ending {
        std::thread thread;
        std::shared_ptr<const std::atomic<bool>> finished;
    };
    std::mutex m_oLock;
    std::vector<Ending> m_aEnding;
};

CEndingThreads& EndingThreads()
{
    static CEndingThreads threads;
    return threads;
}

} // namespace

CNewestRequestWorker::CNewestRequestWorker(std::string name)
    : m_sName(std::move(name)), m_pCore(std::make_shared<Core>())
{
}

CNewestRequestWorker::~CNewestRequestWorker()
{
    Job dropped;
    {
        std::lock_guard<std::mutex> guard(m_pCore->lock);
        m_pCore->Supersede();
        m_pCore->ended = true;
        dropped = std::move(m_pCore->pending);
        m_pCore->pending = nullptr;
    }
    m_pCore->wake.notify_all();
    if (m_oThread.joinable()) {
        // The flag lives as long as the core, which the thread holds.
        std::shared_ptr<const std::atomic<bool>> finished(m_pCore, &m_pCore->finished);
        EndingThreads().Keep(std::move(m_oThread), std::move(finished));
    }
}

bool CNewestRequestWorker::Start(Job job, IGuiDispatcher& dispatcher)
{
    Job dropped;
    {
        std::lock_guard<std::mutex> guard(m_pCore->lock);
        dropped = std::move(m_pCore->pending);
        m_pCore->pending = std::move(job);
        m_pCore->pendingNumber = m_pCore->Supersede();
        m_pCore->pendingDispatcher = &dispatcher;
    }
    m_pCore->wake.notify_all();
    if (!m_oThread.joinable()) {
        try {
            m_oThread = std::thread(&CNewestRequestWorker::Run, m_pCore);
        } catch (const std::system_error&) {
            Cancel();
            return false;
        }
        pthread_setname_np(m_oThread.native_handle(), CWorkerThread::SystemName(m_sName).c_str());
    }
    m_pCore->making = true;
    return true;
}

void CNewestRequestWorker::Cancel()
{
    Job dropped;
    {
        std::lock_guard<std::mutex> guard(m_pCore->lock);
        m_pCore->Supersede();
        dropped = std::move(m_pCore->pending);
        m_pCore->pending = nullptr;
    }
    m_pCore->making = false;
}

bool CNewestRequestWorker::IsMaking() const
{
    return m_pCore->making;
}

void CNewestRequestWorker::Run(const std::shared_ptr<Core>& core)
{
    std::unique_lock<std::mutex> lock(core->lock);
    for (;;) {
        core->wake.wait(lock, [&] { return core->ended || core->pending; });
        if (core->ended)
            break;
        Job job = std::move(core->pending);
        core->pending = nullptr;
        const std::uint64_t number = core->pendingNumber;
        IGuiDispatcher* dispatcher = core->pendingDispatcher;
        lock.unlock();
        HandOver handOver = job(Request(core, number, *dispatcher));
        // What the job holds (its inputs) is let go here, not on the GUI
        // thread; and what it made, if it is not posted.
        job = nullptr;
        if (handOver)
            Core::Post(core, number, *dispatcher, handOver, true);
        handOver = nullptr;
        lock.lock();
    }
    lock.unlock();
    core->finished.store(true);
}
