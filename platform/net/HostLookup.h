#pragma once
// Looking a host name up without waiting for the system's resolver.
//
// getaddrinfo asks each name server in turn, waits seconds for each and
// tries again; nothing can interrupt it. A caller that must give up on time
// (a connect with its deadline, a worker asked to stop, the window closing)
// therefore lets the lookup run on a thread of its own and waits only for
// what it needs: the answer, its deadline, or its cancel descriptor. When it
// gives up first, the lookup runs on until the resolver answers and then
// ends by itself, and its answer is thrown away.
//
// These lookup threads are the one place where the program does not join a
// thread it started (StartUnjoinedThread): joining one would mean waiting
// for the resolver, which is what the caller must not do. That is safe
// because such a thread touches nothing but the shared state it holds
// (std::shared_ptr) and the resolver: not its caller, not a global, not an
// object that the program's end destroys. It may outlive its caller, and
// even the end of the program, which simply ends it.
//
// Threads: any thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The host-order IPv4 address of a host that needs no lookup by name, as
// ResolveHost (NetSocket.h) gives it: null names the local host (the address
// a server's status names, LocalAddress.h), "255.255.255.255" gives all ones
// and a dotted address is taken as it is. None for any other text.
std::optional<std::uint32_t> AddressWithoutLookup(const char* host);

// Looks a name up: the first IPv4 address of the system resolver's answer,
// in host order; all ones when the lookup fails. Waits for the resolver.
std::uint32_t LookUpHostAddress(const std::string& name);

// What looks a name up on a lookup thread; it must own everything it uses,
// since it may outlive its caller.
using HostNameLookup = std::function<std::uint32_t(const std::string& name)>;

// The address of host as ResolveHost gives it (all ones when the lookup
// fails), but waiting for a lookup by name only until deadline, or until
// cancelFd (unless -1) becomes readable: then none, with errno ETIMEDOUT or
// ECANCELED, and the lookup goes on alone on its thread. Addresses that need
// no lookup (AddressWithoutLookup) take no thread. None, with errno set,
// when no thread can be started.
std::optional<std::uint32_t> ResolveHostUntil(const std::string& host, std::chrono::steady_clock::time_point deadline,
                                              int cancelFd, HostNameLookup lookUp = LookUpHostAddress);

// The name ResolveHostUntil gives its lookup threads.
inline constexpr char kHostLookupThreadName[] = "name lookup";

// Runs body on a new thread, named CWorkerThread::SystemName(name), that
// nobody joins; for a lookup whose wait must be abandoned, and for nothing
// else. body must own everything it uses (see above). False when the system
// cannot create a thread.
bool StartUnjoinedThread(std::function<void()> body, const std::string& name);
