#pragma once
// The socket of a connection's TCP or UDP endpoint: a CNetSocket that knows
// its connection by caption and reports to the connection's owner.
//
// Received text goes to ITransportOwner::OnSocketData on the receive thread;
// state changes go to ITransportOwner::PostSocketEvent with the caption, the
// socket's slot among its connection's server sockets (-1 for a client
// socket) and the socket's generation, never with a pointer to the socket.
//
// Threads: as CNetSocket. SendData never waits for a TCP peer: the text is
// queued, and written at once as far as the peer takes it; the socket's own
// thread writes the rest (CNetSocket::QueueSend).

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "net/NetSocket.h"
#include "TransportOwner.h"

class CConnSocket : public CNetSocket {
public:
    CConnSocket() = default;
    ~CConnSocket() override;

    void SetName(const std::string& name);
    std::string GetName() const;
    // The owner is not owned; it must outlive the socket's receive thread.
    void SetOwner(ITransportOwner* owner);
    ITransportOwner* GetOwner() const;
    void SetSlot(int slot) { m_nSlot = slot; }
    int GetSlot() const { return m_nSlot.load(); }

    // Clients of a server socket: +1 on each established connection, 0 after
    // a failed accept, -1 on each abandoned connection.
    int GetClientCount() const { return m_nClients.load(); }
    void ResetClientCount() { m_nClients = 0; }

    // Sends a text of any length. A TCP socket queues it whole for its peer
    // (CNetSocket::QueueSend; a TCP server socket returns 0 while it still
    // listens for its client); a UDP client writes it in datagrams of at most
    // kMaxDatagramPayload bytes; a UDP server sends it to every known peer.
    // Returns the bytes sent or queued, 0 or -1 as CNetSocket::QueueSend and
    // CNetSocket::Write report them.
    virtual ssize_t SendData(const char* buffer, std::size_t length, std::uint32_t timeoutMs);

    // Builds the received text (up to its first zero byte, after the prefix
    // "a.b.c.d (port)>" when the sender is known) and hands it to the owner.
    void DeliverData(const char* payload, std::size_t length, const CSockAddr& sender);

protected:
    void OnDataReceived(char* buffer, ssize_t count) override;
    void OnEvent(SocketEvent event, const char* data) override;
    // A server socket's count of clients follows its events.
    void CountClients(SocketEvent event);
    // Hands the event to the owner as the event of that slot and generation.
    void PostEvent(SocketEvent event, int slot, std::uint64_t generation);
    // An adopted client starts a server socket's count afresh.
    void OnClientAdopted() override;

private:
    ssize_t SendPieces(const char* buffer, std::size_t length, std::uint32_t timeoutMs, bool broadcastHeader);
    // The owner and the name, read together.
    std::pair<ITransportOwner*, std::string> OwnerAndName() const;

    mutable std::mutex m_oOwnerLock;
    ITransportOwner* m_pOwner = nullptr;
    std::string m_sName = "Server";
    std::atomic<int> m_nClients{0};
    std::atomic<int> m_nSlot{-1};
};

// The one listening socket of a TCP server connection. It keeps listening
// while its clients come and go and hands every client it accepts to the
// server socket kept for it before the accept (see CNetSocket::SetHandOver),
// so clients that connect at the same moment wait in its backlog and none
// is dropped. It has no slot of its own: a failed accept is reported as
// SOCKET_EVENT_FAILED of the server socket that the event slot function
// names at that moment, with that socket's generation (nothing is reported
// when it names none, slot -1: a client leaving later starts the listener
// again).
class CServerListenSocket : public CConnSocket {
public:
    ~CServerListenSocket() override;

    // A server socket that an event names: its slot and its generation.
    struct EventSlot {
        int slot = -1;
        std::uint64_t generation = 0;
    };
    void SetEventSlot(std::function<EventSlot()> slot);

protected:
    void OnEvent(SocketEvent event, const char* data) override;

private:
    std::mutex m_oSlotLock;
    std::function<EventSlot()> m_fnEventSlot;
};
