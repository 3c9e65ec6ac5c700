#include "HostLookup.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>

#include "LocalAddress.h"
#include "WakeEvent.h"
#include "WorkerThread.h"

namespace {

constexpr std::uint32_t kNoAddress = 0xFFFFFFFFu;

// What a caller and its lookup thread share; whichever lets go last frees
// it. The thread writes the answer and signals; the caller reads it.
struct PendingLookup {
    std::mutex lock;
    bool done = false;
    std::uint32_t address = kNoAddress;
    WakeEvent answered;
};

} // namespace

std::optional<std::uint32_t> AddressWithoutLookup(const char* host)
{
    if (!host) {
        const std::optional<std::uint32_t> local = LocalServerAddress();
        return local ? *local : kNoAddress;
    }
    if (std::strcmp(host, "255.255.255.255") == 0)
        return kNoAddress;
    in_addr dotted{};
    if (inet_pton(AF_INET, host, &dotted) == 1)
        return ntohl(dotted.s_addr);
    return std::nullopt;
}

std::uint32_t LookUpHostAddress(const std::string& name)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* answer = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &answer) != 0 || !answer)
        return kNoAddress;
    std::uint32_t address = kNoAddress;
    for (const addrinfo* a = answer; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addr) {
            address = ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
            break;
        }
    }
    freeaddrinfo(answer);
    return address;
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

std::optional<std::uint32_t> ResolveHostUntil(const std::string& host, std::chrono::steady_clock::time_point deadline,
                                              int cancelFd, HostNameLookup lookUp)
{
    if (const std::optional<std::uint32_t> address = AddressWithoutLookup(host.c_str()))
        return address;

    const auto pending = std::make_shared<PendingLookup>();
    if (!pending->answered.IsValid())
        return std::nullopt; // errno set by the wake-up
    const bool started = StartUnjoinedThread(
        [pending, host, lookUp = std::move(lookUp)] {
            const std::uint32_t address = lookUp(host);
            {
                std::lock_guard<std::mutex> lock(pending->lock);
                pending->address = address;
                pending->done = true;
            }
            pending->answered.Signal();
        },
        kHostLookupThreadName);
    if (!started) {
        errno = EAGAIN;
        return std::nullopt;
    }

    for (;;) {
        {
            std::lock_guard<std::mutex> lock(pending->lock);
            if (pending->done)
                return pending->address;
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
