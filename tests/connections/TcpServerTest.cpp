// A TCP server connection with real loopback clients: ten slots, the
// restart of listening after each client, fan-out, and stopping.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Connection.h"
#include "LoopbackSockets.h"
#include "support/RecordingOwner.h"
#include "ThreadCount.h"

using namespace std::chrono_literals;
using loopback::Peer;

namespace {

const std::string kRmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";

std::string ServerStatus(const char* kind, const std::string& tail)
{
    std::string host;
    GetLocalHostName(host);
    return std::string(kind) + host + ", @Address: 127.0.0.1" + tail;
}

class TcpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_threadsBefore = CountThreads();
        m_connection.m_nType = CONN_TCP_SERVER;
        m_connection.m_bServerMode = true;
        m_connection.SetPortText(loopback::PortText(m_port));
        m_connection.m_sCaption = MakeConnectionCaption(m_connection);
        m_connection.SetServerSocketOwner(&m_owner);
        m_connection.SetServerSocketNames(m_connection.GetCaption());
        ASSERT_TRUE(m_connection.StartServer(true));
    }
    void TearDown() override { m_connection.StopServers(); }

    // Connects one more client and lets the server accept it.
    Peer Connect()
    {
        const int before = m_owner.CountEvents(SOCKET_EVENT_ESTABLISHED);
        Peer client = Peer::Tcp(m_port);
        EXPECT_TRUE(client.IsOpen());
        EXPECT_TRUE(m_driver.PumpUntil([&] { return m_owner.CountEvents(SOCKET_EVENT_ESTABLISHED) == before + 1; }));
        return client;
    }
    std::vector<Peer> ConnectMany(int count)
    {
        std::vector<Peer> clients;
        for (int i = 0; i < count; ++i)
            clients.push_back(Connect());
        return clients;
    }

    int m_threadsBefore = 0;
    std::uint16_t m_port = loopback::FreePort();
    RecordingOwner m_owner;
    CConnection m_connection{"Boat"};
    ServerDriver m_driver{m_connection, m_owner};
};

} // namespace

TEST_F(TcpServerTest, ServesTenClientsAndRefusesTheEleventh)
{
    EXPECT_EQ(m_connection.GetCaption(), "TCPIPServer@Boat:" + loopback::PortText(m_port));
    std::vector<Peer> clients = ConnectMany(10);
    EXPECT_EQ(m_connection.m_pListenSocket, nullptr) << "all ten sockets belong to clients";
    EXPECT_EQ(m_driver.LimitMessages(), 1);
    EXPECT_TRUE(m_connection.m_bServerStarted);
    EXPECT_EQ(m_connection.GetStatusText(), ServerStatus("TCP/IP Simulation Server: ", " is started on port " + loopback::PortText(m_port) + "."));
    for (const PostedEvent& e : m_owner.Events()) {
        EXPECT_EQ(e.text, "Connection Established\r\n");
        EXPECT_EQ(e.name, m_connection.GetCaption());
    }

    Peer eleventh = Peer::Tcp(m_port);
    if (eleventh.IsOpen()) {
        bool closed = false;
        eleventh.Receive(500, &closed);
        m_driver.PumpUntil([] { return false; }, 300);
        EXPECT_EQ(m_owner.CountEvents(SOCKET_EVENT_ESTABLISHED), 10) << "the eleventh stays unserved";
    }

    m_connection.SendToClients(kRmc);
    for (Peer& client : clients)
        EXPECT_EQ(client.ReceiveBytes(kRmc.size()), kRmc);

    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(clients[i].Send("client " + std::to_string(i) + "\r\n"));
    ASSERT_TRUE(m_owner.WaitUntil([&] { return m_owner.Texts().size() >= 10; }));
    std::vector<std::string> texts;
    for (const ReceivedText& t : m_owner.Texts()) {
        EXPECT_TRUE(t.server);
        EXPECT_EQ(t.name, m_connection.GetCaption());
        texts.push_back(t.text);
    }
    std::sort(texts.begin(), texts.end());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(texts[i], "client " + std::to_string(i) + "\r\n") << "no address prefix on TCP";
}

TEST_F(TcpServerTest, AFreedSocketServesTheNextClient)
{
    std::vector<Peer> clients = ConnectMany(10);
    clients[3].Close();
    ASSERT_TRUE(m_driver.PumpUntil([&] { return m_connection.m_pListenSocket != nullptr; }));
    EXPECT_EQ(m_connection.m_pListenSocket, &m_connection.m_aServerSockets[3]);
    const std::vector<PostedEvent> events = m_owner.Events();
    EXPECT_EQ(events.back().event, SOCKET_EVENT_ABANDONED);
    EXPECT_EQ(events.back().text, "Connection Abandonned\r\n");
    EXPECT_EQ(events.back().slot, 3);

    clients[3] = Connect();
    EXPECT_EQ(m_connection.m_aServerSockets[3].GetClientCount(), 1);
    m_connection.SendToClients(kRmc);
    for (Peer& client : clients)
        EXPECT_EQ(client.ReceiveBytes(kRmc.size()), kRmc);
}

TEST_F(TcpServerTest, StopWithClientsConnectedEndsEveryThreadPromptly)
{
    std::vector<Peer> clients = ConnectMany(4);
    EXPECT_EQ(CountThreads(), m_threadsBefore + 5) << "four clients and one listening socket";

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(m_connection.StopServers());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(CountThreads(), m_threadsBefore);
    EXPECT_EQ(m_connection.GetStatusText(), ServerStatus("TCP/IP Simulation Server: ", " is stopped."));
    for (Peer& client : clients) {
        bool closed = false;
        client.Receive(2000, &closed);
        EXPECT_TRUE(closed);
    }
    EXPECT_EQ(m_owner.CountEvents(SOCKET_EVENT_ABANDONED) + m_owner.CountEvents(SOCKET_EVENT_FAILED), 0)
        << "a stop is not reported as a lost client";

    // Stopping again finds nothing open and leaves the status alone.
    m_connection.m_sStatus = "unchanged";
    m_connection.StopServers();
    EXPECT_EQ(m_connection.GetStatusText(), "unchanged");
}

TEST_F(TcpServerTest, AClientThatStopsReadingDoesNotHoldBackTheOthers)
{
    // The second client never reads.
    std::vector<Peer> clients = ConnectMany(3);
    std::atomic<bool> done{false};
    std::atomic<std::size_t> received[2] = {0, 0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r) {
        Peer* reader = &clients[r == 0 ? 0 : 2];
        readers.emplace_back([&, reader, r] {
            while (!done) {
                bool closed = false;
                received[r] += reader->Receive(50, &closed).size();
                if (closed)
                    break;
            }
        });
    }

    const std::string chunk(4096, 'n');
    std::size_t sent = 0;
    auto longest = 0ms;
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (m_owner.CountEvents(SOCKET_EVENT_ABANDONED) == 0 && std::chrono::steady_clock::now() < end) {
        const auto start = std::chrono::steady_clock::now();
        m_connection.SendToClients(chunk);
        longest = std::max(longest, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start));
        sent += chunk.size();
    }
    ASSERT_EQ(m_owner.CountEvents(SOCKET_EVENT_ABANDONED), 1);
    EXPECT_EQ(m_owner.Events().back().slot, 1);
    EXPECT_GE(longest, 1500ms);
    EXPECT_LT(longest, 4s) << "a send gives up on a stalled peer after about two seconds";

    m_connection.SendToClients(kRmc);
    sent += kRmc.size();
    EXPECT_TRUE(m_owner.WaitUntil([&] { return received[0] == sent && received[1] == sent; }, 10000))
        << received[0] << " and " << received[1] << " of " << sent;
    done = true;
    for (std::thread& t : readers)
        t.join();
}

TEST(ServerStart, FailureIsNotReportedAsStarted)
{
    // Another server already holds this port.
    const std::uint16_t taken = loopback::FreePort();
    CConnection holder("Holder");
    holder.m_nType = CONN_TCP_SERVER;
    holder.SetPortText(loopback::PortText(taken));
    ASSERT_TRUE(holder.StartServer(true));

    struct Case {
        ConnectionType type;
        std::string port;
    };
    const Case cases[] = {
        {CONN_TCP_SERVER, loopback::PortText(taken)},
        {CONN_TCP_SERVER, "0"},
        {CONN_UDP_SERVER, "0"},
        {CONN_TCP_SERVER, "70000"},
        {CONN_TCP_SERVER, "no-such-service-name"},
        {CONN_TCP_CLIENT, loopback::PortText(loopback::FreePort())},
    };
    for (const Case& c : cases) {
        CConnection connection("Boat");
        connection.m_nType = c.type;
        connection.SetPortText(c.port);
        EXPECT_FALSE(connection.StartServer(true)) << c.port;
        EXPECT_FALSE(connection.m_bServerStarted) << c.port;
        EXPECT_EQ(connection.GetStatusText(), "") << c.port;
        for (const CConnSocket& s : connection.m_aServerSockets)
            EXPECT_FALSE(s.IsOpen());
    }
    // Without a free socket chosen there is nothing to start.
    CConnection unchosen("Boat");
    unchosen.m_nType = CONN_UDP_SERVER;
    unchosen.SetPortText(loopback::PortText(loopback::FreePort(SOCK_DGRAM)));
    EXPECT_FALSE(unchosen.StartServer(false));
    EXPECT_TRUE(unchosen.StartServer(true));
    EXPECT_EQ(unchosen.GetStatusText(),
              ServerStatus("UDP Simulation Server: ", " is started on port " + unchosen.m_sPort + "."));
}
