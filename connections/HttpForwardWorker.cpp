#include "HttpForwardWorker.h"

#include <chrono>
#include <utility>

CHttpForwardWorker::CHttpForwardWorker(Handler handler, std::size_t capacity)
    : m_handler(std::move(handler)), m_capacity(capacity)
{
    m_worker.Start([this](CWorkerThread&) { Run(); }, "http forward");
}

CHttpForwardWorker::~CHttpForwardWorker()
{
    Stop();
}

bool CHttpForwardWorker::Enqueue(HttpForwardJob job)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_stopping || m_queue.size() >= m_capacity) {
            CountDropLocked(job, m_stopping ? LineLoss::ConnectionClosed : LineLoss::QueueFull);
            return false;
        }
        m_queue.push_back(std::move(job));
    }
    m_changed.notify_all();
    return true;
}

void CHttpForwardWorker::CountDropLocked(const HttpForwardJob& job, LineLoss loss)
{
    ++m_dropped;
    m_droppedLines[loss] += LinesIn(job.line);
}

void CHttpForwardWorker::DropQueueLocked()
{
    // Queued for the web page and never sent: lost as the connection closed
    // (or left that page).
    for (const HttpForwardJob& job : m_queue)
        CountDropLocked(job, LineLoss::ConnectionClosed);
    m_queue.clear();
}

std::uint64_t CHttpForwardWorker::Dropped() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_dropped;
}

LineLosses CHttpForwardWorker::DroppedLines() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_droppedLines;
}

std::size_t CHttpForwardWorker::Discard()
{
    std::size_t discarded;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        discarded = m_queue.size();
        DropQueueLocked();
    }
    m_changed.notify_all();
    return discarded;
}

bool CHttpForwardWorker::WaitIdle(int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return m_queue.empty() && !m_busy; });
}

void CHttpForwardWorker::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stopping = true;
        DropQueueLocked();
    }
    m_changed.notify_all();
    m_worker.Stop();
}

std::size_t CHttpForwardWorker::Queued() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_queue.size();
}

void CHttpForwardWorker::Run()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            break;
        HttpForwardJob job = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        lock.unlock();
        try {
            m_handler(job, m_worker.WakeFd());
        } catch (...) {
            // A request that fails in any way is simply not reported; the
            // worker goes on with the next one.
        }
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
    m_busy = false;
    m_changed.notify_all();
}
