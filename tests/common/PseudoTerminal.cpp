#include "PseudoTerminal.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal(Mode mode)
{
    char name[256] = {};
    if (openpty(&m_far, &m_near, name, nullptr, nullptr) != 0) {
        m_far = m_near = -1;
        return;
    }
    m_nearPath = name;
    if (mode == Mode::Raw) {
        termios raw{};
        tcgetattr(m_far, &raw);
        cfmakeraw(&raw);
        tcsetattr(m_far, TCSANOW, &raw);
    }
}

PseudoTerminal::~PseudoTerminal()
{
    CloseNear();
    CloseFar();
}

bool PseudoTerminal::LinkAs(const std::string& link) const
{
    std::error_code error;
    std::filesystem::create_symlink(m_nearPath, link, error);
    return !error;
}

void PseudoTerminal::CloseNear()
{
    if (m_near >= 0)
        close(m_near);
    m_near = -1;
}

void PseudoTerminal::CloseFar()
{
    if (m_far >= 0)
        close(m_far);
    m_far = -1;
}

bool PseudoTerminal::Write(const std::string& text)
{
    // Written without blocking, so that a line nobody reads ends the write
    // instead of holding the test.
    const int flags = fcntl(m_far, F_GETFL);
    if (flags < 0 || fcntl(m_far, F_SETFL, flags | O_NONBLOCK) != 0)
        return false;
    std::size_t done = 0;
    bool stuck = false;
    while (done < text.size() && !stuck) {
        const ssize_t count = write(m_far, text.data() + done, text.size() - done);
        if (count > 0) {
            done += static_cast<std::size_t>(count);
        } else if (count < 0 && errno == EAGAIN) {
            pollfd entry{m_far, POLLOUT, 0};
            stuck = poll(&entry, 1, 10000) == 0;
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    fcntl(m_far, F_SETFL, flags);
    return done == text.size();
}

std::string PseudoTerminal::Read(std::size_t count, std::chrono::milliseconds timeout)
{
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (text.size() < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        pollfd entry{m_far, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(std::min<long long>(left, 50))) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = read(m_far, buffer, std::min(sizeof buffer, count - text.size()));
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

std::string PseudoTerminal::ReadNow()
{
    std::string text;
    for (;;) {
        pollfd entry{m_far, POLLIN, 0};
        if (poll(&entry, 1, 0) <= 0)
            break;
        char buffer[4096];
        const ssize_t got = read(m_far, buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

bool PseudoTerminal::HasInput(std::chrono::milliseconds wait)
{
    pollfd entry{m_far, POLLIN, 0};
    return poll(&entry, 1, static_cast<int>(wait.count())) > 0;
}
