#include "WorkerThread.h"

#include <pthread.h>
#include <system_error>

CWorkerThread::~CWorkerThread()
{
    Stop();
    delete m_pWake.load();
}

std::string CWorkerThread::SystemName(const std::string& name)
{
    constexpr std::size_t kSystemNameLength = 15;
    return (kNamePrefix + (name.empty() ? std::string("worker") : name)).substr(0, kSystemNameLength);
}

int CWorkerThread::WakeFd() const
{
    const WakeEvent* wake = m_pWake.load();
    return wake ? wake->Fd() : -1;
}

bool CWorkerThread::Start(Body body, const std::string& name)
{
    if (m_oThread.joinable()) {
        if (m_bRunning.load() || IsCurrentThread())
            return false;
        m_oThread.join(); // ended, not yet joined
    }
    WakeEvent* wake = m_pWake.load();
    if (!wake) {
        wake = new WakeEvent;
        if (!wake->IsValid()) {
            delete wake;
            return false; // a body could never be woken from its waits
        }
        m_pWake.store(wake);
    }
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        m_bStop = false;
    }
    wake->Reset();
    m_bRunning = true;
    try {
        m_oThread = std::thread([this, body = std::move(body)] {
            m_oThreadId = std::this_thread::get_id();
            body(*this);
            m_bRunning = false;
        });
    } catch (const std::system_error&) {
        m_bRunning = false;
        return false;
    }
    // Named before Start returns, so whoever counts the program's threads
    // after a start finds this one.
    pthread_setname_np(m_oThread.native_handle(), SystemName(name).c_str());
    return true;
}

void CWorkerThread::RequestStop()
{
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        m_bStop = true;
    }
    m_oChanged.notify_all();
    if (WakeEvent* wake = m_pWake.load())
        wake->Signal();
}

bool CWorkerThread::WaitFor(std::chrono::nanoseconds duration)
{
    return WaitUntil(Clock::now() + std::chrono::duration_cast<Clock::duration>(duration));
}

bool CWorkerThread::WaitUntil(Clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(m_oLock);
    m_oChanged.wait_until(lock, deadline, [this] { return m_bStop.load(); });
    return !m_bStop.load();
}

void CWorkerThread::Join()
{
    // The thread itself asks first: it must not read m_oThread, which the
    // owner may be assigning while the body already runs.
    if (IsCurrentThread())
        return;
    if (m_oThread.joinable()) {
        m_oThread.join();
        m_oThreadId = std::thread::id();
    }
}

void CWorkerThread::Stop()
{
    RequestStop();
    Join();
}

bool CWorkerThread::IsCurrentThread() const
{
    return m_oThreadId.load() == std::this_thread::get_id();
}
