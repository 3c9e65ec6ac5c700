// gpsd as a real NMEA client: it reads sentences from a TCP server
// connection (at the loopback address and at the machine's own) and from a
// UDP client connection, and its reports (read with ncat) must give back
// the position that was sent.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ClientConnect.h"
#include "Connection.h"
#include "LoopbackSockets.h"
#include "NmeaText.h"
#include "RealPeers.h"
#include "support/GpsdWatch.h"
#include "support/LoopbackConnections.h"
#include "support/RecordingOwner.h"

using namespace std::chrono_literals;

namespace {

// 51 deg 30.1234 min N, 0 deg 7.5678 min W.
constexpr double kLatitude = 51.0 + 30.1234 / 60.0;
constexpr double kLongitude = -(7.5678 / 60.0);

std::string Fix()
{
    return WithChecksum("$GPRMC,101530.00,A,5130.1234,N,00007.5678,W,005.0,090.0,140325,000.0,E") +
           WithChecksum("$GPGGA,101530.00,5130.1234,N,00007.5678,W,1,08,0.9,35.0,M,47.0,M,,");
}

// A UDP client connection to 127.0.0.1:port, connected and receiving.
struct UdpClient {
    RecordingOwner owner;
    CConnection connection{"Gpsd"};
    CConnSocket socket;

    bool Connect(std::uint16_t port)
    {
        connection.m_nType = CONN_UDP_CLIENT;
        connection.SetServerIp("127.0.0.1");
        connection.SetPortText(loopback::PortText(port));
        connection.m_sCaption = MakeConnectionCaption(connection);
        socket.SetOwner(&owner);
        socket.SetName(connection.GetCaption());
        connection.m_pSocket = &socket;
        return loopback::ConnectClient(socket, connection.m_sServerIp, connection.m_sPort, SOCK_DGRAM) &&
               socket.StartReceiver();
    }
};

// Sends the fix through the connection until gpsd reports a position.
std::optional<std::pair<double, double>> FeedUntilReported(CConnection& connection, GpsdWatch& gpsd)
{
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        connection.SendToClients(Fix());
        if (auto position = gpsd.NextPosition(200))
            return position;
    }
    return std::nullopt;
}

} // namespace

TEST(Gpsd, DecodesThePositionSentByTheTcpServerAtTheLoopbackAndTheMachinesAddress)
{
    REQUIRE_PEER(GpsdWatch::Installed(), "gpsd or ncat");
    // Servers as outside the tests: one that listened only where its status
    // points (this machine's first address that is no loopback address)
    // would not be found at 127.0.0.1, and the reverse.
    loopback::RealServerAddress realAddress;
    std::vector<std::string> addresses{"127.0.0.1"};
    if (const std::optional<std::string> own = FirstNonLoopbackAddress())
        addresses.push_back(*own);
    else
        std::printf("This machine has no address but the loopback one: gpsd reads the server at 127.0.0.1 only.\n");

    RecordingOwner owner;
    CConnection connection("Gpsd");
    ServerDriver driver(connection, owner);
    const std::uint16_t port =
        loopback::OnFreePort([&](std::uint16_t p) { return StartTcpServer(connection, owner, p); });
    ASSERT_NE(port, 0);
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        const int clients = owner.CountEvents(SOCKET_EVENT_ESTABLISHED);
        GpsdWatch gpsd;
        ASSERT_TRUE(gpsd.Start("tcp://" + address + ":" + loopback::PortText(port)));
        ASSERT_TRUE(driver.PumpUntil([&] { return owner.CountEvents(SOCKET_EVENT_ESTABLISHED) > clients; }, 10000))
            << "gpsd connects to the server";
        ASSERT_TRUE(gpsd.Watch());
        const auto position = FeedUntilReported(connection, gpsd);
        ASSERT_TRUE(position.has_value()) << "gpsd reported no position";
        EXPECT_NEAR(position->first, kLatitude, 1e-6);
        EXPECT_NEAR(position->second, kLongitude, 1e-6);
    }
    connection.StopServers();
}

TEST(Gpsd, DecodesThePositionSentByTheUdpClient)
{
    REQUIRE_PEER(GpsdWatch::Installed(), "gpsd or ncat");
    const loopback::Peer held = loopback::Peer::Reserve(SOCK_DGRAM);
    const std::uint16_t port = held.LocalPort();
    GpsdWatch gpsd;
    ASSERT_TRUE(gpsd.Start("udp://127.0.0.1:" + loopback::PortText(port)));

    UdpClient client;
    ASSERT_TRUE(client.Connect(port));
    ASSERT_TRUE(gpsd.Watch());

    const auto position = FeedUntilReported(client.connection, gpsd);
    ASSERT_TRUE(position.has_value()) << "gpsd reported no position";
    EXPECT_NEAR(position->first, kLatitude, 1e-6);
    EXPECT_NEAR(position->second, kLongitude, 1e-6);
    client.socket.Stop();
}

TEST(Gpsd, ReadsTheUdpClientWhenItStartsAfterTheFirstSentences)
{
    REQUIRE_PEER(GpsdWatch::Installed(), "gpsd or ncat");
    // The usual order on a test bench: the simulator sends before gpsd runs,
    // and the first datagrams come back as "port unreachable".
    const loopback::Peer held = loopback::Peer::Reserve(SOCK_DGRAM);
    const std::uint16_t port = held.LocalPort();
    UdpClient client;
    ASSERT_TRUE(client.Connect(port));
    for (int i = 0; i < 5; ++i) {
        client.connection.SendToClients(Fix());
        std::this_thread::sleep_for(20ms);
    }

    GpsdWatch gpsd;
    ASSERT_TRUE(gpsd.Start("udp://127.0.0.1:" + loopback::PortText(port)));
    ASSERT_TRUE(gpsd.Watch());
    const auto position = FeedUntilReported(client.connection, gpsd);
    ASSERT_TRUE(position.has_value()) << "gpsd reported no position";
    EXPECT_NEAR(position->first, kLatitude, 1e-6);
    EXPECT_EQ(client.owner.CountEvents(SOCKET_EVENT_ABANDONED), 0) << "the connection was never given up";
    client.socket.Stop();
}
