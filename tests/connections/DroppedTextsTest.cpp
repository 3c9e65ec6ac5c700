// Texts dropped on the way to or from a connection: every queue that drops
// one counts it in the connection manager, and the user is told in the
// activity history which connection dropped how many texts, at once and
// then at most once a minute, on a clock the test steps; texts that did not
// reach a peer and texts that were only not shown are counted and told
// apart.
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <sys/socket.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ClientConnect.h"
#include "ConnectionManager.h"
#include "LoopbackSockets.h"
#include "support/ManagerTestSupport.h"

using namespace std::chrono_literals;
using loopback::Peer;

namespace {

using Clock = std::chrono::steady_clock;

// An arbitrary moment that the tests step from.
const Clock::time_point kT0 = Clock::time_point{} + 1h;

// What did not reach a peer, and what was only not shown.
enum class Loss { Dropped, Unshown };

std::string Notice(Loss loss, const std::string& caption, std::uint64_t texts)
{
    if (loss == Loss::Dropped)
        return "Texts dropped for " + caption + ": " + std::to_string(texts) + " (a queue on their way was full)";
    return "Texts not shown for " + caption + ": " + std::to_string(texts) +
           " (sent or received all the same; only the window had no room to show them)";
}

// Records the history lines and counts what the GUI thread got.
class HistoryEvents : public IConnectionEvents {
public:
    void OnSerialReceived(CConnection&, const std::string&) override {}
    void OnSocketReceived(CConnection& connection, const std::string&, bool) override
    {
        ++received[connection.GetCaption()];
    }
    void OnSocketEvent(CConnection&, const std::string&, int, int, std::uint64_t) override {}
    void OnStatusText(const std::string&) override {}
    void OnErrorText(const std::string&, const std::string&) override {}
    void OnHistoryText(const std::string& text) override { history.push_back(text); }

    std::map<std::string, std::uint64_t> received;
    std::vector<std::string> history;
};

// A manager on a clock the test steps, whose forwarded texts are shown
// (counted) by caption.
struct DropBench {
    TestDispatcher gui;
    HistoryEvents events;
    std::map<std::string, std::uint64_t> shown;
    Clock::time_point now = kT0;
    CConnectionManager manager{gui, &events};

    DropBench()
    {
        manager.SetClock([this] { return now; });
        manager.Router().SetDisplay([this](const std::string& caption, const std::string&) { ++shown[caption]; });
    }

    CConnection* Add(const std::string& name, ConnectionType type, const std::string& port = "4000")
    {
        auto record = MakeRecord(name, type, port);
        ConnectionTransports transports = manager.MakeTransports(*record);
        return manager.Add(std::move(record), std::move(transports));
    }

    // Forwards what the source receives to the destination: any data, or
    // RMC sentences only, line by line.
    void Forward(const CConnection& source, const CConnection& destination, bool anyData)
    {
        DataMuxSettings forward;
        ASSERT_TRUE(SetPrimaryName(forward, source.GetCaption()));
        ASSERT_TRUE(AddName(forward, destination.GetCaption()));
        forward.m_bAnyData = anyData;
        forward.m_oFilter.m_bRmc = !anyData;
        forward.m_bConfigured = true;
        CRoutingState running;
        running.Set(RoutingDirection::Forward, true);
        manager.SetRoutingSettings(forward, DataMuxSettings(), running);
    }

    // A TCP client connection to the listener, connected and receiving,
    // its window open when shown.
    CConnection* AddConnectedClient(const std::string& name, const Peer& listener, bool shown)
    {
        CConnection* client = Add(name, CONN_TCP_CLIENT, loopback::PortText(listener.LocalPort()));
        EXPECT_TRUE(loopback::ConnectClient(*client->m_pSocket, "127.0.0.1", client->m_sPort, SOCK_STREAM));
        EXPECT_TRUE(client->m_pSocket->StartReceiver());
        client->m_bConnected = true;
        client->m_bWorkspaceOpen = shown;
        return client;
    }

    // A socket's received text, as its receive thread hands it over.
    void Receive(const CConnection& connection, const std::string& text)
    {
        manager.OnSocketData(text, false, connection.GetCaption());
    }
};

// The texts each caption should have lost, and how, found out while
// dropping.
struct Lost {
    std::string caption;
    Loss loss;
    std::uint64_t texts;
};
using Expected = std::vector<Lost>;

} // namespace

// Each queue on the way is made to drop texts; the count of each caption is
// what that caption lost (found out without knowing any queue's size), and
// one history line tells it: texts that did not reach a peer in one count,
// texts that were only not shown in the other.
TEST(DroppedTexts, EveryQueueThatDropsATextCountsItAndTheUserIsTold)
{
    struct Case {
        const char* what;
        std::function<Expected(DropBench&)> drop;
    };
    const Case cases[] = {
        {"received data that waits for a busy GUI thread",
         [](DropBench& bench) {
             const CConnection* udp = bench.Add("Udp", CONN_UDP_CLIENT);
             constexpr std::uint64_t kReports = 6000;
             for (std::uint64_t i = 0; i < kReports; ++i)
                 bench.Receive(*udp, "$GPRMC,received\r\n");
             bench.gui.Pump();
             return Expected{{udp->GetCaption(), Loss::Unshown, kReports - bench.events.received[udp->GetCaption()]}};
         }},
        {"texts for a TCP peer that takes nothing, its connection deleted since",
         [](DropBench& bench) {
             Peer listener = Peer::Listen();
             CConnection* client = bench.AddConnectedClient("Tcp", listener, false);
             Peer peer = listener.Accept(); // reads only once its connection is deleted
             const std::string text(16 * 1024, 'x');
             // A text is the peer's when its queue takes it or has no room
             // for it (not once the peer is dropped, 2 s after the first
             // refusal, were the sends to take that long).
             std::uint64_t sent = 0;
             std::uint64_t refused = 0;
             for (int i = 0; i < 1000; ++i) {
                 const ssize_t result = client->m_pSocket->SendData(text.data(), text.size(), 0);
                 sent += result >= 0 ? 1 : 0;
                 refused += result == 0 ? 1 : 0;
             }
             EXPECT_GT(refused, 0u) << "the peer's queue refused texts";
             const std::string caption = client->GetCaption();
             bench.manager.Remove(client);
             // The peer then gets what the system held for it, up to the end
             // (10 s at most): the texts it missed are those it did not get
             // whole, the refused ones and those still queued.
             const std::uint64_t got = peer.ReceiveBytes(SIZE_MAX, 10000).size() / text.size();
             return Expected{{caption, Loss::Dropped, sent - got}};
         }},
        {"a line too long to be forwarded",
         [](DropBench& bench) {
             CConnection* source = bench.Add("Gps", CONN_TCP_CLIENT);
             CConnection* hub = bench.Add("Hub", CONN_TCP_SERVER);
             hub->m_bConnected = true;
             bench.Forward(*source, *hub, false);
             bench.Receive(*source, "$GPRMC," + std::string(100000, '9') + "\r\n");
             bench.gui.Pump();
             return Expected{{source->GetCaption(), Loss::Dropped, 1}};
         }},
        {"forwarded texts that wait to be shown, all of them received by the peer",
         [](DropBench& bench) {
             Peer listener = Peer::Listen();
             CConnection* source = bench.Add("Gps", CONN_TCP_CLIENT);
             CConnection* chart = bench.AddConnectedClient("Chart", listener, true);
             Peer reader = listener.Accept();
             bench.Forward(*source, *chart, false);
             constexpr std::uint64_t kTexts = 5000;
             const std::string line = "$GPRMC,forwarded\r\n";
             for (std::uint64_t i = 0; i < kTexts; ++i)
                 bench.Receive(*source, line);
             EXPECT_EQ(reader.ReceiveBytes(kTexts * line.size(), 10000).size(), kTexts * line.size())
                 << "the peer receives every line (waited 10 s at most)";
             bench.gui.Pump();
             // The source's own received data waited for the GUI thread too.
             return Expected{{chart->GetCaption(), Loss::Unshown, kTexts - bench.shown[chart->GetCaption()]},
                             {source->GetCaption(), Loss::Unshown,
                              kTexts - bench.events.received[source->GetCaption()]}};
         }},
        {"forwarded texts for a peer that takes nothing, its window busy, its connection deleted since",
         [](DropBench& bench) {
             Peer listener = Peer::Listen();
             CConnection* source = bench.Add("Gps", CONN_TCP_CLIENT);
             CConnection* chart = bench.AddConnectedClient("Chart", listener, true);
             Peer reader = listener.Accept(); // reads only once its connection is deleted
             // The link holds little (4 KiB each way): the queue soon refuses.
             const int buffer = 4096;
             EXPECT_EQ(::setsockopt(chart->m_pSocket->GetSocket(), SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer), 0);
             EXPECT_EQ(::setsockopt(reader.Fd(), SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer), 0);
             // Line by line: each block the source receives goes to the peer
             // as one text, and each of its lines to the window. The blocks
             // come at once, long before the 2 s after which a peer that
             // takes nothing is dropped.
             bench.Forward(*source, *chart, false);
             constexpr std::uint64_t kBlocks = 30;
             constexpr std::uint64_t kLines = 100;
             std::string block;
             for (std::uint64_t i = 0; i < kLines; ++i)
                 block += "$GPRMC," + std::string(991, '9') + "\r\n";
             for (std::uint64_t i = 0; i < kBlocks; ++i)
                 bench.Receive(*source, block);
             bench.gui.Pump();
             const std::string caption = chart->GetCaption();
             bench.manager.Remove(chart);
             // What the peer still gets up to the end (10 s at most).
             const std::uint64_t got = reader.ReceiveBytes(SIZE_MAX, 10000).size() / block.size();
             return Expected{{caption, Loss::Dropped, kBlocks - got},
                             {caption, Loss::Unshown, kBlocks * kLines - bench.shown[caption]},
                             {source->GetCaption(), Loss::Unshown,
                              kBlocks - bench.events.received[source->GetCaption()]}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DropBench bench;
        const Expected expected = c.drop(bench);
        bench.manager.TellDrops();
        std::uint64_t dropped = 0;
        std::uint64_t unshown = 0;
        std::vector<std::string> notices;
        for (const Lost& lost : expected) {
            ASSERT_GT(lost.texts, 0u) << lost.caption << " lost nothing: the case shows no queue";
            if (lost.loss == Loss::Dropped) {
                EXPECT_EQ(bench.manager.DroppedTexts(lost.caption), lost.texts) << lost.caption;
                dropped += lost.texts;
            } else {
                EXPECT_EQ(bench.manager.UnshownTexts(lost.caption), lost.texts) << lost.caption;
                unshown += lost.texts;
            }
            notices.push_back(Notice(lost.loss, lost.caption, lost.texts));
        }
        EXPECT_EQ(bench.manager.DroppedTexts(), dropped);
        EXPECT_EQ(bench.manager.UnshownTexts(), unshown);
        std::sort(notices.begin(), notices.end());
        std::vector<std::string> told = bench.events.history;
        std::sort(told.begin(), told.end());
        EXPECT_EQ(told, notices);
        bench.manager.RemoveAll();
    }
}

// A connection's drops are told at once, then at most once a minute with
// what it dropped since; each connection on its own, a removed one too.
TEST(DroppedTexts, EachConnectionIsToldAtOnceAndThenAtMostOnceAMinute)
{
    DropBench bench;
    CConnection* first = bench.Add("First", CONN_UDP_CLIENT);
    CConnection* second = bench.Add("Second", CONN_UDP_CLIENT);
    const std::string firstCaption = first->GetCaption();
    const std::string secondCaption = second->GetCaption();
    // Drops texts of the connection: the GUI thread takes nothing while
    // more than fit arrive.
    const auto drop = [&](const CConnection& connection) {
        const std::uint64_t before = bench.events.received[connection.GetCaption()];
        for (int i = 0; i < 5000; ++i)
            bench.Receive(connection, "$GPRMC,x\r\n");
        bench.gui.Pump();
        return 5000 - (bench.events.received[connection.GetCaption()] - before);
    };
    const auto toldSince = [&](std::size_t from) {
        return std::vector<std::string>(bench.events.history.begin() + static_cast<std::ptrdiff_t>(from),
                                        bench.events.history.end());
    };

    const std::uint64_t firstAtOnce = drop(*first);
    bench.manager.TellDrops();
    EXPECT_EQ(toldSince(0), std::vector<std::string>{Notice(Loss::Unshown, firstCaption, firstAtOnce)})
        << "told at once";

    bench.now = kT0 + 30s;
    const std::uint64_t firstLater = drop(*first);
    const std::uint64_t secondAtOnce = drop(*second);
    bench.manager.TellDrops();
    EXPECT_EQ(toldSince(1), std::vector<std::string>{Notice(Loss::Unshown, secondCaption, secondAtOnce)})
        << "the other connection is told at once; this one waits for its minute";
    EXPECT_EQ(bench.manager.UnshownTexts(firstCaption), firstAtOnce + firstLater) << "counted all the same";
    bench.now = kT0 + 59s;
    bench.manager.TellDrops();
    EXPECT_EQ(bench.events.history.size(), 2u);

    bench.now = kT0 + 60s;
    bench.manager.TellDrops();
    EXPECT_EQ(toldSince(2), std::vector<std::string>{Notice(Loss::Unshown, firstCaption, firstLater)})
        << "what it dropped since";
    bench.manager.TellDrops();
    EXPECT_EQ(bench.events.history.size(), 3u) << "nothing new, nothing told";

    // A connection removed with drops not told yet is told when due.
    bench.now = kT0 + 70s;
    const std::uint64_t secondLater = drop(*second);
    bench.manager.Remove(second);
    bench.manager.TellDrops();
    EXPECT_EQ(bench.events.history.size(), 3u);
    bench.now = kT0 + 90s;
    bench.manager.TellDrops();
    EXPECT_EQ(toldSince(3), std::vector<std::string>{Notice(Loss::Unshown, secondCaption, secondLater)});

    // As the program ends, every drop not told yet is told.
    bench.now = kT0 + 100s;
    const std::uint64_t firstLast = drop(*first);
    bench.manager.TellDrops(true);
    EXPECT_EQ(toldSince(4), std::vector<std::string>{Notice(Loss::Unshown, firstCaption, firstLast)});
    EXPECT_EQ(bench.manager.UnshownTexts(),
              firstAtOnce + firstLater + firstLast + secondAtOnce + secondLater);
    EXPECT_EQ(bench.manager.DroppedTexts(), 0u) << "the texts reached this program: none missed a peer";
}
