#pragma once
// The socket of a connection's TCP or UDP endpoint: a CNetSocket that knows
// its connection by caption and reports to the connection's owner.
//
// Received text goes to ITransportOwner::OnSocketData on the receive thread;
// state changes go to ITransportOwner::PostSocketEvent with the caption and
// the socket's slot among its connection's server sockets (-1 for a client
// socket), never with a pointer to the socket.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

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

    // Sends a text of any length. A client socket writes it as it is (a UDP
    // client in datagrams of at most kMaxDatagramPayload bytes); a UDP server
    // sends it to every known peer; a TCP server socket sends it to its
    // client, or returns 0 while it has none. Returns the bytes sent, 0 or -1
    // as CNetSocket::Write reports them.
    virtual ssize_t SendData(const char* buffer, std::size_t length, std::uint32_t timeoutMs);

    // Builds the received text (up to its first zero byte, after the prefix
    // "a.b.c.d (port)>" when the sender is known) and hands it to the owner.
    void DeliverData(const char* payload, std::size_t length, const CSockAddr& sender);

protected:
    void OnDataReceived(char* buffer, ssize_t count) override;
    void OnEvent(SocketEvent event, const char* data) override;

private:
    ssize_t SendPieces(const char* buffer, std::size_t length, std::uint32_t timeoutMs, bool broadcastHeader);

    mutable std::mutex m_oOwnerLock;
    ITransportOwner* m_pOwner = nullptr;
    std::string m_sName = "Server";
    std::atomic<int> m_nClients{0};
    std::atomic<int> m_nSlot{-1};
};
