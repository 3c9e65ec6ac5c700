#pragma once
// The thread that performs an HTTP connection's forwarding requests.
//
// Senders (the simulation and playback threads, the GUI thread, transport
// receive threads) must never wait for a web server, so each request is
// queued here and the worker performs them one after the other, in the
// order they were queued. The queue is bounded: when it is full, the newest
// request is dropped and counted, so a slow or silent server costs memory
// for at most kQueueCapacity requests and never slows the senders down.
//
// Stop (also run by the destructor) discards what is still queued, wakes the
// request in progress through the cancel descriptor that the handler is
// given (a request polls it with its sockets and gives up at once) and joins
// the thread. So deleting a connection or closing the window never waits for
// a silent web server.
//
// Every request that never goes out is counted, with the lines of its text
// (LineLoss.h): one refused by a full queue (LineLoss::QueueFull), and one
// discarded, or refused once the worker stopped (LineLoss::ConnectionClosed).
// The request under way is not: it has gone to the server, or is going.
//
// Threads: Enqueue, Discard, Dropped, Queued and WaitIdle may be called from
// any thread; the handler runs on the worker's own thread, one job at a
// time. Stop belongs to the owner's thread (from the handler it does not
// wait for itself).

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "LineLoss.h"
#include "WorkerThread.h"

// One request to perform, with the connection's settings as they were when
// it was queued.
struct HttpForwardJob {
    std::string line;
    std::string record;
    std::string server;
    std::string page;
    bool post = false;
    bool sendNmea = false;
};

class CHttpForwardWorker {
public:
    static constexpr std::size_t kQueueCapacity = 256;

    // cancelFd becomes readable when the worker is stopped; a request that
    // waits on the network polls it to give up at once.
    using Handler = std::function<void(const HttpForwardJob&, int cancelFd)>;

    // Starts the thread; handler runs on it for every job.
    explicit CHttpForwardWorker(Handler handler, std::size_t capacity = kQueueCapacity);
    ~CHttpForwardWorker();
    CHttpForwardWorker(const CHttpForwardWorker&) = delete;
    CHttpForwardWorker& operator=(const CHttpForwardWorker&) = delete;

    // Queues a job without waiting; false (and counted as dropped) when the
    // queue is full or the worker has stopped.
    bool Enqueue(HttpForwardJob job);

    // Jobs that were never performed: refused (the queue was full, or the
    // worker had stopped) or discarded; the lines of their texts, by reason.
    std::uint64_t Dropped() const;
    LineLosses DroppedLines() const;

    // Forgets every job still queued, counting them as dropped; the job in
    // progress finishes (it is not woken). Returns how many were forgotten.
    std::size_t Discard();

    // Waits until nothing is queued or running; false when the time passed
    // first.
    bool WaitIdle(int timeoutMs) const;

    void Stop();

    // Jobs waiting in the queue (not the one in progress).
    std::size_t Queued() const;

private:
    void Run();
    // Under m_lock: counts the job as dropped for `loss`.
    void CountDropLocked(const HttpForwardJob& job, LineLoss loss);
    // Under m_lock: empties the queue, counting what it held.
    void DropQueueLocked();

    Handler m_handler;
    const std::size_t m_capacity;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::deque<HttpForwardJob> m_queue;
    bool m_busy = false;
    bool m_stopping = false;
    std::uint64_t m_dropped = 0;
    LineLosses m_droppedLines;
    CWorkerThread m_worker;
};
