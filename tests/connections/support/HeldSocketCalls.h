#pragma once
// Holds a thread of the program inside a socket call, so that a test can
// bring about something else at exactly that point: the next accept4 on a
// chosen descriptor, or the next shutdown of a thread that the test marked,
// waits there until the test lets it go; a held accept4 may then fail once
// with a chosen error instead of accepting.
//
// Including this header replaces the program's accept4 and shutdown (each
// then calls the system's): include it in one source file of a program
// only. Every call that no hold is set for passes straight through.
//
// Threads: holds are set, waited for and let go from the test's thread; a
// thread marks itself (HoldMyNextShutdown). A held call waits at most 30 s
// (CHoldPoint).

#include <atomic>
#include <cerrno>
#include <chrono>
#include <dlfcn.h>
#include <sys/socket.h>

#include "HoldPoint.h"

namespace held_socket_calls {

inline CHoldPoint g_accept;
inline std::atomic<int> g_acceptFd{-1};
inline std::atomic<int> g_acceptError{0};
inline CHoldPoint g_shutdown;
inline thread_local bool t_holdShutdown = false;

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

// The calling thread's next shutdown waits until ReleaseShutdown.
inline void HoldMyNextShutdown()
{
    g_shutdown.Hold();
    t_holdShutdown = true;
}
inline bool IsShutdownHeld()
{
    return g_shutdown.IsReached();
}
inline void ReleaseShutdown()
{
    g_shutdown.Release();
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

extern "C" int shutdown(int fd, int how) noexcept
{
    using Shutdown = int (*)(int, int);
    static const Shutdown system = held_socket_calls::SystemCall<Shutdown>("shutdown");
    if (held_socket_calls::t_holdShutdown) {
        held_socket_calls::t_holdShutdown = false;
        held_socket_calls::g_shutdown.Pass();
    }
    return system(fd, how);
}
