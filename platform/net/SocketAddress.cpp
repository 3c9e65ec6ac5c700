/*
 * Turns host and service texts into the socket API's IPv4 address. ResolveHost chooses between the
 * local server address and the bounded lookups, Build takes the first address of the answer, and
 * Assign adds the port from PortNumberOf, with SetPort and SetAddress storing both in network
 * order. ToSockaddr and FromSockaddr copy the 16 bytes across, and IsAcceptablePeer screens
 * datagram sources.
 */
#include "SocketAddress.h"

#include <arpa/inet.h>
#include <cstring>

#include "LocalAddress.h"
#include "PortText.h"

HostAnswer ResolveHost(const std::optional<std::string>& host, std::chrono::steady_clock::time_point deadline,
                       int cancelFd, CHostLookups& lookups)
{
    if (!host) {
        const std::optional<std::uint32_t> local = LocalServerAddress();
        return local ? HostAnswer::Address(*local) : HostAnswer::Failure(HostLookupOutcome::NotFound);
    }
    return lookups.Answer(*host, deadline, cancelFd);
}

bool CSockAddr::Build(const std::optional<std::string>& host, const std::string& service, int family,
                      std::chrono::steady_clock::time_point deadline, int cancelFd, HostLookupOutcome* lookup,
                      CHostLookups& lookups)
{
    *this = CSockAddr();
    const HostAnswer answer = ResolveHost(host, deadline, cancelFd, lookups);
    if (lookup)
        *lookup = answer.outcome;
    // The structure was zeroed above, so after a failed lookup it stays all zeros while the
    // caller's outcome says why.
    if (!answer.Found())
        return false;
    return Assign(answer.First(), service, family);
}

bool CSockAddr::Assign(std::uint32_t hostOrderAddress, const std::string& service, int family)
{
    *this = CSockAddr();
    SetAddress(hostOrderAddress);
    SetPort(ResolvePort(service));
    m_nFamily = static_cast<std::uint16_t>(family);
    return !(m_nAddress == 0 && m_nPort == 0);
}

bool CSockAddr::IsSame(const CSockAddr& other) const
{
    return m_nFamily == other.m_nFamily && m_nPort == other.m_nPort && m_nAddress == other.m_nAddress;
}

std::uint16_t CSockAddr::Port() const
{
    return ntohs(m_nPort);
}

std::uint32_t CSockAddr::Address() const
{
    return ntohl(m_nAddress);
}

void CSockAddr::SetPort(std::uint16_t hostOrderPort)
{
    m_nPort = htons(hostOrderPort);
}

void CSockAddr::SetAddress(std::uint32_t hostOrderAddress)
{
    m_nAddress = htonl(hostOrderAddress);
}

sockaddr_in ToSockaddr(const CSockAddr& address)
{
    sockaddr_in out{};
    std::memcpy(&out, &address, sizeof out);
    return out;
}

CSockAddr FromSockaddr(const sockaddr_in& address)
{
    CSockAddr out;
    std::memcpy(static_cast<void*>(&out), &address, sizeof out);
    // Bytes 8-15 are cleared after the copy, whatever the sockaddr_in held there.
    std::memset(out.m_aZero, 0, sizeof out.m_aZero);
    return out;
}

std::uint16_t ResolvePort(const std::string& service)
{
    // An unknown service or an out-of-range number gives 0, which Assign counts as no port.
    return PortNumberOf(service).value_or(0);
}

bool IsAcceptablePeer(const CSockAddr& source)
{
    const std::uint32_t address = source.Address();
    if (source.Port() == 0)
        return false;
    if (address == 0xFFFFFFFFu)
        return false;
    if ((address >> 28) == 0xE) // 224.0.0.0/4
        return false;
    return true;
}
