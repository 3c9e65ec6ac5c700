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
// A lookup of the host name may wait on a name server for seconds. A program
// whose GUI thread must not wait looks it up once, on a thread of its own,
// while a CLocalHostLookup lives; the answers then come from what it found.
//
// Threads: any thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
// over the host name's lookup and the interfaces; none when the host name
// cannot be read or resolved to an IPv4 address. While a CLocalHostLookup
// has not found the host name's address yet, the interfaces alone answer
// (as for a host name that names a loopback address).
std::optional<std::uint32_t> LocalServerAddress();

// The host name, replaced by the official name that a lookup of it returns
// when the lookup succeeds; none when the name cannot be read. While a
// CLocalHostLookup has not looked it up yet: the name as the system keeps
// it.
std::optional<std::string> LocalHostName();

// What the host name's lookup gives: its official name (the name itself
// when the lookup gives none; none when it cannot be read) and its first
// IPv4 address (host order; none when it resolves to none).
struct LocalHostAnswer {
    std::optional<std::string> name;
    std::optional<std::uint32_t> address;
};
// Looks the host name up; may wait on a name server.
LocalHostAnswer LookUpLocalHost();

// Looks the host name up once, on a thread of its own, for
// LocalServerAddress and LocalHostName, which answer from what it found
// while it lives (the last one made, when there are several). The thread is
// not joined (StartUnjoinedThread in HostLookup.h): lookUp must own
// everything it uses.
class CLocalHostLookup {
public:
    explicit CLocalHostLookup(std::function<LocalHostAnswer()> lookUp = LookUpLocalHost);
    // Never waits: a lookup under way goes on alone and its answer is
    // thrown away. The answers come from lookups on the caller's thread
    // again.
    ~CLocalHostLookup();
    CLocalHostLookup(const CLocalHostLookup&) = delete;
    CLocalHostLookup& operator=(const CLocalHostLookup&) = delete;

    // The lookup has ended, or a later one answers in its place.
    bool IsDone() const;

    // What the lookup found, shared with its thread.
    struct State;

private:
    std::shared_ptr<State> m_pState;
};

// Fixes the address that LocalServerAddress gives (none restores the
// lookup). Lets a test know the address that status texts name.
void SetServerAddressOverride(std::optional<std::uint32_t> address);
