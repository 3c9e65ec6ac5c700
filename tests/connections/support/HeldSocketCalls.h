#pragma once
// Holds a thread of the program inside a socket call, so that a test can
// bring about something else at exactly that point: the next accept4 on a
// chosen descriptor waits there until the test lets it go, and may then
// fail once with a chosen error instead of accepting.
//
// Including this header replaces the program's accept4 (which then calls
// the system's): include it in one source file of a program only. Every
// call that no hold is set for passes straight through.
//
// Threads: holds are set, waited for and let go from the test's thread. A
// held call waits at most 30 s (CHoldPoint).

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
