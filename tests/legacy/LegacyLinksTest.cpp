// The legacy view's links over real parts: loopback TCP clients for its
// ten-socket server, a loopback server for its client, a pseudo-terminal
// for its COM port, and gpsd reading what its server sends; and their
// bounded hand-over to the view under a flooding peer.
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ClientConnect.h"
#include "LegacyFakes.h"
#include "LegacyFlood.h"
#include "LegacyLinkInbox.h"
#include "LegacyLinks.h"
#include "LegacySentences.h"
#include "LoopbackSockets.h"
#include "NmeaText.h"
#include "PseudoTerminal.h"
#include "RealPeers.h"
#include "SocketEventOrder.h"
#include "WaitUntil.h"
#include "WorkingDirectory.h"
#include "support/GpsdWatch.h"

using namespace std::chrono_literals;
using loopback::Peer;
using Outcome = CLegacyLinks::EventOutcome;

namespace {

// Connects the view's client link to a port of 127.0.0.1, as the view does.
bool ConnectLink(CLegacyLinks& links, std::uint16_t port)
{
    return links.TakeServerLink(*loopback::ClientSocket("127.0.0.1", loopback::PortText(port), SOCK_STREAM));
}

// 51 deg 30.1234 min N, 0 deg 7.5678 min W.
constexpr double kLegacyLatitude = 51.0 + 30.1234 / 60.0;
constexpr double kLegacyLongitude = -(7.5678 / 60.0);

std::string LegacyFix()
{
    return WithChecksum("$GPRMC,101530.00,A,5130.1234,N,00007.5678,W,005.0,090.0,140325,000.0,E") +
           WithChecksum("$GPGGA,101530.00,5130.1234,N,00007.5678,W,1,08,0.9,35.0,M,47.0,M,,");
}

class LegacyServerTest : public ::testing::Test {
protected:
    // Starts the server as the link button does: the first free socket
    // listens on a free port.
    void StartServer()
    {
        m_port = loopback::OnFreePort([&](std::uint16_t p) {
            return m_links.FindFreeServerSocket() && m_links.StartListening(loopback::PortText(p));
        });
        ASSERT_NE(m_port, 0);
        ASSERT_TRUE(m_links.IsServerStarted());
    }
    // A client connects and the view hands listening on to the next socket.
    Outcome Connect(std::vector<Peer>& clients)
    {
        const int listening = m_links.ListenSlot();
        clients.push_back(Peer::Tcp(m_port));
        EXPECT_TRUE(clients.back().IsOpen());
        Outcome outcome = Outcome::None;
        EXPECT_TRUE(WaitUntil([&] {
            for (Outcome o : m_sink.Pump(m_links))
                if (o != Outcome::None)
                    outcome = o;
            return outcome != Outcome::None;
        })) << "no event after client " << clients.size() << " (listening slot " << listening << ")";
        return outcome;
    }

    LegacyQueueSink m_sink;
    CLegacyLinks m_links{m_sink};
    std::uint16_t m_port = 0;
};

} // namespace

TEST_F(LegacyServerTest, AcceptsTenClientsThenReportsTheLimitAndListensAgainWhenOneLeaves)
{
    StartServer();
    std::vector<Peer> clients;
    for (int i = 1; i <= 9; ++i) {
        EXPECT_EQ(Connect(clients), Outcome::ListeningOnNext) << "client " << i;
        EXPECT_EQ(m_links.ListenSlot(), i);
    }
    EXPECT_EQ(Connect(clients), Outcome::LimitReached) << "the tenth client fills the server";
    EXPECT_EQ(m_links.ListenSlot(), CLegacyLinks::kNoSlot);
    EXPECT_EQ(m_links.ClientCount(), 10);

    // Every client gets what the view sends.
    m_links.SendToClients("$GPHDT,1*00\r\n");
    for (Peer& client : clients)
        EXPECT_EQ(client.ReceiveBytes(13), "$GPHDT,1*00\r\n");

    // The fourth client leaves: its socket listens again.
    clients[3].Close();
    ASSERT_TRUE(m_sink.PumpUntil(m_links, Outcome::ListeningAgain));
    EXPECT_EQ(m_links.ListenSlot(), 3);
    Peer again = Peer::Tcp(m_port);
    ASSERT_TRUE(again.IsOpen());
    ASSERT_TRUE(m_sink.PumpUntil(m_links, Outcome::LimitReached));
    m_links.SendToClients("after\r\n");
    EXPECT_EQ(again.ReceiveBytes(7), "after\r\n");
    EXPECT_EQ(clients[0].ReceiveBytes(7), "after\r\n") << "the clients that stayed get it too";

    // Text a client sends reaches the view.
    ASSERT_TRUE(again.Send("hello view"));
    EXPECT_TRUE(WaitUntil([&] { return m_sink.Tcp() == "hello view"; }));

    // Stopping closes every socket, clients included.
    EXPECT_TRUE(m_links.StopServer());
    EXPECT_FALSE(m_links.IsServerStarted());
    EXPECT_EQ(m_links.ClientCount(), 0);
    bool closed = false;
    EXPECT_EQ(clients[0].Receive(5000, &closed), "");
    EXPECT_TRUE(closed);
}

TEST_F(LegacyServerTest, DoesNotStartWithoutAPortAndStartsAgainAfterAStop)
{
    ASSERT_TRUE(m_links.FindFreeServerSocket());
    EXPECT_FALSE(m_links.StartListening(""));
    EXPECT_FALSE(m_links.IsServerStarted());
    StartServer();
    m_links.StopServer();
    StartServer();
    std::vector<Peer> clients;
    EXPECT_EQ(Connect(clients), Outcome::ListeningOnNext);
}

TEST_F(LegacyServerTest, ListensOnTheLoopbackAddressAndRefusesAPortHeldThere)
{
    // As outside the tests: a server bound only where its status points
    // would not be reached at 127.0.0.1, nor see another program there.
    loopback::RealServerAddress realAddress;
    Peer other = Peer::Listen();
    ASSERT_TRUE(m_links.FindFreeServerSocket());
    errno = 0;
    EXPECT_FALSE(m_links.StartListening(loopback::PortText(other.LocalPort())));
    EXPECT_EQ(errno, EADDRINUSE);
    EXPECT_FALSE(m_links.IsServerStarted());

    StartServer();
    std::vector<Peer> clients;
    EXPECT_EQ(Connect(clients), Outcome::ListeningOnNext) << "a client on 127.0.0.1 reaches the server";
}

TEST_F(LegacyServerTest, FeedsGpsdThePositionItSends)
{
    REQUIRE_PEER(GpsdWatch::Installed(), "gpsd or ncat");
    StartServer();
    GpsdWatch gpsd;
    ASSERT_TRUE(gpsd.Start("tcp://127.0.0.1:" + loopback::PortText(m_port)));
    ASSERT_TRUE(m_sink.PumpUntil(m_links, Outcome::ListeningOnNext)) << "gpsd connects to the server";
    ASSERT_TRUE(gpsd.Watch());
    std::optional<std::pair<double, double>> position;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!position && std::chrono::steady_clock::now() < end) {
        m_links.SendToClients(LegacyFix());
        position = gpsd.NextPosition(200);
    }
    ASSERT_TRUE(position.has_value()) << "gpsd reported no position";
    EXPECT_NEAR(position->first, kLegacyLatitude, 1e-6);
    EXPECT_NEAR(position->second, kLegacyLongitude, 1e-6);
}

TEST(LegacyClientLink, SendsToALoopbackServerAndNoticesItsEnd)
{
    LegacyQueueSink sink;
    CLegacyLinks links(sink);
    Peer server = Peer::Listen();
    EXPECT_FALSE(ConnectLink(links, Peer::RefusingPort().LocalPort()));
    EXPECT_FALSE(links.IsClientConnected());

    ASSERT_TRUE(ConnectLink(links, server.LocalPort()));
    EXPECT_TRUE(links.IsClientConnected());
    Peer peer = server.Accept();
    ASSERT_TRUE(peer.IsOpen());
    links.SendToServer("$GPHDT,2*00\r\n");
    links.SendToClients("not for the server");
    EXPECT_EQ(peer.ReceiveBytes(13), "$GPHDT,2*00\r\n");
    ASSERT_TRUE(peer.Send("from server"));
    EXPECT_TRUE(WaitUntil([&] { return sink.Tcp() == "from server"; }));

    peer.Close();
    ASSERT_TRUE(sink.PumpUntil(links, Outcome::ClientLost));
    EXPECT_FALSE(links.IsClientConnected());
}

// Events name a socket's slot. An event that waited while its client left,
// and the slot was opened again for another, is about a link that is gone:
// it must not end the link the slot holds now.
TEST_F(LegacyServerTest, AnEventOfASocketsEarlierLifeLeavesItsNextLinkAlone)
{
    // The server: the first client leaves, and before the view takes that
    // event the server is stopped and started, and a new client takes slot 0.
    StartServer();
    std::vector<Peer> clients;
    ASSERT_EQ(Connect(clients), Outcome::ListeningOnNext);
    clients[0].Close();
    ASSERT_TRUE(WaitUntil([&] { return m_sink.WaitingEvents() > 0; }));
    m_links.StopServer();
    StartServer();
    Peer next = Peer::Tcp(m_port);
    ASSERT_TRUE(next.IsOpen());
    ASSERT_TRUE(WaitUntil([&] { return m_sink.WaitingEvents() > 1; }));
    const std::vector<Outcome> outcomes = m_sink.Pump(m_links);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0], Outcome::None) << "the left client's event changes nothing";
    EXPECT_EQ(outcomes[1], Outcome::ListeningOnNext);
    EXPECT_EQ(m_links.ClientCount(), 1);
    m_links.SendToClients("still served\r\n");
    EXPECT_EQ(next.ReceiveBytes(14), "still served\r\n");

    // The client link: disconnected and connected again before the view
    // took the end of the first server's link.
    Peer first = Peer::Listen();
    ASSERT_TRUE(ConnectLink(m_links, first.LocalPort()));
    Peer firstEnd = first.Accept();
    firstEnd.Close();
    ASSERT_TRUE(WaitUntil([&] { return m_sink.WaitingEvents() > 0; }));
    m_links.DisconnectClient();
    Peer second = Peer::Listen();
    ASSERT_TRUE(ConnectLink(m_links, second.LocalPort()));
    Peer secondEnd = second.Accept();
    for (Outcome outcome : m_sink.Pump(m_links))
        EXPECT_EQ(outcome, Outcome::None) << "the first link's end leaves the second connected";
    EXPECT_TRUE(m_links.IsClientConnected());
    m_links.SendToServer("$GPHDT,3*00\r\n");
    EXPECT_EQ(secondEnd.ReceiveBytes(13), "$GPHDT,3*00\r\n");

    // An event of the current life still ends the link.
    secondEnd.Close();
    ASSERT_TRUE(m_sink.PumpUntil(m_links, Outcome::ClientLost));
    EXPECT_FALSE(m_links.IsClientConnected());
}

TEST(LegacyComLink, AssemblesPiecesFromThePortAndQueuesTextToIt)
{
    WorkingDirectory folder;
    PseudoTerminal line;
    ASSERT_TRUE(line.IsOpen());
    ASSERT_TRUE(line.LinkAs("COM5"));
    LegacyQueueSink sink;
    CLegacyLinks links(sink);

    EXPECT_FALSE(links.OpenComPort("COM77", 9600, 8, 1)) << "no such port";
    EXPECT_FALSE(links.IsComConnected());
    EXPECT_FALSE(links.QueueToCom("lost")) << "a port that failed to open is gone";

    ASSERT_TRUE(links.OpenComPort("COM5", 9600, 8, 1));
    EXPECT_TRUE(links.IsComConnected());

    // The sentence arrives in pieces, the line feed last; however the port
    // reads them, the view's assembly makes one sentence of them.
    const std::string gga = WithChecksum("$GPGGA,101530.00,5130.1234,S,00007.5678,E,1,08,0.9,35.0,M,47.0,M,,");
    CComSentenceAssembler assembler;
    std::string sentence;
    std::string read;
    for (const std::string& piece : {std::string("noise "), gga.substr(0, 20), gga.substr(20, 30), gga.substr(50)}) {
        ASSERT_TRUE(line.Write(piece));
        std::this_thread::sleep_for(5ms); // lets the port read the pieces apart, as a slow line delivers them
    }
    ASSERT_TRUE(WaitUntil([&] {
        for (const std::string& data : sink.TakeCom()) {
            read += data;
            for (const std::string& piece : SplitComPieces(data))
                if (assembler.Feed(piece) == CComSentenceAssembler::Outcome::Complete)
                    sentence = assembler.Sentence();
        }
        return !sentence.empty();
    })) << "read: " << read;
    EXPECT_EQ(sentence, gga);
    const LegacyParsedSentence parsed = ParseLegacySentence(sentence);
    ASSERT_TRUE(parsed.parsed) << parsed.error;
    EXPECT_NEAR(parsed.latitude, -(51 + 30.1234 / 60), 1e-9);
    EXPECT_NEAR(parsed.longitude, 7.5678 / 60, 1e-9);

    // The TCP/IP-to-COM bridge's text goes out on the port.
    EXPECT_TRUE(links.QueueToCom("bridged\r\n"));
    EXPECT_EQ(line.Read(9), "bridged\r\n");

    EXPECT_TRUE(links.CloseComPort());
    EXPECT_FALSE(links.IsComConnected());
    EXPECT_FALSE(links.QueueToCom("after close"));
}

TEST(LegacyLinkInbox, AFloodWhileTheViewIsBusyWaitsBoundedAndItsEndStillGetsThrough)
{
    std::atomic<int> notices{0};
    CLegacyLinkInbox inbox([&] { ++notices; });
    CLegacyLinks links(inbox);
    Peer server = Peer::Listen();
    ASSERT_TRUE(ConnectLink(links, server.LocalPort()));
    Peer peer = server.Accept();
    ASSERT_TRUE(peer.IsOpen());

    // The peer sends 4.5 MB as fast as it can while the view takes nothing.
    const std::string stream = NumberedLines(4500 * 1000);
    const std::size_t pending = FloodUntaken(peer, inbox, stream);
    EXPECT_EQ(notices, 1) << "one notice for everything that waits";

    // The peer's end is a change of state: it is queued whatever waits.
    const std::size_t reports = inbox.PendingReports();
    peer.Close();
    ASSERT_TRUE(WaitUntil([&] { return inbox.PendingReports() > reports; }));
    std::deque<LegacyLinkReport> taken = inbox.Take();
    ASSERT_FALSE(taken.empty());
    const LegacyLinkReport end = taken.back();
    taken.pop_back();
    EXPECT_EQ(end.kind, LegacyLinkReport::Kind::SocketEvent);
    EXPECT_EQ(end.slot, CLegacyLinks::kClientSlot);
    EXPECT_EQ(links.HandleSocketEvent(end.event, end.slot), Outcome::ClientLost);

    // What waited is the beginning of the stream, in order.
    std::string received;
    for (const LegacyLinkReport& report : taken) {
        EXPECT_EQ(report.kind, LegacyLinkReport::Kind::TcpText);
        received += report.text;
    }
    EXPECT_TRUE(received == stream.substr(0, pending)); // (no diff of megabytes)
    EXPECT_EQ(inbox.PendingBytes(), 0u);

    // Taken, the inbox has room again and tells the view again.
    inbox.OnLinkTcpText("again");
    EXPECT_EQ(notices, 2);
    taken = inbox.Take();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].text, "again");
}

// The view loses only received data: an error that comes after a flood still
// arrives (once, however often it came), and a million socket events
// (clients of the server coming and going) leave a few of each socket
// waiting, its newest, the last one last.
TEST(LegacyLinkInbox, AFloodDropsNoErrorAndSocketEventsWaitBounded)
{
    CLegacyLinkInbox inbox(nullptr);
    const std::string block(4096, 'x');
    for (std::size_t sent = 0; sent < 2 * 1024 * 1024; sent += block.size())
        inbox.OnLinkTcpText(block);
    ASSERT_GT(inbox.DroppedBytes(), 0u) << "the flood did not fill the inbox";
    inbox.OnLinkError("Error: Port not found!");
    inbox.OnLinkError("Error: Port not found!");

    constexpr int kEvents = 1000 * 1000;
    constexpr int kSockets = 11; // the client and the server's ten
    std::map<int, std::pair<int, std::uint64_t>> lastPut; // by slot: event, life
    for (int i = 0; i < kEvents; ++i) {
        const int slot = i % kSockets - 1;
        const int round = i / kSockets;
        const int event = round % 2 == 0 ? SOCKET_EVENT_ESTABLISHED : SOCKET_EVENT_ABANDONED;
        inbox.OnLinkSocketEvent("event", event, slot, static_cast<std::uint64_t>(round / 2));
        lastPut[slot] = {event, static_cast<std::uint64_t>(round / 2)};
    }
    EXPECT_LE(inbox.PendingReports(), 4096u + 1u + kSockets * 8u) << "data, the error and a few events of each socket";

    std::vector<std::string> errors;
    std::map<int, std::vector<LegacyLinkReport>> bySlot;
    for (const LegacyLinkReport& report : inbox.Take()) {
        if (report.kind == LegacyLinkReport::Kind::Error)
            errors.push_back(report.text);
        if (report.kind == LegacyLinkReport::Kind::SocketEvent)
            bySlot[report.slot].push_back(report);
    }
    EXPECT_EQ(errors, std::vector<std::string>{"Error: Port not found!"});
    ASSERT_EQ(bySlot.size(), static_cast<std::size_t>(kSockets));
    ExpectEachSocketsEventsInOrder(bySlot, lastPut);
}
