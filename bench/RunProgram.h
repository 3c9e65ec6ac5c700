#pragma once
// Running a program in a process of its own, for benchmarks that measure
// something in a fresh process (its memory as a user's first use has it) or
// beside another program.

#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs `program args...` in a new process and gives what it wrote to its
// standard output, and its exit status (-1 when it did not exit).
inline std::string RunProgram(const std::vector<std::string>& command, int& status)
{
    status = -1;
    int out[2];
    if (::pipe(out) != 0)
        return {};
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int waited = 0;
    if (pid > 0 && ::waitpid(pid, &waited, 0) == pid && WIFEXITED(waited))
        status = WEXITSTATUS(waited);
    return text;
}
