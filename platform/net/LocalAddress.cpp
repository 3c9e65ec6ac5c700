#include "LocalAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <memory>
#include <mutex>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "HostLookup.h"

namespace {

// Guards the override and which lookup answers.
std::mutex g_stateLock;
std::optional<std::uint32_t> g_override;
// The CLocalHostLookup made last, while it lives; none: callers look up
// themselves.
std::shared_ptr<CLocalHostLookup::State> g_lookup;

// The lookup that answers, if any.
std::shared_ptr<CLocalHostLookup::State> AnsweringLookup()
{
    std::lock_guard<std::mutex> lock(g_stateLock);
    return g_lookup;
}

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

// What a lookup found. Its thread writes it; it outlives the object when
// the thread does.
struct CLocalHostLookup::State {
    mutable std::mutex lock;
    bool done = false;
    std::optional<std::string> name;
    std::optional<std::uint32_t> address;
};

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
    {
        std::lock_guard<std::mutex> lock(g_stateLock);
        if (g_override)
            return g_override;
    }
    if (const std::shared_ptr<CLocalHostLookup::State> lookup = AnsweringLookup()) {
        std::lock_guard<std::mutex> lock(lookup->lock);
        // Until the lookup has answered, the interfaces alone do.
        host = lookup->done ? lookup->address : std::optional<std::uint32_t>(0x7F000001u);
    } else {
        host = HostNameAddress();
    }
    if (!host)
        return std::nullopt;
    return ChooseServerAddress(*host, ListLocalInterfaces());
}

std::optional<std::string> LocalHostName()
{
    if (const std::shared_ptr<CLocalHostLookup::State> lookup = AnsweringLookup()) {
        {
            std::lock_guard<std::mutex> lock(lookup->lock);
            if (lookup->done)
                return lookup->name;
        }
        return SystemHostName();
    }
    return LookUpHostName();
}

LocalHostAnswer LookUpLocalHost()
{
    return {LookUpHostName(), HostNameAddress()};
}

CLocalHostLookup::CLocalHostLookup(std::function<LocalHostAnswer()> lookUp) : m_pState(std::make_shared<State>())
{
    {
        std::lock_guard<std::mutex> lock(g_stateLock);
        g_lookup = m_pState;
    }
    const bool started = StartUnjoinedThread(
        [state = m_pState, lookUp = std::move(lookUp)] {
            LocalHostAnswer answer = lookUp();
            std::lock_guard<std::mutex> lock(state->lock);
            state->name = std::move(answer.name);
            state->address = answer.address;
            state->done = true;
        },
        "host lookup");
    if (!started) {
        // Without a thread the callers look up themselves.
        std::lock_guard<std::mutex> lock(g_stateLock);
        if (g_lookup == m_pState)
            g_lookup.reset();
    }
}

CLocalHostLookup::~CLocalHostLookup()
{
    std::lock_guard<std::mutex> lock(g_stateLock);
    if (g_lookup == m_pState)
        g_lookup.reset();
}

bool CLocalHostLookup::IsDone() const
{
    if (AnsweringLookup() != m_pState)
        return true;
    std::lock_guard<std::mutex> lock(m_pState->lock);
    return m_pState->done;
}

void SetServerAddressOverride(std::optional<std::uint32_t> address)
{
    std::lock_guard<std::mutex> lock(g_stateLock);
    g_override = address;
}
