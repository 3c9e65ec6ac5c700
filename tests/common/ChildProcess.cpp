#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

std::string ChildProcess::Find(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0 ? program : std::string();
    std::istringstream dirs(std::getenv("PATH") ? std::getenv("PATH") : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty())
            continue;
        const std::string candidate = dir + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

bool ChildProcess::Start(const std::vector<std::string>& argv, bool pipes)
{
    Stop();
    if (argv.empty())
        return false;
    const std::string program = Find(argv[0]);
    if (program.empty())
        return false;
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    if (pipes && (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)) {
        for (int fd : {input[0], input[1]})
            if (fd >= 0)
                close(fd);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipes) {
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args[0] = const_cast<char*>(program.c_str());
    args.push_back(nullptr);
    const int spawned = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (pipes) {
        close(input[0]);
        close(output[1]);
    }
    if (spawned != 0) {
        m_pid = -1;
        if (pipes) {
            close(input[1]);
            close(output[0]);
        }
        return false;
    }
    m_toChild = input[1];
    m_fromChild = output[0];
    m_output.clear();
    m_lineStart = 0;
    return true;
}

bool ChildProcess::IsRunning()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return false;
    }
    return true;
}

bool ChildProcess::Send(const std::string& text)
{
    if (m_toChild < 0)
        return false;
    std::signal(SIGPIPE, SIG_IGN);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(m_toChild, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ChildProcess::ReadSome(int timeoutMs)
{
    if (m_fromChild < 0)
        return false;
    pollfd p{m_fromChild, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return false;
    char buffer[4096];
    const ssize_t n = read(m_fromChild, buffer, sizeof buffer);
    if (n <= 0) {
        // The end of its output: nothing more will come.
        close(m_fromChild);
        m_fromChild = -1;
        return false;
    }
    m_output.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool ChildProcess::ReadLine(std::string& line, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const std::size_t newline = m_output.find('\n', m_lineStart);
        if (newline != std::string::npos) {
            line = m_output.substr(m_lineStart, newline - m_lineStart);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            m_lineStart = newline + 1;
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !ReadSome(static_cast<int>(left)))
            return false;
    }
}

std::string ChildProcess::ReadUntil(const std::function<bool(const std::string&)>& done,
                                    std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done(m_output)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        if (!ReadSome(static_cast<int>(left)) && m_fromChild < 0)
            break;
    }
    return m_output;
}

void ChildProcess::Stop()
{
    if (m_toChild >= 0)
        close(m_toChild);
    m_toChild = -1;
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_pid = -1;
    }
    if (m_fromChild >= 0)
        close(m_fromChild);
    m_fromChild = -1;
}
