#pragma once
// Reading socket addresses and ports: CSockAddr, the IPv4 address as the
// socket API lays it out (also the 16-byte header of address-header mode,
// see NetSocket.h), the port a service text names, and which datagram
// sources a server may answer.
//
// Threads: any thread. A service name is looked up in the system's services
// database (a local file); no function here asks a name server.

#include <cstdint>
#include <netinet/in.h>
#include <string>

// The IPv4 socket address as the socket API lays it out (16 bytes): family in
// host order, port and address in network order, eight zero bytes.
struct CSockAddr {
    std::uint16_t m_nFamily = 0;
    std::uint16_t m_nPort = 0;
    std::uint32_t m_nAddress = 0;
    std::uint8_t m_aZero[8] = {};

    // Zeroes the structure and sets the address (host order), the port
    // (ResolvePort of service) and the family. False only when both address
    // and port come out zero.
    bool Assign(std::uint32_t hostOrderAddress, const std::string& service, int family);

    // Equal family, port and address; bytes 8-15 take no part.
    bool IsSame(const CSockAddr& other) const;

    // The port and address in host order.
    std::uint16_t Port() const;
    std::uint32_t Address() const;
    void SetPort(std::uint16_t hostOrderPort);
    void SetAddress(std::uint32_t hostOrderAddress);
};
static_assert(sizeof(CSockAddr) == 16, "CSockAddr must match the socket API's IPv4 address");

// The address as the socket API takes it, and back (bytes 8-15 zeroed).
sockaddr_in ToSockaddr(const CSockAddr& address);
CSockAddr FromSockaddr(const sockaddr_in& address);

// A service text as a port number, read as every part of the program reads a
// port (PortNumberOf in PortText.h): a number (blanks, an optional sign and
// the leading digits) or the name of a service of the system's services
// database. 0 when the text gives no port from 1 to 65535.
std::uint16_t ResolvePort(const std::string& service);

// Whether a datagram source may join a server's peer list: a source with
// port 0, a broadcast or a multicast address is never answered.
bool IsAcceptablePeer(const CSockAddr& source);
