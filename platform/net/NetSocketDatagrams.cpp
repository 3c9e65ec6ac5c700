/*
 * Sends and receives datagrams for a CNetSocket, optionally with a kHeaderSize-byte address header
 * in front of each payload. ReceiveFromPeer reads behind the header, writes the sender into it and
 * keeps m_lPeers ordered by most recent arrival. WriteDatagrams reads the destination from the
 * header and sends either to that one address or to every listed peer, dropping peers whose send
 * fails. SendDatagram does each nonblocking send and waits for writability until a deadline that
 * all datagrams of one write share. Every use of m_lPeers holds m_oPeerLock.
 */
#include "NetSocket.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>

#include "SocketWaits.h"

using namespace socket_waits;

namespace {

// The destination that stands for every known peer.
constexpr std::uint32_t kEveryPeer = 0xFFFFFFFFu;

} // namespace

// In address-header mode: receives one datagram behind the header, writes
// its sender into the header and moves the sender to the end of the peer
// list.
std::optional<ssize_t> CNetSocket::ReceiveFromPeer(int fd, char* buffer, std::size_t size)
{
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    ssize_t count = ::recvfrom(fd, buffer + kHeaderSize, size - kHeaderSize, MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
    // errno is saved here because the peer-list work below may change it; it is restored just
    // before returning.
    const int error = errno;
    if (count < 0 && IsTransient(error))
        return std::nullopt;
    const CSockAddr sender = FromSockaddr(from);
    {
        std::lock_guard<std::mutex> peers(m_oPeerLock);
        // The sender is removed first, so on success it is re-added at the back, and on failure it
        // leaves the list.
        std::erase_if(m_lPeers, [&](const CSockAddr& p) { return p.IsSame(sender); });
        if (count >= 0) {
            if (IsAcceptablePeer(sender)) {
                // When the list is full, the front entry, the peer heard from longest ago, is
                // evicted to make room.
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

// Under the socket and write locks.
ssize_t CNetSocket::WriteDatagrams(int fd, const char* buffer, std::size_t length, std::uint32_t timeoutMs)
{
    // One deadline for every datagram of this write.
    const Clock::time_point start = Clock::now();
    const std::optional<Clock::time_point> callerDeadline = DeadlineOf(timeoutMs, start);
    // The wait ends at whichever comes first, kDatagramWaitMs from now or the caller's own
    // deadline.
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
    // Only the destination kEveryPeer fans out; any other address gets a single send.
    if (destination.Address() != kEveryPeer)
        return SendDatagram(fd, payload, payloadLength, &destination, deadline);

    std::lock_guard<std::mutex> peers(m_oPeerLock);
    for (auto peer = m_lPeers.begin(); peer != m_lPeers.end();) {
        if (SendDatagram(fd, payload, payloadLength, &*peer, deadline) < 0)
            peer = m_lPeers.erase(peer);
        else
            ++peer;
    }
    // The payload length is reported even if some or all peers failed, or if the list was empty.
    return static_cast<ssize_t>(payloadLength);
}

ssize_t CNetSocket::SendDatagram(int fd, const char* data, std::size_t length, const CSockAddr* to,
                                 Clock::time_point deadline)
{
    // An oversized payload is refused before anything is sent.
    if (length > kMaxDatagramPayload) {
        errno = EMSGSIZE;
        return -1;
    }
    sockaddr_in destination{};
    if (to)
        destination = ToSockaddr(*to);
    // Only one stale refusal is skipped; a second ECONNREFUSED falls through and is returned as a
    // failure.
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
        // Only a timeout counts the datagram as dropped; every other wait result also returns 0,
        // meaning nothing was sent.
        if (wait == WAIT_TIMEOUT)
            m_oQueue.CountDrop(std::string_view(data, length));
        return 0;
    }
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
