#include "LocalAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::mutex g_overrideLock;
std::optional<std::uint32_t> g_override;

// The first IPv4 address that a lookup of the host name gives.
std::optional<std::uint32_t> HostNameAddress()
{
    char name[1025] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* answer = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &answer) != 0 || !answer)
        return std::nullopt;
    std::optional<std::uint32_t> first;
    for (const addrinfo* a = answer; a && !first; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addr)
            first = ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
    }
    freeaddrinfo(answer);
    return first;
}

} // namespace

bool IsLoopbackAddress(std::uint32_t address)
{
    return (address >> 24) == 127;
}

std::uint32_t ChooseServerAddress(std::uint32_t hostNameAddress, const std::vector<LocalInterface>& interfaces)
{
    if (!IsLoopbackAddress(hostNameAddress))
        return hostNameAddress;
    for (const LocalInterface& i : interfaces) {
        if (i.m_bUp && !i.m_bLoopback && i.m_nAddress != 0 && !IsLoopbackAddress(i.m_nAddress))
            return i.m_nAddress;
    }
    return hostNameAddress;
}

std::vector<LocalInterface> ListLocalInterfaces()
{
    std::vector<LocalInterface> list;
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0)
        return list;
    for (const ifaddrs* i = all; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
            continue;
        LocalInterface entry;
        entry.m_nAddress = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        entry.m_bUp = (i->ifa_flags & IFF_UP) != 0;
        entry.m_bLoopback = (i->ifa_flags & IFF_LOOPBACK) != 0;
        list.push_back(entry);
    }
    freeifaddrs(all);
    return list;
}

std::optional<std::uint32_t> LocalServerAddress()
{
    {
        std::lock_guard<std::mutex> lock(g_overrideLock);
        if (g_override)
            return g_override;
    }
    const std::optional<std::uint32_t> host = HostNameAddress();
    if (!host)
        return std::nullopt;
    return ChooseServerAddress(*host, ListLocalInterfaces());
}

void SetServerAddressOverride(std::optional<std::uint32_t> address)
{
    std::lock_guard<std::mutex> lock(g_overrideLock);
    g_override = address;
}
