#pragma once
// Environment variables set or removed for one scope and put back as they
// were at its end; and a scope without the proxy variables that libcurl
// reads, for tests whose requests must reach their server directly whatever
// the machine that runs them sets.
//
// Threads: the test's thread, while no other thread of the test reads the
// environment.

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

class ScopedEnv {
public:
    // value none: the variable is removed for the scope.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name)
    {
        if (const char* before = std::getenv(name))
            m_before = before;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_before)
            setenv(m_name, m_before->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_before;
};

// No proxy for any request of the scope.
class ScopedNoProxy {
public:
    ScopedNoProxy()
    {
        static constexpr const char* kNames[] = {"http_proxy", "HTTP_PROXY",  "https_proxy",
                                                 "HTTPS_PROXY", "all_proxy",   "ALL_PROXY"};
        for (std::size_t i = 0; i < m_vars.size(); ++i)
            m_vars[i] = std::make_unique<ScopedEnv>(kNames[i], std::nullopt);
    }

private:
    std::array<std::unique_ptr<ScopedEnv>, 6> m_vars;
};
