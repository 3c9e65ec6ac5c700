#pragma once
// For the hosts file's benchmarks (HostsFileBench.cpp and the program that
// asks one question in a process of its own, once/HostsFileOnce.cpp): a
// large hosts file, a listener on the loopback address, and a connect by
// name through lookups whose own lookup knows no name.

#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "net/HostLookup.h"
#include "net/NetSocket.h"

// The most of a hosts file that is read.
inline constexpr std::size_t kHostsFileBoundBytes = 16 * 1024 * 1024;
// The name asked for.
inline constexpr char kListedName[] = "gps.hosts.test";

// Writes a hosts file of exactly `bytes`: lines of an address and a name,
// and kListedName at the loopback address on the last line that the bound
// reads, which ends at the bound (or at the end of a smaller file).
inline void WriteLargeHostsFile(const std::string& path, std::size_t bytes)
{
    const std::string listed = std::string("127.0.0.1 ") + kListedName + "\n";
    const std::size_t listedEnd = std::min(bytes, kHostsFileBoundBytes);
    std::string text;
    text.reserve(bytes);
    unsigned i = 0;
    const auto line = [&i] {
        const std::string made = "10." + std::to_string((i >> 16) & 0xFF) + "." + std::to_string((i >> 8) & 0xFF) +
                                 "." + std::to_string(i & 0xFF) + " host" + std::to_string(i) + ".hosts.test\n";
        ++i;
        return made;
    };
    for (std::string next = line(); text.size() + next.size() + listed.size() + 2 <= listedEnd; next = line())
        text += next;
    const std::size_t gap = listedEnd - listed.size() - text.size();
    if (gap > 0)
        text += gap == 1 ? std::string("\n") : "#" + std::string(gap - 2, '-') + "\n";
    text += listed;
    while (text.size() < bytes) {
        const std::string next = line();
        text += next.substr(0, bytes - text.size());
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A listener on the loopback address; its port, 0 when none.
struct HostsBenchListener {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::uint16_t port = 0;

    HostsBenchListener()
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 16) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
            port = ntohs(a.sin_port);
    }
    ~HostsBenchListener()
    {
        if (fd >= 0)
            ::close(fd);
    }
    HostsBenchListener(const HostsBenchListener&) = delete;
    HostsBenchListener& operator=(const HostsBenchListener&) = delete;

    // Connects to host through lookups, and accepts and closes the client.
    bool ConnectFrom(const std::string& host, CHostLookups& lookups) const
    {
        CNetSocket socket;
        if (port == 0 || !socket.ConnectTo(host, std::to_string(port), AF_INET, SOCK_STREAM,
                                           CNetSocket::kConnectTimeoutMs, -1, nullptr, lookups))
            return false;
        const int client = ::accept(fd, nullptr, nullptr);
        if (client >= 0)
            ::close(client);
        return true;
    }
};

// The lookups' own lookup: it knows no name (no name server is asked).
inline HostAnswer NobodyKnows(const std::string&)
{
    return HostAnswer::Failure(HostLookupOutcome::NotFound);
}
