#pragma once
// Connections on 127.0.0.1 for tests: a TCP client connection joined to a
// loopback peer the test reads, and a TCP server connection set up on a
// port, reporting to an owner.

#include <cstdint>
#include <memory>

#include "Connection.h"
#include "LoopbackSockets.h"

// A connected TCP client connection to a loopback server (the peer).
struct LoopbackTcpClient {
    CConnection connection{"Chart"};
    std::unique_ptr<CConnSocket> socket = std::make_unique<CConnSocket>();
    loopback::Peer listener = loopback::Peer::Listen();
    bool connected = socket->ConnectTo("127.0.0.1", loopback::PortText(listener.LocalPort()), AF_INET, SOCK_STREAM);
    loopback::Peer server = listener.Accept();

    LoopbackTcpClient()
    {
        connection.m_nType = CONN_TCP_CLIENT;
        connection.m_pSocket = socket.get();
        connection.m_bConnected = connected;
    }
};

// Makes the connection a TCP server on the port whose sockets report to
// the owner under its caption, and starts it listening; false when the
// port cannot be had.
inline bool StartTcpServer(CConnection& connection, ITransportOwner& owner, std::uint16_t port)
{
    connection.m_nType = CONN_TCP_SERVER;
    connection.m_bServerMode = true;
    connection.SetPortText(loopback::PortText(port));
    connection.m_sCaption = MakeConnectionCaption(connection);
    connection.SetServerSocketOwner(&owner);
    connection.SetServerSocketNames(connection.GetCaption());
    return connection.StartServer(true);
}
