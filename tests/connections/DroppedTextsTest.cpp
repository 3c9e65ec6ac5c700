// What is dropped on the way to or from a connection: every queue that drops
// a text counts it in the connection manager, and the user is told in the
// activity history which connection dropped how much, at once and then at
// most once a minute, on a clock the test steps: the lines that did not
// reach a peer, as its reader counts them, each with its reason, and apart
// from them the texts that were only not shown.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <sys/socket.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ClientConnect.h"
#include "ComPort.h"
#include "ConnectionManager.h"
#include "ConnectionOperations.h"
#include "LoopbackSockets.h"
#include "PseudoTerminal.h"
#include "WaitUntil.h"
#include "WorkingDirectory.h"
#include "support/LocalHttpServer.h"
#include "support/ManagerTestSupport.h"
#include "support/StillClock.h"

using namespace std::chrono_literals;
using loopback::Peer;

namespace {

using Clock = std::chrono::steady_clock;

// An arbitrary moment that the tests step from.
const Clock::time_point kT0 = Clock::time_point{} + 1h;

// What did not reach a peer, for each reason, and what was only not shown.
enum class Loss { QueueFull, ReaderDropped, PeerLeft, ConnectionClosed, LineTooLong, Unshown };

const char* Reason(Loss loss)
{
    switch (loss) {
    case Loss::QueueFull:
        return "a queue on their way was full";
    case Loss::ReaderDropped:
        return "their reader took nothing for too long and was disconnected";
    case Loss::PeerLeft:
        return "their peer left before they were sent";
    case Loss::ConnectionClosed:
        return "the connection was closed before they were sent";
    case Loss::LineTooLong:
        return "each was too long to forward";
    case Loss::Unshown:
        break;
    }
    return "";
}

// The history's line of the lines a connection dropped, by reason (in the
// order above); of the texts it did not show.
std::string LinesNotice(const std::string& caption, const std::map<Loss, std::uint64_t>& lines)
{
    std::uint64_t total = 0;
    for (const auto& [loss, count] : lines)
        total += count;
    std::string reasons;
    for (const auto& [loss, count] : lines)
        reasons += (reasons.empty() ? "" : "; ") + (lines.size() > 1 ? std::to_string(count) + ": " : "") +
                   Reason(loss);
    return "Lines dropped for " + caption + ": " + std::to_string(total) + " (" + reasons + ")";
}

std::string UnshownNotice(const std::string& caption, std::uint64_t texts)
{
    return "Texts not shown for " + caption + ": " + std::to_string(texts) +
           " (sent or received all the same; only the window had no room to show them)";
}

// Lines as a reader counts them: each line feed ends one.
std::uint64_t LineFeeds(const std::string& text)
{
    return static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
}

// `count` sentences of `length` bytes with their CR LF, numbered from
// `first`.
std::string Sentences(std::size_t count, std::size_t length, std::size_t first = 0)
{
    std::string text;
    for (std::size_t i = first; i < first + count; ++i) {
        std::string sentence = "$GPTXT," + std::to_string(i) + ",";
        sentence.resize(length - 2, '9');
        text += sentence + "\r\n";
    }
    return text;
}

// Records the history lines and counts what the GUI thread got.
class HistoryEvents : public IConnectionEvents {
public:
    void OnSerialReceived(CConnection&, const std::string&) override {}
    void OnSocketReceived(CConnection& connection, const std::string&, bool) override
    {
        ++received[connection.GetCaption()];
    }
    void OnSocketEvent(CConnection& connection, const std::string&, int event, int, std::uint64_t) override
    {
        if (event == SOCKET_EVENT_ABANDONED)
            ++abandoned[connection.GetCaption()];
    }
    void OnStatusText(const std::string&) override {}
    void OnErrorText(const std::string&, const std::string&) override {}
    void OnHistoryText(const std::string& text) override { history.push_back(text); }

    std::map<std::string, std::uint64_t> received;
    std::map<std::string, std::uint64_t> abandoned;
    std::vector<std::string> history;
};

// A manager on a clock the test steps, whose forwarded texts are shown
// (counted) by caption; a clock that stands still until the test lets it
// run, for the connections that measure a peer's stall on it.
struct DropBench {
    TestDispatcher gui;
    HistoryEvents events;
    std::map<std::string, std::uint64_t> shown;
    Clock::time_point now = kT0;
    CStillClock stallClock;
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
    // its window open when shown; a peer's stall measured on stallClock when
    // one is given.
    CConnection* AddConnectedClient(const std::string& name, const Peer& listener, bool shown,
                                    CBoundedSendQueue::Now stallClock = nullptr)
    {
        CConnection* client = Add(name, CONN_TCP_CLIENT, loopback::PortText(listener.LocalPort()));
        if (stallClock)
            client->m_pSocket->SetStallClock(std::move(stallClock));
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

    // Sends the texts on the client connection to a peer that does not read
    // yet; the texts its queue refused.
    std::uint64_t SendUnread(CConnection& client, const std::vector<std::string>& texts)
    {
        std::uint64_t refused = 0;
        for (const std::string& text : texts) {
            const ssize_t result = client.m_pSocket->SendData(text.data(), text.size(), 0);
            EXPECT_GE(result, 0) << "the peer is still there";
            refused += result == 0 ? 1 : 0;
        }
        return refused;
    }

    // Waits until the connection is told that its peer is gone (10 s at
    // most).
    // Moves stallClock a minute ahead at each look when `skip`.
    bool Abandoned(const CConnection& connection, bool skip = false)
    {
        return gui.PumpUntil(
            [&] {
                if (skip)
                    stallClock.Skip(std::chrono::minutes(1));
                return events.abandoned[connection.GetCaption()] > 0;
            },
            std::chrono::seconds(30));
    }
};

// A link that holds little (4 KiB each way), so that a queue soon holds
// what its peer does not read: the listener of the peer to come, whose
// receive buffer is small before it connects, as a reader's own would be
// (one made small after the handshake has offered more room than it has,
// and its system drops what was sent into that room), and then the client
// connection's send buffer.
Peer NarrowListener()
{
    Peer listener = Peer::Listen();
    const int buffer = 4096;
    EXPECT_EQ(::setsockopt(listener.Fd(), SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer), 0);
    return listener;
}

void Narrow(const CConnection& client)
{
    const int buffer = 4096;
    EXPECT_EQ(::setsockopt(client.m_pSocket->GetSocket(), SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer), 0);
}

// What each caption should have lost, and how, found out while dropping:
// lines for a reason, texts not shown, or (kSomeReasons) lines lost for
// reasons that the case does not tell apart.
struct Lost {
    std::string caption;
    std::optional<Loss> loss;
    std::uint64_t count;
};
using Expected = std::vector<Lost>;
constexpr std::optional<Loss> kSomeReasons;

// Sends 10 sentences, one request each, on an HTTP connection to a web page
// that holds its answer, and ends the connection with `end` once the first
// request is under way (the server has it): the other nine never go out.
Expected LoseHeldRequests(DropBench& bench, const std::function<void(CConnection&)>& end)
{
    LocalHttpServer server;
    EXPECT_TRUE(server.IsRunning());
    CConnection* web = bench.Add("Web", CONN_HTTP);
    web->SetHttpServer("127.0.0.1:" + std::to_string(server.Port()));
    web->SetHttpPage("/delay/60000");
    web->m_bConnected = true;
    constexpr std::size_t kRequests = 10;
    for (std::size_t i = 0; i < kRequests; ++i)
        web->ForwardHttp(Sentences(1, 60, i), HttpRecordMarker::kNoneData);
    EXPECT_TRUE(WaitUntil([&] { return server.Requests().size() == 1; }))
        << "waited 10 s for the first request to reach the server";
    const std::string caption = web->GetCaption();
    end(*web);
    return Expected{{caption, Loss::ConnectionClosed, kRequests - 1}};
}

} // namespace

// Each queue on the way is made to drop; what each caption lost is found
// out without knowing any queue's size, in lines as the peer's reader counts
// them (a sentence cut off is lost), and one history line of the caption
// tells it with its reasons: the lines that did not reach a peer in one,
// the texts that were only not shown in another.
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
        {"texts of many sentences for a TCP peer that takes nothing, its connection deleted since",
         [](DropBench& bench) {
             Peer listener = Peer::Listen();
             // Its stall is measured on a clock that stands still: however
             // long the sends take, it is never dropped for taking nothing.
             CConnection* client = bench.AddConnectedClient("Tcp", listener, false, std::ref(bench.stallClock));
             Peer peer = listener.Accept(); // reads only once its connection is deleted
             // A text is the peer's when its queue takes it or has no room
             // for it.
             constexpr std::uint64_t kLines = 200;
             const std::vector<std::string> texts(1000, Sentences(kLines, 80));
             const std::uint64_t refused = bench.SendUnread(*client, texts);
             EXPECT_GT(refused, 0u) << "the peer's queue refused texts";
             const std::string caption = client->GetCaption();
             bench.manager.Remove(client);
             // The peer then gets what the system held for it, up to the end
             // (10 s at most): the lines it missed are those it did not get
             // whole, the refused ones and those still queued.
             const std::uint64_t got = LineFeeds(peer.ReceiveBytes(SIZE_MAX, 10000));
             return Expected{{caption, Loss::QueueFull, refused * kLines},
                             {caption, Loss::ConnectionClosed, (texts.size() - refused) * kLines - got}};
         }},
        {"texts for a TCP peer that takes nothing, dropped",
         [](DropBench& bench) {
             Peer listener = NarrowListener();
             CConnection* client = bench.AddConnectedClient("Tcp", listener, false, std::ref(bench.stallClock));
             Peer peer = listener.Accept(); // never reads before it is dropped
             Narrow(*client);
             // Texts keep coming, as a simulation's would: while the clock
             // its stall is measured on stands still, until its queue
             // refuses one (10 000 at most); then, the clock running and
             // moving a minute ahead with each text, until the peer is
             // dropped. Those sent after that are nobody's.
             constexpr std::uint64_t kLines = 50;
             const std::string text = Sentences(kLines, 70);
             std::uint64_t queued = 0;
             std::uint64_t refused = 0;
             const auto send = [&] {
                 const ssize_t result = client->m_pSocket->SendData(text.data(), text.size(), 0);
                 queued += result > 0 ? 1 : 0;
                 refused += result == 0 ? 1 : 0;
             };
             for (int i = 0; i < 10000 && refused == 0; ++i)
                 send();
             EXPECT_GT(refused, 0u) << "the peer's queue refused texts";
             bench.stallClock.Run();
             EXPECT_TRUE(bench.gui.PumpUntil(
                 [&] {
                     send();
                     bench.stallClock.Skip(std::chrono::minutes(1));
                     return bench.events.abandoned[client->GetCaption()] > 0;
                 },
                 std::chrono::seconds(30)))
                 << "waited 30 s for the peer that takes nothing to be dropped";
             // What the system held for it, up to the end.
             const std::uint64_t got = LineFeeds(peer.ReceiveBytes(SIZE_MAX, 10000));
             return Expected{{client->GetCaption(), Loss::QueueFull, refused * kLines},
                             {client->GetCaption(), Loss::ReaderDropped, queued * kLines - got}};
         }},
        {"a client that reads to the end after it closed its side, texts of several sentences still queued",
         [](DropBench& bench) {
             Peer listener = NarrowListener();
             CConnection* client = bench.AddConnectedClient("Tcp", listener, false);
             Peer peer = listener.Accept();
             Narrow(*client);
             // 3000 sentences in texts of 100 bytes: several sentences each,
             // cut anywhere; less than the queue holds, so none is refused.
             const std::string stream = Sentences(3000, 43);
             std::vector<std::string> texts;
             for (std::size_t at = 0; at < stream.size(); at += 100)
                 texts.push_back(stream.substr(at, 100));
             EXPECT_EQ(bench.SendUnread(*client, texts), 0u);
             // It closes its side, as a client that is done does, and reads
             // what is on its way up to the end.
             EXPECT_EQ(::shutdown(peer.Fd(), SHUT_WR), 0);
             EXPECT_TRUE(bench.Abandoned(*client)) << "waited 30 s for the connection to see its client leave";
             const std::string caption = client->GetCaption();
             bench.manager.Remove(client);
             const std::string got = peer.ReceiveBytes(SIZE_MAX, 10000);
             // A sentence it got a part of is one it missed.
             EXPECT_EQ(got, stream.substr(0, got.size())) << "what it got came in order";
             return Expected{{caption, Loss::PeerLeft, LineFeeds(stream) - LineFeeds(got)}};
         }},
        {"texts of many sentences for a COM port whose reader takes nothing, its connection deleted since",
         [](DropBench& bench) {
             WorkingDirectory dir;
             PseudoTerminal line; // its reader reads only once the connection is deleted
             EXPECT_TRUE(line.LinkAs("COM7")); // the serial record's port
             CConnection* com = bench.Add("Com", CONN_SERIAL);
             EXPECT_TRUE(OpenSerial(*com).connected);
             com->m_bConnected = true;
             // A text is the reader's when the port's queue takes it or has
             // no room for it.
             constexpr std::uint64_t kLines = 200;
             const std::vector<std::string> texts(1000, Sentences(kLines, 80));
             std::uint64_t refused = 0;
             for (const std::string& text : texts)
                 refused += com->m_pComPort->QueueWrite(text) ? 0 : 1;
             EXPECT_GT(refused, 0u) << "the port's queue refused texts";
             const std::string caption = com->GetCaption();
             bench.manager.Remove(com);
             // The reader then gets what the line held for it, up to the end
             // (10 s at most): the lines it missed are those it did not get
             // whole, the refused ones and those still queued.
             line.CloseNear();
             const std::uint64_t got = LineFeeds(line.Read(SIZE_MAX, std::chrono::seconds(10)));
             return Expected{{caption, Loss::QueueFull, refused * kLines},
                             {caption, Loss::ConnectionClosed, (texts.size() - refused) * kLines - got}};
         }},
        {"sentences for a COM port whose line failed, more of them sent after that than its queue holds",
         [](DropBench& bench) {
             WorkingDirectory dir;
             PseudoTerminal line;
             EXPECT_TRUE(line.LinkAs("COM7")); // the serial record's port
             line.CloseNear();
             CConnection* com = bench.Add("Com", CONN_SERIAL);
             EXPECT_TRUE(OpenSerial(*com).connected);
             com->m_bConnected = true;
             // The program at the other end of the line closes it; the
             // connection stays connected, and sentences keep coming for it,
             // as a simulation's would.
             line.CloseFar();
             EXPECT_TRUE(WaitUntil([&] { return !com->m_pComPort->IsMonitoring(); }))
                 << "waited 10 s for the port to see its line fail";
             constexpr std::uint64_t kSentences = 100;
             std::uint64_t queued = 0;
             for (std::uint64_t i = 0; i < kSentences; ++i)
                 queued += com->m_pComPort->QueueWrite(Sentences(1, 1000, i)) ? 1 : 0;
             EXPECT_EQ(queued, 0u) << "queued for a line that failed";
             return Expected{{com->GetCaption(), Loss::PeerLeft, kSentences}};
         }},
        {"sentences for a web page that holds its answer, its connection disconnected with requests queued",
         [](DropBench& bench) {
             return LoseHeldRequests(bench, [](CConnection& web) { DisconnectConnection(web, ConnectRequest::Toggle); });
         }},
        {"sentences for a web page that holds its answer, its connection deleted with requests queued",
         [](DropBench& bench) {
             return LoseHeldRequests(bench, [&](CConnection& web) { bench.manager.Remove(&web); });
         }},
        {"a line too long to be forwarded",
         [](DropBench& bench) {
             CConnection* source = bench.Add("Gps", CONN_TCP_CLIENT);
             CConnection* hub = bench.Add("Hub", CONN_TCP_SERVER);
             hub->m_bConnected = true;
             bench.Forward(*source, *hub, false);
             bench.Receive(*source, "$GPRMC," + std::string(100000, '9') + "\r\n");
             bench.gui.Pump();
             return Expected{{source->GetCaption(), Loss::LineTooLong, 1}};
         }},
        {"a COM sentence too long to be forwarded",
         [](DropBench& bench) {
             CConnection* source = bench.Add("Com", CONN_SERIAL);
             CConnection* hub = bench.Add("Hub", CONN_TCP_SERVER);
             hub->m_bConnected = true;
             bench.Forward(*source, *hub, false);
             // As its port reads it: in two reads.
             bench.manager.OnSerialData("$GPRMC,1,A*00\r\n$GPRMC," + std::string(60, '9'), source->GetCaption());
             bench.manager.OnSerialData(std::string(60, '9') + "\r\n$GPRMC,2,A*00\r\n", source->GetCaption());
             bench.gui.Pump();
             return Expected{{source->GetCaption(), Loss::LineTooLong, 1}};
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
             Peer listener = NarrowListener();
             CConnection* source = bench.Add("Gps", CONN_TCP_CLIENT);
             // Its stall is measured on a clock that stands still: it is
             // never dropped for taking nothing.
             CConnection* chart = bench.AddConnectedClient("Chart", listener, true, std::ref(bench.stallClock));
             Peer reader = listener.Accept(); // reads only once its connection is deleted
             Narrow(*chart);
             // Line by line: each block the source receives goes to the peer
             // as one text, and each of its lines to the window.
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
             // What the peer still gets up to the end (10 s at most). Which
             // of the lines it missed were refused and which were still
             // queued is not known here.
             const std::uint64_t got = LineFeeds(reader.ReceiveBytes(SIZE_MAX, 10000));
             return Expected{{caption, kSomeReasons, kBlocks * kLines - got},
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
        std::map<std::string, std::map<Loss, std::uint64_t>> lines;
        std::map<std::string, std::uint64_t> someLines;
        std::vector<std::string> notices;
        for (const Lost& lost : expected) {
            ASSERT_GT(lost.count, 0u) << lost.caption << " lost nothing: the case shows no queue";
            if (lost.loss == Loss::Unshown) {
                EXPECT_EQ(bench.manager.UnshownTexts(lost.caption), lost.count) << lost.caption;
                unshown += lost.count;
                notices.push_back(UnshownNotice(lost.caption, lost.count));
            } else if (lost.loss) {
                lines[lost.caption][*lost.loss] = lost.count;
                dropped += lost.count;
            } else {
                someLines[lost.caption] = lost.count;
                dropped += lost.count;
            }
        }
        for (const auto& [caption, losses] : lines) {
            LineLosses counted;
            for (const auto& [loss, count] : losses)
                counted.lines[static_cast<std::size_t>(loss)] = count;
            EXPECT_EQ(bench.manager.DroppedLines(caption), counted)
                << caption << " lost " << ::testing::PrintToString(bench.manager.DroppedLines(caption).lines);
            notices.push_back(LinesNotice(caption, losses));
        }
        EXPECT_EQ(bench.manager.DroppedLines(), dropped);
        EXPECT_EQ(bench.manager.UnshownTexts(), unshown);
        std::vector<std::string> told;
        for (const std::string& line : bench.events.history) {
            // The reasons of lines lost for reasons the case cannot tell
            // apart are only those that can apply, with their sum.
            const auto some = std::find_if(someLines.begin(), someLines.end(), [&](const auto& entry) {
                return line.rfind("Lines dropped for " + entry.first + ": ", 0) == 0;
            });
            if (some == someLines.end()) {
                told.push_back(line);
                continue;
            }
            EXPECT_EQ(bench.manager.DroppedLines(some->first).Total(), some->second);
            const std::uint64_t full = bench.manager.DroppedLines(some->first)[LineLoss::QueueFull];
            const std::uint64_t closed = bench.manager.DroppedLines(some->first)[LineLoss::ConnectionClosed];
            EXPECT_EQ(full + closed, some->second) << "a queue that was full, and a connection closed";
            EXPECT_TRUE(line == LinesNotice(some->first, {{Loss::QueueFull, full}, {Loss::ConnectionClosed, closed}}) ||
                        line == LinesNotice(some->first, {{Loss::QueueFull, full}}) ||
                        line == LinesNotice(some->first, {{Loss::ConnectionClosed, closed}}))
                << line;
        }
        std::sort(notices.begin(), notices.end());
        std::sort(told.begin(), told.end());
        EXPECT_EQ(told, notices);
        bench.manager.RemoveAll();
    }
}

// The history's line of dropped lines as it reads, written out: one reason
// alone, several each with its lines. The tests above build it with
// LinesNotice, which must read the same.
TEST(DroppedTexts, TheHistoryLineGivesEachOfSeveralReasonsItsLines)
{
    const struct {
        std::map<Loss, std::uint64_t> lines;
        const char* told;
    } rows[] = {
        {{{Loss::QueueFull, 5}}, "Lines dropped for Hub: 5 (a queue on their way was full)"},
        {{{Loss::QueueFull, 3}, {Loss::PeerLeft, 2}},
         "Lines dropped for Hub: 5 (3: a queue on their way was full; 2: their peer left before they were sent)"},
    };
    for (const auto& row : rows) {
        LineLosses counted;
        for (const auto& [loss, count] : row.lines)
            counted.lines[static_cast<std::size_t>(loss)] = count;
        EXPECT_EQ(LinesDroppedNotice("Hub", counted), row.told);
        EXPECT_EQ(LinesNotice("Hub", row.lines), row.told);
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
    EXPECT_EQ(toldSince(0), std::vector<std::string>{UnshownNotice(firstCaption, firstAtOnce)})
        << "told at once";

    bench.now = kT0 + 30s;
    const std::uint64_t firstLater = drop(*first);
    const std::uint64_t secondAtOnce = drop(*second);
    bench.manager.TellDrops();
    EXPECT_EQ(toldSince(1), std::vector<std::string>{UnshownNotice(secondCaption, secondAtOnce)})
        << "the other connection is told at once; this one waits for its minute";
    EXPECT_EQ(bench.manager.UnshownTexts(firstCaption), firstAtOnce + firstLater) << "counted all the same";
    bench.now = kT0 + 59s;
    bench.manager.TellDrops();
    EXPECT_EQ(bench.events.history.size(), 2u);

    bench.now = kT0 + 60s;
    bench.manager.TellDrops();
    EXPECT_EQ(toldSince(2), std::vector<std::string>{UnshownNotice(firstCaption, firstLater)})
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
    EXPECT_EQ(toldSince(3), std::vector<std::string>{UnshownNotice(secondCaption, secondLater)});

    // As the program ends, every drop not told yet is told.
    bench.now = kT0 + 100s;
    const std::uint64_t firstLast = drop(*first);
    bench.manager.TellDrops(true);
    EXPECT_EQ(toldSince(4), std::vector<std::string>{UnshownNotice(firstCaption, firstLast)});
    EXPECT_EQ(bench.manager.UnshownTexts(),
              firstAtOnce + firstLater + firstLast + secondAtOnce + secondLater);
    EXPECT_EQ(bench.manager.DroppedLines(), 0u) << "the texts reached this program: none missed a peer";
}

// A reader whose receive buffer is small (4 KiB) reads the first sentences,
// stops reading while they keep coming, and then leaves with sentences
// unread, or stays until it is dropped: every sentence it missed is told,
// as lost to a full queue and to its leaving (or its being dropped), and to
// nothing else, but for those its own system took for it and it never read
// (at most 100 here). What the program's system held for it is told too.
// For a client of a TCP server, which is never closed, and for the server
// of a TCP client.
TEST(DroppedTexts, AReaderThatGoesIsToldAllItMissedButWhatItsOwnSystemTook)
{
    constexpr int kReceiveBuffer = 4096;
    constexpr std::uint64_t kUntoldAtMost = 100;
    constexpr std::size_t kLength = 72; // a sentence and its CR LF
    constexpr std::uint64_t kRead = 100; // sentences it reads before it stops
    constexpr std::uint64_t kRefusals = 10;
    struct Case {
        const char* what;
        bool server;
        // It stays, taking nothing, until it is dropped.
        bool stays;
    };
    const Case cases[] = {
        {"a client of a TCP server that leaves", true, false},
        {"a client of a TCP server that is dropped", true, true},
        {"the server of a TCP client that leaves", false, false},
        {"the server of a TCP client that is dropped", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DropBench bench;
        const Peer reserved = Peer::Reserve();
        Peer listener = Peer::Listen();
        // The socket it accepts has the small buffer from its first byte on.
        ASSERT_EQ(::setsockopt(listener.Fd(), SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer), 0);
        CConnection* connection = nullptr;
        CConnSocket* socket = nullptr;
        std::optional<Peer> reader;
        // A reader that takes nothing is measured on a clock that runs, and
        // that moves a minute ahead at each look once it has stopped.
        bench.stallClock.Run();
        if (c.server) {
            connection = bench.Add("Hub", CONN_TCP_SERVER, loopback::PortText(reserved.LocalPort()));
            for (CConnSocket& served : connection->m_aServerSockets)
                served.SetStallClock(std::ref(bench.stallClock));
            ASSERT_TRUE(connection->StartServer(true));
            connection->m_bConnected = true;
            reader.emplace(Peer::Tcp(reserved.LocalPort(), kReceiveBuffer));
            socket = &connection->m_aServerSockets[0];
            ASSERT_TRUE(WaitUntil([&] { return socket->IsOpen(); })) << "waited 10 s for the server to take its client";
        } else {
            connection = bench.AddConnectedClient("Chart", listener, false, std::ref(bench.stallClock));
            reader.emplace(listener.Accept());
            socket = connection->m_pSocket;
        }
        ASSERT_TRUE(reader->IsOpen());
        const auto send = [&](std::uint64_t n) {
            const std::string text = Sentences(1, kLength, n);
            return socket->SendData(text.data(), text.size(), 0);
        };
        std::uint64_t sent = 0;
        for (; sent < kRead; ++sent)
            ASSERT_GT(send(sent), 0);
        ASSERT_EQ(LineFeeds(reader->ReceiveBytes(kRead * kLength)), kRead) << "waited 5 s for the first sentences";
        // It reads no more; sentences keep coming until its queue has had
        // no room for a few.
        std::uint64_t refused = 0;
        while (refused < kRefusals && sent < 100000) {
            const ssize_t result = send(sent++);
            ASSERT_GE(result, 0) << "the reader is still there";
            refused += result == 0 ? 1 : 0;
        }
        ASSERT_EQ(refused, kRefusals) << "its queue refused sentences";
        if (!c.stays)
            reader->Close(); // with sentences unread
        ASSERT_TRUE(bench.Abandoned(*connection, c.stays)) << "waited 30 s for the connection to see its reader go";
        bench.manager.TellDrops();
        const LineLosses told = bench.manager.DroppedLines(connection->GetCaption());
        const std::uint64_t missed = sent - kRead;
        const LineLoss gone = c.stays ? LineLoss::ReaderDropped : LineLoss::PeerLeft;
        EXPECT_EQ(told[LineLoss::QueueFull], refused);
        EXPECT_GT(told[gone], 0u);
        EXPECT_EQ(told.Total(), refused + told[gone]) << "lost to a full queue and to its going only";
        EXPECT_LE(told.Total(), missed) << "nothing it got is told";
        EXPECT_LE(missed - std::min(missed, told.Total()), kUntoldAtMost)
            << "of " << missed << " missed, " << told.Total() << " told";
        bench.manager.RemoveAll();
    }
}

// A reader that reads as fast as two senders write, with the receive
// buffer its system gives, and then leaves with sentences unread: of what
// the program's system held for it, it may have read what was sent and
// not yet acknowledged, so no line it read is ever told as lost (each run
// of several, as it leaves at another moment of the stream).
TEST(DroppedTexts, AReaderThatKeepsUpAndLeavesIsToldNoLineItRead)
{
    constexpr std::size_t kLength = 72; // a sentence and its CR LF
    constexpr auto kReading = 300ms;
    constexpr int kRuns = 4;
    for (const bool server : {true, false}) {
        for (int run = 0; run < kRuns; ++run) {
            SCOPED_TRACE(std::string(server ? "a client of a TCP server" : "the server of a TCP client") + ", run " +
                         std::to_string(run));
            DropBench bench;
            const Peer reserved = Peer::Reserve();
            Peer listener = Peer::Listen();
            CConnection* connection = nullptr;
            CConnSocket* socket = nullptr;
            std::optional<Peer> reader;
            if (server) {
                connection = bench.Add("Hub", CONN_TCP_SERVER, loopback::PortText(reserved.LocalPort()));
                ASSERT_TRUE(connection->StartServer(true));
                connection->m_bConnected = true;
                reader.emplace(Peer::Tcp(reserved.LocalPort()));
                socket = &connection->m_aServerSockets[0];
                ASSERT_TRUE(WaitUntil([&] { return socket->IsOpen(); }))
                    << "waited 10 s for the server to take its client";
            } else {
                connection = bench.AddConnectedClient("Chart", listener, false);
                reader.emplace(listener.Accept());
                socket = connection->m_pSocket;
            }
            ASSERT_TRUE(reader->IsOpen());
            // Two senders at full speed, each counting what was refused.
            std::atomic<bool> sending{true};
            std::atomic<std::uint64_t> sent{0};
            std::atomic<std::uint64_t> refused{0};
            const auto sender = [&] {
                const std::string text = Sentences(1, kLength);
                while (sending.load()) {
                    const ssize_t result = socket->SendData(text.data(), text.size(), 0);
                    if (result < 0)
                        break;
                    ++sent;
                    refused += result == 0 ? 1 : 0;
                }
            };
            std::thread first(sender);
            std::thread second(sender);
            std::uint64_t read = 0;
            const auto end = Clock::now() + kReading;
            while (Clock::now() < end)
                read += LineFeeds(reader->Receive(100));
            reader->Close(); // with sentences unread
            const bool abandoned = bench.Abandoned(*connection);
            sending = false;
            first.join();
            second.join();
            ASSERT_TRUE(abandoned) << "waited 30 s for the connection to see its reader go";
            bench.manager.TellDrops();
            const LineLosses told = bench.manager.DroppedLines(connection->GetCaption());
            const std::uint64_t missed = sent.load() - read;
            EXPECT_EQ(told[LineLoss::QueueFull], refused.load());
            EXPECT_EQ(told.Total(), refused.load() + told[LineLoss::PeerLeft]) << "lost to a full queue and to its leaving only";
            EXPECT_LE(told.Total(), missed) << "of " << sent.load() << " sent, it read " << read;
            bench.manager.RemoveAll();
        }
    }
}
