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

// What a CLocalHostLookup found, for the one made last.
struct HostLookupState {
    std::uint64_t generation = 0; // the lookup answering; 0: none
    bool done = false;
    std::optional<std::string> name;
    std::optional<std::uint32_t> address;
};

// Guards the override and the lookup's state.
std::mutex g_stateLock;
std::optional<std::uint32_t> g_override;
HostLookupState g_lookup;
std::uint64_t g_nextGeneration = 1;

// The host name as the system keeps it.
std::optional<std::string> SystemHostName()
{
    char name[1025] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return std::nullopt;
    return std::string(name);
}

// The host name, or the official name a lookup of it gives.
std::optional<std::string> LookUpHostName()
{
    std::optional<std::string> name = SystemHostName();
    if (!name)
        return name;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* answer = nullptr;
    if (getaddrinfo(name->c_str(), nullptr, &hints, &answer) == 0 && answer) {
        if (answer->ai_canonname && *answer->ai_canonname)
            name = answer->ai_canonname;
        freeaddrinfo(answer);
    }
    return name;
}

// The first IPv4 address that a lookup of the host name gives.
std::optional<std::uint32_t> HostNameAddress()
{
    const std::optional<std::string> name = SystemHostName();
    if (!name)
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* answer = nullptr;
    if (getaddrinfo(name->c_str(), nullptr, &hints, &answer) != 0 || !answer)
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
    std::optional<std::uint32_t> host;
    bool looked = false;
    {
        std::lock_guard<std::mutex> lock(g_stateLock);
        if (g_override)
            return g_override;
        if (g_lookup.generation != 0) {
            looked = true;
            // Until the lookup has answered, the interfaces alone do.
            host = g_lookup.done ? g_lookup.address : std::optional<std::uint32_t>(0x7F000001u);
        }
    }
    if (!looked)
        host = HostNameAddress();
    if (!host)
        return std::nullopt;
    return ChooseServerAddress(*host, ListLocalInterfaces());
}

std::optional<std::string> LocalHostName()
{
    {
        std::lock_guard<std::mutex> lock(g_stateLock);
        if (g_lookup.generation != 0)
            return g_lookup.done ? g_lookup.name : SystemHostName();
    }
    return LookUpHostName();
}

LocalHostAnswer LookUpLocalHost()
{
    return {LookUpHostName(), HostNameAddress()};
}

CLocalHostLookup::CLocalHostLookup(std::function<LocalHostAnswer()> lookUp)
{
    {
        std::lock_guard<std::mutex> lock(g_stateLock);
        m_nGeneration = g_nextGeneration++;
        g_lookup = HostLookupState();
        g_lookup.generation = m_nGeneration;
    }
    const std::uint64_t generation = m_nGeneration;
    const bool started = m_oWorker.Start(
        [generation, lookUp = std::move(lookUp)](CWorkerThread&) {
            LocalHostAnswer answer = lookUp();
            std::lock_guard<std::mutex> lock(g_stateLock);
            if (g_lookup.generation != generation)
                return;
            g_lookup.name = std::move(answer.name);
            g_lookup.address = answer.address;
            g_lookup.done = true;
        },
        "host lookup");
    if (!started) {
        // Without a worker the callers look up themselves.
        std::lock_guard<std::mutex> lock(g_stateLock);
        if (g_lookup.generation == generation)
            g_lookup = HostLookupState();
    }
}

CLocalHostLookup::~CLocalHostLookup()
{
    m_oWorker.Join();
    std::lock_guard<std::mutex> lock(g_stateLock);
    if (g_lookup.generation == m_nGeneration)
        g_lookup = HostLookupState();
}

bool CLocalHostLookup::IsDone() const
{
    std::lock_guard<std::mutex> lock(g_stateLock);
    return g_lookup.generation != m_nGeneration || g_lookup.done;
}

void SetServerAddressOverride(std::optional<std::uint32_t> address)
{
    std::lock_guard<std::mutex> lock(g_stateLock);
    g_override = address;
}
