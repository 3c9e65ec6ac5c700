#pragma once
// Looking a host name up without waiting for the system's resolver, and
// without letting lookups pile up: the program's one way to look a name up.
// Connects (ConnectSocket), HTTP requests (which hand libcurl the address)
// and the host's own name (CLocalHostLookup) all ask CHostLookups, and every
// caller says how long it waits and what calls it off.
//
// getaddrinfo asks each name server in turn, waits seconds for each and
// tries again; nothing can interrupt it. A caller that must give up on time
// (a connect with its deadline, a worker asked to stop, the window closing)
// therefore lets the lookup run on a thread of its own and waits only for
// what it needs: the answer, its deadline, or its cancel descriptor. When it
// gives up first, the lookup runs on until the resolver answers and then
// ends by itself, and its answer is thrown away.
//
// CHostLookups owns the lookups under way and bounds them: at most a small
// number run at once (kMaxLookups in the program's own,
// ProgramHostLookups), a caller that asks for a name already being looked
// up waits for that lookup, and a caller that would start one more than the
// bound fails at once (errno EBUSY, kNameLookupsBusyText), so callers that
// give up again and again (a server whose name server never answers) cost
// at most the bound in threads and descriptors.
//
// These lookup threads are the one place where the program does not join a
// thread it started (StartUnjoinedThread): joining one would mean waiting
// for the resolver, which is what the caller must not do. That is safe
// because such a thread touches nothing but the shared state it holds
// (std::shared_ptr) and the resolver: not its caller, not a global, not an
// object that the program's end destroys. It may outlive its caller, the
// CHostLookups that started it, and even the end of the program, which
// simply ends it.
//
// Threads: any thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The host-order IPv4 address of a host that needs no lookup by name:
// "255.255.255.255" gives all ones and a dotted address is taken as it is.
// None for any other text.
std::optional<std::uint32_t> AddressWithoutLookup(const std::string& host);

// What a lookup of a name gives: the first IPv4 address of the answer (host
// order; all ones when it has none or the lookup failed) and the official
// name the answer gives (empty when none).
struct HostAnswer {
    HostAnswer() = default;
    // An answer with an address alone; not explicit, so that a lookup that
    // knows only addresses may return one.
    HostAnswer(std::uint32_t ipv4) : address(ipv4) {}
    std::uint32_t address = 0xFFFFFFFFu;
    std::string officialName;
};

// What looks a name up on a lookup thread, in place of the system's
// resolver; it must own everything it uses, since it may outlive its
// caller.
using HostNameLookup = std::function<HostAnswer(const std::string& name)>;

// Why a connect failed when the bound's lookups were all under way, for the
// message that reports it.
inline constexpr char kNameLookupsBusyText[] = "Too many host name lookups are under way. Please try again later.";

// What a failed connect's message adds for the errno of its failure: a blank
// and kNameLookupsBusyText when the bound's lookups all ran (EBUSY), else
// nothing.
std::string ConnectFailureDetail(int error);

class CHostLookups {
public:
    // The most lookups of the program that run at once.
    static constexpr std::size_t kMaxLookups = 16;

    // lookUp: how a name is looked up; none: the system's resolver, which
    // may wait on name servers for tens of seconds.
    explicit CHostLookups(HostNameLookup lookUp = nullptr, std::size_t maxLookups = kMaxLookups);
    // Never waits: lookups under way go on alone.
    ~CHostLookups();
    CHostLookups(const CHostLookups&) = delete;
    CHostLookups& operator=(const CHostLookups&) = delete;

    // What a lookup of host gives (the address all ones when the lookup
    // fails), but waiting for a lookup by name only until deadline, or until
    // cancelFd (unless -1) becomes readable: then none, with errno ETIMEDOUT
    // or ECANCELED, and the lookup goes on alone on its thread. A lookup of
    // the same name under way is waited for instead of starting another.
    // None, with errno EBUSY, when the bound's lookups all run and none is
    // for this name; with another errno when no thread can be started.
    // Addresses that need no lookup (AddressWithoutLookup) take no thread
    // and never fail; they have no official name.
    std::optional<HostAnswer> Answer(const std::string& host, std::chrono::steady_clock::time_point deadline,
                                     int cancelFd);
    // The address of Answer.
    std::optional<std::uint32_t> Resolve(const std::string& host, std::chrono::steady_clock::time_point deadline,
                                         int cancelFd);

    // Lookups under way now.
    std::size_t Running() const;

private:
    // What the lookups share with their threads.
    struct State;
    std::shared_ptr<State> m_pState;
};

// The program's lookups: kMaxLookups with the system's resolver.
CHostLookups& ProgramHostLookups();

// The name the lookups give their threads.
inline constexpr char kHostLookupThreadName[] = "name lookup";

// Runs body on a new thread, named CWorkerThread::SystemName(name), that
// nobody joins; for a lookup whose wait must be abandoned, and for nothing
// else. body must own everything it uses (see above). False when the system
// cannot create a thread.
bool StartUnjoinedThread(std::function<void()> body, const std::string& name);
