/*
 * Runs each request's work on its own worker thread and applies the outcomes on the GUI thread in
 * request order. m_aOrder holds pending jobs in that order. StartWaiting launches workers up to
 * kMaxRunning, and each worker stores its outcome in its Job and posts OnWorkEnded. That handler
 * joins the worker, starts waiting works and calls Drain, which applies ready outcomes only from
 * the front, so a slow job holds back later ones. The m_pAlive flag, shared with posted tasks,
 * turns them into no-ops once the queue is destroyed.
 */
#include "ConnectQueue.h"

#include <algorithm>

struct CConnectQueue::Job {
    // Counts up and is never reused, so an end event for a job Stop has dropped finds nothing and
    // is ignored.
    std::uint64_t id = 0;
    const void* key = nullptr;
    // None for a step of the GUI thread.
    Work work;
    // The outcome: the step itself, or what the work returned (written by
    // the worker, read once its end has been handled and it is joined).
    Apply apply;
    // Null until StartWork; stays null for a RunInOrder step or a failed start.
    std::unique_ptr<CWorkerThread> worker;
    // Nothing runs for it any more.
    bool ended = false;
};

CConnectQueue::CConnectQueue(IGuiDispatcher& dispatcher)
    : m_rDispatcher(dispatcher), m_pAlive(std::make_shared<std::atomic<bool>>(true))
{
}

CConnectQueue::~CConnectQueue()
{
    Stop();
    // Cleared after Stop, so dispatcher tasks that run later skip this destroyed object.
    m_pAlive->store(false);
}

bool CConnectQueue::Submit(const void* key, Work work)
{
    if (m_bStopped || !work || IsPending(key))
        return false;
    auto job = std::make_unique<Job>();
    job->id = m_nNextId++;
    job->key = key;
    job->work = std::move(work);
    m_aOrder.push_back(std::move(job));
    UpdateBusy();
    StartWaiting();
    return true;
}

bool CConnectQueue::RunInOrder(const void* key, Apply apply)
{
    if (m_bStopped || IsPending(key))
        return false;
    // Runs at once only when nothing waits and no Drain is under way; during an outcome's modal
    // loop the step is queued, so it is not nested inside that outcome.
    if (m_aOrder.empty() && !m_bApplying) {
        if (apply)
            apply();
        return true;
    }
    auto job = std::make_unique<Job>();
    job->id = m_nNextId++;
    job->key = key;
    job->apply = std::move(apply);
    // Ready at once; Drain applies it when the jobs ahead of it have gone.
    job->ended = true;
    m_aOrder.push_back(std::move(job));
    UpdateBusy();
    return true;
}

bool CConnectQueue::IsPending(const void* key) const
{
    return std::any_of(m_aOrder.begin(), m_aOrder.end(), [key](const auto& job) { return job->key == key; });
}

void CConnectQueue::Cancel(const void* key)
{
    const auto it = std::find_if(m_aOrder.begin(), m_aOrder.end(), [key](const auto& job) { return job->key == key; });
    if (it == m_aOrder.end())
        return;
    // A running worker still writes into its Job, so that Job is parked in m_aCancelled until its
    // end event arrives. Other jobs are freed here.
    std::unique_ptr<Job> job = std::move(*it);
    m_aOrder.erase(it);
    if (job->worker && !job->ended) {
        job->worker->RequestStop();
        m_aCancelled.push_back(std::move(job));
    }
    UpdateBusy();
    // Outcomes that waited behind it may be applied now.
    if (!m_aOrder.empty() && m_aOrder.front()->ended)
        PostDrain();
}

void CConnectQueue::Stop()
{
    m_bStopped = true;
    std::vector<std::unique_ptr<Job>> jobs = std::move(m_aCancelled);
    m_aCancelled.clear();
    for (auto& job : m_aOrder)
        jobs.push_back(std::move(job));
    m_aOrder.clear();
    // All are asked first, so that they wind down together; then each is
    // joined as it goes.
    for (const auto& job : jobs) {
        if (job->worker)
            job->worker->RequestStop();
    }
    // Frees the jobs and their workers, after every worker has been asked to stop.
    jobs.clear();
    UpdateBusy();
}

void CConnectQueue::OnWorkEnded(std::uint64_t id)
{
    const auto same = [id](const auto& job) { return job->id == id; };
    const auto cancelled = std::find_if(m_aCancelled.begin(), m_aCancelled.end(), same);
    // A cancelled worker ending frees a running slot but applies nothing.
    if (cancelled != m_aCancelled.end()) {
        // Its thread has posted this as its last act: it ends at once.
        m_aCancelled.erase(cancelled);
    } else {
        const auto it = std::find_if(m_aOrder.begin(), m_aOrder.end(), same);
        if (it == m_aOrder.end())
            return;
        (*it)->worker->Join();
        (*it)->ended = true;
    }
    // A slot is free, so the next waiting work starts; then any ready outcomes at the front are
    // applied.
    StartWaiting();
    Drain();
}

void CConnectQueue::StartWaiting()
{
    const auto running = [](const auto& job) { return job->worker && !job->ended; };
    // Cancelled workers still running count toward the limit. With 6 running and 2 cancelled,
    // count is 8 and nothing starts.
    std::size_t count = static_cast<std::size_t>(std::count_if(m_aOrder.begin(), m_aOrder.end(), running)) +
                        m_aCancelled.size();
    bool failed = false;
    for (auto& job : m_aOrder) {
        if (count >= kMaxRunning)
            break;
        if (job->ended || job->worker)
            continue;
        if (StartWork(*job))
            ++count;
        else
            failed = true;
    }
    // A failed start leaves an ended job that Drain may have to remove, and no worker may be left
    // to trigger it; the Drain is posted rather than run inside the caller.
    if (failed)
        PostDrain();
}

bool CConnectQueue::StartWork(Job& job)
{
    job.worker = std::make_unique<CWorkerThread>();
    // The Job stays in m_aOrder or m_aCancelled until the end event posted below has been handled.
    Job* const running = &job;
    const std::uint64_t id = job.id;
    const bool started = job.worker->Start(
        [this, running, id, alive = m_pAlive](CWorkerThread& worker) {
            Apply outcome = running->work(worker);
            // The GUI thread reads this only after OnWorkEnded has joined the worker.
            running->apply = std::move(outcome);
            m_rDispatcher.Post([this, id, alive] {
                if (alive->load())
                    OnWorkEnded(id);
            });
        },
        "connect");
    if (!started) {
        // No thread for it: it ends without an outcome.
        job.worker.reset();
        job.ended = true;
    }
    return started;
}

void CConnectQueue::Drain()
{
    // An outcome's modal loop can reach here through OnWorkEnded; the outer loop then picks up the
    // newly ended jobs, keeping outcomes one at a time and in order.
    if (m_bApplying)
        return;
    m_bApplying = true;
    while (!m_aOrder.empty() && m_aOrder.front()->ended) {
        // The job is popped and busy is updated before apply. IsPending is then false for the key,
        // so the outcome may submit again, and the busy handler hears "idle" before the last
        // outcome runs.
        std::unique_ptr<Job> job = std::move(m_aOrder.front());
        m_aOrder.pop_front();
        UpdateBusy();
        if (job->apply)
            job->apply();
    }
    m_bApplying = false;
}

void CConnectQueue::PostDrain()
{
    m_rDispatcher.Post([this, alive = m_pAlive] {
        if (alive->load())
            Drain();
    });
}

void CConnectQueue::UpdateBusy()
{
    const bool busy = IsBusy();
    // The handler hears only changes.
    if (busy == m_bBusy)
        return;
    m_bBusy = busy;
    if (m_fnBusy)
        m_fnBusy(busy);
}
