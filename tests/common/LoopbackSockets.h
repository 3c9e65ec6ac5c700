#pragma once
// Plain POSIX peers for socket tests, talking on 127.0.0.1 only: a TCP
// client, a UDP peer, ports for code under test, and an environment that
// makes the servers of the test program name the loopback address in their
// status texts (they listen on every address; the peers reach them at
// 127.0.0.1).
//
// A port found free and released is free only until someone else binds it:
// any process's connect may take it as its own local port. So a port for
// code under test to bind is held by a socket of the test for as long as it
// is needed (Peer::Reserve): the program's listeners set SO_REUSEADDR and
// listen on it all the same, and nobody else can take it. The program's UDP
// servers share no port, so a UDP port for one of them is released just
// before it binds, and another is tried when that bind fails (OnFreePort).
// A test that needs a port nobody answers on holds one with
// Peer::RefusingPort.

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "net/LocalAddress.h"

namespace loopback {

constexpr std::uint32_t kLoopback = 0x7F000001u;

inline sockaddr_in Address(std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(kLoopback);
    return a;
}

// A port that was free a moment ago (bound to 0, read back, released).
inline std::uint16_t FreePort(int type = SOCK_STREAM)
{
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in a = Address(0);
    socklen_t length = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(fd);
    return ntohs(a.sin_port);
}

inline std::string PortText(std::uint16_t port)
{
    return std::to_string(port);
}

// One socket, closed with the object.
class Peer {
public:
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    ~Peer() { Close(); }

    // A TCP client connected to 127.0.0.1:port; IsOpen() false when refused.
    // A receive buffer size other than 0 is set before the connect, so a
    // client that does not read stops taking data soon.
    static Peer Tcp(std::uint16_t port, int receiveBuffer = 0)
    {
        Peer p(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (receiveBuffer > 0)
            ::setsockopt(p.m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        const sockaddr_in to = Address(port);
        if (::connect(p.m_fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0)
            p.Close();
        return p;
    }
    // A UDP socket bound to 127.0.0.1 on the given port (with SO_REUSEADDR,
    // so a port held by Reserve(SOCK_DGRAM) will do), or on an ephemeral
    // one; IsOpen() false when the port cannot be bound.
    static Peer Udp(std::uint16_t port = 0)
    {
        Peer p(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        const int on = 1;
        const sockaddr_in at = Address(port);
        // The option only for a port held by Reserve: two datagram sockets
        // that both set it may be given the same ephemeral port.
        if ((port != 0 && ::setsockopt(p.m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) ||
            ::bind(p.m_fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0)
            p.Close();
        return p;
    }
    // A TCP socket bound to 127.0.0.1 on an ephemeral port that does not
    // listen: a connect to its port is refused, and nothing else can bind
    // the port while it is held.
    static Peer RefusingPort()
    {
        Peer p(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const sockaddr_in at = Address(0);
        ::bind(p.m_fd, reinterpret_cast<const sockaddr*>(&at), sizeof at);
        return p;
    }
    // A port held for code under test or a peer while the object lives: a
    // socket bound to an ephemeral port with SO_REUSEADDR. No connect takes
    // the port as its local port and no bind without SO_REUSEADDR gets it,
    // while a socket that sets the option can bind it too: every listener of
    // the program, gpsd's UDP source, Udp(port). A TCP port is held on every
    // address, where the program's servers listen, by a socket that does not
    // listen: a connect to it is refused until someone does. A UDP port is
    // held on 127.0.0.1 by a socket connected to itself, which takes no
    // datagram from anyone else: a datagram sent there while nobody else has
    // bound the port comes back as "port unreachable". LocalPort() is 0 when
    // no port could be bound.
    static Peer Reserve(int type = SOCK_STREAM)
    {
        Peer p(::socket(AF_INET, type | SOCK_CLOEXEC, 0));
        const int on = 1;
        sockaddr_in at = Address(0);
        if (type == SOCK_STREAM)
            at.sin_addr.s_addr = htonl(INADDR_ANY);
        socklen_t length = sizeof at;
        // A datagram socket takes the option only once it is bound: two that
        // both set it first may be given the same ephemeral port, and two
        // tests would share it. Later binds see the option all the same.
        const bool datagram = type == SOCK_DGRAM;
        if ((!datagram && ::setsockopt(p.m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) ||
            ::bind(p.m_fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 ||
            (datagram && ::setsockopt(p.m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) ||
            ::getsockname(p.m_fd, reinterpret_cast<sockaddr*>(&at), &length) != 0 ||
            (type == SOCK_DGRAM && ::connect(p.m_fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0))
            p.Close();
        return p;
    }
    // A TCP socket listening on 127.0.0.1 on an ephemeral port. With a
    // backlog of 0 the system completes one connection that is not accepted
    // and leaves further ones waiting for an answer.
    static Peer Listen(int backlog = 16)
    {
        Peer p(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const sockaddr_in at = Address(0);
        ::bind(p.m_fd, reinterpret_cast<const sockaddr*>(&at), sizeof at);
        ::listen(p.m_fd, backlog);
        return p;
    }
    // Another program's hold on a port of 127.0.0.1: a socket of the type
    // (stream or datagram) bound to an ephemeral port, with address reuse
    // when asked; a stream socket listens.
    static Peer Holding(int type, bool reuseAddress)
    {
        Peer p(::socket(AF_INET, type | SOCK_CLOEXEC, 0));
        const int on = 1;
        const sockaddr_in at = Address(0);
        // The option after the bind, as in Reserve: what it changes is
        // whether a later bind may share the port.
        ::bind(p.m_fd, reinterpret_cast<const sockaddr*>(&at), sizeof at);
        if (reuseAddress)
            ::setsockopt(p.m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (type == SOCK_STREAM)
            ::listen(p.m_fd, 4);
        return p;
    }
    // The next client of a listening peer; IsOpen() false when none came.
    Peer Accept(int timeoutMs = 2000)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return Peer(-1);
        return Peer(::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC));
    }
    Peer(Peer&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Peer& operator=(Peer&& other) noexcept
    {
        if (this != &other) {
            Close();
            m_fd = other.m_fd;
            other.m_fd = -1;
        }
        return *this;
    }

    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    std::uint16_t LocalPort() const
    {
        sockaddr_in a{};
        socklen_t length = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &length);
        return ntohs(a.sin_port);
    }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    bool Send(const std::string& text)
    {
        std::size_t sent = 0;
        while (sent < text.size()) {
            const ssize_t n = ::send(m_fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }
    bool SendTo(std::uint16_t port, const std::string& text)
    {
        const sockaddr_in to = Address(port);
        return ::sendto(m_fd, text.data(), text.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
               static_cast<ssize_t>(text.size());
    }

    // Whatever arrives within the time-out, in one receive; empty when
    // nothing came. closed is set when the peer closed the stream.
    std::string Receive(int timeoutMs = 2000, bool* closed = nullptr)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (closed)
            *closed = false;
        if (::poll(&p, 1, timeoutMs) <= 0)
            return {};
        std::string data(70000, '\0');
        const ssize_t n = ::recv(m_fd, data.data(), data.size(), 0);
        if (n <= 0) {
            if (closed)
                *closed = true;
            return {};
        }
        data.resize(static_cast<std::size_t>(n));
        return data;
    }
    // Receives until the text holds expected bytes or the time-out passes.
    std::string ReceiveBytes(std::size_t expected, int timeoutMs = 5000)
    {
        std::string all;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (all.size() < expected && std::chrono::steady_clock::now() < end) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            bool closed = false;
            all += Receive(static_cast<int>(left.count()) + 1, &closed);
            if (closed)
                break;
        }
        return all;
    }

private:
    explicit Peer(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

// Calls open(port) with a port for code under test to bind until open
// returns true, and returns the port open succeeded with, 0 when it never
// did. A TCP port is held by the test while open runs (Peer::Reserve), so
// one call settles it; a UDP port was free a moment ago, and open is called
// again with another one when it fails (five times at most).
template <typename Open>
std::uint16_t OnFreePort(Open&& open, int type = SOCK_STREAM)
{
    if (type == SOCK_STREAM) {
        const Peer held = Peer::Reserve();
        const std::uint16_t port = held.LocalPort();
        return port != 0 && open(port) ? port : 0;
    }
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::uint16_t port = FreePort(type);
        if (open(port))
            return port;
    }
    return 0;
}

// A port of 127.0.0.1 that leaves every new connection unanswered, as an
// unreachable host does: a listener whose backlog of 0 one waiting client
// fills, so the system drops the requests of every further one.
struct SilentPort {
    Peer listener = Peer::Listen(0);
    Peer waiting = Peer::Tcp(listener.LocalPort());

    bool IsOpen() const { return listener.IsOpen() && waiting.IsOpen(); }
    std::uint16_t Port() const { return listener.LocalPort(); }
};

// Every server of the test program names 127.0.0.1 as its address.
class LoopbackServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override { SetServerAddressOverride(kLoopback); }
    void TearDown() override { SetServerAddressOverride(std::nullopt); }
};

inline ::testing::Environment* const kLoopbackEnvironment =
    ::testing::AddGlobalTestEnvironment(new LoopbackServerEnvironment);

// While it lives, servers name the address they name outside the tests
// (the host name's lookup), not the loopback address fixed above.
struct RealServerAddress {
    RealServerAddress() { SetServerAddressOverride(std::nullopt); }
    ~RealServerAddress() { SetServerAddressOverride(kLoopback); }
    RealServerAddress(const RealServerAddress&) = delete;
    RealServerAddress& operator=(const RealServerAddress&) = delete;
};

} // namespace loopback
