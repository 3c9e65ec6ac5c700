// TCP and UDP client connections against real loopback servers.
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <thread>

#include <gtest/gtest.h>

#include "ClientConnect.h"
#include "Connection.h"
#include "ConnectionOperations.h"
#include "LoopbackSockets.h"
#include "support/RecordingOwner.h"

using namespace std::chrono_literals;
using loopback::Peer;

namespace {

// A client connection as the connection operations set it up.
struct ClientConnection {
    RecordingOwner owner;
    CConnection connection{"Chart"};
    std::unique_ptr<CConnSocket> socket = std::make_unique<CConnSocket>();

    ClientConnection(ConnectionType type, std::uint16_t port)
    {
        connection.m_nType = type;
        connection.SetServerIp("127.0.0.1");
        connection.SetPortText(loopback::PortText(port));
        connection.m_sCaption = MakeConnectionCaption(connection);
        socket->SetOwner(&owner);
        socket->SetName(connection.GetCaption());
        socket->SetServer(false);
        socket->SetAddressHeader(false);
        connection.m_pSocket = socket.get();
    }
    bool Connect(int type)
    {
        return loopback::ConnectClient(*socket, connection.m_sServerIp, connection.m_sPort, type) &&
               socket->StartReceiver();
    }
};

} // namespace

TEST(ClientConnection, TcpClientSendsReceivesAndReportsTheLostServer)
{
    Peer listener = Peer::Listen();
    ClientConnection client(CONN_TCP_CLIENT, listener.LocalPort());
    EXPECT_EQ(client.connection.GetCaption(), "Chart@127.0.0.1:" + loopback::PortText(listener.LocalPort()));
    ASSERT_TRUE(client.Connect(SOCK_STREAM));
    Peer server = listener.Accept();
    ASSERT_TRUE(server.IsOpen());

    const std::string vtg = "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n";
    client.connection.SendToClients(vtg);
    EXPECT_EQ(server.ReceiveBytes(vtg.size()), vtg);

    ASSERT_TRUE(server.Send("$GPHDT,274.07,T*03\r\n"));
    ASSERT_TRUE(client.owner.WaitUntil([&] { return !client.owner.Texts().empty(); }));
    const ReceivedText got = client.owner.Texts()[0];
    EXPECT_EQ(got.text, "$GPHDT,274.07,T*03\r\n") << "no address prefix";
    EXPECT_FALSE(got.server);
    EXPECT_EQ(got.name, client.connection.GetCaption());

    // A block's text ends at its first zero byte: the rest of the block,
    // a sentence too, is not in it.
    const char block[] = "\xb5\x62\x01\x07\x5c\0\xe6\r\n$GPHDT,274.07,T*03\r\n";
    ASSERT_TRUE(server.Send(std::string(block, sizeof block - 1)));
    ASSERT_TRUE(client.owner.WaitUntil([&] { return client.owner.Texts().size() >= 2; }));
    EXPECT_EQ(client.owner.Texts()[1].text, "\xb5\x62\x01\x07\x5c");

    server.Close();
    ASSERT_TRUE(client.owner.WaitUntil([&] { return client.owner.CountEvents(SOCKET_EVENT_ABANDONED) == 1; }));
    const PostedEvent lost = client.owner.Events().back();
    EXPECT_EQ(lost.text, "Connection Abandonned\r\n");
    EXPECT_EQ(lost.slot, -1);
    EXPECT_EQ(lost.name, client.connection.GetCaption());
    EXPECT_EQ(client.owner.Texts().size(), 2u) << "nothing after the zero byte came later";
    client.socket->Stop();
    EXPECT_FALSE(client.socket->IsOpen());
}

TEST(ClientConnection, TcpClientToAClosedPortFails)
{
    const Peer refusing = Peer::RefusingPort();
    ClientConnection client(CONN_TCP_CLIENT, refusing.LocalPort());
    EXPECT_FALSE(client.Connect(SOCK_STREAM));
    EXPECT_FALSE(client.socket->IsOpen());
    client.connection.SendToClients("nothing\r\n");
}

TEST(ClientConnection, TcpConnectGivesUpAfterFiveSeconds)
{
    // A listener whose backlog is full leaves a new connection unanswered,
    // as an unreachable host does.
    Peer listener = Peer::Listen(0);
    Peer waiting = Peer::Tcp(listener.LocalPort());
    ASSERT_TRUE(waiting.IsOpen());
    ClientConnection client(CONN_TCP_CLIENT, listener.LocalPort());

    // The connection's own connect, as the window's worker runs it, not the
    // tests' connect with its longer deadline.
    const auto start = std::chrono::steady_clock::now();
    const RemoteConnectResult result = RunRemoteConnect(PrepareRemoteConnect(client.connection), -1);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(result.socket);
    EXPECT_FALSE(result.socket->IsOpen());
    EXPECT_EQ(result.failureDetail, "") << "no name was looked up";
    EXPECT_GE(took, 4500ms);
    EXPECT_LT(took, 8s) << "the connect gives up after 5 s";
    EXPECT_FALSE(client.socket->IsOpen());
}

TEST(ClientConnection, UdpClientHearsAPeerThatStartsAfterItsFirstDatagrams)
{
    const Peer held = Peer::Reserve(SOCK_DGRAM);
    const std::uint16_t port = held.LocalPort();
    ClientConnection client(CONN_UDP_CLIENT, port);
    ASSERT_TRUE(client.Connect(SOCK_DGRAM));
    sockaddr_in mine{};
    socklen_t length = sizeof mine;
    ASSERT_EQ(getsockname(client.socket->GetSocket(), reinterpret_cast<sockaddr*>(&mine), &length), 0);

    // Nobody listens yet: every datagram comes back as "port unreachable".
    for (int i = 0; i < 5; ++i) {
        client.connection.SendToClients("early\r\n");
        std::this_thread::sleep_for(20ms);
    }

    Peer late = Peer::Udp(port);
    ASSERT_TRUE(late.IsOpen());
    client.connection.SendToClients("$GPGGA,1\r\n");
    EXPECT_EQ(late.Receive(), "$GPGGA,1\r\n");
    ASSERT_TRUE(late.SendTo(ntohs(mine.sin_port), "reply"));
    ASSERT_TRUE(client.owner.WaitUntil([&] { return !client.owner.Texts().empty(); }))
        << "the late peer's reply is delivered";
    EXPECT_EQ(client.owner.Texts()[0].text, "reply");
    EXPECT_EQ(client.owner.CountEvents(SOCKET_EVENT_ABANDONED), 0);
    EXPECT_TRUE(client.owner.Events().empty()) << "nothing is reported about the refused datagrams";
}

TEST(ClientConnection, UdpClientSendsDatagramsAndReceivesWithoutPrefix)
{
    Peer far = Peer::Udp();
    ClientConnection client(CONN_UDP_CLIENT, far.LocalPort());
    ASSERT_TRUE(client.Connect(SOCK_DGRAM));

    const std::string zda = "$GPZDA,201530.00,04,07,2002,00,00*60\r\n";
    client.connection.SendToClients(zda);
    EXPECT_EQ(far.Receive(), zda);

    sockaddr_in mine{};
    socklen_t length = sizeof mine;
    ASSERT_EQ(getsockname(client.socket->GetSocket(), reinterpret_cast<sockaddr*>(&mine), &length), 0);
    ASSERT_TRUE(far.SendTo(ntohs(mine.sin_port), ""));
    ASSERT_TRUE(far.SendTo(ntohs(mine.sin_port), "reply"));
    ASSERT_TRUE(client.owner.WaitUntil([&] { return !client.owner.Texts().empty(); }));
    EXPECT_EQ(client.owner.Texts()[0].text, "reply");
    EXPECT_FALSE(client.owner.Texts()[0].server);
    EXPECT_EQ(client.owner.CountEvents(SOCKET_EVENT_ZERO_LENGTH), 1);
    EXPECT_EQ(client.owner.CountEvents(SOCKET_EVENT_ABANDONED), 0);
}

// A datagram link that takes nothing more (a slow network; here a local
// datagram pair whose reader does not read): each send waits a short while
// in all, however many datagrams its text takes, then drops what finds no
// room and counts it. The GUI thread sends this way too.
TEST(ClientSocketDatagrams, AFullLinkDropsDatagramsAfterAShortWaitInAll)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, pair), 0);
    CUniqueFd reader(pair[1]);
    const int room = 100000; // more than one datagram of the largest size
    ASSERT_EQ(setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room), 0);
    CConnSocket socket;
    socket.SetServer(false);
    socket.SetAddressHeader(false);
    ASSERT_TRUE(socket.TakeConnected(CUniqueFd(pair[0]), SOCK_DGRAM));

    using Clock = std::chrono::steady_clock;
    const auto timedSend = [&](const std::string& text, Clock::duration& took) {
        const auto start = Clock::now();
        const ssize_t sent = socket.SendData(text.data(), text.size(), CNetSocket::kWaitForever);
        took = Clock::now() - start;
        return sent;
    };
    const std::string datagram(1000, 'x');
    Clock::duration took{};
    auto longest = Clock::duration::zero();
    int accepted = 0;
    ssize_t sent = 0;
    for (; accepted < 1000; ++accepted) {
        sent = timedSend(datagram, took);
        longest = std::max(longest, took);
        if (sent != static_cast<ssize_t>(datagram.size()))
            break;
    }
    ASSERT_GT(accepted, 0);
    EXPECT_EQ(sent, 0) << "the datagram that finds no room is dropped";
    EXPECT_EQ(socket.GetDroppedSends(), 1u);
    // A datagram waits 200 ms at most for room, even when asked to wait
    // for ever.
    EXPECT_LT(longest, 2000ms);

    // A text of many datagrams waits once, not once for each (20 waits
    // would take 4 s).
    const std::string text(20 * kMaxDatagramPayload, 'y');
    EXPECT_EQ(timedSend(text, took), 0);
    EXPECT_LT(took, 2000ms);

    // Once the reader has read, datagrams go again.
    char buffer[2048];
    while (recv(reader.Get(), buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
    ASSERT_EQ(timedSend("after", took), 5);
    EXPECT_EQ(recv(reader.Get(), buffer, sizeof buffer, MSG_DONTWAIT), 5);
    EXPECT_EQ(std::string(buffer, 5), "after");
    socket.Stop();
}
