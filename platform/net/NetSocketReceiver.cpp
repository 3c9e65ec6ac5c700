#include "NetSocket.h"

#include <cerrno>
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

} // namespace

bool CNetSocket::StartReceiver()
{
    std::lock_guard<std::mutex> stop(m_oStopLock);
    if (m_oReceiver.IsJoinable() || !IsOpen())
        return false;
    return LaunchReceiver();
}

// Under the stop lock, with the socket open and no receive thread.
bool CNetSocket::LaunchReceiver()
{
    SetQueueState(QUEUE_OPEN);
    m_bStarted = true;
    m_bReceiving = true;
    if (!m_oReceiver.Start([this](CWorkerThread&) { RunReceiver(); })) {
        m_bStarted = false;
        m_bReceiving = false;
        SetQueueState(QUEUE_DIRECT);
        return false;
    }
    return true;
}

void CNetSocket::RunReceiver()
{
    Run();
    // Nobody writes the queue out any more.
    SetQueueState(QUEUE_CLOSED);
    m_bReceiving = false;
}

void CNetSocket::SetHandOver(ClientTaker taker)
{
    std::lock_guard<std::mutex> stop(m_oStopLock);
    if (!m_bStarted.load())
        m_fnTaker = std::move(taker);
}

bool CNetSocket::AdoptClient(int fd)
{
    if (fd < 0)
        return false;
    std::lock_guard<std::mutex> stop(m_oStopLock);
    if (IsOpen() || m_oReceiver.IsJoinable() || !OpenWakes())
        return false;
    ClearWake();
    m_bClosing = false;
    m_bServer = true;
    m_bAddressHeader = false;
    m_bDatagram = false;
    m_bListening = false;
    m_bAdopted = true;
    {
        std::unique_lock<std::shared_mutex> lock(m_oSocketLock);
        m_nGeneration.fetch_add(1);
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

int CNetSocket::AcceptClient()
{
    for (;;) {
        std::shared_lock<std::shared_mutex> lock(m_oSocketLock);
        const int fd = m_hSocket.load();
        if (fd < 0 || WaitFor(fd, POLLIN, -1) != WAIT_READY)
            return -1;
        const int client = ::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client >= 0) {
            SendWithoutDelay(client);
            return client;
        }
        if (IsTransient(errno) || errno == ECONNABORTED || errno == EPROTO)
            continue;
        return -1;
    }
}

void CNetSocket::RunHandOver()
{
    for (;;) {
        const int client = AcceptClient();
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
        if (m_fnTaker(client))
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
        const ssize_t count = ::recv(fd, buffer, size, MSG_DONTWAIT);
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
        const int client = AcceptClient();
        if (client < 0) {
            if (StillOpen())
                OnEvent(SOCKET_EVENT_FAILED, nullptr);
            return;
        }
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
