#pragma once
// Holds a thread of the program inside a socket call, so that a test can
// bring about something else at exactly that point: the next accept4 on a
// chosen descriptor waits there until the test lets it go, and may then
// fail once with a chosen error instead of accepting. The next connect to
// a chosen port gets no answer until the test lets it go: its wait for the
// answer (the poll on its socket that follows a connect under way) neither
// sees an answer nor runs out meanwhile, but ends at once on anything else
// it waits for, such as the cancel of the connect.
//
// Including this header replaces the program's accept4, connect and poll
// (each then calls the system's): include it in one source file of a
// program only. Every call that no hold is set for passes straight
// through.
//
// Threads: holds are set, waited for and let go from the test's thread. A
// held call waits at most 30 s (CHoldPoint).

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include "HoldPoint.h"

namespace held_socket_calls {

inline CHoldPoint g_accept;
inline std::atomic<int> g_acceptFd{-1};
inline std::atomic<int> g_acceptError{0};
inline CHoldPoint g_connect;
inline std::atomic<int> g_connectPort{0};
// The socket of the held connect under way, on the thread that connects.
inline thread_local int t_connectFd = -1;

// The next accept4 on fd waits until ReleaseAccept; then it fails with
// error (errno) when error is not 0, else it accepts.
inline void HoldNextAccept(int fd, int error = 0)
{
    g_acceptError = error;
    g_accept.Hold();
    g_acceptFd = fd;
}
inline bool WaitUntilAcceptHeld(std::chrono::milliseconds timeout)
{
    return g_accept.WaitUntilReached(timeout);
}
inline void ReleaseAccept()
{
    g_accept.Release();
}

// The next connect to port (an IPv4 address) gets no answer until
// ReleaseConnect, or for at most 30 s; then it waits as it would have.
inline void HoldNextConnect(std::uint16_t port)
{
    g_connect.Hold();
    g_connectPort = port;
}
// Whether the held connect has begun waiting for its answer.
inline bool WaitUntilConnectHeld(std::chrono::milliseconds timeout)
{
    return g_connect.WaitUntilReached(timeout);
}
// Whether the held connect still waits for its answer.
inline bool IsConnectWaiting()
{
    return g_connect.IsWaiting();
}
inline void ReleaseConnect()
{
    g_connectPort = 0;
    g_connect.Release();
}

template <typename Call>
Call SystemCall(const char* name)
{
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

} // namespace held_socket_calls

extern "C" int accept4(int fd, sockaddr* address, socklen_t* length, int flags)
{
    using Accept = int (*)(int, sockaddr*, socklen_t*, int);
    static const Accept system = held_socket_calls::SystemCall<Accept>("accept4");
    int held = fd;
    if (fd >= 0 && held_socket_calls::g_acceptFd.compare_exchange_strong(held, -1)) {
        held_socket_calls::g_accept.Pass();
        if (const int error = held_socket_calls::g_acceptError.exchange(0)) {
            errno = error;
            return -1;
        }
    }
    return system(fd, address, length, flags);
}

extern "C" int connect(int fd, const sockaddr* address, socklen_t length)
{
    using Connect = int (*)(int, const sockaddr*, socklen_t);
    static const Connect system = held_socket_calls::SystemCall<Connect>("connect");
    if (address && address->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
        int held = ntohs(reinterpret_cast<const sockaddr_in*>(address)->sin_port);
        if (held != 0 && held_socket_calls::g_connectPort.compare_exchange_strong(held, 0)) {
            const int result = system(fd, address, length);
            if (result < 0 && errno == EINPROGRESS)
                held_socket_calls::t_connectFd = fd;
            return result;
        }
    }
    return system(fd, address, length);
}

extern "C" int poll(pollfd* fds, nfds_t count, int timeout)
{
    using Poll = int (*)(pollfd*, nfds_t, int);
    static const Poll system = held_socket_calls::SystemCall<Poll>("poll");
    if (held_socket_calls::t_connectFd >= 0 && count > 0 && fds[0].fd == held_socket_calls::t_connectFd) {
        held_socket_calls::t_connectFd = -1;
        // While held, only the rest of the wait is looked at.
        fds[0].revents = 0;
        int ready = 0;
        held_socket_calls::g_connect.PassUnless([&] {
            ready = system(fds + 1, count - 1, 0);
            return ready != 0;
        });
        if (ready != 0)
            return ready;
    }
    return system(fds, count, timeout);
}
