#include "NetSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "PortText.h"

namespace {

using Clock = std::chrono::steady_clock;

// One read of the receive thread: large enough for any UDP datagram, so a
// datagram is never cut; stream data arrives in pieces of this size.
constexpr std::size_t kReceivePayload = 65536;
constexpr std::size_t kHeaderSize = sizeof(CSockAddr);
constexpr std::uint32_t kAllOnes = 0xFFFFFFFFu;

sockaddr_in ToSockaddr(const CSockAddr& address)
{
    sockaddr_in out{};
    std::memcpy(&out, &address, sizeof out);
    return out;
}

CSockAddr FromSockaddr(const sockaddr_in& address)
{
    CSockAddr out;
    std::memcpy(static_cast<void*>(&out), &address, sizeof out);
    std::memset(out.m_aZero, 0, sizeof out.m_aZero);
    return out;
}

// Milliseconds left until deadline, never below 0.
int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return 0;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

// The same, rounded up, for a wait that must not wake before the deadline.
int MillisecondsLeftRoundedUp(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return 0;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

// The deadline of a caller's time-out; none for kWaitForever.
std::optional<Clock::time_point> DeadlineOf(std::uint32_t timeoutMs, Clock::time_point start)
{
    if (timeoutMs == CNetSocket::kWaitForever)
        return std::nullopt;
    return start + std::chrono::milliseconds(timeoutMs);
}

bool IsTransient(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

bool IsOutOfResources(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// How long a listening socket that ran out of resources waits to accept
// again.
constexpr int kAcceptRetryMs = 100;

// A stream socket that carries sentences sends each as soon as it is
// written, as a receiver does: it does not hold a small piece back until the
// peer has acknowledged the one before (which a peer may delay for tens of
// milliseconds).
void SendWithoutDelay(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

} // namespace

bool CSockAddr::Assign(std::uint32_t hostOrderAddress, const std::string& service, int family)
{
    *this = CSockAddr();
    SetAddress(hostOrderAddress);
    SetPort(ResolvePort(service));
    m_nFamily = static_cast<std::uint16_t>(family);
    return !(m_nAddress == 0 && m_nPort == 0);
}

bool CSockAddr::IsSame(const CSockAddr& other) const
{
    return m_nFamily == other.m_nFamily && m_nPort == other.m_nPort && m_nAddress == other.m_nAddress;
}

std::uint16_t CSockAddr::Port() const
{
    return ntohs(m_nPort);
}

std::uint32_t CSockAddr::Address() const
{
    return ntohl(m_nAddress);
}

void CSockAddr::SetPort(std::uint16_t hostOrderPort)
{
    m_nPort = htons(hostOrderPort);
}

void CSockAddr::SetAddress(std::uint32_t hostOrderAddress)
{
    m_nAddress = htonl(hostOrderAddress);
}

std::uint16_t ResolvePort(const std::string& service)
{
    return PortNumberOf(service).value_or(0);
}

bool IsAcceptablePeer(const CSockAddr& source)
{
    const std::uint32_t address = source.Address();
    if (source.Port() == 0)
        return false;
    if (address == kAllOnes)
        return false;
    if ((address >> 28) == 0xE) // 224.0.0.0/4
        return false;
    return true;
}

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
    Stop();
}

void CNetSocket::SetServer(bool server)
{
    if (!m_bStarted.load())
        m_bServer = server;
}

void CNetSocket::SetAddressHeader(bool addressHeader)
{
    if (!m_bStarted.load())
        m_bAddressHeader = addressHeader;
}

void CNetSocket::SetHandOver(ClientTaker taker)
{
    std::lock_guard<std::mutex> stop(m_oStopLock);
    if (!m_bStarted.load())
        m_fnTaker = std::move(taker);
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
    return m_oWake.Open() && m_oQueueWake.Open();
}

bool CNetSocket::StillOpen() const
{
    return !m_bClosing.load() && m_hSocket.load() >= 0;
}

CNetSocket::WaitResult CNetSocket::WaitFor(int fd, short events, int timeoutMs) const
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (m_bClosing.load())
            return WAIT_WOKEN;
        pollfd fds[2] = {{fd, events, 0}, {m_oWake.Fd(), POLLIN, 0}};
        const int wait = timeoutMs < 0 ? -1 : MillisecondsLeft(deadline);
        const int ready = ::poll(fds, m_oWake.IsValid() ? 2 : 1, wait);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return WAIT_FAILED;
        }
        if (ready == 0)
            return WAIT_TIMEOUT;
        if (m_oWake.IsValid() && (fds[1].revents & POLLIN))
            return WAIT_WOKEN;
        if (fds[0].revents & (events | POLLERR | POLLHUP | POLLNVAL))
            return WAIT_READY;
    }
}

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

CUniqueFd ConnectSocket(const std::string& host, const std::string& service, int family, int type, int timeoutMs,
                        int cancelFd, CHostLookups& lookups)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    CUniqueFd fd(::socket(family, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd)
        return fd;
    if (type == SOCK_STREAM)
        SendWithoutDelay(fd.Get());
    // The name lookup counts against the deadline and ends on a cancel too.
    const std::optional<std::uint32_t> address = lookups.Resolve(host, deadline, cancelFd);
    if (!address)
        return CUniqueFd(); // closes it, errno kept
    CSockAddr remote;
    if (!remote.Assign(*address, service, AF_INET))
        return CUniqueFd();
    const sockaddr_in to = ToSockaddr(remote);
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
        return fd;
    // The connection is under way: wait for it until the deadline, or until
    // the caller cancels.
    if (errno != EINPROGRESS)
        return CUniqueFd();
    for (;;) {
        pollfd wait[2] = {{fd.Get(), POLLOUT, 0}, {cancelFd, POLLIN, 0}};
        const int ready = ::poll(wait, cancelFd >= 0 ? 2 : 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return CUniqueFd();
        if (ready == 0) {
            errno = ETIMEDOUT;
            return CUniqueFd();
        }
        if (cancelFd >= 0 && (wait[1].revents & POLLIN)) {
            errno = ECANCELED;
            return CUniqueFd();
        }
        if (wait[0].revents != 0)
            break;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return CUniqueFd();
    if (error != 0) {
        errno = error;
        return CUniqueFd();
    }
    return fd;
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

bool CNetSocket::StartReceiver()
{
    std::lock_guard<std::mutex> stop(m_oStopLock);
    if (m_oReceiver.IsJoinable() || !IsOpen())
        return false;
    return LaunchReceiver();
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

ssize_t CNetSocket::Read(char* buffer, std::size_t size, std::uint32_t timeoutMs)
{
    if (!buffer || size == 0)
        return 0;
    const bool header = m_bAddressHeader.load();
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
        if (WaitFor(fd, POLLIN, deadline ? MillisecondsLeft(*deadline) : -1) != WAIT_READY)
            return -1;
        if (!header) {
            const ssize_t count = ::recv(fd, buffer, size, MSG_DONTWAIT);
            if (count < 0 && IsTransient(errno))
                continue;
            if (count > 0)
                return count;
            if (count == 0 && m_bDatagram.load())
                return 0; // an empty datagram
            // A datagram socket hears here that a datagram it sent found
            // nobody listening (port unreachable); the peer may start later,
            // so this says nothing about what comes next.
            if (count < 0 && errno == ECONNREFUSED && m_bDatagram.load())
                continue;
            return -1;
        }

        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        ssize_t count = ::recvfrom(fd, buffer + kHeaderSize, size - kHeaderSize, MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
        const int error = errno;
        if (count < 0 && IsTransient(error))
            continue;
        const CSockAddr sender = FromSockaddr(from);
        {
            std::lock_guard<std::mutex> peers(m_oPeerLock);
            std::erase_if(m_lPeers, [&](const CSockAddr& p) { return p.IsSame(sender); });
            if (count >= 0) {
                if (IsAcceptablePeer(sender)) {
                    if (m_lPeers.size() >= kMaxPeers)
                        m_lPeers.erase(m_lPeers.begin());
                    m_lPeers.push_back(sender);
                }
                std::memcpy(buffer, &sender, kHeaderSize);
                count += static_cast<ssize_t>(kHeaderSize);
            } else if ((error == ECONNRESET || error == ECONNREFUSED) && m_lPeers.size() == 1) {
                m_lPeers.clear();
            }
        }
        errno = error;
        return count > 0 ? count : -1;
    }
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

ssize_t CNetSocket::SendDatagram(int fd, const char* data, std::size_t length, const CSockAddr* to,
                                 Clock::time_point deadline)
{
    if (length > kMaxDatagramPayload) {
        errno = EMSGSIZE;
        return -1;
    }
    sockaddr_in destination{};
    if (to)
        destination = ToSockaddr(*to);
    bool refusedBefore = false;
    for (;;) {
        const ssize_t count = to ? ::sendto(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT,
                                            reinterpret_cast<const sockaddr*>(&destination), sizeof destination)
                                 : ::send(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count >= 0)
            return count;
        if (errno == EINTR)
            continue;
        // The refusal belongs to an earlier datagram that found nobody
        // listening; this one has not been sent yet.
        if (errno == ECONNREFUSED && !refusedBefore) {
            refusedBefore = true;
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        const WaitResult wait = WaitFor(fd, POLLOUT, MillisecondsLeft(deadline));
        if (wait == WAIT_READY)
            continue;
        if (wait == WAIT_FAILED)
            return -1;
        if (wait == WAIT_TIMEOUT) {
            std::lock_guard<std::mutex> lock(m_oQueueLock);
            ++m_nDroppedSends;
        }
        return 0;
    }
}

ssize_t CNetSocket::Write(const char* buffer, std::size_t length, std::uint32_t timeoutMs)
{
    if (!buffer || !IsOpen())
        return 0;
    // The socket lock before the write lock, as the receive thread takes
    // them when it writes out the queue.
    std::shared_lock<std::shared_mutex> lock(m_oSocketLock);
    std::lock_guard<std::mutex> writing(m_oWriteLock);
    const int fd = m_hSocket.load();
    if (fd < 0 || m_bClosing.load() || m_bListening.load())
        return 0;

    if (!m_bAddressHeader.load() && !m_bDatagram.load())
        return SendStream(fd, buffer, length, timeoutMs);
    // One deadline for every datagram of this write.
    const Clock::time_point start = Clock::now();
    const std::optional<Clock::time_point> callerDeadline = DeadlineOf(timeoutMs, start);
    Clock::time_point deadline = start + std::chrono::milliseconds(kDatagramWaitMs);
    if (callerDeadline && *callerDeadline < deadline)
        deadline = *callerDeadline;
    if (!m_bAddressHeader.load())
        return SendDatagram(fd, buffer, length, nullptr, deadline);

    if (length < kHeaderSize) {
        errno = EINVAL;
        return -1;
    }
    CSockAddr destination;
    std::memcpy(static_cast<void*>(&destination), buffer, kHeaderSize);
    const char* payload = buffer + kHeaderSize;
    const std::size_t payloadLength = length - kHeaderSize;
    if (destination.Address() != kAllOnes)
        return SendDatagram(fd, payload, payloadLength, &destination, deadline);

    std::lock_guard<std::mutex> peers(m_oPeerLock);
    for (auto peer = m_lPeers.begin(); peer != m_lPeers.end();) {
        if (SendDatagram(fd, payload, payloadLength, &*peer, deadline) < 0)
            peer = m_lPeers.erase(peer);
        else
            ++peer;
    }
    return static_cast<ssize_t>(payloadLength);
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

void CNetSocket::RemovePeer(const CSockAddr& address)
{
    std::lock_guard<std::mutex> lock(m_oPeerLock);
    std::erase_if(m_lPeers, [&](const CSockAddr& p) { return p.IsSame(address); });
}

std::vector<CSockAddr> CNetSocket::GetPeers() const
{
    std::lock_guard<std::mutex> lock(m_oPeerLock);
    return m_lPeers;
}

void CNetSocket::CloseNow()
{
    if (m_hSocket.load() < 0)
        return;
    m_bClosing = true;
    Wake();
    {
        std::shared_lock<std::shared_mutex> lock(m_oSocketLock);
        const int fd = m_hSocket.load();
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
    }
    std::unique_lock<std::shared_mutex> lock(m_oSocketLock);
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
    const bool onReceiveThread = m_oReceiver.IsCurrentThread();
    if (IsOpen()) {
        CloseNow();
    } else if (m_oReceiver.IsJoinable()) {
        m_bClosing = true;
        Wake();
    }
    if (m_oReceiver.IsJoinable() && !onReceiveThread) {
        m_oReceiver.Join();
        m_bStarted = false;
        m_bAdopted = false;
        SetQueueState(QUEUE_DIRECT);
    }
    {
        std::lock_guard<std::mutex> lock(m_oPeerLock);
        m_lPeers.clear();
    }
    if (!onReceiveThread) {
        // Ready to be opened again.
        ClearWake();
        m_bClosing = false;
    }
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
