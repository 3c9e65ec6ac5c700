#include "NetSocket.h"

#include <cerrno>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>

ssize_t CNetSocket::QueueSend(const char* buffer, std::size_t length, std::uint32_t timeoutMs)
{
    if (!buffer || !IsOpen())
        return 0;
    if (m_bDatagram.load() || m_bListening.load())
        return Write(buffer, length, timeoutMs);
    switch (m_oQueue.Push(std::string_view(buffer, length)).result) {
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

// On the receive thread, holding the socket lock shared.
CNetSocket::WaitResult CNetSocket::PumpUntilReadable(int fd)
{
    for (;;) {
        if (m_bClosing.load())
            return WAIT_WOKEN;
        const CBoundedSendQueue::WriterWait wait = m_oQueue.NextWait(EPIPE);
        if (wait.dropPeer) {
            // The peer took nothing while its queue stayed full: abandon it.
            // Senders are refused from now on; the receive below sees the end.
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
        if (fds[2].revents & POLLIN)
            m_oQueue.ClearWake();
        if (fds[0].revents & POLLOUT) {
            std::lock_guard<std::mutex> writing(m_oWriteLock);
            if (!m_oQueue.WriteTo(fd)) {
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
