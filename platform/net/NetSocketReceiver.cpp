#include "NetSocket.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <shared_mutex>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "SocketWaits.h"

using namespace socket_waits;

namespace {

// One read of the receive thread: large enough for any UDP datagram, so a
// datagram is never cut; stream data arrives in pieces of this size.
constexpr std::size_t kReceivePayload = 65536;

bool IsOutOfResources(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// How long a listening socket that ran out of resources waits to accept
// again.
constexpr int kAcceptRetryMs = 100;

// How long a client that the keeper has room for only later waits, not
// accepted, before room is asked again.
constexpr int kRoomAgainMs = 1;

} // namespace

bool CNetSocket::StartReceiver()
{
    std::lock_guard<std::mutex> stop(m_oStopLock);
    if (Receiver().IsJoinable() || !IsOpen())
        return false;
    // A connected stream socket holds little in its own buffer: what waits
    // for its peer waits in the queue (a listening one's clients get theirs
    // when they are accepted).
    if (!m_bDatagram.load() && !m_bListening.load())
        CBoundedSendQueue::BoundKernelBuffer(m_hSocket.load());
    OpenQueue();
    return LaunchReceiver();
}

// Under the stop lock, with the socket open, its queue open and no receive
// thread.
bool CNetSocket::LaunchReceiver()
{
    m_bStarted = true;
    m_bReceiving = true;
    if (!Receiver().Start([this](CWorkerThread&) { RunReceiver(); })) {
        m_bStarted = false;
        m_bReceiving = false;
        m_oQueue.Reset();
        return false;
    }
    return true;
}

void CNetSocket::RunReceiver()
{
    Run();
    // Nobody writes the queue out any more. A peer that left has closed it
    // already (Run): what it still holds was cut off here.
    m_oQueue.Close(EPIPE, LineLoss::ConnectionClosed);
    m_bReceiving = false;
}

void CNetSocket::SetHandOver(ClientTaker taker, RoomKeeper keep, RoomGiveBack giveBack, std::shared_mutex* gate)
{
    std::lock_guard<std::mutex> stop(m_oStopLock);
    if (!m_bStarted.load()) {
        m_fnTaker = std::move(taker);
        m_fnKeep = std::move(keep);
        m_fnGiveBack = std::move(giveBack);
        m_pHandOverGate = gate;
    }
}

bool CNetSocket::PeerHasLeft() const
{
    std::shared_lock<std::shared_mutex> lock(m_oSocketLock);
    pollfd peer{m_hSocket.load(), POLLRDHUP, 0};
    return peer.fd >= 0 && ::poll(&peer, 1, 0) == 1 && (peer.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

CNetSocket::Room CNetSocket::RoomLocked() const
{
    // A thread at work keeps the socket: it serves a client, or it is still
    // ending after its client left.
    if (m_bReceiving.load())
        return m_bAdopted.load() && PeerHasLeft() ? Room::Later : Room::None;
    if (IsOpen() && !m_bAdopted.load())
        return Room::None;
    // The thread of the client before the last ended only just now.
    if (m_aReceivers[0].IsJoinable() && m_aReceivers[1].IsJoinable() &&
        m_aReceivers[1 - m_nReceiver].IsRunning())
        return Room::Later;
    return Room::Now;
}

CNetSocket::Room CNetSocket::KeepForClient()
{
    // A stop under way (it may be joining the thread of a client that
    // left) is not waited for.
    std::unique_lock<std::mutex> stop(m_oStopLock, std::try_to_lock);
    return stop.owns_lock() ? KeepLocked() : Room::Later;
}

CNetSocket::Room CNetSocket::KeepLocked()
{
    if (m_bKept.load())
        return Room::None;
    const Room room = RoomLocked();
    if (room != Room::Now)
        return room;
    // Made now, so that the client finds all it needs when it comes.
    if (!OpenWakes())
        return Room::None;
    // The client that left goes now, and a stop of its life, which comes
    // later, finds the newer one.
    CloseNow();
    m_nGeneration.fetch_add(1);
    m_bKept = true;
    return Room::Now;
}

void CNetSocket::GiveBackKept()
{
    m_bKept = false;
}

bool CNetSocket::AdoptClient(int fd)
{
    if (fd < 0)
        return false;
    std::unique_lock<std::mutex> stop(m_oStopLock, std::try_to_lock);
    if (!stop.owns_lock()) {
        if (!m_bKept.load())
            return false;
        // The socket is kept for this client: what holds the lock is a stop
        // of an older life, which stops nothing.
        stop.lock();
    }
    if (!m_bKept.load() && KeepLocked() != Room::Now)
        return false;
    m_bKept = false;
    if (Receiver().IsJoinable()) {
        // The thread of the last client has left its work, and may still be
        // ending: the new one starts beside it. The one before is joined
        // now; it ended a whole client ago.
        m_aReceivers[1 - m_nReceiver].Join();
        m_nReceiver = 1 - m_nReceiver;
    }
    ClearWake();
    m_bClosing = false;
    m_bServer = true;
    m_bAddressHeader = false;
    m_bDatagram = false;
    m_bListening = false;
    m_bAdopted = true;
    // Senders queue for the client, and write to it, from the moment it is
    // this socket's; its own buffer holds little.
    CBoundedSendQueue::BoundKernelBuffer(fd);
    OpenQueue();
    {
        std::unique_lock<std::shared_mutex> lock(m_oSocketLock);
        m_hSocket = fd;
    }
    OnClientAdopted();
    if (LaunchReceiver())
        return true;
    std::unique_lock<std::shared_mutex> lock(m_oSocketLock);
    m_hSocket = -1;
    m_bAdopted = false;
    return false;
}

void CNetSocket::OnClientAdopted()
{
}

int CNetSocket::AcceptClient(std::unique_lock<std::shared_mutex>& gate, Room& room)
{
    // Since when the client waits for a socket to be freed, when it does.
    bool waiting = false;
    std::chrono::steady_clock::time_point waitingSince;
    for (;;) {
        std::shared_lock<std::shared_mutex> lock(m_oSocketLock);
        const int fd = m_hSocket.load();
        if (fd < 0 || WaitFor(fd, POLLIN, -1) != WAIT_READY)
            return -1;
        room = m_fnKeep ? m_fnKeep() : Room::Now;
        if (room == Room::Later) {
            // The client waits where it is until a socket can serve it from
            // its accept; not for ever.
            const auto now = std::chrono::steady_clock::now();
            if (!waiting)
                waitingSince = now;
            waiting = true;
            if (now - waitingSince < std::chrono::milliseconds(kSendBoundMs)) {
                lock.unlock();
                pollfd wake{m_oWake.Fd(), POLLIN, 0};
                ::poll(&wake, 1, kRoomAgainMs);
                continue;
            }
            room = Room::None;
        }
        waiting = false;
        if (gate.mutex())
            gate.lock();
        const int client = ::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client >= 0) {
            SendWithoutDelay(client);
            return client;
        }
        const int error = errno;
        if (gate.owns_lock())
            gate.unlock();
        // The room kept for a client that did not come is given back.
        if (room == Room::Now && m_fnGiveBack)
            m_fnGiveBack();
        errno = error;
        if (IsTransient(errno) || errno == ECONNABORTED || errno == EPROTO)
            continue;
        return -1;
    }
}

void CNetSocket::RunHandOver()
{
    for (;;) {
        // The gate is held from the accept until the taker has the client.
        std::unique_lock<std::shared_mutex> gate;
        if (m_pHandOverGate)
            gate = std::unique_lock<std::shared_mutex>(*m_pHandOverGate, std::defer_lock);
        Room room = Room::Now;
        const int client = AcceptClient(gate, room);
        const bool taken = client >= 0 && room == Room::Now && m_fnTaker(client);
        if (gate.owns_lock())
            gate.unlock();
        if (client < 0 && StillOpen() && IsOutOfResources(errno)) {
            // Too many descriptors or too little memory for now: the server
            // goes on listening once some are free again.
            pollfd wake{m_oWake.Fd(), POLLIN, 0};
            ::poll(&wake, 1, kAcceptRetryMs);
            continue;
        }
        if (client < 0) {
            if (StillOpen())
                OnEvent(SOCKET_EVENT_FAILED, nullptr);
            return;
        }
        if (taken)
            continue;
        // Nobody has room for it: reset it at once, as a refused connection
        // would be.
        const linger reset{1, 0};
        setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(client);
    }
}

ssize_t CNetSocket::ReceiveStream(char* buffer, std::size_t size)
{
    std::shared_lock<std::shared_mutex> lock(m_oSocketLock);
    const int fd = m_hSocket.load();
    if (fd < 0)
        return -1;
    for (;;) {
        if (PumpUntilReadable(fd) != WAIT_READY)
            return -1;
        ssize_t count;
        {
            // A writer that finds the peer gone resets the connection under
            // the write lock; the read never runs beside that.
            std::lock_guard<std::mutex> writing(m_oWriteLock);
            count = ::recv(fd, buffer, size, MSG_DONTWAIT);
        }
        if (count > 0)
            return count;
        if (count < 0 && IsTransient(errno))
            continue;
        return -1;
    }
}

void CNetSocket::OnDataReceived(char*, ssize_t)
{
}

void CNetSocket::OnEvent(SocketEvent, const char*)
{
}

void CNetSocket::Run()
{
    // A 16-byte address area followed by the payload area.
    std::vector<char> buffer(kHeaderSize + kReceivePayload, 0);
    char* area = buffer.data();
    char* payload = area + kHeaderSize;
    const bool header = m_bAddressHeader.load();
    const bool server = m_bServer.load();

    if (!server || header) {
        CSockAddr peer;
        if (GetPeerName(peer))
            std::memcpy(area, &peer, kHeaderSize);
    }

    if (server && !m_bDatagram.load() && m_bAdopted.load()) {
        // The client was accepted by another socket and handed over.
        OnEvent(SOCKET_EVENT_ESTABLISHED, nullptr);
    } else if (server && !m_bDatagram.load() && m_fnTaker) {
        RunHandOver();
        return;
    } else if (server && !m_bDatagram.load()) {
        // A stream server serves exactly one client.
        std::unique_lock<std::shared_mutex> noGate;
        Room room = Room::Now;
        const int client = AcceptClient(noGate, room);
        if (client < 0) {
            if (StillOpen())
                OnEvent(SOCKET_EVENT_FAILED, nullptr);
            return;
        }
        CBoundedSendQueue::BoundKernelBuffer(client);
        {
            std::unique_lock<std::shared_mutex> lock(m_oSocketLock);
            if (m_bClosing.load() || m_hSocket.load() < 0) {
                ::close(client);
                return;
            }
            ::close(m_hSocket.exchange(client));
            m_bListening = false;
        }
        OnEvent(SOCKET_EVENT_ESTABLISHED, nullptr);
    }

    const bool stream = !m_bDatagram.load();
    while (StillOpen()) {
        ssize_t count;
        if (header)
            count = Read(area, buffer.size(), kWaitForever);
        else if (stream)
            count = ReceiveStream(payload, kReceivePayload);
        else
            count = Read(payload, kReceivePayload, kWaitForever);
        if (count < 0) {
            if (!StillOpen())
                break;
            if (header) {
                CSockAddr lost;
                std::memcpy(static_cast<void*>(&lost), area, kHeaderSize);
                RemovePeer(lost);
            } else {
                // The peer has gone (or was dropped, which closed the queue
                // before): what waited for it is lost as the peer's leaving,
                // before anyone hears of it and stops the socket.
                LetPeerGo();
            }
            OnEvent(SOCKET_EVENT_ABANDONED, area);
            if (!header)
                break;
            continue;
        }
        if ((header && count == static_cast<ssize_t>(kHeaderSize)) || (!header && count == 0)) {
            OnEvent(SOCKET_EVENT_ZERO_LENGTH, nullptr);
            continue;
        }
        OnDataReceived(header ? area : payload, count);
    }
}
