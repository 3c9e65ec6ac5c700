/*
 * Opens a non-blocking client socket and waits for its connect with poll, bounded by a deadline
 * and cut short by a cancel descriptor. SO_ERROR then gives the final result.
 */
#include "SocketConnect.h"

#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include "SocketWaits.h"

using namespace socket_waits;

void SendWithoutDelay(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

CUniqueFd OpenConnectedSocket(const CSockAddr& remote, int family, int type, Clock::time_point deadline, int cancelFd)
{
    // The socket is non-blocking, so connect returns at once with EINPROGRESS, and the wait below
    // can watch both the deadline and the cancel.
    CUniqueFd fd(::socket(family, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd)
        return fd;
    if (type == SOCK_STREAM)
        SendWithoutDelay(fd.Get());
    const sockaddr_in to = ToSockaddr(remote);
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
        return fd;
    // The connection is under way: wait for it until the deadline, or until
    // the caller cancels.
    if (errno != EINPROGRESS)
        return CUniqueFd(); // closes it, errno kept
    for (;;) {
        pollfd wait[2] = {{fd.Get(), POLLOUT, 0}, {cancelFd, POLLIN, 0}};
        // With cancelFd -1 only the first entry is polled. After EINTR, the time left is computed
        // afresh from the deadline.
        const int ready = ::poll(wait, cancelFd >= 0 ? 2 : 1, MillisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return CUniqueFd();
        if (ready == 0) {
            errno = ETIMEDOUT;
            return CUniqueFd();
        }
        // The cancel is checked before completion, so it wins when both are ready at once.
        if (cancelFd >= 0 && (wait[1].revents & POLLIN)) {
            errno = ECANCELED;
            return CUniqueFd();
        }
        if (wait[0].revents != 0)
            break;
    }
    // POLLOUT or an error event only says the attempt ended. SO_ERROR holds its result, such as
    // ECONNREFUSED.
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return CUniqueFd();
    if (error != 0) {
        errno = error;
        return CUniqueFd();
    }
    return fd;
}
