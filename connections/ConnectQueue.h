#pragma once
// Connects and probes taken off the GUI thread. Each request's work, which
// may wait on the network, runs on a worker of its own (at most kMaxRunning
// at once; later ones wait for a free worker); what the work returns is
// applied on the GUI thread, in the order the requests were made and one at
// a time, also when an outcome shows a modal box whose loop runs the
// dispatcher meanwhile. Steps that need no worker (RunInOrder) keep their
// place in that order.
//
// A request belongs to a key (the connection it connects, or the dialog
// that asked), which has at most one request pending until its outcome has
// been applied. A cancelled request's outcome is never applied: its worker
// is asked to stop (its wake descriptor, which a connect or an HTTP probe
// polls with its socket, so that it gives up at once) and joined once it has
// ended, without anyone waiting for it. Stop cancels every request and joins
// every worker, which give up at once, a name lookup under way included
// (CHostLookups in net/HostLookup.h).
//
// The work gets values and returns values: it touches nothing that the GUI
// thread owns. What it returns runs on the GUI thread and may use what its
// key names, which the owner keeps alive until it cancels the key.
//
// Threads: everything but the work belongs to the GUI thread (the thread
// that runs the dispatcher's tasks).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "GuiDispatcher.h"
#include "WorkerThread.h"

class CConnectQueue {
public:
    // The most works that run at once.
    static constexpr std::size_t kMaxRunning = 8;

    // What the GUI thread runs in turn.
    using Apply = std::function<void()>;
    // Runs on a worker; a wait in it polls worker.WakeFd() to be cancelled.
    using Work = std::function<Apply(CWorkerThread& worker)>;

    explicit CConnectQueue(IGuiDispatcher& dispatcher);
    // Stops, then drops whatever the dispatcher still holds for it.
    ~CConnectQueue();
    CConnectQueue(const CConnectQueue&) = delete;
    CConnectQueue& operator=(const CConnectQueue&) = delete;

    // Runs work on a worker and what it returns on the GUI thread, in turn.
    // False, and nothing runs, when the key has a request pending or the
    // queue has been stopped.
    bool Submit(const void* key, Work work);
    // The same for a work that makes a result (run, on the worker) and
    // its use (apply, given the result on the GUI thread).
    template <typename Run, typename ApplyResult>
    bool Submit(const void* key, Run run, ApplyResult apply);
    // Runs apply on the GUI thread in turn: at once when nothing waits to be
    // applied before it. False as Submit.
    bool RunInOrder(const void* key, Apply apply);

    // The key has a request whose outcome has not been applied yet (while
    // it is being applied, it has none).
    bool IsPending(const void* key) const;
    // Some request is pending.
    bool IsBusy() const { return !m_aOrder.empty(); }

    // Forgets the key's request, if any; never waits.
    void Cancel(const void* key);
    // Cancels every request and joins every worker; refuses requests from
    // then on.
    void Stop();

    // Told each time the queue turns busy, and idle again (before the last
    // outcome is applied).
    void SetBusyHandler(std::function<void(bool busy)> handler) { m_fnBusy = std::move(handler); }

private:
    struct Job;

    // The end of a job's work, on the GUI thread.
    void OnWorkEnded(std::uint64_t id);
    // Starts waiting works while fewer than kMaxRunning run.
    void StartWaiting();
    bool StartWork(Job& job);
    // Applies, in order, the outcomes that are ready.
    void Drain();
    void PostDrain();
    void UpdateBusy();

    IGuiDispatcher& m_rDispatcher;
    // Pending requests in the order they were made.
    std::deque<std::unique_ptr<Job>> m_aOrder;
    // Cancelled requests whose work still runs, until it has ended.
    std::vector<std::unique_ptr<Job>> m_aCancelled;
    std::uint64_t m_nNextId = 1;
    bool m_bApplying = false;
    bool m_bStopped = false;
    bool m_bBusy = false;
    std::function<void(bool)> m_fnBusy;
    // Cleared by the destructor, so that tasks the dispatcher still holds do
    // nothing.
    std::shared_ptr<std::atomic<bool>> m_pAlive;
};

template <typename Run, typename ApplyResult>
bool CConnectQueue::Submit(const void* key, Run run, ApplyResult apply)
{
    using Result = std::invoke_result_t<Run&, CWorkerThread&>;
    return Submit(key, Work([run = std::move(run), apply = std::move(apply)](CWorkerThread& worker) mutable -> Apply {
                      auto result = std::make_shared<Result>(run(worker));
                      return [apply, result] { apply(*result); };
                  }));
}
