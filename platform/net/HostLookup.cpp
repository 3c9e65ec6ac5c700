#include "HostLookup.h"

#include <arpa/inet.h>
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

#include "WakeEvent.h"
#include "WorkerThread.h"

namespace {

constexpr std::uint32_t kNoAddress = 0xFFFFFFFFu;

// One lookup: what its callers and its thread share; whichever lets go last
// frees it. The thread writes the answer and signals; the callers read it.
struct PendingLookup {
    std::mutex lock;
    bool done = false;
    HostAnswer answer;
    WakeEvent answered;
};

// The system's resolver: the first IPv4 address of its answer and the
// official name it gives. Waits for the name servers.
HostAnswer LookUpWithResolver(const std::string& name)
{
    HostAnswer found;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* answer = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &answer) != 0 || !answer)
        return found;
    if (answer->ai_canonname && *answer->ai_canonname)
        found.officialName = answer->ai_canonname;
    for (const addrinfo* a = answer; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addr) {
            found.address = ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
            break;
        }
    }
    freeaddrinfo(answer);
    return found;
}

} // namespace

struct CHostLookups::State {
    State(HostNameLookup function, std::size_t limit)
        : lookUp(function ? std::move(function) : LookUpWithResolver), maxRunning(limit)
    {
    }

    const HostNameLookup lookUp;
    const std::size_t maxRunning;
    std::mutex lock;
    // The lookups under way, by name, and their number.
    std::map<std::string, std::shared_ptr<PendingLookup>> underWay;
    std::size_t running = 0;
};

std::optional<std::uint32_t> AddressWithoutLookup(const std::string& host)
{
    if (host == "255.255.255.255")
        return kNoAddress;
    in_addr dotted{};
    if (inet_pton(AF_INET, host.c_str(), &dotted) == 1)
        return ntohl(dotted.s_addr);
    return std::nullopt;
}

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

CHostLookups::CHostLookups(HostNameLookup lookUp, std::size_t maxLookups)
    : m_pState(std::make_shared<State>(std::move(lookUp), maxLookups))
{
}

CHostLookups::~CHostLookups() = default;

std::size_t CHostLookups::Running() const
{
    std::lock_guard<std::mutex> lock(m_pState->lock);
    return m_pState->running;
}

std::optional<std::uint32_t> CHostLookups::Resolve(const std::string& host,
                                                   std::chrono::steady_clock::time_point deadline, int cancelFd)
{
    const std::optional<HostAnswer> answer = Answer(host, deadline, cancelFd);
    if (!answer)
        return std::nullopt;
    return answer->address;
}

std::optional<HostAnswer> CHostLookups::Answer(const std::string& host, std::chrono::steady_clock::time_point deadline,
                                               int cancelFd)
{
    if (const std::optional<std::uint32_t> address = AddressWithoutLookup(host))
        return HostAnswer(*address);

    std::shared_ptr<PendingLookup> pending;
    {
        std::lock_guard<std::mutex> lock(m_pState->lock);
        const auto found = m_pState->underWay.find(host);
        if (found != m_pState->underWay.end()) {
            pending = found->second;
        } else {
            if (m_pState->running >= m_pState->maxRunning) {
                errno = EBUSY;
                return std::nullopt;
            }
            pending = std::make_shared<PendingLookup>();
            if (!pending->answered.IsValid())
                return std::nullopt; // errno set by the wake-up
            // Started under the lock, so that the place and the name are
            // taken together; the thread takes the lock only when it ends.
            const bool started = StartUnjoinedThread(
                [state = m_pState, pending, host] {
                    HostAnswer answer = state->lookUp(host);
                    {
                        std::lock_guard<std::mutex> done(pending->lock);
                        pending->answer = std::move(answer);
                        pending->done = true;
                    }
                    {
                        std::lock_guard<std::mutex> ended(state->lock);
                        state->underWay.erase(host);
                        --state->running;
                    }
                    pending->answered.Signal();
                },
                kHostLookupThreadName);
            if (!started) {
                errno = EAGAIN;
                return std::nullopt;
            }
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
        if (left <= 0) {
            errno = ETIMEDOUT;
            return std::nullopt;
        }
        pollfd wait[2] = {{pending->answered.Fd(), POLLIN, 0}, {cancelFd, POLLIN, 0}};
        const int ready = ::poll(wait, cancelFd >= 0 ? 2 : 1, left > INT_MAX ? INT_MAX : static_cast<int>(left));
        if (ready < 0 && errno != EINTR)
            return std::nullopt;
        if (ready > 0 && !(wait[0].revents & POLLIN) && (wait[1].revents & POLLIN)) {
            errno = ECANCELED;
            return std::nullopt;
        }
    }
}

std::string ConnectFailureDetail(int error)
{
    return error == EBUSY ? std::string(" ") + kNameLookupsBusyText : std::string();
}

CHostLookups& ProgramHostLookups()
{
    // Never destroyed: lookups may be asked for while the program ends.
    static CHostLookups* const lookups = new CHostLookups();
    return *lookups;
}
