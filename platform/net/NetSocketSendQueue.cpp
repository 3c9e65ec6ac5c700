#include "NetSocket.h"

#include <cerrno>
#include <mutex>
#include <poll.h>
#include <shared_mutex>
#include <sys/socket.h>

namespace {

// Ends a TCP connection at once, with a reset, the socket left open: what
// the system still held for the peer is discarded, so that the peer gets
// none of what was counted as its loss.
void ResetConnection(int fd)
{
    sockaddr none{};
    none.sa_family = AF_UNSPEC;
    ::connect(fd, &none, sizeof none);
}

} // namespace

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
        const CBoundedSendQueue::Writer write = CBoundedSendQueue::StreamWriter(fd);
        pushed = m_oQueue.Push(std::string_view(buffer, length), writes ? &write : nullptr);
        if (pushed.result == CBoundedSendQueue::PushResult::Closed && writes)
            ResetConnection(fd); // the receive thread sees the end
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

void CNetSocket::OpenQueue()
{
    // What the system still holds for a TCP peer when it goes is told by
    // the socket that serves it at that moment (read under the socket
    // lock, as everything that lets a peer go holds it).
    if (m_bDatagram.load())
        m_oQueue.Open();
    else
        m_oQueue.Open([this] { return CBoundedSendQueue::TcpHeld(m_hSocket.load()); });
}

void CNetSocket::LetPeerGo()
{
    // Under the socket lock, so that the queue asks the peer's own socket
    // what the system still held for it.
    std::shared_lock<std::shared_mutex> lock(m_oSocketLock);
    m_oQueue.Close(EPIPE, LineLoss::PeerLeft);
    const int fd = m_hSocket.load();
    if (fd >= 0)
        ResetConnection(fd);
}

// On the receive thread, holding the socket lock shared.
CNetSocket::WaitResult CNetSocket::PumpUntilReadable(int fd)
{
    const CBoundedSendQueue::Writer write = CBoundedSendQueue::StreamWriter(fd);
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
            // for it, or its link failed: abandon it, and what the system
            // held for it with it. Senders are refused from now on; the
            // receive below sees the end.
            ResetConnection(fd);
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
                ResetConnection(fd);
                return WAIT_READY;
            }
        }
        if (fds[0].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL))
            return WAIT_READY;
    }
}
