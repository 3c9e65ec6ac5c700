#pragma once
// A program started by a test (socat, gpsd, ncat, the local HTTP server),
// ended (SIGTERM, then SIGKILL) and reaped by its own id when the object
// goes. Its input and output can be pipes to the test; its errors go to
// /dev/null so that its chatter stays out of the test report.

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The full path of a program found in PATH (gpsd lives in /usr/sbin);
    // empty when there is none.
    static std::string Find(const std::string& program);

    // Starts argv[0] (a path, or a name looked up as Find does) with the
    // arguments that follow. With pipes, Send writes to its input and
    // ReadLine and ReadUntil read its output; without, both stay as the
    // test's own.
    bool Start(const std::vector<std::string>& argv, bool pipes = true);
    bool IsRunning();
    bool Send(const std::string& text);
    // The next line of output (without its line end), waiting at most
    // timeoutMs; false when none came.
    bool ReadLine(std::string& line, int timeoutMs);
    // Reads output until done holds for all of it read so far, or timeout
    // has passed; returns all of it.
    std::string ReadUntil(const std::function<bool(const std::string&)>& done, std::chrono::milliseconds timeout);
    // Ends the program and waits for it (at most five seconds for SIGTERM).
    void Stop();

private:
    bool ReadSome(int timeoutMs);

    pid_t m_pid = -1;
    int m_toChild = -1;
    int m_fromChild = -1;
    std::string m_output;    // everything read so far
    std::size_t m_lineStart = 0; // where ReadLine goes on
};
