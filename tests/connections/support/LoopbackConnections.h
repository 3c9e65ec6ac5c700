#pragma once
// Connections on 127.0.0.1 for tests: a TCP client connection joined to a
// loopback peer the test reads, and a TCP server connection set up on a
// port, reporting to an owner; and this machine's own first address that
// is no loopback address, for a test of where servers listen.

#include <arpa/inet.h>
#include <cstdint>
#include <ifaddrs.h>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>
#include <optional>
#include <string>

#include "ClientConnect.h"
#include "Connection.h"
#include "LoopbackSockets.h"

// A connected TCP client connection to a loopback server (the peer).
struct LoopbackTcpClient {
    CConnection connection{"Chart"};
    std::unique_ptr<CConnSocket> socket = std::make_unique<CConnSocket>();
    loopback::Peer listener = loopback::Peer::Listen();
    bool connected =
        loopback::ConnectClient(*socket, "127.0.0.1", loopback::PortText(listener.LocalPort()), SOCK_STREAM);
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

// The dotted form of the first IPv4 address of an interface that is up and
// is no loopback interface; none when the machine has none.
inline std::optional<std::string> FirstNonLoopbackAddress()
{
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0)
        return std::nullopt;
    std::optional<std::string> found;
    for (const ifaddrs* i = all; i && !found; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP) ||
            (i->ifa_flags & IFF_LOOPBACK))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const in_addr address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr;
        if ((ntohl(address.s_addr) >> 24) != 127 && ::inet_ntop(AF_INET, &address, text, sizeof text))
            found = text;
    }
    ::freeifaddrs(all);
    return found;
}
