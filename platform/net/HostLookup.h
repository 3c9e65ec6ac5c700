#pragma once
// Looking a host name up without waiting for the system's resolver, and
// without letting lookups pile up: the program's one way to look a name up.
// Connects (CNetSocket::ConnectTo through ResolveHost), HTTP requests (which
// hand libcurl the addresses) and the host's own name (CLocalHostLookup) all
// ask CHostLookups, and every caller says how long it waits and what calls
// it off.
//
// What a lookup gives is typed (HostAnswer): the addresses, or why there are
// none: not found, no IPv4 address, too many lookups under way, no answer in
// time, called off, or failed. No address stands for a failure: all ones is
// the broadcast address and nothing else.
//
// What the machine answers itself needs no name server and is answered at
// once on the caller's thread, never waiting for the bound nor counting
// against it: a literal address and "localhost" with the names under it
// (the loopback address), which need no look at the hosts file, and a name
// that the hosts file lists with an IPv4 address (HostsFile.h, which reads
// the file again only when it has changed, or changed within a moment of
// its last read). A name that the hosts file lists with IPv6 addresses
// only is looked up for an IPv4 address, as the system's resolver does;
// when the lookup finds no address either, the file's IPv6 addresses are
// the answer.
//
// getaddrinfo asks each name server in turn, waits seconds for each and
// tries again; nothing can interrupt it. A caller that must give up on time
// (a connect with its deadline, a worker asked to stop, the window closing)
// therefore lets any other lookup run on a thread of its own and waits only
// for what it needs: the answer, its deadline, or its cancel descriptor.
// When it gives up first, the lookup runs on until the resolver answers and
// then ends by itself, and its answer is thrown away.
//
// CHostLookups owns the lookups under way and bounds them: at most a small
// number run at once (kMaxLookups in the program's own,
// ProgramHostLookups), a caller that asks for a name already being looked
// up waits for that lookup, and a caller that would start one more than the
// bound fails at once (Busy, kNameLookupsBusyText), so callers that give up
// again and again (a server whose name server never answers) cost at most
// the bound in threads and descriptors.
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
#include <vector>

// How a lookup ended.
enum class HostLookupOutcome {
    Found,         // at least one IPv4 address
    NotFound,      // no such name
    NoIPv4Address, // the name has no IPv4 address (maybe IPv6 ones)
    Busy,          // the bound's lookups all ran: none was started
    TimedOut,      // no answer before the caller's deadline, or the name servers gave up
    Cancelled,     // the caller's cancel descriptor became readable
    Failed,        // the lookup could not be made (no thread, the resolver failed)
};

// What a lookup of a name gives.
struct HostAnswer {
    HostLookupOutcome outcome = HostLookupOutcome::NotFound;
    // The IPv4 addresses of the answer in its order, in host order, each
    // once; not empty when Found, empty otherwise.
    std::vector<std::uint32_t> addresses;
    // The IPv6 addresses of the answer as text, for a caller that can use
    // them (HTTP).
    std::vector<std::string> ipv6Addresses;
    // The official name the answer gives; empty when none.
    std::string officialName;

    bool Found() const { return outcome == HostLookupOutcome::Found; }
    // The first IPv4 address (host order); Found only.
    std::uint32_t First() const { return addresses.front(); }

    // An answer of one IPv4 address (host order), or of an outcome without
    // an address.
    static HostAnswer Address(std::uint32_t ipv4);
    static HostAnswer Failure(HostLookupOutcome outcome);
};

// What a message adds for a lookup of host that found no address: a blank
// and the reason; nothing for Found and Cancelled (a caller that called its
// connect off is told nothing).
std::string HostLookupFailureDetail(HostLookupOutcome outcome, const std::string& host);

// Why a connect failed when the bound's lookups were all under way.
inline constexpr char kNameLookupsBusyText[] = "Too many host name lookups are under way. Please try again later.";

class CHostsFile;

// The wall clock a hosts file compares its last change with, read as each
// read of the file begins.
using HostsFileClock = std::function<std::chrono::system_clock::time_point()>;

// The answer that needs no name server: a literal IPv4 address (all ones
// for "255.255.255.255"), NoIPv4Address for a literal IPv6 one, NotFound
// for an empty name, and the loopback address for "localhost" and the names
// under it, none of which looks at the hosts file; then the IPv4 addresses
// that hostsFile lists. None when the name must be looked up, also when the
// hosts file lists it with IPv6 addresses only.
std::optional<HostAnswer> AnswerWithoutLookup(const std::string& host, CHostsFile& hostsFile);

// What looks a name up on a lookup thread, in place of the system's
// resolver; it must own everything it uses, since it may outlive its
// caller. Its answer is taken as it is (a Found answer needs an address).
using HostNameLookup = std::function<HostAnswer(const std::string& name)>;

class CHostLookups {
public:
    // The most lookups of the program that run at once.
    static constexpr std::size_t kMaxLookups = 16;
    // The hosts file the program's lookups read.
    static constexpr char kSystemHostsFile[] = "/etc/hosts";

    // lookUp: how a name is looked up; none: the system's resolver, which
    // may wait on name servers for tens of seconds. hostsFile: the hosts
    // file that answers first (AnswerWithoutLookup); "" for none.
    // hostsFileClock: the wall clock of the hosts file (none: the system's).
    explicit CHostLookups(HostNameLookup lookUp = nullptr, std::size_t maxLookups = kMaxLookups,
                          std::string hostsFile = kSystemHostsFile, HostsFileClock hostsFileClock = nullptr);
    // Never waits: lookups under way go on alone.
    ~CHostLookups();
    CHostLookups(const CHostLookups&) = delete;
    CHostLookups& operator=(const CHostLookups&) = delete;

    // What a lookup of host gives, waiting for a lookup by name only until
    // deadline (then TimedOut) or until cancelFd (unless -1) becomes
    // readable (then Cancelled); the lookup goes on alone on its thread. A
    // lookup of the same name under way is waited for instead of starting
    // another. Busy, at once, when the bound's lookups all run and none is
    // for this name; Failed when no thread can be started. What needs no
    // lookup (AnswerWithoutLookup) takes no thread and no place, and is
    // answered whatever the deadline.
    HostAnswer Answer(const std::string& host, std::chrono::steady_clock::time_point deadline, int cancelFd);

    // Lookups under way now.
    std::size_t Running() const;

    // Replaces how names are looked up from now on (none: the system's
    // resolver); lookups under way keep theirs. Lets a test make a name of
    // the program's lookups unknown or silent without a name server.
    void SetLookUp(HostNameLookup lookUp);

private:
    // What the lookups share with their threads.
    struct State;
    std::shared_ptr<State> m_pState;
};

// The program's lookups: kMaxLookups with the system's resolver and hosts
// file.
CHostLookups& ProgramHostLookups();

// The name the lookups give their threads.
inline constexpr char kHostLookupThreadName[] = "name lookup";

// Runs body on a new thread, named CWorkerThread::SystemName(name), that
// nobody joins; for a lookup whose wait must be abandoned, and for nothing
// else. body must own everything it uses (see above). False when the system
// cannot create a thread.
bool StartUnjoinedThread(std::function<void()> body, const std::string& name);
