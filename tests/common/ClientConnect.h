#pragma once
// Connecting the program's sockets as clients in tests and benchmarks, on
// the path the program connects by: ConnectSocket with a deadline, then the
// socket object takes the connected socket (CNetSocket::TakeConnected, or
// CLegacyLinks::TakeServerLink for ClientSocket's result).
//
// Threads: any thread; each call waits at most kConnectWithinMs.

#include <string>
#include <sys/socket.h>

#include "RegularFile.h"
#include "net/NetSocket.h"

namespace loopback {

// How long a test's connect may take: far longer than one to a loopback
// address takes on a loaded machine.
constexpr int kConnectWithinMs = 10000;

// A client socket of the type (stream or datagram) connected to
// host:service; not open when the connect failed. Nothing calls it off.
inline CUniqueFd ClientSocket(const std::string& host, const std::string& service, int type)
{
    return ConnectSocket(host, service, AF_INET, type, kConnectWithinMs, -1);
}

// Makes socket (closed) a client of the type connected to host:service, as a
// client connection's connect leaves it; its receive thread is not started.
// False when the connect failed or the socket is open.
inline bool ConnectClient(CNetSocket& socket, const std::string& host, const std::string& service, int type)
{
    return socket.TakeConnected(ClientSocket(host, service, type), type);
}

} // namespace loopback
