#include "NetSocket.h"

#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/socket.h>

#include "SocketWaits.h"

using namespace socket_waits;

void CNetSocket::SetQueueState(QueueState state)
{
    std::lock_guard<std::mutex> lock(m_oQueueLock);
    m_nQueueState = state;
    DiscardQueuedLocked();
    if (state == QUEUE_OPEN) {
        m_nDroppedSends = 0;
        m_oQueueWake.Reset();
    }
}

ssize_t CNetSocket::QueueSend(const char* buffer, std::size_t length, std::uint32_t timeoutMs)
{
    if (!buffer || !IsOpen())
        return 0;
    if (m_bDatagram.load() || m_bListening.load())
        return Write(buffer, length, timeoutMs);
    std::unique_lock<std::mutex> lock(m_oQueueLock);
    if (m_nQueueState == QUEUE_DIRECT) {
        lock.unlock();
        return Write(buffer, length, timeoutMs);
    }
    if (m_nQueueState == QUEUE_CLOSED) {
        errno = EPIPE;
        return -1;
    }
    const std::size_t pending = PendingLocked();
    if (pending > 0 && pending + length > kSendQueueBytes) {
        // No room: the text is dropped whole. From the first refusal on the
        // receive thread watches how long the peer takes nothing.
        ++m_nDroppedSends;
        if (!m_tFullSince) {
            m_tFullSince = Clock::now();
            lock.unlock();
            m_oQueueWake.Signal();
        }
        return 0;
    }
    if (length == 0)
        return 0;
    m_sQueued.append(buffer, length);
    lock.unlock();
    // A queue that held something is being written out already.
    if (pending == 0)
        m_oQueueWake.Signal();
    return static_cast<ssize_t>(length);
}

std::uint64_t CNetSocket::GetDroppedSends() const
{
    std::lock_guard<std::mutex> lock(m_oQueueLock);
    return m_nDroppedSends;
}

void CNetSocket::DiscardQueuedLocked()
{
    m_sQueued.clear();
    m_nSendingLeft = 0;
    m_sSending.clear();
    m_nSendingOffset = 0;
    m_tFullSince.reset();
}

// On the receive thread.
bool CNetSocket::WriteQueued(int fd)
{
    std::lock_guard<std::mutex> writing(m_oWriteLock);
    for (;;) {
        if (m_nSendingOffset == m_sSending.size()) {
            // Take over what the senders queued meanwhile.
            std::lock_guard<std::mutex> lock(m_oQueueLock);
            m_sSending.clear();
            m_nSendingOffset = 0;
            m_sSending.swap(m_sQueued);
            m_nSendingLeft = m_sSending.size();
            if (m_sSending.empty()) {
                m_tFullSince.reset();
                return true;
            }
        }
        const ssize_t count = ::send(fd, m_sSending.data() + m_nSendingOffset, m_sSending.size() - m_nSendingOffset,
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count > 0) {
            m_nSendingOffset += static_cast<std::size_t>(count);
            std::lock_guard<std::mutex> lock(m_oQueueLock);
            m_nSendingLeft = m_sSending.size() - m_nSendingOffset;
            // A peer that takes a trickle keeps its queue full; only one that
            // has worked it down to half has room again.
            if (PendingLocked() <= kSendQueueBytes / 2)
                m_tFullSince.reset();
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            std::lock_guard<std::mutex> lock(m_oQueueLock);
            m_nQueueState = QUEUE_CLOSED;
            DiscardQueuedLocked();
            return false;
        }
        return true;
    }
}

// On the receive thread, holding the socket lock shared.
CNetSocket::WaitResult CNetSocket::PumpUntilReadable(int fd)
{
    for (;;) {
        if (m_bClosing.load())
            return WAIT_WOKEN;
        bool pending;
        std::optional<Clock::time_point> abandonAt;
        {
            std::lock_guard<std::mutex> lock(m_oQueueLock);
            pending = PendingLocked() > 0;
            if (m_tFullSince)
                abandonAt = *m_tFullSince + std::chrono::milliseconds(kSendBoundMs);
        }
        if (abandonAt && Clock::now() >= *abandonAt) {
            // The peer took nothing while its queue stayed full: abandon it.
            // Senders are refused from now on; the receive below sees the end.
            {
                std::lock_guard<std::mutex> lock(m_oQueueLock);
                m_nQueueState = QUEUE_CLOSED;
                DiscardQueuedLocked();
            }
            ::shutdown(fd, SHUT_RDWR);
            return WAIT_READY;
        }
        pollfd fds[3] = {{fd, static_cast<short>(POLLIN | (pending ? POLLOUT : 0)), 0},
                         {m_oWake.Fd(), POLLIN, 0},
                         {m_oQueueWake.Fd(), POLLIN, 0}};
        const int ready = ::poll(fds, 3, abandonAt ? MillisecondsLeftRoundedUp(*abandonAt) : -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return WAIT_FAILED;
        }
        if (fds[1].revents & POLLIN)
            return WAIT_WOKEN;
        if (fds[2].revents & POLLIN)
            m_oQueueWake.Reset();
        if ((fds[0].revents & POLLOUT) && !WriteQueued(fd)) {
            // The connection is broken: the receive below reports the lost
            // peer.
            ::shutdown(fd, SHUT_RDWR);
            return WAIT_READY;
        }
        if (fds[0].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL))
            return WAIT_READY;
    }
}
