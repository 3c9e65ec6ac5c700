#include "WakeEvent.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

WakeEvent::WakeEvent() : m_nFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeEvent::~WakeEvent()
{
    if (m_nFd >= 0)
        close(m_nFd);
}

void WakeEvent::Signal()
{
    const uint64_t one = 1;
    while (write(m_nFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void WakeEvent::Reset()
{
    uint64_t count = 0;
    while (read(m_nFd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

bool WakeEvent::IsSignalled() const
{
    pollfd entry{m_nFd, POLLIN, 0};
    return poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0;
}
