#pragma once
// Which IPv4 address of this machine a server's status names.
//
// Servers listen on every IPv4 address of the machine (the any-address, see
// CNetSocket::CreateSocket); their status texts and the connection dialog
// name the one address at which other computers reach them: the first IPv4
// address that a lookup of the host name gives. Many Linux systems map the
// host name to a loopback address (127.0.1.1) in /etc/hosts; users still
// expect to be told the address that phones and other computers on their
// network use, so a loopback answer gives way to the first non-loopback IPv4
// interface that is up, when there is one.

#include <cstdint>
#include <optional>
#include <vector>

// One IPv4 address of a network interface, in host byte order.
struct LocalInterface {
    std::uint32_t m_nAddress = 0;
    bool m_bUp = false;
    bool m_bLoopback = false;
};

// True for 127.0.0.0/8.
bool IsLoopbackAddress(std::uint32_t address);

// The address a server's status names, given the host name's first IPv4
// address and the machine's interfaces in the system's order (all in host
// order).
std::uint32_t ChooseServerAddress(std::uint32_t hostNameAddress, const std::vector<LocalInterface>& interfaces);

// The IPv4 addresses of the machine's interfaces, in the system's order.
std::vector<LocalInterface> ListLocalInterfaces();

// The address a server's status names (host order): ChooseServerAddress
// over the host name's lookup and the interfaces; none when the host name
// cannot be read or resolved to an IPv4 address.
std::optional<std::uint32_t> LocalServerAddress();

// Fixes the address that LocalServerAddress gives (none restores the
// lookup). Lets a test know the address that status texts name.
void SetServerAddressOverride(std::optional<std::uint32_t> address);
