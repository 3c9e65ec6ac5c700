#pragma once
// Reading socket addresses and ports: CSockAddr, the IPv4 address as the
// socket API lays it out (also the 16-byte header of address-header mode,
// see NetSocket.h), the address a host text names (ResolveHost, through the
// program's bounded lookups), the port a service text names, and which
// datagram sources a server may answer.
//
// Threads: any thread. A service name is looked up in the system's services
// database (a local file). A host name is looked up by the bounded lookups
// (HostLookup.h): ResolveHost and CSockAddr::Build wait at most until their
// deadline and give up at once on their cancel.

#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <optional>
#include <string>

#include "HostLookup.h"

// The IPv4 socket address as the socket API lays it out (16 bytes): family in
// host order, port and address in network order, eight zero bytes.
struct CSockAddr {
    std::uint16_t m_nFamily = 0;
    std::uint16_t m_nPort = 0;
    std::uint32_t m_nAddress = 0;
    std::uint8_t m_aZero[8] = {};

    // Zeroes the structure and sets the address (the first IPv4 address
    // that ResolveHost gives for host, which may be none for the local host),
    // the port (ResolvePort of service) and the family. False when the
    // lookup gave no address (lookup, when given, tells why) and when both
    // address and port come out zero; the address all ones is the broadcast
    // address, never a failed lookup.
    bool Build(const std::optional<std::string>& host, const std::string& service, int family,
               std::chrono::steady_clock::time_point deadline, int cancelFd, HostLookupOutcome* lookup = nullptr,
               CHostLookups& lookups = ProgramHostLookups());
    // The same for an address already known (host order). False only when
    // both address and port come out zero.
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

// The IPv4 addresses of a host, in host order. None means the local host:
// the address a server's status names (LocalServerAddress in
// LocalAddress.h), which needs no lookup. Any other text is answered by
// lookups (CHostLookups::Answer): a dotted address is taken as it is
// ("255.255.255.255" gives all ones, the broadcast address), what the
// machine answers itself is answered at once, and any other name is looked
// up, waiting at most until deadline and giving up at once when cancelFd
// (unless -1) becomes readable. The answer says why it holds no address.
HostAnswer ResolveHost(const std::optional<std::string>& host, std::chrono::steady_clock::time_point deadline,
                       int cancelFd, CHostLookups& lookups = ProgramHostLookups());

// A service text as a port number, read as every part of the program reads a
// port (PortNumberOf in PortText.h): a number (blanks, an optional sign and
// the leading digits) or the name of a service of the system's services
// database. 0 when the text gives no port from 1 to 65535.
std::uint16_t ResolvePort(const std::string& service);

// Whether a datagram source may join a server's peer list: a source with
// port 0, a broadcast or a multicast address is never answered.
bool IsAcceptablePeer(const CSockAddr& source);
