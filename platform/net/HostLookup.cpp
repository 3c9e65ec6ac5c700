#include "HostLookup.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>

#include "HostsFile.h"
#include "TextFormat.h"
#include "WakeEvent.h"
#include "WorkerThread.h"

namespace {

// One lookup: what its callers and its thread share; whichever lets go last
// frees it. The thread writes the answer and signals; the callers read it.
struct PendingLookup {
    std::mutex lock;
    bool done = false;
    HostAnswer answer;
    WakeEvent answered;
};

HostLookupOutcome OutcomeOfResolverError(int error)
{
    switch (error) {
    case EAI_NONAME:
        return HostLookupOutcome::NotFound;
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
#endif
        return HostLookupOutcome::NoIPv4Address;
    case EAI_AGAIN:
        // The name servers did not answer in the resolver's own time.
        return HostLookupOutcome::TimedOut;
    default:
        return HostLookupOutcome::Failed;
    }
}

// The system's resolver: the addresses of its answer, IPv4 and IPv6, and
// the official name it gives. Waits for the name servers.
HostAnswer LookUpWithResolver(const std::string& name)
{
    HostAnswer found;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM; // one entry per address
    hints.ai_flags = AI_CANONNAME;
    addrinfo* answer = nullptr;
    const int error = getaddrinfo(name.c_str(), nullptr, &hints, &answer);
    if (error != 0 || !answer)
        return HostAnswer::Failure(error != 0 ? OutcomeOfResolverError(error) : HostLookupOutcome::NotFound);
    if (answer->ai_canonname && *answer->ai_canonname)
        found.officialName = answer->ai_canonname;
    for (const addrinfo* a = answer; a; a = a->ai_next) {
        if (!a->ai_addr)
            continue;
        if (a->ai_family == AF_INET) {
            const std::uint32_t address = ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
            if (std::find(found.addresses.begin(), found.addresses.end(), address) == found.addresses.end())
                found.addresses.push_back(address);
        } else if (a->ai_family == AF_INET6) {
            char text[INET6_ADDRSTRLEN] = {};
            if (inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr, text, sizeof text) &&
                std::find(found.ipv6Addresses.begin(), found.ipv6Addresses.end(), text) == found.ipv6Addresses.end())
                found.ipv6Addresses.emplace_back(text);
        }
    }
    freeaddrinfo(answer);
    found.outcome = found.addresses.empty() ? HostLookupOutcome::NoIPv4Address : HostLookupOutcome::Found;
    return found;
}

bool EndsWithNoCase(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char wanted, char c) { return std::tolower(static_cast<unsigned char>(c)) == wanted; });
}

// "localhost" and the names under it, with or without the root's dot.
bool IsLocalhostName(std::string name)
{
    if (!name.empty() && name.back() == '.')
        name.pop_back();
    return (name.size() == 9 && EndsWithNoCase(name, "localhost")) || EndsWithNoCase(name, ".localhost");
}

// Adds the IPv6 addresses that the hosts file lists for name to an answer
// without an IPv4 address, which then says that the name has no IPv4
// address.
void AddListedIPv6Addresses(CHostsFile& hostsFile, const std::string& name, HostAnswer& answer)
{
    const std::optional<HostAnswer> listed = hostsFile.Answer(name);
    if (!listed || listed->ipv6Addresses.empty())
        return;
    for (const std::string& address : listed->ipv6Addresses) {
        if (std::find(answer.ipv6Addresses.begin(), answer.ipv6Addresses.end(), address) == answer.ipv6Addresses.end())
            answer.ipv6Addresses.push_back(address);
    }
    answer.outcome = HostLookupOutcome::NoIPv4Address;
}

} // namespace

HostAnswer HostAnswer::Address(std::uint32_t ipv4)
{
    HostAnswer answer;
    answer.outcome = HostLookupOutcome::Found;
    answer.addresses.push_back(ipv4);
    return answer;
}

HostAnswer HostAnswer::Failure(HostLookupOutcome outcome)
{
    HostAnswer answer;
    answer.outcome = outcome;
    return answer;
}

std::string HostLookupFailureDetail(HostLookupOutcome outcome, const std::string& host)
{
    switch (outcome) {
    case HostLookupOutcome::Found:
    case HostLookupOutcome::Cancelled:
        return std::string();
    case HostLookupOutcome::NotFound:
        return StringFormat(" The host name \"%s\" was not found.", host.c_str());
    case HostLookupOutcome::NoIPv4Address:
        return StringFormat(" The host name \"%s\" has no IPv4 address.", host.c_str());
    case HostLookupOutcome::Busy:
        return std::string(" ") + kNameLookupsBusyText;
    case HostLookupOutcome::TimedOut:
        return StringFormat(" The host name \"%s\" could not be looked up in time.", host.c_str());
    case HostLookupOutcome::Failed:
        break;
    }
    return StringFormat(" The host name \"%s\" could not be looked up.", host.c_str());
}

std::optional<HostAnswer> AnswerWithoutLookup(const std::string& host, CHostsFile& hostsFile)
{
    in_addr dotted{};
    if (inet_pton(AF_INET, host.c_str(), &dotted) == 1)
        return HostAnswer::Address(ntohl(dotted.s_addr));
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
        HostAnswer answer = HostAnswer::Failure(HostLookupOutcome::NoIPv4Address);
        answer.ipv6Addresses.push_back(host);
        return answer;
    }
    if (host.empty())
        return HostAnswer::Failure(HostLookupOutcome::NotFound);
    if (IsLocalhostName(host)) {
        HostAnswer loopback = HostAnswer::Address(0x7F000001u);
        loopback.officialName = host;
        return loopback;
    }
    std::optional<HostAnswer> listed = hostsFile.Answer(host);
    if (listed && listed->Found())
        return listed;
    return std::nullopt;
}

struct CHostLookups::State {
    State(HostNameLookup function, std::size_t limit, std::string hosts, HostsFileClock clock)
        : maxRunning(limit), hostsFile(std::move(hosts), std::move(clock)),
          lookUp(function ? std::move(function) : LookUpWithResolver)
    {
    }

    const std::size_t maxRunning;
    CHostsFile hostsFile;
    std::mutex lock;
    // Under the lock: how names are looked up, the lookups under way by
    // name, and their number.
    HostNameLookup lookUp;
    std::map<std::string, std::shared_ptr<PendingLookup>> underWay;
    std::size_t running = 0;
};

bool StartUnjoinedThread(std::function<void()> body, const std::string& name)
{
    try {
        std::thread thread(std::move(body));
        // Named before it is let go, so whoever counts the program's threads
        // after a start finds this one.
        pthread_setname_np(thread.native_handle(), CWorkerThread::SystemName(name).c_str());
        thread.detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

CHostLookups::CHostLookups(HostNameLookup lookUp, std::size_t maxLookups, std::string hostsFile,
                           HostsFileClock hostsFileClock)
    : m_pState(std::make_shared<State>(std::move(lookUp), maxLookups, std::move(hostsFile), std::move(hostsFileClock)))
{
}

CHostLookups::~CHostLookups() = default;

std::size_t CHostLookups::Running() const
{
    std::lock_guard<std::mutex> lock(m_pState->lock);
    return m_pState->running;
}

void CHostLookups::SetLookUp(HostNameLookup lookUp)
{
    std::lock_guard<std::mutex> lock(m_pState->lock);
    m_pState->lookUp = lookUp ? std::move(lookUp) : LookUpWithResolver;
}

HostAnswer CHostLookups::Answer(const std::string& host, std::chrono::steady_clock::time_point deadline, int cancelFd)
{
    if (std::optional<HostAnswer> local = AnswerWithoutLookup(host, m_pState->hostsFile))
        return std::move(*local);

    std::shared_ptr<PendingLookup> pending;
    {
        std::lock_guard<std::mutex> lock(m_pState->lock);
        const auto found = m_pState->underWay.find(host);
        if (found != m_pState->underWay.end()) {
            pending = found->second;
        } else {
            if (m_pState->running >= m_pState->maxRunning)
                return HostAnswer::Failure(HostLookupOutcome::Busy);
            pending = std::make_shared<PendingLookup>();
            if (!pending->answered.IsValid())
                return HostAnswer::Failure(HostLookupOutcome::Failed);
            // Started under the lock, so that the place and the name are
            // taken together; the thread takes the lock only when it ends.
            const bool started = StartUnjoinedThread(
                [state = m_pState, lookUp = m_pState->lookUp, pending, host] {
                    HostAnswer answer = lookUp(host);
                    if (answer.Found() && answer.addresses.empty())
                        answer.outcome = HostLookupOutcome::NoIPv4Address;
                    if (answer.outcome == HostLookupOutcome::NotFound ||
                        answer.outcome == HostLookupOutcome::NoIPv4Address)
                        AddListedIPv6Addresses(state->hostsFile, host, answer);
                    // The place is given up first: a caller that comes
                    // after the answer starts a lookup of its own.
                    {
                        std::lock_guard<std::mutex> ended(state->lock);
                        state->underWay.erase(host);
                        --state->running;
                    }
                    {
                        std::lock_guard<std::mutex> done(pending->lock);
                        pending->answer = std::move(answer);
                        pending->done = true;
                    }
                    pending->answered.Signal();
                },
                kHostLookupThreadName);
            if (!started)
                return HostAnswer::Failure(HostLookupOutcome::Failed);
            m_pState->underWay.emplace(host, pending);
            ++m_pState->running;
        }
    }

    for (;;) {
        {
            std::lock_guard<std::mutex> lock(pending->lock);
            if (pending->done)
                return pending->answer;
        }
        // Rounded up, so that the wait does not wake before the deadline.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return HostAnswer::Failure(HostLookupOutcome::TimedOut);
        pollfd wait[2] = {{pending->answered.Fd(), POLLIN, 0}, {cancelFd, POLLIN, 0}};
        const int ready = ::poll(wait, cancelFd >= 0 ? 2 : 1, left > INT_MAX ? INT_MAX : static_cast<int>(left));
        if (ready < 0 && errno != EINTR)
            return HostAnswer::Failure(HostLookupOutcome::Failed);
        if (ready > 0 && !(wait[0].revents & POLLIN) && (wait[1].revents & POLLIN))
            return HostAnswer::Failure(HostLookupOutcome::Cancelled);
    }
}

CHostLookups& ProgramHostLookups()
{
    // Never destroyed: lookups may be asked for while the program ends.
    static CHostLookups* const lookups = new CHostLookups();
    return *lookups;
}
