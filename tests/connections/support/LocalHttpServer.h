#pragma once
// Test servers on 127.0.0.1 with ephemeral ports.
//
// LocalHttpServer runs http_test_server.py (beside this file) as a child
// process for the lifetime of the object and reads back, from its log
// folder, every request it received exactly as it arrived. SilentServer
// listens but never accepts or answers. Both, and ClosedPort, make requests
// to 127.0.0.1 go there directly, whatever proxy the environment names
// (no_proxy).

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "TempDir.h"

struct ReceivedRequest {
    std::string requestLine; // without its CR LF
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name (any case); empty when there is none.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
};

class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    bool IsRunning() const { return m_port > 0; }
    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by path.
    std::string Url(const std::string& path = std::string()) const;

    // Every request received so far, in the order of arrival.
    std::vector<ReceivedRequest> Requests() const;

private:
    TempDir m_logDir;
    ChildProcess m_server;
    int m_port = 0;
};

class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int Port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

// The user agent the HTTP client sends.
inline constexpr const char* kAgent = "Mozilla/4.0 (compatible; )";

// size letters cycling through "A" to "Z", as a body to send.
inline std::string Pattern(std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i < size; ++i)
        text += static_cast<char>('A' + i % 26);
    return text;
}

inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A port on 127.0.0.1 that nothing listens on: bound, not listening, and
// held for as long as the test program runs, so that no one else takes it.
int ClosedPort();
