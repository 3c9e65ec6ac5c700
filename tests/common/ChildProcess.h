#pragma once
// A program started by a test, with a pipe to its input and one from its
// output (its errors go to /dev/null). Ended (SIGTERM, then SIGKILL) and
// reaped by its own id when the object goes.

#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The full path of a program found in PATH, /usr/sbin or /sbin; empty
    // when there is none.
    static std::string Find(const std::string& program);

    bool Start(const std::vector<std::string>& argv);
    bool IsRunning();
    bool Send(const std::string& text);
    // The next line of output (without its line end), waiting at most
    // timeoutMs; false when none came.
    bool ReadLine(std::string& line, int timeoutMs);
    void Stop();

private:
    pid_t m_pid = -1;
    int m_toChild = -1;
    int m_fromChild = -1;
    std::string m_pending;
};
