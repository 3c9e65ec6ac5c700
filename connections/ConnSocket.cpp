/*
 * Sends and receives the texts of a connection's socket and reports its events to the connection's
 * owner. SendData picks a path by role: a UDP client goes through SendPieces, a socket with an
 * address header through SendPieces with an all-ones header, and any other socket through
 * QueueSend. Received bytes enter at OnDataReceived, which strips the address header, and for a
 * server answers with it, before DeliverData builds the text. Events pass CountClients, then
 * PostEvent. The owner and the caption are read together under m_oOwnerLock, and the owner is
 * called only after that lock is released.
 */
#include "ConnSocket.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sys/socket.h>

#include "TextFormat.h"

namespace {

// The text handed to the owner for each event. A value outside the four cases gets the last text.
const char* EventText(SocketEvent event)
{
    switch (event) {
    case SOCKET_EVENT_ESTABLISHED:
        return "Connection Established\r\n";
    case SOCKET_EVENT_FAILED:
        return "Connection Failed\r\n";
    case SOCKET_EVENT_ABANDONED:
        return "Connection Abandonned\r\n";
    case SOCKET_EVENT_ZERO_LENGTH:
        return "Zero Length Message\r\n";
    }
    return "Unknown Socket event\n";
}

} // namespace

CConnSocket::~CConnSocket()
{
    // The receive thread calls this class's callbacks: end it first.
    Stop();
}

void CConnSocket::SetName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_oOwnerLock);
    m_sName = name;
}

std::string CConnSocket::GetName() const
{
    std::lock_guard<std::mutex> lock(m_oOwnerLock);
    return m_sName;
}

void CConnSocket::SetOwner(ITransportOwner* owner)
{
    std::lock_guard<std::mutex> lock(m_oOwnerLock);
    m_pOwner = owner;
}

ITransportOwner* CConnSocket::GetOwner() const
{
    std::lock_guard<std::mutex> lock(m_oOwnerLock);
    return m_pOwner;
}

// One lock for both, so a SetOwner and a SetName running at the same time cannot pair one owner
// with another's name.
std::pair<ITransportOwner*, std::string> CConnSocket::OwnerAndName() const
{
    std::lock_guard<std::mutex> lock(m_oOwnerLock);
    return {m_pOwner, m_sName};
}

ssize_t CConnSocket::SendPieces(const char* buffer, std::size_t length, std::uint32_t timeoutMs, bool broadcastHeader)
{
    // A datagram carries at most kMaxDatagramPayload bytes: a longer text
    // goes out in several datagrams, in order. They share one wait for room
    // (kDatagramWaitMs at most), however many they are.
    using Clock = std::chrono::steady_clock;
    const std::uint32_t bound =
        std::min<std::uint32_t>(timeoutMs, static_cast<std::uint32_t>(kDatagramWaitMs));
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(bound);
    // Milliseconds left, rounded up: 0.3 ms left gives 1, and a passed deadline gives 0.
    const auto left = [&] {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return static_cast<std::uint32_t>(std::max<long long>(ms, 0));
    };
    std::string datagram;
    if (broadcastHeader) {
        // The all-ones address with the service's port marks the datagram for every peer. Only the
        // first kHeaderSize bytes of the address are used as the header.
        CSockAddr everyPeer;
        everyPeer.m_nFamily = AF_INET;
        everyPeer.SetPort(ResolvePort(GetService()));
        everyPeer.SetAddress(0xFFFFFFFFu);
        datagram.assign(reinterpret_cast<const char*>(&everyPeer), kHeaderSize);
    }
    ssize_t total = 0;
    std::size_t offset = 0;
    // A do-while loop, so a length of 0 still writes one empty piece. A length of twice
    // kMaxDatagramPayload plus 1 takes three writes.
    do {
        const std::size_t piece = std::min(length - offset, kMaxDatagramPayload);
        ssize_t sent;
        if (broadcastHeader) {
            // Cuts the datagram back to the header, dropping the previous piece.
            datagram.resize(kHeaderSize);
            datagram.append(buffer + offset, piece);
            sent = Write(datagram.data(), datagram.size(), left());
        } else {
            sent = Write(buffer + offset, piece, left());
        }
        // After a failure, the bytes already sent are reported. Only a failed first write returns
        // Write's own 0 or -1. total counts what Write reports, the header included.
        if (sent <= 0)
            return total > 0 ? total : sent;
        total += sent;
        offset += piece;
    } while (offset < length);
    return total;
}

ssize_t CConnSocket::SendData(const char* buffer, std::size_t length, std::uint32_t timeoutMs)
{
    if (!buffer)
        return 0;
    if (!IsServer())
        return IsDatagram() ? SendPieces(buffer, length, timeoutMs, false) : QueueSend(buffer, length, timeoutMs);
    if (IsAddressHeader())
        return SendPieces(buffer, length, timeoutMs, true);
    // A TCP server socket has a client from the moment it holds one, and
    // QueueSend sends nothing while it still listens. The client count is
    // no guard here: the receive thread raises it only when it gets to run,
    // and a text sent before then is the client's all the same.
    return QueueSend(buffer, length, timeoutMs);
}

void CConnSocket::OnClientAdopted()
{
    m_nClients = 0;
}

void CConnSocket::OnDataReceived(char* buffer, ssize_t count)
{
    if (count <= 0)
        return;
    // With no header, the sender is unknown: the empty address adds no prefix in DeliverData.
    if (!IsAddressHeader()) {
        DeliverData(buffer, static_cast<std::size_t>(count), CSockAddr());
        return;
    }
    if (count < static_cast<ssize_t>(kHeaderSize))
        return;
    CSockAddr sender;
    std::memcpy(static_cast<void*>(&sender), buffer, kHeaderSize);
    const std::size_t payloadLength = static_cast<std::size_t>(count) - kHeaderSize;
    // The header in the buffer is rewritten for the answer only after sender was copied out of it.
    // The payload after it is unchanged, so both the answer and the delivery carry the same text.
    if (IsServer()) {
        // A UDP server answers every known peer, the sender included.
        CSockAddr everyPeer = sender;
        everyPeer.SetAddress(0xFFFFFFFFu);
        std::memcpy(buffer, &everyPeer, kHeaderSize);
        Write(buffer, static_cast<std::size_t>(count), 0);
    }
    DeliverData(buffer + kHeaderSize, payloadLength, sender);
}

void CConnSocket::DeliverData(const char* payload, std::size_t length, const CSockAddr& sender)
{
    const char* zero = static_cast<const char*>(std::memchr(payload, 0, length));
    const std::size_t textLength = zero ? static_cast<std::size_t>(zero - payload) : length;

    std::string text;
    if (sender.m_nAddress != 0 || sender.m_nPort != 0) {
        const std::uint32_t a = sender.Address();
        text = StringFormat("%u.%u.%u.%u (%d)>", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF,
                            static_cast<int>(sender.Port()));
    }
    text.append(payload, textLength);

    // The owner is called outside m_oOwnerLock, so it can call GetName or SetOwner without waiting
    // on that lock.
    const auto [owner, name] = OwnerAndName();
    if (owner)
        owner->OnSocketData(text, IsServer(), name);
}

void CConnSocket::OnEvent(SocketEvent event, const char*)
{
    // The count changes before the event is posted, so an owner reading GetClientCount on this
    // event sees the new count.
    CountClients(event);
    PostEvent(event, m_nSlot.load(), Generation());
}

void CConnSocket::CountClients(SocketEvent event)
{
    if (IsServer()) {
        // Example: two established, then one abandoned, leaves 1; a failed event sets 0 whatever
        // came before.
        switch (event) {
        case SOCKET_EVENT_ESTABLISHED:
            ++m_nClients;
            break;
        case SOCKET_EVENT_FAILED:
            m_nClients = 0;
            break;
        case SOCKET_EVENT_ABANDONED:
            --m_nClients;
            break;
        default:
            break;
        }
    }
}

void CConnSocket::PostEvent(SocketEvent event, int slot, std::uint64_t generation)
{
    const auto [owner, name] = OwnerAndName();
    if (owner)
        owner->PostSocketEvent(EventText(event), static_cast<int>(event), name, slot, generation);
}

CServerListenSocket::~CServerListenSocket()
{
    // Its thread calls this class's OnEvent: end it first.
    Stop();
}

void CServerListenSocket::SetEventSlot(std::function<EventSlot()> slot)
{
    std::lock_guard<std::mutex> lock(m_oSlotLock);
    m_fnEventSlot = std::move(slot);
}

void CServerListenSocket::OnEvent(SocketEvent event, const char*)
{
    EventSlot named;
    {
        std::lock_guard<std::mutex> lock(m_oSlotLock);
        // The function is called under m_oSlotLock, so SetEventSlot cannot replace it during the
        // call.
        if (m_fnEventSlot)
            named = m_fnEventSlot();
    }
    // The named slot is recorded even when it is -1, before returning. The client count and the
    // owner are touched only for a real slot.
    SetSlot(named.slot);
    if (named.slot < 0)
        return;
    CountClients(event);
    PostEvent(event, named.slot, named.generation);
}
