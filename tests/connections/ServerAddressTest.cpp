// Where TCP and UDP server connections listen, as outside the tests (their
// status names the machine's address, not a loopback address fixed for
// the tests): on every address, so a peer on 127.0.0.1 reaches them, and a
// port that another socket holds on 127.0.0.1 keeps them from starting, with
// a status text that says why.
#include <cerrno>
#include <string>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include "Connection.h"
#include "ConnectionOperations.h"
#include "LoopbackSockets.h"
#include "SystemError.h"
#include "support/LoopbackConnections.h"
#include "support/RecordingOwner.h"

using loopback::Peer;

namespace {

// "<kind><host>, @Address: <the address the status names>".
std::string Label(const char* kind)
{
    std::string host;
    std::string address;
    GetLocalHostName(host);
    GetLocalAddressText(address);
    return kind + host + ", @Address: " + address;
}

} // namespace

TEST(ServerAddress, AUdpServerAnswersAPeerOnTheLoopbackAddress)
{
    loopback::RealServerAddress realAddress;
    RecordingOwner owner;
    CConnection connection("Deck");
    connection.m_nType = CONN_UDP_SERVER;
    connection.m_bServerMode = true;
    connection.SetServerSocketOwner(&owner);
    const std::uint16_t port = loopback::OnFreePort(
        [&](std::uint16_t p) {
            connection.SetPortText(loopback::PortText(p));
            return connection.StartServer(true);
        },
        SOCK_DGRAM);
    ASSERT_NE(port, 0);
    EXPECT_EQ(connection.GetStatusText(),
              Label("UDP Simulation Server: ") + " is started on port " + loopback::PortText(port) + ".");

    Peer peer = Peer::Udp();
    ASSERT_TRUE(peer.SendTo(port, "abc"));
    EXPECT_EQ(peer.Receive(), "abc") << "the server hears the peer and answers it";
    const std::string gga = "$GPGGA,101530.00,5130.1234,N,00007.5678,W,1,08,0.9,35.0,M,47.0,M,,*4C\r\n";
    connection.SendToClients(gga);
    EXPECT_EQ(peer.Receive(), gga);
    connection.StopServers();
}

TEST(ServerAddress, APortHeldOnTheLoopbackAddressKeepsTheServerFromStartingAndSaysWhy)
{
    loopback::RealServerAddress realAddress;
    struct Case {
        ConnectionType type;
        int socketType;
        bool otherReuses; // the other socket asked for address reuse
        const char* kind;
    };
    const Case cases[] = {
        {CONN_TCP_SERVER, SOCK_STREAM, false, "TCP/IP Simulation Server: "},
        {CONN_TCP_SERVER, SOCK_STREAM, true, "TCP/IP Simulation Server: "},
        {CONN_UDP_SERVER, SOCK_DGRAM, false, "UDP Simulation Server: "},
        {CONN_UDP_SERVER, SOCK_DGRAM, true, "UDP Simulation Server: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "reuse " << c.otherReuses);
        // Another program's socket on 127.0.0.1 (a TCP one listens).
        Peer other = Peer::Holding(c.socketType, c.otherReuses);
        ASSERT_NE(other.LocalPort(), 0);
        const std::string port = loopback::PortText(other.LocalPort());

        CConnection connection("Boat");
        connection.m_nType = c.type;
        connection.m_bServerMode = true;
        connection.SetPortText(port);
        // As the connection's toggle starts it.
        const ConnectionOutcome outcome = ConnectConnection(connection, ConnectRequest::Toggle, -1);
        EXPECT_FALSE(outcome.connected);
        EXPECT_FALSE(connection.m_bConnected);
        EXPECT_FALSE(connection.m_bServerStarted);
        EXPECT_FALSE(connection.m_oServerListener.IsOpen());
        for (const CConnSocket& s : connection.m_aServerSockets)
            EXPECT_FALSE(s.IsOpen());
        const std::string failed =
            Label(c.kind) + " could not be started on port " + port + ": " + SystemErrorText(EADDRINUSE) + ".";
        EXPECT_EQ(connection.GetStatusText(), failed);
        EXPECT_EQ(outcome.history, failed) << "the activity history says why";
        EXPECT_EQ(outcome.error, "") << "no error box, as for any failed server start";
    }
}
