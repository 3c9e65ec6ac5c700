/*
 * The Linux parts of CNetSocket: settings fixed before the receive thread starts, the poll-based
 * wait that every blocking call goes through, Read and the direct Write, and closing and stopping.
 * WaitFor polls the socket together with the wake event, so CloseNow, which sets m_bClosing and
 * signals, cuts short any read or write in progress. Read, Write and GetPeerName hold
 * m_oSocketLock shared, and CloseNow takes it exclusively to swap the handle out, so the
 * descriptor is not closed while one of them uses it. Stop, StopLife and ShutdownSocket are
 * serialised on m_oStopLock.
 */
#include "NetSocket.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "SocketWaits.h"

using namespace socket_waits;

bool StartSocketLibrary()
{
    return true;
}

void ReleaseSocketLibrary()
{
}

CNetSocket::CNetSocket()
{
    m_lPeers.reserve(kMaxPeers + 1);
}

CNetSocket::~CNetSocket()
{
    // The receive thread calls back into this object, so it is stopped and joined before the
    // members go.
    Stop();
}

void CNetSocket::SetServer(bool server)
{
    // Read by the receive thread, so it is changed only while no thread has started.
    if (!m_bStarted.load())
        m_bServer = server;
}

void CNetSocket::SetAddressHeader(bool addressHeader)
{
    if (!m_bStarted.load())
        m_bAddressHeader = addressHeader;
}

std::string CNetSocket::GetService() const
{
    std::lock_guard<std::mutex> lock(m_oPeerLock);
    return m_sService;
}

void CNetSocket::Wake()
{
    if (m_oWake.IsValid())
        m_oWake.Signal();
}

void CNetSocket::ClearWake()
{
    if (m_oWake.IsValid())
        m_oWake.Reset();
}

bool CNetSocket::OpenWakes()
{
    return m_oWake.Open() && m_oQueue.OpenWake();
}

bool CNetSocket::StillOpen() const
{
    return !m_bClosing.load() && m_hSocket.load() >= 0;
}

CNetSocket::WaitResult CNetSocket::WaitFor(int fd, short events, int timeoutMs) const
{
    // The deadline is fixed once, so a retry after EINTR does not lengthen the wait; a negative
    // timeout means poll waits without a limit and the deadline is unused.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (m_bClosing.load())
            return WAIT_WOKEN;
        pollfd fds[2] = {{fd, events, 0}, {m_oWake.Fd(), POLLIN, 0}};
        const int wait = timeoutMs < 0 ? -1 : MillisecondsLeft(deadline);
        // Before the wake-ups are made, only the socket is polled.
        const int ready = ::poll(fds, m_oWake.IsValid() ? 2 : 1, wait);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return WAIT_FAILED;
        }
        if (ready == 0)
            return WAIT_TIMEOUT;
        // The wake is checked before the socket, so a close wins over data that is ready at the
        // same moment.
        if (m_oWake.IsValid() && (fds[1].revents & POLLIN))
            return WAIT_WOKEN;
        // Errors and hang-ups count as ready, so the recv or send that follows reports them; any
        // other event polls again.
        if (fds[0].revents & (events | POLLERR | POLLHUP | POLLNVAL))
            return WAIT_READY;
    }
}

ssize_t CNetSocket::Read(char* buffer, std::size_t size, std::uint32_t timeoutMs)
{
    if (!buffer || size == 0)
        return 0;
    const bool header = m_bAddressHeader.load();
    // In address-header mode the buffer must have room for the 16-byte sender address.
    if (header && size < kHeaderSize) {
        errno = EINVAL;
        return -1;
    }
    const std::optional<Clock::time_point> deadline = DeadlineOf(timeoutMs, Clock::now());

    std::shared_lock<std::shared_mutex> lock(m_oSocketLock);
    const int fd = m_hSocket.load();
    if (fd < 0)
        return -1;
    for (;;) {
        // Each round waits only for the time that is left; a readable socket may give nothing (a
        // transient error, or a refused datagram), which loops.
        if (WaitFor(fd, POLLIN, deadline ? MillisecondsLeft(*deadline) : -1) != WAIT_READY)
            return -1;
        const std::optional<ssize_t> count = header ? ReceiveFromPeer(fd, buffer, size) : ReceivePlain(fd, buffer, size);
        if (count)
            return *count;
    }
}

std::optional<ssize_t> CNetSocket::ReceivePlain(int fd, char* buffer, std::size_t size)
{
    const ssize_t count = ::recv(fd, buffer, size, MSG_DONTWAIT);
    if (count < 0 && IsTransient(errno))
        return std::nullopt;
    if (count > 0)
        return count;
    // On a stream socket a count of 0 means the peer closed, which falls through to -1.
    if (count == 0 && m_bDatagram.load())
        return 0; // an empty datagram
    // A datagram socket hears here that a datagram it sent found nobody
    // listening (port unreachable); the peer may start later, so this says
    // nothing about what comes next.
    if (count < 0 && errno == ECONNREFUSED && m_bDatagram.load())
        return std::nullopt;
    return -1;
}

ssize_t CNetSocket::SendStream(int fd, const char* data, std::size_t length, std::uint32_t timeoutMs)
{
    const Clock::time_point start = Clock::now();
    const std::optional<Clock::time_point> callerDeadline = DeadlineOf(timeoutMs, start);
    const Clock::time_point bound = start + std::chrono::milliseconds(kSendBoundMs);
    std::size_t sent = 0;
    while (sent < length) {
        const ssize_t count = ::send(fd, data + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count > 0) {
            sent += static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        // No room: wait. Before the first byte the caller's time-out counts;
        // once a text is begun it is finished or the peer is abandoned.
        const bool callerFirst = sent == 0 && callerDeadline && *callerDeadline < bound;
        const WaitResult wait = WaitFor(fd, POLLOUT, MillisecondsLeft(callerFirst ? *callerDeadline : bound));
        if (wait == WAIT_READY)
            continue;
        if (wait == WAIT_WOKEN)
            return sent == 0 ? 0 : -1;
        if (wait == WAIT_FAILED)
            return -1;
        if (callerFirst)
            return 0;
        ::shutdown(fd, SHUT_RDWR);
        errno = ETIMEDOUT;
        return -1;
    }
    return static_cast<ssize_t>(sent);
}

ssize_t CNetSocket::Write(const char* buffer, std::size_t length, std::uint32_t timeoutMs)
{
    // A quick exit before taking the locks; the state is checked again under them, since a close
    // may come in between.
    if (!buffer || !IsOpen())
        return 0;
    // The socket lock before the write lock, as the receive thread takes
    // them when it writes out the queue.
    std::shared_lock<std::shared_mutex> lock(m_oSocketLock);
    std::lock_guard<std::mutex> writing(m_oWriteLock);
    const int fd = m_hSocket.load();
    // A listening socket has no peer to write to yet.
    if (fd < 0 || m_bClosing.load() || m_bListening.load())
        return 0;

    if (!m_bAddressHeader.load() && !m_bDatagram.load())
        return SendStream(fd, buffer, length, timeoutMs);
    return WriteDatagrams(fd, buffer, length, timeoutMs);
}

bool CNetSocket::GetPeerName(CSockAddr& address) const
{
    std::shared_lock<std::shared_mutex> lock(m_oSocketLock);
    const int fd = m_hSocket.load();
    if (fd < 0)
        return false;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET)
        return false;
    address = FromSockaddr(peer);
    return true;
}

void CNetSocket::CloseNow()
{
    if (m_hSocket.load() < 0)
        return;
    // Setting the flag and waking first makes waits in Read and Write return and release their
    // shared locks; the shutdown unblocks calls on the descriptor, so the exclusive lock below can
    // be taken.
    m_bClosing = true;
    Wake();
    {
        std::shared_lock<std::shared_mutex> lock(m_oSocketLock);
        const int fd = m_hSocket.load();
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
    }
    std::unique_lock<std::shared_mutex> lock(m_oSocketLock);
    // exchange lets only one caller close the descriptor, and later calls see -1.
    const int fd = m_hSocket.exchange(-1);
    if (fd >= 0)
        ::close(fd);
    m_bListening = false;
}

void CNetSocket::ShutdownSocket()
{
    std::lock_guard<std::mutex> stop(m_oStopLock);
    CloseNow();
}

void CNetSocket::Stop()
{
    std::lock_guard<std::mutex> stop(m_oStopLock);
    StopLocked();
}

bool CNetSocket::StopLife(std::uint64_t generation)
{
    std::lock_guard<std::mutex> stop(m_oStopLock);
    // The check and the stop happen under the stop lock, so no new life can begin between them.
    if (m_nGeneration.load() != generation)
        return false;
    StopLocked();
    return true;
}

void CNetSocket::StopLocked()
{
    // A receive thread cannot join itself, so a stop made from one skips the joins.
    const bool onReceiveThread = m_aReceivers[0].IsCurrentThread() || m_aReceivers[1].IsCurrentThread();
    const bool started = m_aReceivers[0].IsJoinable() || m_aReceivers[1].IsJoinable();
    if (IsOpen()) {
        CloseNow();
    } else if (started) {
        m_bClosing = true;
        Wake();
    }
    if (started && !onReceiveThread) {
        for (CWorkerThread& receiver : m_aReceivers)
            receiver.Join();
        m_bStarted = false;
        m_bAdopted = false;
        m_oQueue.Reset();
    }
    {
        std::lock_guard<std::mutex> lock(m_oPeerLock);
        m_lPeers.clear();
    }
    // On the receive thread the closing flag stays set, so that thread's own waits keep returning
    // until a stop from another thread joins it and clears the flag.
    if (!onReceiveThread) {
        // Ready to be opened again.
        ClearWake();
        m_bClosing = false;
    }
}
