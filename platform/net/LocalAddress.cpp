#include "LocalAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <memory>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "HostLookup.h"
#include "TextFormat.h"
#include "WakeEvent.h"

namespace {

// Guards the override and which lookup answers.
std::mutex g_stateLock;
std::optional<std::uint32_t> g_override;
// The CLocalHostLookup made last, while it lives; none: what needs no
// lookup answers.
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

// What the host name's address is taken to be before a lookup has
// answered: a loopback address, so that the interfaces alone answer.
constexpr std::uint32_t kNotLookedUp = 0x7F000001u;

} // namespace

// What a lookup found. Its thread writes it; it outlives the object when
// the thread does.
struct CLocalHostLookup::State {
    mutable std::mutex lock;
    // The thread has ended; with an answer, or without one (then what needs
    // no lookup answers on).
    bool done = false;
    std::optional<LocalHostAnswer> answer;
    // Signalled when the object goes: the thread stops waiting.
    WakeEvent gone;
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
    std::optional<std::uint32_t> host = kNotLookedUp;
    {
        std::lock_guard<std::mutex> lock(g_stateLock);
        if (g_override)
            return g_override;
    }
    if (const std::shared_ptr<CLocalHostLookup::State> lookup = AnsweringLookup()) {
        std::lock_guard<std::mutex> lock(lookup->lock);
        if (lookup->answer)
            host = lookup->answer->address;
    }
    if (!host)
        return std::nullopt;
    return ChooseServerAddress(*host, ListLocalInterfaces());
}

std::optional<std::string> LocalHostName()
{
    if (const std::shared_ptr<CLocalHostLookup::State> lookup = AnsweringLookup()) {
        std::lock_guard<std::mutex> lock(lookup->lock);
        if (lookup->answer)
            return lookup->answer->name;
    }
    return SystemHostName();
}

bool GetLocalHostName(std::string& name)
{
    const std::optional<std::string> local = LocalHostName();
    if (!local)
        return false;
    name = *local;
    return true;
}

bool GetLocalAddressText(std::string& text)
{
    const std::optional<std::uint32_t> address = LocalServerAddress();
    if (!address)
        return false;
    const std::uint32_t a = *address;
    text = StringFormat("%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
    return true;
}

std::optional<LocalHostAnswer> LookUpLocalHost(CHostLookups& lookups, std::chrono::steady_clock::time_point deadline,
                                               int cancelFd)
{
    LocalHostAnswer local;
    local.name = SystemHostName();
    if (!local.name)
        return local;
    const HostAnswer answer = lookups.Answer(*local.name, deadline, cancelFd);
    switch (answer.outcome) {
    case HostLookupOutcome::Found:
        local.address = answer.First();
        break;
    case HostLookupOutcome::NotFound:
    case HostLookupOutcome::NoIPv4Address:
        break;
    default:
        return std::nullopt; // no answer: out of time, called off, no place or no lookup
    }
    if (!answer.officialName.empty())
        local.name = answer.officialName;
    return local;
}

CLocalHostLookup::CLocalHostLookup()
{
    Start([](int cancelFd) {
        return LookUpLocalHost(ProgramHostLookups(),
                               std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs), cancelFd);
    });
}

CLocalHostLookup::CLocalHostLookup(std::function<LocalHostAnswer()> lookUp)
{
    Start([lookUp = std::move(lookUp)](int) { return std::optional<LocalHostAnswer>(lookUp()); });
}

void CLocalHostLookup::Start(std::function<std::optional<LocalHostAnswer>(int cancelFd)> lookUp)
{
    m_pState = std::make_shared<State>();
    {
        std::lock_guard<std::mutex> lock(g_stateLock);
        g_lookup = m_pState;
    }
    const bool started = StartUnjoinedThread(
        [state = m_pState, lookUp = std::move(lookUp)] {
            std::optional<LocalHostAnswer> answer = lookUp(state->gone.Fd());
            std::lock_guard<std::mutex> lock(state->lock);
            state->answer = std::move(answer);
            state->done = true;
        },
        "host lookup");
    if (!started) {
        // Without a thread what needs no lookup answers.
        std::lock_guard<std::mutex> lock(g_stateLock);
        if (g_lookup == m_pState)
            g_lookup.reset();
    }
}

CLocalHostLookup::~CLocalHostLookup()
{
    {
        std::lock_guard<std::mutex> lock(g_stateLock);
        if (g_lookup == m_pState)
            g_lookup.reset();
    }
    m_pState->gone.Signal();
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
