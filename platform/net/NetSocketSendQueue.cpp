#include "NetSocket.h"

#include <cerrno>
#include <mutex>
#include <optional>
#include <poll.h>
#include <shared_mutex>
#include <sys/socket.h>
#include <utility>

ssize_t CNetSocket::QueueSend(const char* buffer, std::size_t length, std::uint32_t timeoutMs)
{
    if (!buffer || !IsOpen())
        return 0;
    if (m_bDatagram.load() || m_bListening.load())
        return Write(buffer, length, timeoutMs);
    CBoundedSendQueue::Pushed pushed;
    {
        // The sender writes out what the peer takes now, unless another
        // thread writes to the socket (then that one, or the receive thread,
        // writes the text out). The socket stays open meanwhile.
        std::shared_lock<std::shared_mutex> lock(m_oSocketLock);
        const int fd = m_hSocket.load();
        std::unique_lock<std::mutex> writing(m_oWriteLock, std::try_to_lock);
        const bool writes = fd >= 0 && writing.owns_lock() && !m_bClosing.load();
        const CBoundedSendQueue::Writer write = WriterTo(fd);
        pushed = m_oQueue.Push(std::string_view(buffer, length), writes ? &write : nullptr);
        if (pushed.result == CBoundedSendQueue::PushResult::Closed && writes)
            ::shutdown(fd, SHUT_RDWR); // the receive thread sees the end
    }
    switch (pushed.result) {
    case CBoundedSendQueue::PushResult::Queued:
        return static_cast<ssize_t>(length);
    case CBoundedSendQueue::PushResult::Full:
        return 0;
    case CBoundedSendQueue::PushResult::Closed:
        errno = EPIPE;
        return -1;
    case CBoundedSendQueue::PushResult::NoPeer:
        break;
    }
    // No receive thread writes the queue out: the sender writes.
    return Write(buffer, length, timeoutMs);
}

std::uint64_t CNetSocket::GetDroppedSends() const
{
    return m_oQueue.Dropped();
}

LineLosses CNetSocket::GetDroppedLines() const
{
    return m_oQueue.DroppedLines();
}

void CNetSocket::SetStallClock(CBoundedSendQueue::Now now)
{
    m_fnStallClock = std::move(now);
}

void CNetSocket::OpenQueue()
{
    // A TCP peer that goes is let go by the socket that serves it at that
    // moment: its connection is reset, and what the system held for it is
    // told (read under the socket lock, as everything that lets a peer go
    // holds it).
    if (m_bDatagram.load())
        m_oQueue.Open();
    else
        m_oQueue.Open(
            [this] {
                const int fd = m_hSocket.load();
                const std::optional<std::size_t> unsent = CBoundedSendQueue::TcpUnsentBytes(fd);
                CBoundedSendQueue::ResetTcp(fd);
                return unsent;
            },
            [this] { return CBoundedSendQueue::TcpPeerLink(m_hSocket.load()); });
}

CBoundedSendQueue::Writer CNetSocket::WriterTo(int fd)
{
    // A write that a stop here cut off (it shuts the socket down) is no
    // failure of the link.
    return [this, write = CBoundedSendQueue::StreamWriter(fd)](const char* data, std::size_t length) {
        const ssize_t count = write(data, length);
        if (count < 0 && m_bClosing.load())
            errno = ECANCELED;
        return count;
    };
}

void CNetSocket::LetPeerGo()
{
    // Under the socket lock, so that the queue lets the peer's own socket
    // go, and the write lock, so that no writer sends to it meanwhile.
    std::shared_lock<std::shared_mutex> lock(m_oSocketLock);
    std::lock_guard<std::mutex> writing(m_oWriteLock);
    m_oQueue.Close(EPIPE, LineLoss::PeerLeft);
}

// On the receive thread, holding the socket lock shared.
CNetSocket::WaitResult CNetSocket::PumpUntilReadable(int fd)
{
    const CBoundedSendQueue::Writer write = WriterTo(fd);
    for (;;) {
        if (m_bClosing.load())
            return WAIT_WOKEN;
        CBoundedSendQueue::WriterWait wait;
        {
            std::lock_guard<std::mutex> writing(m_oWriteLock);
            wait = m_oQueue.NextWait(EPIPE, write);
        }
        if (wait.dropPeer) {
            // The peer took nothing for the stall bound while bytes waited
            // for it, or its link failed: it is abandoned (the queue has
            // reset its connection). Senders are refused from now on; the
            // receive below sees the end.
            ::shutdown(fd, SHUT_RDWR);
            return WAIT_READY;
        }
        pollfd fds[3] = {{fd, static_cast<short>(POLLIN | (wait.unsent ? POLLOUT : 0)), 0},
                         {m_oWake.Fd(), POLLIN, 0},
                         {m_oQueue.WakeFd(), POLLIN, 0}};
        const int ready = ::poll(fds, 3, wait.timeoutMs);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return WAIT_FAILED;
        }
        if (fds[1].revents & POLLIN)
            return WAIT_WOKEN;
        // A new text is written at once too: a peer that has no room for
        // it is watched from then on.
        const bool queued = (fds[2].revents & POLLIN) != 0;
        if (queued)
            m_oQueue.ClearWake();
        if ((fds[0].revents & POLLOUT) || queued) {
            std::lock_guard<std::mutex> writing(m_oWriteLock);
            if (!m_oQueue.WriteOut(write)) {
                // The connection is broken: the receive below reports the
                // lost peer.
                ::shutdown(fd, SHUT_RDWR);
                return WAIT_READY;
            }
        }
        if (fds[0].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL))
            return WAIT_READY;
    }
}
