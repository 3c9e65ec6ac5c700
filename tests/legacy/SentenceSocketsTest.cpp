// Every TCP socket that carries sentences sends each one as soon as it is
// written, as a receiver does, instead of holding a small one back until
// the peer has acknowledged the one before (TCP_NODELAY): a client
// connection, the clients of a server connection, and the legacy view's
// client link and its server's clients. Forwarding and multiplexing
// destinations are connections of these kinds. The option is read back on
// the program's own end of each connection, found by its peer, a loopback
// socket of the test.
#include <arpa/inet.h>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include "ClientConnect.h"
#include "ConnectionOperations.h"
#include "LegacyLinkInbox.h"
#include "LegacyLinks.h"
#include "LoopbackSockets.h"
#include "WaitUntil.h"
#include "support/LoopbackConnections.h"
#include "support/RecordingOwner.h"

using loopback::Peer;

namespace {

// The descriptor of this process whose peer is the test's socket; -1 when
// there is none.
int ProgramEndOf(const Peer& peer)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        sockaddr_in other{};
        socklen_t length = sizeof other;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&other), &length) == 0 && other.sin_family == AF_INET &&
            ntohl(other.sin_addr.s_addr) == loopback::kLoopback && ntohs(other.sin_port) == peer.LocalPort())
            return fd;
    }
    return -1;
}

// Whether the socket sends small writes at once: TCP_NODELAY, read back.
bool SendsAtOnce(int fd)
{
    int on = 0;
    socklen_t length = sizeof on;
    return ::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &length) == 0 && on != 0;
}

// Sets a link of one kind up with a loopback peer and hands the peer to
// check while the link is open (a server's side may not have taken the
// peer yet).
using LinkWithPeer = std::function<void(const std::function<void(const Peer&)>& check)>;

} // namespace

TEST(SentenceSockets, EveryTcpSocketThatCarriesSentencesSendsAtOnce)
{
    const struct {
        const char* kind;
        LinkWithPeer link;
    } cases[] = {
        {"a client connection",
         [](const auto& check) {
             Peer listener = Peer::Listen();
             CConnection client("Chart");
             CConnSocket socket;
             client.m_nType = CONN_TCP_CLIENT;
             client.m_sServerIp = "127.0.0.1";
             client.m_sPort = loopback::PortText(listener.LocalPort());
             client.m_pSocket = &socket;
             ASSERT_TRUE(ConnectConnection(client, ConnectRequest::Toggle, -1).connected);
             check(listener.Accept());
             socket.Stop();
         }},
        {"a server connection's client",
         [](const auto& check) {
             const Peer port = Peer::Reserve();
             RecordingOwner owner;
             CConnection server("Hub");
             ASSERT_TRUE(StartTcpServer(server, owner, port.LocalPort()));
             check(Peer::Tcp(port.LocalPort()));
             server.StopServers();
         }},
        {"the legacy view's client link",
         [](const auto& check) {
             Peer listener = Peer::Listen();
             CLegacyLinkInbox inbox(nullptr);
             CLegacyLinks links(inbox);
             ASSERT_TRUE(links.TakeServerLink(
                 *loopback::ClientSocket("127.0.0.1", loopback::PortText(listener.LocalPort()), SOCK_STREAM)));
             check(listener.Accept());
         }},
        {"the legacy view's server's client",
         [](const auto& check) {
             const Peer port = Peer::Reserve();
             CLegacyLinkInbox inbox(nullptr);
             CLegacyLinks links(inbox);
             ASSERT_TRUE(links.FindFreeServerSocket() && links.StartListening(loopback::PortText(port.LocalPort())));
             check(Peer::Tcp(port.LocalPort()));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        c.link([](const Peer& peer) {
            ASSERT_TRUE(peer.IsOpen());
            int fd = -1;
            ASSERT_TRUE(WaitUntil([&] { return (fd = ProgramEndOf(peer)) >= 0; }))
                << "no socket of the program is connected to the peer";
            EXPECT_TRUE(SendsAtOnce(fd));
        });
    }
}
