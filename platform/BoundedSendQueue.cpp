#include "BoundedSendQueue.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <sys/socket.h>
#include <utility>

CBoundedSendQueue::CBoundedSendQueue(std::size_t byteBound, std::chrono::milliseconds stallBound, Now now)
    : m_nBound(byteBound), m_tStallBound(stallBound), m_fnNow(now ? std::move(now) : Now(&Clock::now))
{
}

bool CBoundedSendQueue::OpenWake()
{
    return m_oWake.Open();
}

std::string CBoundedSendQueue::EnterLocked(State state, int reason, std::string pending)
{
    m_nState = state;
    m_nClosedBy = reason;
    m_nWriting = 0;
    m_tFullSince.reset();
    m_sPending.swap(pending);
    return pending;
}

void CBoundedSendQueue::Leave(State state, int reason)
{
    std::string dropped;
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        dropped = EnterLocked(state, reason, std::string());
    }
    // What the writer had taken for the peer goes with it.
    std::string().swap(m_sSending);
    m_nSent = 0;
}

void CBoundedSendQueue::Open()
{
    // Both buffers hold the bound from the start: no text that fits makes a
    // sender wait while the queue grows elsewhere.
    std::string pending;
    pending.reserve(m_nBound);
    std::string sending;
    sending.reserve(m_nBound);
    m_sSending.swap(sending);
    m_nSent = 0;
    // Cleared before senders can queue: a signal they send is kept.
    m_oWake.Reset();
    std::lock_guard<std::mutex> lock(m_oLock);
    pending = EnterLocked(State::Open, 0, std::move(pending));
}

void CBoundedSendQueue::Close(int reason)
{
    Leave(State::Closed, reason);
}

void CBoundedSendQueue::Reset()
{
    Leave(State::Idle, 0);
}

CBoundedSendQueue::Pushed CBoundedSendQueue::Push(std::string_view text)
{
    std::unique_lock<std::mutex> lock(m_oLock);
    if (m_nState == State::Idle)
        return {PushResult::NoPeer};
    if (m_nState == State::Closed)
        return {PushResult::Closed, m_nClosedBy};
    const std::size_t pending = PendingLocked();
    if (pending > 0 && (pending > m_nBound || text.size() > m_nBound - pending)) {
        // No room: the text is dropped whole. From the first refusal on the
        // writer watches how long the peer takes nothing.
        ++m_nDropped;
        if (!m_tFullSince) {
            m_tFullSince = m_fnNow();
            lock.unlock();
            m_oWake.Signal();
        }
        return {PushResult::Full};
    }
    m_sPending.append(text);
    lock.unlock();
    // A queue that held something is being written out already.
    if (pending == 0 && !text.empty())
        m_oWake.Signal();
    return {PushResult::Queued};
}

bool CBoundedSendQueue::HasPeer() const
{
    std::lock_guard<std::mutex> lock(m_oLock);
    return m_nState != State::Idle;
}

std::uint64_t CBoundedSendQueue::Dropped() const
{
    std::lock_guard<std::mutex> lock(m_oLock);
    return m_nDropped;
}

void CBoundedSendQueue::CountDrop()
{
    std::lock_guard<std::mutex> lock(m_oLock);
    ++m_nDropped;
}

void CBoundedSendQueue::ResetDropped()
{
    std::lock_guard<std::mutex> lock(m_oLock);
    m_nDropped = 0;
}

CBoundedSendQueue::WriterWait CBoundedSendQueue::NextWait(int stallReason)
{
    WriterWait wait;
    std::string dropped;
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        wait.unsent = PendingLocked() > 0;
        if (!m_tFullSince)
            return wait;
        const Clock::time_point dropAt = *m_tFullSince + m_tStallBound;
        const Clock::time_point now = m_fnNow();
        if (now < dropAt) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(dropAt - now).count();
            wait.timeoutMs = static_cast<int>(std::min<long long>(left, INT_MAX));
            return wait;
        }
        // The peer took nothing while its queue stayed full.
        dropped = EnterLocked(State::Closed, stallReason, std::string());
    }
    std::string().swap(m_sSending);
    m_nSent = 0;
    return {true, false, -1};
}

bool CBoundedSendQueue::WriteOut(const Writer& write)
{
    for (;;) {
        if (m_nSent == m_sSending.size()) {
            // All taken was written. A buffer that grew for one long text
            // gives its room back, outside the lock.
            if (m_sSending.capacity() > m_nBound) {
                std::string fresh;
                fresh.reserve(m_nBound);
                m_sSending.swap(fresh);
            }
            m_sSending.clear();
            m_nSent = 0;
            // Take over what senders queued meanwhile; they get the emptied
            // buffer.
            std::lock_guard<std::mutex> lock(m_oLock);
            m_sSending.swap(m_sPending);
            m_nWriting = m_sSending.size();
            if (m_sSending.empty()) {
                m_tFullSince.reset();
                return true;
            }
        }
        const ssize_t count = write(m_sSending.data() + m_nSent, m_sSending.size() - m_nSent);
        if (count > 0) {
            m_nSent += static_cast<std::size_t>(count);
            std::lock_guard<std::mutex> lock(m_oLock);
            m_nWriting = m_sSending.size() - m_nSent;
            // A peer that takes a trickle keeps its queue full; only one that
            // has worked it down to half has room again.
            if (PendingLocked() <= m_nBound / 2)
                m_tFullSince.reset();
            continue;
        }
        if (count == 0)
            return true;
        const int error = errno;
        Leave(State::Closed, error);
        errno = error;
        return false;
    }
}

bool CBoundedSendQueue::WriteTo(int fd)
{
    return WriteOut([fd](const char* data, std::size_t length) -> ssize_t {
        for (;;) {
            const ssize_t count = ::send(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (count >= 0)
                return count;
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
        }
    });
}
