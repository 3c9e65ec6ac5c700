#pragma once
// Which IPv4 address of this machine a server's status names.
//
// Servers listen on every IPv4 address of the machine (the any-address, see
// CNetSocket::CreateSocket); their status texts and the connection dialog
// name the one address at which other computers reach them: the first IPv4
// address that a lookup of the host name gives. Many Linux systems map the
// host name to a loopback address (127.0.1.1) in /etc/hosts; users still
// expect to be told the address that phones and other computers on their
// network use, so a loopback answer gives way to the first non-loopback IPv4
// interface that is up, when there is one.
//
// A lookup of the host name may wait on a name server for seconds, so no
// function here looks it up on its caller's thread: a CLocalHostLookup looks
// it up once, through the program's bounded lookups (HostLookup.h), on a
// thread of its own, and while it lives the answers come from what it found.
// Until then, and without one, what needs no lookup answers: the name as the
// system keeps it, and the machine's interfaces.
//
// Threads: any thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CHostLookups;

// One IPv4 address of a network interface, in host byte order.
struct LocalInterface {
    std::uint32_t m_nAddress = 0;
    bool m_bUp = false;
    bool m_bLoopback = false;
};

// True for 127.0.0.0/8.
bool IsLoopbackAddress(std::uint32_t address);

// The address a server's status names, given the host name's first IPv4
// address and the machine's interfaces in the system's order (all in host
// order).
std::uint32_t ChooseServerAddress(std::uint32_t hostNameAddress, const std::vector<LocalInterface>& interfaces);

// The IPv4 addresses of the machine's interfaces, in the system's order.
std::vector<LocalInterface> ListLocalInterfaces();

// The address a server's status names (host order): ChooseServerAddress
// over the host name's address that a CLocalHostLookup found and the
// interfaces; none when it found none. While no CLocalHostLookup has
// answered, the interfaces alone answer (as for a host name that names a
// loopback address).
std::optional<std::uint32_t> LocalServerAddress();

// The host name, replaced by the official name that a CLocalHostLookup
// found; none when the name cannot be read. While none has answered: the
// name as the system keeps it.
std::optional<std::string> LocalHostName();

// The local host's name (LocalHostName). False when the name cannot be
// read.
bool GetLocalHostName(std::string& name);

// The address a server's status names (LocalServerAddress), as
// "%u.%u.%u.%u". False when there is none.
bool GetLocalAddressText(std::string& text);

// What the host name's lookup gives: its official name (the name itself
// when the lookup gives none; none when it cannot be read) and its first
// IPv4 address (host order; none when it resolves to none).
struct LocalHostAnswer {
    std::optional<std::string> name;
    std::optional<std::uint32_t> address;
};
// Looks the host name up by lookups, waiting until deadline at most or
// until cancelFd (unless -1) becomes readable. None when the lookup gave
// no answer (out of time, called off, the bound's lookups all ran, or the
// lookup could not be made); a name that is not found, or has no IPv4
// address, is an answer without an address.
std::optional<LocalHostAnswer> LookUpLocalHost(CHostLookups& lookups, std::chrono::steady_clock::time_point deadline,
                                               int cancelFd);

// Looks the host name up once, on a thread of its own, for
// LocalServerAddress and LocalHostName, which answer from what it found
// while it lives (the last one made, when there are several). The thread is
// not joined (StartUnjoinedThread in HostLookup.h); it ends when the lookup
// answers, or at once when the object goes.
class CLocalHostLookup {
public:
    // Looks up by the program's lookups (LookUpLocalHost), waiting at most
    // kWaitMs for the answer.
    CLocalHostLookup();
    // Answers what lookUp gives, on the lookup's thread; lookUp must own
    // everything it uses.
    explicit CLocalHostLookup(std::function<LocalHostAnswer()> lookUp);
    // Never waits: a lookup under way is let go and its answer is thrown
    // away. What needs no lookup answers again.
    ~CLocalHostLookup();
    CLocalHostLookup(const CLocalHostLookup&) = delete;
    CLocalHostLookup& operator=(const CLocalHostLookup&) = delete;

    // The lookup has ended, or a later one answers in its place.
    bool IsDone() const;

    // The longest the program's lookup of the host name is waited for:
    // longer than the system's resolver takes with its usual time-outs.
    static constexpr int kWaitMs = 60000;

    // What the lookup found, shared with its thread.
    struct State;

private:
    // lookUp gets the descriptor that becomes readable when the object goes.
    void Start(std::function<std::optional<LocalHostAnswer>(int cancelFd)> lookUp);

    std::shared_ptr<State> m_pState;
};

// Fixes the address that LocalServerAddress gives (none restores the
// lookup). Lets a test know the address that status texts name.
void SetServerAddressOverride(std::optional<std::uint32_t> address);
