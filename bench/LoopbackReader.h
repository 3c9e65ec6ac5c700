#pragma once
// For benchmarks that send on a real connection: loopback ports and
// clients, a TCP listener on the loopback address whose one client is read,
// and thrown away, until the listener goes, and a TCP client connection
// joined to it.

#include <arpa/inet.h>
#include <atomic>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <string>
#include <vector>

#include "ClientConnect.h"
#include "Connection.h"

// A TCP socket listening on a free port of the loopback address (port),
// with room for `backlog` clients that wait to be accepted.
inline int ListenOnLoopback(std::uint16_t& port, int backlog = 4)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, backlog);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    port = ntohs(a.sin_port);
    return fd;
}

// A port on the loopback address that was free a moment ago.
inline std::uint16_t FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(fd);
    return ntohs(a.sin_port);
}

// A TCP client connected to the loopback port (with the receive buffer
// size, when not 0, set before the connect); -1 when refused.
inline int ConnectLoopbackClient(std::uint16_t port, int receiveBuffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class CLoopbackReader {
public:
    CLoopbackReader()
    {
        m_listen = ListenOnLoopback(m_port, 1);
        m_thread = std::thread([this] { Run(); });
    }
    ~CLoopbackReader()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    int Port() const { return m_port; }
    std::uint64_t Received() const { return m_received; }

private:
    void Run()
    {
        int client = -1;
        std::vector<char> buffer(1 << 16);
        while (!m_stop) {
            pollfd p{client >= 0 ? client : m_listen, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            if (client < 0) {
                client = ::accept(m_listen, nullptr, nullptr);
                continue;
            }
            const ssize_t n = ::recv(client, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                break;
            m_received += static_cast<std::uint64_t>(n);
        }
        if (client >= 0)
            ::close(client);
    }

    int m_listen = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_received{0};
    std::thread m_thread;
};

// Makes the connection a TCP client, connected through the socket to the
// reader, with all six sentence kinds selected; false when the connect
// fails.
inline bool ConnectToReader(CConnection& connection, CConnSocket& socket, const CLoopbackReader& reader)
{
    connection.m_nType = CONN_TCP_CLIENT;
    if (!loopback::ConnectClient(socket, "127.0.0.1", std::to_string(reader.Port()), SOCK_STREAM))
        return false;
    connection.m_pSocket = &socket;
    connection.m_bConnected = true;
    SentenceSelection& s = connection.m_oSentences;
    s.m_bRmc = s.m_bVtg = s.m_bZda = s.m_bGga = s.m_bGll = s.m_bHdt = true;
    return true;
}
