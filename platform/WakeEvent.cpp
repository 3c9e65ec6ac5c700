#include "WakeEvent.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

WakeEvent::WakeEvent()
{
    Open();
}

WakeEvent::~WakeEvent()
{
    const int fd = m_nFd.load();
    if (fd >= 0)
        close(fd);
}

bool WakeEvent::Open()
{
    if (m_nFd.load() >= 0)
        return true;
    const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
        return false;
    int none = -1;
    // Another thread that opened it at the same moment keeps its own.
    if (!m_nFd.compare_exchange_strong(none, fd))
        close(fd);
    return true;
}

void WakeEvent::Signal()
{
    const int fd = m_nFd.load();
    if (fd < 0)
        return;
    const uint64_t one = 1;
    while (write(fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void WakeEvent::Reset()
{
    const int fd = m_nFd.load();
    if (fd < 0)
        return;
    uint64_t count = 0;
    while (read(fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

bool WakeEvent::IsSignalled() const
{
    const int fd = m_nFd.load();
    if (fd < 0)
        return false;
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0;
}
