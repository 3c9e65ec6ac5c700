// A TCP server connection with real loopback clients: ten slots, the
// hand-over of every accepted client to the free slot kept for it before its
// accept (never waiting for the stop of another), fan-out, clients that stop
// reading and clients that read slowly, stopping, and a server socket that
// sends to its client from the moment it holds it.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <barrier>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Connection.h"
#include "HoldPoint.h"
#include "LoopbackSockets.h"
#include "SystemError.h"
#include "support/HeldLockRelease.h"
#include "support/HeldSocketCalls.h"
#include "support/RecordingOwner.h"
#include "support/SlowReader.h"
#include "support/StillClock.h"
#include "ThreadCount.h"
#include "WaitUntil.h"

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

// Waits until this process runs exactly `count` threads (an ended thread
// may stay listed for a moment after it was joined).
bool WaitForThreadCount(int count)
{
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (CountThreads() != count) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A TCP server whose sockets measure a client's stall on a clock that runs
// as the steady clock does, and that a test may move ahead at once.
class TcpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (CConnSocket& socket : m_connection.m_aServerSockets)
            socket.SetStallClock(std::ref(m_stallClock));
        if (ClockRuns())
            m_stallClock.Run();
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

    // Connects one more client and handles its arrival as the main frame
    // would.
    Peer Connect(int receiveBuffer = 0)
    {
        const int before = m_driver.Handled(SOCKET_EVENT_ESTABLISHED);
        Peer client = Peer::Tcp(m_port, receiveBuffer);
        EXPECT_TRUE(client.IsOpen());
        EXPECT_TRUE(m_driver.PumpUntil([&] { return m_driver.Handled(SOCKET_EVENT_ESTABLISHED) == before + 1; }));
        return client;
    }
    std::vector<Peer> ConnectMany(int count)
    {
        std::vector<Peer> clients;
        for (int i = 0; i < count; ++i)
            clients.push_back(Connect());
        return clients;
    }

    virtual bool ClockRuns() const { return true; }

    CStillClock m_stallClock;
    int m_threadsBefore = 0;
    const Peer m_reserved = Peer::Reserve();
    const std::uint16_t m_port = m_reserved.LocalPort();
    RecordingOwner m_owner;
    CConnection m_connection{"Boat"};
    ServerDriver m_driver{m_connection, m_owner};
};

// A TCP server whose sockets measure a client's stall on a clock that
// stands still until the test lets it run: a client that takes nothing is
// given up only once the test has let it run.
class TcpServerOnAStillClockTest : public TcpServerTest {
protected:
    bool ClockRuns() const override { return false; }
};

// A client that reads everything it gets on a thread of its own.
class Reader {
public:
    explicit Reader(Peer& peer) : m_thread([this, &peer] { Run(peer); }) {}
    ~Reader() { Stop(); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Waits until the client has received at least `size` bytes.
    bool WaitForSize(std::size_t size, std::chrono::milliseconds timeout) const
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, timeout, [&] { return m_text.size() >= size; });
    }
    std::size_t Size() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_text.size();
    }
    std::string Text() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_text;
    }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void Run(Peer& peer)
    {
        while (!m_stop) {
            bool closed = false;
            const std::string piece = peer.Receive(20, &closed);
            std::lock_guard<std::mutex> lock(m_lock);
            m_text += piece;
            m_changed.notify_all();
            if (closed)
                break;
        }
    }

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::string m_text;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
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

    // The eleventh finds no free socket: the listener takes its connection
    // and resets it at once, unserved.
    Peer eleventh = Peer::Tcp(m_port);
    ASSERT_TRUE(eleventh.IsOpen()) << "the listener outlives the hand-overs";
    bool closed = false;
    EXPECT_EQ(eleventh.Receive(5000, &closed), "");
    EXPECT_TRUE(closed) << "the eleventh client is closed at once";
    EXPECT_EQ(m_owner.CountEvents(SOCKET_EVENT_ESTABLISHED), 10) << "the eleventh stays unserved";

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

TEST_F(TcpServerTest, ClientsConnectingAtTheSameMomentAreAllServed)
{
    constexpr int kRounds = 5;
    constexpr int kBurst = 5;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        std::vector<std::optional<Peer>> clients(kBurst);
        std::barrier start(kBurst);
        std::vector<std::thread> connectors;
        for (int i = 0; i < kBurst; ++i) {
            connectors.emplace_back([&, i] {
                start.arrive_and_wait();
                clients[i].emplace(Peer::Tcp(m_port));
            });
        }
        for (std::thread& t : connectors)
            t.join();
        for (const std::optional<Peer>& client : clients)
            ASSERT_TRUE(client->IsOpen());

        const int established = kBurst * (round + 1);
        ASSERT_TRUE(m_driver.PumpUntil([&] { return m_driver.Handled(SOCKET_EVENT_ESTABLISHED) == established; }))
            << m_driver.Handled(SOCKET_EVENT_ESTABLISHED) << " of " << established << " served";
        m_connection.SendToClients(kRmc);
        for (std::optional<Peer>& client : clients)
            EXPECT_EQ(client->ReceiveBytes(kRmc.size()), kRmc) << "every client of the burst is served";

        for (std::optional<Peer>& client : clients)
            client->Close();
        ASSERT_TRUE(m_driver.PumpUntil([&] { return m_driver.Handled(SOCKET_EVENT_ABANDONED) == established; }));
    }
    EXPECT_EQ(m_owner.CountEvents(SOCKET_EVENT_FAILED), 0);
    EXPECT_EQ(m_driver.LimitMessages(), 0) << "free sockets were left all along";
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
    EXPECT_EQ(m_owner.Events().back().slot, 3) << "the freed socket takes the next client";
    EXPECT_EQ(m_connection.m_aServerSockets[3].GetClientCount(), 1);
    m_connection.SendToClients(kRmc);
    for (Peer& client : clients)
        EXPECT_EQ(client.ReceiveBytes(kRmc.size()), kRmc);
}

// A client that leaves frees its socket at once: with all ten in use, the
// next client is served by the socket of one that has left, before the main
// frame has stopped that socket; the stop that comes later is of the life
// that ended and leaves the new client alone.
TEST_F(TcpServerTest, TheSocketOfAClientThatLeftServesTheNextBeforeItIsStopped)
{
    std::vector<Peer> clients = ConnectMany(10);
    clients[3].Close();
    CConnSocket& freed = m_connection.m_aServerSockets[3];
    ASSERT_TRUE(WaitUntil([&] { return !freed.IsReceiving(); })) << "waited 10 s for the thread of the client that left";
    ASSERT_EQ(m_driver.Handled(SOCKET_EVENT_ABANDONED), 0) << "not stopped yet";

    Peer next = Peer::Tcp(m_port);
    ASSERT_TRUE(next.IsOpen());
    EXPECT_TRUE(m_owner.WaitUntil([&] { return m_owner.CountEvents(SOCKET_EVENT_ESTABLISHED) == 11; }, 10000))
        << "the next client was not served (waited 10 s)";
    EXPECT_EQ(m_owner.Events().back().slot, 3);
    m_connection.SendToClients(kRmc);
    EXPECT_EQ(next.ReceiveBytes(kRmc.size()), kRmc);

    // The main frame handles the client that left, and the new one.
    ASSERT_TRUE(m_driver.PumpUntil([&] { return m_driver.Handled(SOCKET_EVENT_ESTABLISHED) == 11; }));
    EXPECT_EQ(m_driver.Handled(SOCKET_EVENT_ABANDONED), 1);
    EXPECT_TRUE(freed.IsOpen()) << "the stop of the life that ended left the new client alone";
    m_connection.SendToClients(kRmc);
    EXPECT_EQ(next.ReceiveBytes(kRmc.size()), kRmc);
}

TEST_F(TcpServerTest, StopWithClientsConnectedEndsEveryThreadPromptly)
{
    std::vector<Peer> clients = ConnectMany(4);
    EXPECT_EQ(CountThreads(), m_threadsBefore + 5) << "four clients and the listener";

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(m_connection.StopServers());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms) << "a thread that was not woken holds the stop";
    EXPECT_TRUE(WaitForThreadCount(m_threadsBefore)) << CountThreads() << " threads, " << m_threadsBefore << " before";
    EXPECT_EQ(m_connection.GetStatusText(), ServerStatus("TCP/IP Simulation Server: ", " is stopped."));
    for (Peer& client : clients) {
        bool closed = false;
        client.Receive(2000, &closed);
        EXPECT_TRUE(closed);
    }
    EXPECT_FALSE(Peer::Tcp(m_port).IsOpen()) << "nothing listens any more";
    EXPECT_EQ(m_owner.CountEvents(SOCKET_EVENT_ABANDONED) + m_owner.CountEvents(SOCKET_EVENT_FAILED), 0)
        << "a stop is not reported as a lost client";

    // Stopping again finds nothing open and leaves the status alone.
    m_connection.m_sStatus = "unchanged";
    m_connection.StopServers();
    EXPECT_EQ(m_connection.GetStatusText(), "unchanged");
}

// Five clients stop reading while the server sends to them and to three that
// read. A send that waited for one of the five would wait until that client
// was given up, and the clock that gives it up stands still until every line
// is sent: meanwhile the three get every line, and the five refuse what they
// have no room for and stay. Once the clock runs, the five are given up.
TEST_F(TcpServerOnAStillClockTest, AClientThatStopsReadingDoesNotHoldBackTheOthers)
{
    // Three clients read everything; five, with a small receive buffer,
    // stop reading. They take slots 1, 2, 4, 5 and 7.
    constexpr bool kStalls[] = {false, true, true, false, true, true, false, true};
    std::vector<Peer> clients;
    for (const bool stalls : kStalls)
        clients.push_back(Connect(stalls ? 4096 : 0));
    std::vector<std::unique_ptr<Reader>> readers;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        if (!kStalls[i])
            readers.push_back(std::make_unique<Reader>(clients[i]));
    }

    // Numbered lines, as fast as the readers take them, on a thread of their
    // own: until each of the five has refused one (it holds no more in its
    // queue and its systems), and 200 after that (10 000 at most). The
    // readers keep up with them (a reader that the system leaves without a
    // processor for a while is waited for, so it never falls behind by a
    // full queue).
    constexpr std::size_t kMostLines = 10000;
    constexpr std::size_t kLinesAfter = 200;
    constexpr std::size_t kLead = 64 * 1024;
    const auto fiveRefused = [&] {
        for (std::size_t i = 0; i < clients.size(); ++i) {
            if (kStalls[i] && m_connection.m_aServerSockets[i].GetDroppedSends() == 0)
                return false;
        }
        return true;
    };
    struct Sent {
        std::string text;
        std::size_t linesAfter = 0;
        bool readersKeptUp = true;
    };
    auto sending = std::async(std::launch::async, [&] {
        Sent sent;
        for (std::size_t n = 0; n < kMostLines && sent.linesAfter < kLinesAfter; ++n) {
            std::string line = "$GPTXT," + std::to_string(n) + ",";
            line.resize(2000, 'x');
            line += "\r\n";
            m_connection.SendToClients(line);
            sent.text += line;
            sent.linesAfter += fiveRefused() ? 1 : 0;
            for (const std::unique_ptr<Reader>& reader : readers) {
                const std::size_t size = sent.text.size();
                if (!reader->WaitForSize(size > kLead ? size - kLead : 0, 10s)) {
                    sent.readersKeptUp = false;
                    return sent;
                }
            }
        }
        return sent;
    });
    if (sending.wait_for(60s) != std::future_status::ready) {
        ADD_FAILURE() << "waited 60 s for the lines to be sent: a send waits for a client that does not read";
        m_stallClock.Run(); // lets such a send go once the five are given up
    }
    const Sent result = sending.get();
    const std::string& sent = result.text;
    ASSERT_TRUE(result.readersKeptUp) << "a reader fell 64 KiB behind and got nothing more for 10 s";
    ASSERT_EQ(result.linesAfter, kLinesAfter) << "not each of the five refused a line of 10 000";
    EXPECT_EQ(m_owner.CountEvents(SOCKET_EVENT_ABANDONED), 0) << "a client given up while the clock stood still";
    for (const std::unique_ptr<Reader>& reader : readers) {
        EXPECT_TRUE(m_owner.WaitUntil([&] { return reader->Size() >= sent.size(); }, 10000))
            << reader->Size() << " of " << sent.size();
        reader->Stop();
        EXPECT_TRUE(reader->Text() == sent) << "a reading client loses no line and gets no line cut";
    }

    // Given up once the clock runs, a minute later: none of the five has
    // read a byte.
    m_stallClock.Run();
    m_stallClock.Skip(1min);
    EXPECT_TRUE(m_owner.WaitUntil([&] { return m_owner.CountEvents(SOCKET_EVENT_ABANDONED) == 5; }, 10000))
        << "waited 10 s for the five to be given up once the clock ran a minute ahead";
    std::vector<int> abandoned;
    for (const PostedEvent& e : m_owner.Events()) {
        if (e.event == SOCKET_EVENT_ABANDONED)
            abandoned.push_back(e.slot);
    }
    std::sort(abandoned.begin(), abandoned.end());
    EXPECT_EQ(abandoned, (std::vector<int>{1, 2, 4, 5, 7}));

    // The main frame stops the abandoned sockets; they are free again.
    ASSERT_TRUE(m_driver.PumpUntil([&] { return m_driver.Handled(SOCKET_EVENT_ABANDONED) == 5; }));
    for (const int slot : abandoned)
        EXPECT_FALSE(m_connection.m_aServerSockets[static_cast<std::size_t>(slot)].IsOpen()) << slot;
}

// A client that reads now and then, its window shut between (a reader with
// a small receive buffer that reads a little at a time frees room in
// steps, and its system takes nothing meanwhile), is kept: here it reads
// nothing while the socket's clock goes on 14 s (10 s at once, and 4 s in
// which the socket looks at it twice), then all that came, and gets what is
// sent after. Once it reads nothing more while the clock moves ten minutes
// ahead, it is given up.
TEST_F(TcpServerTest, AClientWhoseWindowIsShutWhileItReadsNowAndThenIsKept)
{
    Peer client = Connect(4096);
    const int slot = m_owner.Events().back().slot;
    CConnSocket& socket = m_connection.m_aServerSockets[static_cast<std::size_t>(slot)];
    const std::string line = "$GPTXT,01,01,01,NOW AND THEN*00\r\n";
    const auto sendUntilRefused = [&] {
        for (int n = 0; n < 100000; ++n) {
            if (socket.SendData(line.data(), line.size(), 0) == 0)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(sendUntilRefused()) << "its queue refused a line of 100 000";
    m_stallClock.Skip(10s);
    m_driver.PumpUntil([] { return false; }, 4000);
    EXPECT_EQ(m_owner.CountEvents(SOCKET_EVENT_ABANDONED), 0) << "given up while its reader had read nothing for 14 s";

    // It reads all that came, and then a line sent after.
    bool closed = false;
    while (!closed && !client.Receive(500, &closed).empty()) {
    }
    ASSERT_FALSE(closed) << "its connection ended";
    const std::string after = "$GPTXT,01,01,01,AFTER*00\r\n";
    ASSERT_GT(socket.SendData(after.data(), after.size(), 0), 0);
    EXPECT_EQ(client.ReceiveBytes(after.size()), after);

    ASSERT_TRUE(sendUntilRefused()) << "its queue refused a line of 100 000";
    EXPECT_TRUE(m_driver.PumpUntil(
        [&] {
            m_stallClock.Skip(10min);
            return m_driver.Handled(SOCKET_EVENT_ABANDONED) == 1;
        },
        30000))
        << "waited 30 s for the client that reads no more to be given up";
}

// A client that reads, however much more slowly than the server sends, is
// never given up: the texts that find no room in its queue are dropped,
// each counted, and it gets the others whole and in order. The link holds
// little (4 KiB each way), so what the client has not taken waits in the
// server's queue; the server sends for 4 s, and the queue refuses texts
// long before the 2 s after which a client that takes nothing is looked
// at. A client that reads nothing is dropped once its system has taken
// nothing for long: the clock moves a minute ahead for each text its queue
// refuses (sent to until it is dropped, 30 s at most), and what was still
// queued for it is counted too: the texts counted for a client are those
// sent to it that it did not get whole. It has the system's usual buffers:
// a link as small as the others' has the system take a few bytes from the
// queue now and then, and a client that takes bytes stays.
TEST_F(TcpServerTest, AClientLosesOnlyCountedTextsAndIsDroppedOnlyWhenItReadsNothing)
{
    struct Case {
        const char* what;
        int share;
        std::chrono::milliseconds sendFor;
        bool dropped;
    };
    const Case cases[] = {
        {"reads half of what is sent", 50, 4s, false},
        {"reads nine tenths of what is sent", 90, 4s, false},
        {"reads nothing while it is sent to", 0, 30s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int abandonedBefore = m_owner.CountEvents(SOCKET_EVENT_ABANDONED);
        Peer client = Connect(c.dropped ? 0 : 4096);
        const int slot = m_owner.Events().back().slot;
        CConnSocket& socket = m_connection.m_aServerSockets[static_cast<std::size_t>(slot)];
        const int sendBuffer = 4096;
        if (!c.dropped) {
            ASSERT_EQ(::setsockopt(socket.GetSocket(), SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer), 0);
        }
        const std::uint64_t droppedBefore = socket.GetDroppedSends();

        // A line is the client's when its queue takes it or has no room for
        // it; once the client is dropped, its queue refuses lines as sent to
        // nobody (nothing here lets its socket go before the end).
        const slow_reader::Outcome got = slow_reader::SendToASlowReader(
            client.Fd(), slow_reader::ShareOfSent(c.share), c.sendFor,
            [&](const std::string& line) {
                const ssize_t sent = socket.SendData(line.data(), line.size(), 0);
                if (sent == 0 && c.dropped)
                    m_stallClock.Skip(1min);
                return sent >= 0;
            });
        EXPECT_EQ(got.closed, c.dropped) << "after " << got.received << " lines";
        // A dropped client sees its connection reset as the server counts
        // what it lost, before the server reports it.
        EXPECT_TRUE(m_owner.WaitUntil(
            [&] { return m_owner.CountEvents(SOCKET_EVENT_ABANDONED) == abandonedBefore + (c.dropped ? 1 : 0); }))
            << "waited 5 s for the server to report the dropped client";
        const std::uint64_t dropped = socket.GetDroppedSends() - droppedBefore;
        EXPECT_EQ(got.fault, "") << "a line cut or out of order";
        EXPECT_GT(dropped, 0u) << "the queue refused texts: the client read more slowly than they came";
        EXPECT_EQ(got.received + dropped, got.sent) << "every text the client did not get whole was counted, once";

        client.Close();
        ASSERT_TRUE(m_driver.PumpUntil(
            [&] { return m_driver.Handled(SOCKET_EVENT_ABANDONED) == abandonedBefore + 1; }));
    }
}

namespace {

// An owner that holds the receive thread of a client that left slot 0 in
// its report, until the test lets it go, as a thread that the system has not
// let end yet: a stop of that socket waits for it meanwhile.
class HoldingOwner : public RecordingOwner {
public:
    void PostSocketEvent(const std::string& text, int event, const std::string& socketName, int slot,
                         std::uint64_t generation) override
    {
        if (event == SOCKET_EVENT_ABANDONED && slot == 0)
            m_hold.Pass();
        RecordingOwner::PostSocketEvent(text, event, socketName, slot, generation);
    }
    bool WaitUntilHeld() { return m_hold.WaitUntilReached(10s); }
    void Release() { m_hold.Release(); }

private:
    CHoldPoint m_hold{true};
};

} // namespace

// A TCP server whose owner holds the thread of a client that left slot 0.
class ServerHandOver : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_connection.m_nType = CONN_TCP_SERVER;
        m_connection.m_bServerMode = true;
        m_connection.SetPortText(loopback::PortText(m_reserved.LocalPort()));
        m_connection.m_sCaption = MakeConnectionCaption(m_connection);
        m_connection.SetServerSocketOwner(&m_owner);
        m_connection.SetServerSocketNames(m_connection.GetCaption());
        ASSERT_TRUE(m_connection.StartServer(true));
    }
    void TearDown() override
    {
        m_owner.Release();
        m_connection.StopServers();
    }
    // Connects a client and waits until the server has handled it.
    Peer Connect()
    {
        const int before = m_driver.Handled(SOCKET_EVENT_ESTABLISHED);
        Peer client = Peer::Tcp(m_reserved.LocalPort());
        EXPECT_TRUE(m_driver.PumpUntil([&] { return m_driver.Handled(SOCKET_EVENT_ESTABLISHED) == before + 1; }));
        return client;
    }

    const Peer m_reserved = Peer::Reserve();
    HoldingOwner m_owner;
    CConnection m_connection{"Boat"};
    ServerDriver m_driver{m_connection, m_owner};
};

// A client the server accepts while the stop of another client's socket is
// under way (it waits for that client's thread to end) is served at once,
// by another socket: the hand-over never waits for a stop.
TEST_F(ServerHandOver, AClientIsServedWhileTheStopOfAnotherIsUnderWay)
{
    Peer leaving = Connect();
    ASSERT_EQ(m_owner.Events().back().slot, 0);
    leaving.Close();
    ASSERT_TRUE(m_owner.WaitUntilHeld()) << "waited 10 s for the leaving client's thread to report";
    // The main frame stops the socket of the client that left; the stop
    // waits for its thread.
    CConnSocket& first = m_connection.m_aServerSockets[0];
    auto stopped = std::async(std::launch::async, [&] { first.Stop(); });
    ASSERT_TRUE(WaitUntil([&] { return !first.IsOpen(); })) << "the stop began";

    Peer next = Peer::Tcp(m_reserved.LocalPort());
    ASSERT_TRUE(next.IsOpen());
    const bool served =
        m_owner.WaitUntil([&] { return m_owner.CountEvents(SOCKET_EVENT_ESTABLISHED) == 2; }, 10000);
    EXPECT_TRUE(served) << "the next client was not served while the stop went on (waited 10 s)";
    if (served) {
        EXPECT_EQ(m_owner.Events().back().slot, 1);
        m_connection.SendToClients(kRmc);
        EXPECT_EQ(next.ReceiveBytes(kRmc.size()), kRmc);
    }
    m_owner.Release();
    EXPECT_EQ(stopped.wait_for(10s), std::future_status::ready);
    m_connection.SendToClients(kRmc);
    EXPECT_EQ(next.ReceiveBytes(kRmc.size()), kRmc) << "still served once the stop has ended";
}

// A client that finds the ten sockets in use, one of them by a client that
// has left and whose thread is still ending, is not turned away: it is
// accepted once that socket is free, and served from then on.
TEST_F(ServerHandOver, AClientWaitsForTheSocketOfOneThatLeftWhenTheOthersAreInUse)
{
    std::vector<Peer> clients;
    for (int i = 0; i < 10; ++i)
        clients.push_back(Connect());
    clients[0].Close();
    ASSERT_TRUE(m_owner.WaitUntilHeld()) << "waited 10 s for the leaving client's thread to report";

    Peer next = Peer::Tcp(m_reserved.LocalPort());
    ASSERT_TRUE(next.IsOpen());
    bool closed = false;
    EXPECT_EQ(next.Receive(500, &closed), "");
    EXPECT_FALSE(closed) << "the client was turned away while a socket was being freed";
    EXPECT_EQ(m_owner.CountEvents(SOCKET_EVENT_ESTABLISHED), 10);

    m_owner.Release();
    ASSERT_TRUE(m_owner.WaitUntil([&] { return m_owner.CountEvents(SOCKET_EVENT_ESTABLISHED) == 11; }, 10000))
        << "the client was not served once the socket was free (waited 10 s)";
    EXPECT_EQ(m_owner.Events().back().slot, 0);
    m_connection.SendToClients(kRmc);
    EXPECT_EQ(next.ReceiveBytes(kRmc.size()), kRmc);
}

// The socket kept for a client before its accept serves it, whatever comes
// between the keep and the hand-over. In each row the client in slot 0
// leaves while the nine others stay, so that slot 0 is the one socket that
// can serve the next client, and that client's accept is held, its socket
// already kept, while the row's event happens.
TEST_F(ServerHandOver, TheSocketKeptBeforeTheAcceptServesTheClient)
{
    // What the main frame does meanwhile with the life of the client that
    // left (the keep began a newer one): nothing, or its stop.
    enum class Stop {
        None,
        // The stop runs and ends before the hand-over.
        Ended,
        // The stop is under way at the hand-over: held while it holds the
        // socket, so that the hand-over must wait for it.
        HeldAtTheHandOver,
    };
    struct Case {
        const char* between;
        Stop stop;
        // The held accept then fails once with this error (0: it does not).
        int acceptError;
    };
    const Case cases[] = {
        {"the stop of the client that left ends before the hand-over", Stop::Ended, 0},
        {"the stop of the client that left is under way at the hand-over", Stop::HeldAtTheHandOver, 0},
        {"the accept fails once, and the next one takes the client", Stop::None, ECONNABORTED},
    };
    // Every hold is let go before the test waits for what it held.
    struct LetGo {
        ~LetGo()
        {
            held_socket_calls::ReleaseAccept();
            held_lock_release::ReleaseUnlock();
        }
    };
    m_owner.Release(); // the leaving client's thread ends at once here
    std::vector<Peer> clients;
    for (int i = 0; i < 10; ++i)
        clients.push_back(Connect());
    CConnSocket& first = m_connection.m_aServerSockets[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.between);
        clients[0].Close();
        ASSERT_TRUE(WaitUntil([&] { return !first.IsReceiving(); }))
            << "waited 10 s for the thread of the client that left to end";
        const std::uint64_t life = first.Generation();
        const int established = m_owner.CountEvents(SOCKET_EVENT_ESTABLISHED);

        std::future<bool> stop;
        const LetGo letGo;
        held_socket_calls::HoldNextAccept(m_connection.m_oServerListener.GetSocket(), c.acceptError);
        Peer next = Peer::Tcp(m_reserved.LocalPort());
        ASSERT_TRUE(next.IsOpen());
        ASSERT_TRUE(held_socket_calls::WaitUntilAcceptHeld(10s)) << "waited 10 s for the server's accept";
        ASSERT_EQ(first.Generation(), life + 1) << "the socket was kept for the client before its accept";
        if (c.stop != Stop::None) {
            const bool hold = c.stop == Stop::HeldAtTheHandOver;
            stop = std::async(std::launch::async, [&first, life, hold] {
                if (hold)
                    held_lock_release::HoldMyNextUnlock();
                return first.StopLife(life);
            });
            if (hold)
                ASSERT_TRUE(WaitUntil([] { return held_lock_release::IsUnlockHeld(); }))
                    << "waited 10 s for the stop to hold the socket";
            else
                ASSERT_EQ(stop.wait_for(10s), std::future_status::ready) << "waited 10 s for the stop to end";
        }
        held_socket_calls::ReleaseAccept();
        if (c.stop == Stop::HeldAtTheHandOver) {
            ASSERT_TRUE(WaitUntil([] { return held_lock_release::IsLockAwaited(); }))
                << "the hand-over did not wait for the stop under way (waited 10 s)";
            EXPECT_EQ(m_owner.CountEvents(SOCKET_EVENT_ESTABLISHED), established)
                << "the client was served while the stop held its socket";
            held_lock_release::ReleaseUnlock();
        }
        if (stop.valid()) {
            ASSERT_EQ(stop.wait_for(10s), std::future_status::ready) << "waited 10 s for the stop to end";
            EXPECT_FALSE(stop.get()) << "the stop of the life that left stopped the newer one";
        }
        ASSERT_TRUE(m_owner.WaitUntil(
            [&] { return m_owner.CountEvents(SOCKET_EVENT_ESTABLISHED) == established + 1; }, 10000))
            << "the accepted client was not served (waited 10 s)";
        EXPECT_EQ(m_owner.Events().back().slot, 0);
        // The events handled as the main frame handles them: the stop of the
        // life that left ends nothing of the client served since.
        ASSERT_TRUE(m_driver.PumpUntil([&] { return m_driver.Handled(SOCKET_EVENT_ESTABLISHED) == established + 1; }));
        m_connection.SendToClients(kRmc);
        EXPECT_EQ(next.ReceiveBytes(kRmc.size()), kRmc);
        clients[0] = std::move(next);
    }
}

TEST(ServerStart, FailureIsNotReportedAsStartedAndSaysWhy)
{
    // Another server already holds this port.
    const Peer held = Peer::Reserve();
    const std::uint16_t taken = held.LocalPort();
    CConnection holder("Holder");
    holder.m_nType = CONN_TCP_SERVER;
    holder.SetPortText(loopback::PortText(taken));
    ASSERT_TRUE(holder.StartServer(true));
    Peer udpTaken = Peer::Udp();
    ASSERT_TRUE(udpTaken.IsOpen());

    // Why each did not start; a client has no server to start and no text.
    const std::string inUse = SystemErrorText(EADDRINUSE);
    const std::string noPort = "Not a port number from 1 to 65535";
    struct Case {
        ConnectionType type;
        std::string port;
        std::string reason;
    };
    const Case cases[] = {
        {CONN_TCP_SERVER, loopback::PortText(taken), inUse},
        {CONN_UDP_SERVER, loopback::PortText(udpTaken.LocalPort()), inUse},
        {CONN_TCP_SERVER, "0", noPort},
        {CONN_UDP_SERVER, "0", noPort},
        {CONN_UDP_SERVER, "-1", noPort},
        {CONN_TCP_SERVER, "70000", noPort},
        {CONN_TCP_SERVER, "99999999999999999999999", noPort},
        {CONN_TCP_SERVER, "no-such-service-name", noPort},
        {CONN_TCP_CLIENT, loopback::PortText(loopback::FreePort()), ""},
    };
    for (const Case& c : cases) {
        CConnection connection("Boat");
        connection.m_nType = c.type;
        connection.SetPortText(c.port);
        EXPECT_FALSE(connection.StartServer(true)) << c.port;
        EXPECT_FALSE(connection.m_bServerStarted) << c.port;
        const char* kind = c.type == CONN_UDP_SERVER ? "UDP Simulation Server: " : "TCP/IP Simulation Server: ";
        const std::string failed = " could not be started on port " + c.port + ": " + c.reason + ".";
        EXPECT_EQ(connection.GetStatusText(), c.reason.empty() ? "" : ServerStatus(kind, failed)) << c.port;
        for (const CConnSocket& s : connection.m_aServerSockets)
            EXPECT_FALSE(s.IsOpen());
    }
    // Without a free socket chosen there is nothing to start.
    CConnection unchosen("Boat");
    unchosen.m_nType = CONN_UDP_SERVER;
    EXPECT_NE(loopback::OnFreePort(
                  [&](std::uint16_t port) {
                      unchosen.SetPortText(loopback::PortText(port));
                      EXPECT_FALSE(unchosen.StartServer(false));
                      return unchosen.StartServer(true);
                  },
                  SOCK_DGRAM),
              0);
    EXPECT_EQ(unchosen.GetStatusText(),
              ServerStatus("UDP Simulation Server: ", " is started on port " + unchosen.m_sPort + "."));
}

namespace {

// A TCP server socket whose receive thread stops at the report of its client
// until the test lets it go, as a thread that the system has not run yet
// would: the socket holds its client, and its count of clients is still 0.
class HeldServerSocket : public CConnSocket {
public:
    ~HeldServerSocket() override
    {
        Release();
        // Its thread calls this class's OnEvent: end it first.
        Stop();
    }
    // Waits until the receive thread is held; false when it did not get
    // there in time.
    bool WaitUntilHeld(std::chrono::milliseconds timeout) { return m_hold.WaitUntilReached(timeout); }
    void Release() { m_hold.Release(); }

protected:
    void OnEvent(SocketEvent event, const char* data) override
    {
        if (event == SOCKET_EVENT_ESTABLISHED)
            m_hold.Pass();
        CConnSocket::OnEvent(event, data);
    }

private:
    CHoldPoint m_hold{true};
};

} // namespace

TEST(ServerSocket, SendsToItsClientBeforeItsThreadHasReportedIt)
{
    // The two ways a TCP server socket gets its client: handed over by the
    // connection's listener, or accepted by itself (a one-client server).
    for (const bool handedOver : {true, false}) {
        SCOPED_TRACE(handedOver ? "handed over" : "accepted by itself");
        HeldServerSocket socket;
        socket.SetServer(true);
        std::optional<Peer> client;
        if (handedOver) {
            const Peer listener = Peer::Listen();
            client.emplace(Peer::Tcp(listener.LocalPort()));
            ASSERT_TRUE(client->IsOpen());
            const int accepted = ::accept4(listener.Fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            ASSERT_GE(accepted, 0);
            ASSERT_TRUE(socket.AdoptClient(accepted));
        } else {
            const std::uint16_t port = loopback::OnFreePort([&](std::uint16_t p) {
                return socket.CreateSocket(loopback::PortText(p), AF_INET, SOCK_STREAM,
                                           CNetSocket::kOptionReuseAddress);
            });
            ASSERT_NE(port, 0);
            ASSERT_TRUE(socket.StartReceiver());
            const std::string early = "$GPHDT,274.07,T*03\r\n";
            EXPECT_EQ(socket.SendData(early.data(), early.size(), CNetSocket::kWaitForever), 0)
                << "a socket that still listens has nobody to send to";
            client.emplace(Peer::Tcp(port));
            ASSERT_TRUE(client->IsOpen());
        }
        ASSERT_TRUE(socket.WaitUntilHeld(10s)) << "the receive thread reached the report of its client";
        EXPECT_EQ(socket.GetClientCount(), 0) << "the client is not counted yet";

        EXPECT_EQ(socket.SendData(kRmc.data(), kRmc.size(), CNetSocket::kWaitForever),
                  static_cast<ssize_t>(kRmc.size()));
        socket.Release();
        EXPECT_EQ(client->ReceiveBytes(kRmc.size()), kRmc) << "the text, whole, and nothing before it";
        EXPECT_EQ(socket.GetDroppedSends(), 0u);
        EXPECT_TRUE(WaitUntil([&] { return socket.GetClientCount() == 1; }))
            << "counted once the thread has run (waited 10 s)";
    }
}
