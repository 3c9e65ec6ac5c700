#pragma once
// Connecting the program's sockets as clients in tests and benchmarks, on
// the path the program connects by: CNetSocket::ConnectTo with a deadline,
// on the socket itself, or on a socket object of its own whose connected
// socket the link then takes over (CLegacyLinks::TakeServerLink for
// ClientSocket's result), as the program's connect workers do.
//
// Threads: any thread; each call waits at most kConnectWithinMs.

#include <memory>
#include <string>
#include <sys/socket.h>

#include "net/NetSocket.h"

namespace loopback {

// How long a test's connect may take: far longer than one to a loopback
// address takes on a loaded machine.
constexpr int kConnectWithinMs = 10000;

// A socket object connected as a client of the type (stream or datagram) to
// host:service; not open when the connect failed. Nothing calls it off.
inline std::unique_ptr<CNetSocket> ClientSocket(const std::string& host, const std::string& service, int type)
{
    auto socket = std::make_unique<CNetSocket>();
    socket->ConnectTo(host, service, AF_INET, type, kConnectWithinMs, -1);
    return socket;
}

// Makes socket (closed) a client of the type connected to host:service, as a
// client connection's connect leaves it; its receive thread is not started.
// False when the connect failed or the socket is open.
inline bool ConnectClient(CNetSocket& socket, const std::string& host, const std::string& service, int type)
{
    return socket.ConnectTo(host, service, AF_INET, type, kConnectWithinMs, -1);
}

} // namespace loopback
