#include "NetSocket.h"

#include <cerrno>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <shared_mutex>
#include <sys/socket.h>
#include <unistd.h>

bool CNetSocket::CreateSocket(const std::string& service, int family, int type, unsigned options)
{
    std::lock_guard<std::mutex> stop(m_oStopLock);
    if (IsOpen() || !OpenWakes())
        return false;
    {
        std::lock_guard<std::mutex> lock(m_oPeerLock);
        m_sService = service;
    }
    if (!m_bStarted.load()) {
        ClearWake();
        m_bClosing = false;
    }

    const int fd = ::socket(family, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    auto fail = [fd]() {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    };
    const int on = 1;
    // A listening stream socket always reuses the address: the accepted
    // clients and connections in TIME_WAIT still hold the port, and the next
    // listening socket must bind it again. Two listeners are still refused.
    const bool reuse = (options & kOptionReuseAddress) || type == SOCK_STREAM;
    if (reuse && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        return fail();
    if ((options & kOptionBroadcast) && type == SOCK_DGRAM && setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        return fail();

    // Every IPv4 address of the machine: other computers reach the server
    // at the machine's address, local programs at 127.0.0.1. A port that
    // another socket listens on or, for UDP, is bound to on any of them is
    // refused here (EADDRINUSE): a UDP server never asks for address reuse.
    CSockAddr local;
    local.m_nFamily = static_cast<std::uint16_t>(family);
    local.SetAddress(INADDR_ANY);
    local.SetPort(ResolvePort(service));
    if (local.Port() == 0) {
        // Binding port 0 would give an ephemeral port that nobody was told.
        errno = EINVAL;
        return fail();
    }
    const sockaddr_in bindTo = ToSockaddr(local);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&bindTo), sizeof bindTo) != 0)
        return fail();
    if (type == SOCK_STREAM && ::listen(fd, SOMAXCONN) != 0)
        return fail();

    m_bDatagram = (type == SOCK_DGRAM);
    m_bListening = (type == SOCK_STREAM);
    m_bAdopted = false;
    std::unique_lock<std::shared_mutex> lock(m_oSocketLock);
    m_nGeneration.fetch_add(1);
    m_hSocket = fd;
    return true;
}

bool CNetSocket::TakeConnected(CUniqueFd socket, int type)
{
    std::lock_guard<std::mutex> stop(m_oStopLock);
    if (IsOpen() || !socket || !OpenWakes())
        return false;
    InstallConnected(socket.Release(), type);
    return true;
}

void CNetSocket::InstallConnected(int fd, int type)
{
    if (!m_bStarted.load()) {
        ClearWake();
        m_bClosing = false;
    }
    m_bDatagram = (type == SOCK_DGRAM);
    m_bListening = false;
    m_bAdopted = false;
    std::unique_lock<std::shared_mutex> lock(m_oSocketLock);
    m_nGeneration.fetch_add(1);
    m_hSocket = fd;
}

bool CNetSocket::ConnectTo(const std::string& host, const std::string& service, int family, int type, int timeoutMs,
                           int cancelFd, std::string* failureDetail, CHostLookups& lookups)
{
    if (failureDetail)
        failureDetail->clear();
    if (IsOpen()) {
        errno = EISCONN;
        return false;
    }
    // One deadline for the lookup and the connection.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    CSockAddr remote;
    HostLookupOutcome lookup = HostLookupOutcome::Found;
    if (!remote.Build(host, service, AF_INET, deadline, cancelFd, &lookup, lookups)) {
        switch (lookup) {
        case HostLookupOutcome::Found:
            errno = EINVAL; // neither an address nor a port
            return false;
        case HostLookupOutcome::Busy:
            errno = EBUSY;
            break;
        case HostLookupOutcome::TimedOut:
            errno = ETIMEDOUT;
            break;
        case HostLookupOutcome::Cancelled:
            errno = ECANCELED;
            break;
        default:
            errno = EHOSTUNREACH;
            break;
        }
        if (failureDetail)
            *failureDetail = HostLookupFailureDetail(lookup, host);
        return false;
    }
    if (remote.Address() == 0xFFFFFFFFu) {
        if (failureDetail)
            *failureDetail = std::string(" ") + kBroadcastConnectText;
        errno = EACCES;
        return false;
    }
    CUniqueFd fd = OpenConnectedSocket(remote, family, type, deadline, cancelFd);
    return fd && TakeConnected(std::move(fd), type);
}

bool CNetSocket::TakeConnected(CNetSocket& connected)
{
    if (&connected == this)
        return false;
    CUniqueFd fd;
    int type = SOCK_STREAM;
    {
        std::lock_guard<std::mutex> stop(connected.m_oStopLock);
        if (!connected.IsOpen() || connected.m_bStarted.load() || connected.m_bListening.load())
            return false;
        type = connected.m_bDatagram.load() ? SOCK_DGRAM : SOCK_STREAM;
        std::unique_lock<std::shared_mutex> lock(connected.m_oSocketLock);
        fd.Reset(connected.m_hSocket.exchange(-1));
    }
    return TakeConnected(std::move(fd), type);
}
