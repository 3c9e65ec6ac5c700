// The connection manager with real transports: what it keeps of each kind,
// the stop order when connections go, and how received data reaches the GUI
// thread: whole reads, bounded while the GUI thread is busy, nothing for a
// connection that is gone. The test's own thread plays the GUI thread: it
// runs what the manager posts.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "BluetoothServer.h"
#include "ChildProcess.h"
#include "ClientConnect.h"
#include "ComPort.h"
#include "ConnSocket.h"
#include "ConnectionManager.h"
#include "HttpClient.h"
#include "LoopbackSockets.h"
#include "NmeaText.h"
#include "PseudoTerminal.h"
#include "RealPeers.h"
#include "SocketEventOrder.h"
#include "ThreadCount.h"
#include "support/ManagerTestSupport.h"
#include "WaitUntil.h"
#include "WorkerThread.h"
#include "WorkingDirectory.h"

using namespace std::chrono_literals;
using loopback::Peer;

namespace {

// What the hand-over to the GUI thread holds: 1 MiB of received bytes and
// 4096 reports.
constexpr std::size_t kInboxBytes = 1024 * 1024;
constexpr std::size_t kInboxReports = 4096;

using Clock = std::chrono::steady_clock;

// Records what reaches the GUI thread. A server connection's next free
// socket listens after each accepted client, as the main window does.
class RecordingEvents : public IConnectionEvents {
public:
    void OnSerialReceived(CConnection& connection, const std::string& bytes) override
    {
        serial[connection.GetCaption()] += bytes;
        ++deliveries;
    }
    void OnSocketReceived(CConnection& connection, const std::string& text, bool) override
    {
        socketTexts[connection.GetCaption()].push_back(text);
        ++deliveries;
    }
    void OnSocketEvent(CConnection& connection, const std::string&, int event, int slot,
                       std::uint64_t generation) override
    {
        events.push_back({connection.GetCaption(), event, slot, generation});
        ++deliveries;
        if (connection.m_bServerMode && event == SOCKET_EVENT_ESTABLISHED)
            connection.StartServer(true);
    }
    void OnStatusText(const std::string& text) override { status.push_back(text); }
    void OnErrorText(const std::string& text, const std::string& caption) override
    {
        errors.push_back(caption + ": " + text);
    }
    void OnHistoryText(const std::string& text) override { history.push_back(text); }

    struct Event {
        std::string caption;
        int event;
        int slot;
        std::uint64_t generation;
    };
    std::map<std::string, std::string> serial;
    std::map<std::string, std::vector<std::string>> socketTexts;
    std::vector<Event> events;
    std::vector<std::string> status;
    std::vector<std::string> errors;
    std::vector<std::string> history;
    std::size_t deliveries = 0;
};

ConnectionTransports AllTransports(ITransportOwner* owner)
{
    ConnectionTransports transports;
    transports.comPort = std::make_unique<CComPort>();
    transports.socket = std::make_unique<CConnSocket>();
    transports.bluetoothServer = std::make_unique<CBluetoothServer>(owner, true, "");
    transports.httpClient = std::make_unique<CHttpClient>();
    return transports;
}

int CountDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Sends on a connection from a thread of its own until it is stopped.
class ThreadSender : public IConnectionSender {
public:
    explicit ThreadSender(std::function<void()> send) : m_send(std::move(send))
    {
        m_worker.Start([this](CWorkerThread& self) {
            while (self.WaitFor(1ms)) {
                m_send();
                ++sends;
            }
        });
    }
    void StopSending() override
    {
        m_worker.Stop();
        stopped = true;
    }

    std::atomic<int> sends{0};
    std::atomic<bool> stopped{false};

private:
    std::function<void()> m_send;
    CWorkerThread m_worker;
};

// A manager with one COM port, COM7, monitored at 115200 baud on a
// pseudo-terminal whose far end the test writes.
struct MonitoredSerialPort {
    WorkingDirectory dir;
    PseudoTerminal peer{PseudoTerminal::Mode::AsCreated};
    TestDispatcher gui;
    RecordingEvents events;
    CConnectionManager manager{gui, &events};
    CConnection* serial = nullptr;

    // False when the port cannot be opened and monitored.
    bool Open()
    {
        if (!peer.LinkAs("COM7"))
            return false;
        peer.CloseNear();
        serial = manager.Add(MakeRecord("Port", CONN_SERIAL), manager.MakeTransports(*MakeRecord("Port", CONN_SERIAL)));
        return serial->m_pComPort->OpenPort(7, 115200, 'N', 8, 1, EV_CTS | EV_RXCHAR, 2240) == COMPORT_OK &&
               serial->m_pComPort->StartMonitoring();
    }
};

} // namespace

TEST(ConnectionManager, KeepsTheTransportOfItsKindAndRefusesATakenName)
{
    TestDispatcher gui;
    CConnectionManager manager(gui);
    struct Case {
        ConnectionType type;
        bool comPort, socket, bluetooth, http;
    };
    const Case cases[] = {
        {CONN_SERIAL, true, false, false, false},     {CONN_TCP_CLIENT, false, true, false, false},
        {CONN_UDP_CLIENT, false, true, false, false}, {CONN_TCP_SERVER, false, true, false, false},
        {CONN_UDP_SERVER, false, true, false, false}, {CONN_ANDROID, false, false, true, false},
        {CONN_HTTP, false, false, false, true},
    };
    int number = 0;
    for (const Case& c : cases) {
        const std::string name = "GPS_" + std::to_string(++number);
        CConnection* record = manager.Add(MakeRecord(name, c.type), AllTransports(&manager));
        ASSERT_NE(record, nullptr) << c.type;
        EXPECT_EQ(record->m_pComPort != nullptr, c.comPort) << c.type;
        EXPECT_EQ(record->m_pSocket != nullptr, c.socket) << c.type;
        EXPECT_EQ(record->m_pBluetoothServer != nullptr, c.bluetooth) << c.type;
        EXPECT_EQ(record->m_pHttpClient != nullptr, c.http) << c.type;
        if (record->m_bServerMode) {
            // A server's socket is its current listening socket, which the
            // record itself holds.
            EXPECT_EQ(record->m_pSocket, record->m_pListenSocket);
            EXPECT_TRUE(record->m_pSocket->IsServer());
            for (const CConnSocket& socket : record->m_aServerSockets) {
                EXPECT_EQ(socket.GetOwner(), &manager);
                EXPECT_EQ(socket.GetName(), record->GetCaption());
            }
        }
        if (c.type == CONN_SERIAL) {
            EXPECT_EQ(record->m_pComPort->GetName(), record->GetCaption());
        }
        if (c.type == CONN_TCP_CLIENT || c.type == CONN_UDP_CLIENT) {
            EXPECT_EQ(record->m_pSocket->GetOwner(), &manager);
            EXPECT_EQ(record->m_pSocket->GetName(), record->GetCaption());
        }
        EXPECT_EQ(manager.Find(record->GetCaption()), record);
        EXPECT_EQ(manager.FindByName(name), record);
        // A second connection of that name is refused, whatever its kind.
        EXPECT_EQ(manager.Add(MakeRecord(name, CONN_HTTP), AllTransports(&manager)), nullptr);
    }
    EXPECT_EQ(manager.Count(), std::size(cases));
    EXPECT_EQ(manager.Add(nullptr), nullptr);
    EXPECT_EQ(manager.Find("nobody"), nullptr);

    std::vector<std::string> names;
    for (const CConnection* connection : manager.Connections())
        names.push_back(connection->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"GPS_1", "GPS_2", "GPS_3", "GPS_4", "GPS_5", "GPS_6", "GPS_7"}));
    EXPECT_TRUE(manager.Remove(manager.FindByName("GPS_3")));
    EXPECT_FALSE(manager.Remove(nullptr));
    EXPECT_EQ(manager.FindByName("GPS_3"), nullptr);
    EXPECT_EQ(manager.Count(), std::size(cases) - 1);
}

TEST(ConnectionManager, MakesTheTransportsOfALoadedConnection)
{
    TestDispatcher gui;
    CConnectionManager manager(gui);
    struct Case {
        ConnectionType type;
        std::string uuid;
        bool comPort, socket, bluetooth, http;
        bool fixedServiceClass;
    };
    const Case cases[] = {
        {CONN_SERIAL, "", true, false, false, false, false},
        {CONN_TCP_CLIENT, "", false, true, false, false, false},
        {CONN_UDP_CLIENT, "", false, true, false, false, false},
        {CONN_TCP_SERVER, "", false, false, false, false, false},
        {CONN_UDP_SERVER, "", false, false, false, false, false},
        {CONN_ANDROID, "", false, false, true, false, true},
        {CONN_ANDROID, "{B62C4E8D-62CC-404B-BBBF-BF3E3BBB1374}", false, false, true, false, false},
        {CONN_HTTP, "", false, false, false, true, false},
    };
    for (const Case& c : cases) {
        auto record = MakeRecord("GPS", c.type);
        record->SetBluetoothUuid(c.uuid);
        const ConnectionTransports made = manager.MakeTransports(*record);
        EXPECT_EQ(made.comPort != nullptr, c.comPort) << c.type;
        EXPECT_EQ(made.socket != nullptr, c.socket) << c.type;
        EXPECT_EQ(made.bluetoothServer != nullptr, c.bluetooth) << c.type;
        EXPECT_EQ(made.httpClient != nullptr, c.http) << c.type;
        if (made.socket) {
            EXPECT_FALSE(made.socket->IsAddressHeader());
        }
        if (made.bluetoothServer) {
            EXPECT_EQ(made.bluetoothServer->IsFixedServiceClass(), c.fixedServiceClass) << c.uuid;
            EXPECT_EQ(made.bluetoothServer->GetServiceClassId(), c.uuid);
        }
    }
}

TEST(ConnectionManager, StopsTheSendersBeforeTheTransportAndFreesBoth)
{
    TestDispatcher gui;
    RecordingEvents events;
    CConnectionManager manager(gui, &events);
    Peer listener = Peer::Listen();
    CConnection* client = manager.Add(MakeRecord("GPS", CONN_TCP_CLIENT, loopback::PortText(listener.LocalPort())),
                                      manager.MakeTransports(*MakeRecord("GPS", CONN_TCP_CLIENT)));
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(loopback::ConnectClient(*client->m_pSocket, "127.0.0.1", client->m_sPort, SOCK_STREAM));
    ASSERT_TRUE(client->m_pSocket->StartReceiver());
    Peer far = listener.Accept();
    ASSERT_TRUE(far.IsOpen());

    // The sender finds the socket still open when it is told to stop, and
    // its last line still goes out whole.
    struct OrderCheck : IConnectionSender {
        CConnection* connection = nullptr;
        ThreadSender* inner = nullptr;
        bool socketOpenAtStop = false;
        void StopSending() override
        {
            socketOpenAtStop = connection->m_pSocket && connection->m_pSocket->IsOpen();
            inner->StopSending();
        }
    };
    ThreadSender sender([client] { client->SendToClients("$GPTXT,1*00\r\n"); });
    OrderCheck check;
    check.connection = client;
    check.inner = &sender;
    manager.AttachSender(*client, check);
    manager.AttachSender(*client, check); // once only
    std::string received = far.ReceiveBytes(100);
    ASSERT_GE(received.size(), 100u);

    ASSERT_TRUE(manager.Remove(client));
    EXPECT_TRUE(check.socketOpenAtStop);
    EXPECT_TRUE(sender.stopped);
    // The far end sees the connection end, after whole lines only.
    bool closed = false;
    for (int i = 0; i < 100 && !closed; ++i)
        received += far.Receive(2000, &closed);
    EXPECT_TRUE(closed);
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.size() % std::string("$GPTXT,1*00\r\n").size(), 0u);
    EXPECT_EQ(manager.Count(), 0u);
}

TEST(ConnectionManager, ReportsReachTheGuiThreadOnlyForConnectionsThatStillExist)
{
    TestDispatcher gui;
    RecordingEvents events;
    CConnectionManager manager(gui, &events);
    CConnection* kept = manager.Add(MakeRecord("Kept", CONN_UDP_CLIENT));
    CConnection* gone = manager.Add(MakeRecord("Gone", CONN_UDP_CLIENT));
    const std::string keptCaption = kept->GetCaption();
    const std::string goneCaption = gone->GetCaption();

    auto transport = std::async(std::launch::async, [&] {
        ITransportOwner& owner = manager;
        owner.OnSocketData("one", false, keptCaption);
        owner.OnSocketData("lost", false, goneCaption);
        owner.PostSocketEvent("Connection Established\r\n", SOCKET_EVENT_ESTABLISHED, keptCaption, -1, 7);
        owner.OnSocketData("two", false, keptCaption);
        owner.PostStatusText("status");
        owner.PostErrorText("COM7 Connection Error: -1006.", "Error");
        EXPECT_FALSE(owner.IsClosing());
    });
    // The GUI thread handles no task meanwhile.
    ASSERT_TRUE(EndsWithin(transport, 10s, [&](const auto& ended) { gui.PumpUntil(ended); }))
        << "the transport's reports waited for the GUI thread";
    // Everything waits in one hand-over.
    EXPECT_EQ(gui.Posts(), 1u);
    manager.Remove(gone);
    gui.Pump();

    EXPECT_EQ(events.socketTexts[keptCaption], (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(events.socketTexts.count(goneCaption), 0u);
    ASSERT_EQ(events.events.size(), 1u);
    EXPECT_EQ(events.events[0].event, SOCKET_EVENT_ESTABLISHED);
    EXPECT_EQ(events.events[0].generation, 7u) << "the socket's generation goes with its event";
    EXPECT_EQ(events.status, std::vector<std::string>{"status"});
    EXPECT_EQ(events.errors, std::vector<std::string>{"Error: COM7 Connection Error: -1006."});
    manager.SetClosing(true);
    EXPECT_TRUE(manager.IsClosing());
}

TEST(ConnectionManager, AFullInboxDropsDataButNeverAStateChange)
{
    TestDispatcher gui;
    RecordingEvents events;
    CConnectionManager manager(gui, &events);
    const std::string caption = manager.Add(MakeRecord("Udp", CONN_UDP_CLIENT))->GetCaption();

    // Received bytes up to the limit wait; the rest is dropped and counted.
    const std::string block(1024, 'x'); // the inbox takes a whole number of them
    const std::size_t fitting = kInboxBytes / block.size();
    for (std::size_t i = 0; i < fitting + 10; ++i)
        manager.OnSocketData(block, false, caption);
    EXPECT_EQ(manager.PendingBytes(), kInboxBytes);
    EXPECT_EQ(manager.DroppedBytes(caption), 10 * block.size());
    EXPECT_EQ(manager.DroppedBytes(), 10 * block.size());
    gui.Pump();
    EXPECT_EQ(events.socketTexts[caption].size(), fitting);
    EXPECT_EQ(manager.PendingBytes(), 0u);

    // Reports without data (a datagram flood of empty ones) fold into one;
    // a change of state gets through whatever waits.
    const std::size_t flood = kInboxReports + 100;
    for (std::size_t i = 0; i < flood; ++i)
        manager.PostSocketEvent("Zero Length Message\r\n", SOCKET_EVENT_ZERO_LENGTH, caption, -1, 0);
    manager.PostSocketEvent("Connection Abandonned\r\n", SOCKET_EVENT_ABANDONED, caption, -1, 0);
    gui.Pump();
    ASSERT_EQ(events.events.size(), 2u);
    EXPECT_EQ(events.events.front().event, SOCKET_EVENT_ZERO_LENGTH);
    EXPECT_EQ(events.events.back().event, SOCKET_EVENT_ABANDONED);

    // Once delivered, there is room again; a connection's own limit leaves
    // the others alone.
    for (std::size_t i = 0; i < fitting + 10; ++i)
        manager.OnSocketData(block, false, caption);
    const std::string other = manager.Add(MakeRecord("Other", CONN_UDP_CLIENT))->GetCaption();
    manager.OnSocketData(block, false, other);
    gui.Pump();
    EXPECT_EQ(events.socketTexts[caption].size(), 2 * fitting);
    EXPECT_EQ(events.socketTexts[other].size(), 1u);
    EXPECT_EQ(manager.DroppedBytes(other), 0u);
    EXPECT_EQ(manager.DroppedBytes(caption), 20 * block.size());
}

// While the GUI thread is busy, a peer that floods its connection loses
// only received data: every error, the last status line and every socket's
// last state still arrive. A million socket events (clients of a server
// coming and going, a peer's datagrams refused) leave a few of each socket
// waiting: its newest, in the order they came.
TEST(ConnectionManager, AFloodDropsNoNoticeAndSocketEventsWaitBounded)
{
    TestDispatcher gui;
    RecordingEvents events;
    CConnectionManager manager(gui, &events);
    const std::string caption = manager.Add(MakeRecord("Hub", CONN_TCP_SERVER))->GetCaption();

    const std::string block(4096, 'x');
    for (std::size_t sent = 0; sent < 2 * 1024 * 1024; sent += block.size())
        manager.OnSocketData(block, true, caption);
    ASSERT_GT(manager.DroppedBytes(caption), 0u) << "the flood did not fill the inbox";
    for (int i = 0; i < 5000; ++i)
        manager.PostStatusText("Requested data #" + std::to_string(i));
    manager.PostErrorText("Error: Could not create the Bluetooth server thread.", "Error");
    manager.PostErrorText("Error: Could not create the Bluetooth server thread.", "Error");
    manager.PostErrorText("COM7 Connection Error: -1006.", "Error");

    // Ten server slots and the client socket; each slot sees clients come
    // and go (one life each), the client socket a peer refusing datagrams.
    constexpr int kEvents = 1000 * 1000;
    constexpr int kSockets = 11;
    std::map<int, std::pair<int, std::uint64_t>> lastPut; // by slot: event, life
    for (int i = 0; i < kEvents; ++i) {
        const int slot = i % kSockets - 1;
        const int round = i / kSockets;
        const int event = slot < 0 || round % 2 == 1 ? SOCKET_EVENT_ABANDONED : SOCKET_EVENT_ESTABLISHED;
        const std::uint64_t life = slot < 0 ? 1 : static_cast<std::uint64_t>(round / 2);
        manager.PostSocketEvent("event", event, caption, slot, life);
        lastPut[slot] = {event, life};
    }
    EXPECT_LE(manager.PendingReports(), 4096u + 3u + kSockets * 8u) << "data, notices and a few events of each socket";
    EXPECT_EQ(gui.Posts(), 1u);

    gui.Pump();
    EXPECT_EQ(events.errors, (std::vector<std::string>{"Error: Error: Could not create the Bluetooth server thread.",
                                                       "Error: COM7 Connection Error: -1006."}));
    EXPECT_EQ(events.status, std::vector<std::string>{"Requested data #4999"});
    std::map<int, std::vector<RecordingEvents::Event>> bySlot;
    for (const RecordingEvents::Event& event : events.events)
        bySlot[event.slot].push_back(event);
    ASSERT_EQ(bySlot.size(), static_cast<std::size_t>(kSockets));
    EXPECT_EQ(bySlot[-1].size(), 1u) << "a repeated event of one life waits once";
    ExpectEachSocketsEventsInOrder(bySlot, lastPut);
    EXPECT_EQ(manager.PendingReports(), 0u);
}

TEST(ConnectionManager, SerialDataReachesTheGuiThreadAReadAtATime)
{
    MonitoredSerialPort port;
    ASSERT_TRUE(port.Open());
    auto& [dir, peer, gui, events, manager, serial] = port;

    // About two seconds of a receiver at 115200 baud: 115 bytes every 10 ms.
    const std::string stream = NumberedLines(23000);
    std::thread writer([&] {
        for (std::size_t at = 0; at < stream.size(); at += 115) {
            EXPECT_TRUE(peer.Write(stream.substr(at, 115)));
            std::this_thread::sleep_for(10ms);
        }
    });
    const bool all = gui.PumpUntil([&] { return events.serial[serial->GetCaption()].size() >= stream.size(); }, 30s);
    writer.join();
    ASSERT_TRUE(all);
    EXPECT_TRUE(events.serial[serial->GetCaption()] == stream);
    // One hand-over per read at most, never one per byte.
    EXPECT_LE(gui.Posts(), manager.SerialReads());
    EXPECT_LT(manager.SerialReads(), stream.size() / 10);
    EXPECT_EQ(manager.DroppedBytes(), 0u);
}

TEST(ConnectionManager, ABusyGuiThreadCostsBoundedMemoryAndTheDropsAreCounted)
{
    MonitoredSerialPort port;
    ASSERT_TRUE(port.Open());
    auto& [dir, peer, gui, events, manager, serial] = port;
    const std::string caption = serial->GetCaption();

    // The peer writes 4.5 MB as fast as it can while nothing runs on the GUI
    // thread.
    const std::string stream = NumberedLines(4500 * 1000);
    ASSERT_TRUE(peer.Write(stream));
    ASSERT_TRUE(WaitUntil([&] { return manager.PendingBytes() + manager.DroppedBytes(caption) >= stream.size(); }, 30s));
    const std::size_t pending = manager.PendingBytes();
    EXPECT_LE(pending, kInboxBytes);
    EXPECT_EQ(pending + manager.DroppedBytes(caption), stream.size());
    EXPECT_EQ(gui.Posts(), 1u);

    // What waited is the beginning of the stream, in order.
    gui.Pump();
    EXPECT_TRUE(events.serial[caption] == stream.substr(0, pending)); // (no diff of megabytes)
    EXPECT_EQ(manager.PendingBytes(), 0u);
}

TEST(ConnectionManager, DeleteAllDuringTrafficLeavesNoThreadAndNoDescriptor)
{
    REQUIRE_PEER(ProgramInstalled("socat"), "socat");
    WorkingDirectory dir;
    const int threadsBefore = CountThreads();
    const int descriptorsBefore = CountDescriptors();
    {
        ChildProcess socat;
        ASSERT_TRUE(socat.Start({ChildProcess::Find("socat"), "pty,raw,echo=0,link=" + dir.File("COM7"),
                                 "pty,raw,echo=0,link=" + dir.File("COM7peer")}));
        ASSERT_TRUE(WaitUntil(
            [&] { return std::filesystem::exists(dir.File("COM7")) && std::filesystem::exists(dir.File("COM7peer")); }));

        std::atomic<bool> peersRun{true};
        std::vector<std::thread> peerThreads;
        // Every peer writes lines and reads what it is sent, until told to end
        // or until the other side closes. A socket whose far end has gone
        // must answer the write with an error, not a SIGPIPE that ends the
        // test program, so sockets are written with MSG_NOSIGNAL.
        auto talk = [&peersRun](int fd) {
            const std::string line = "$GPTXT,peer*00\r\n";
            char buffer[4096];
            while (peersRun) {
                if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) < 0 && errno == ENOTSOCK)
                    (void)!::write(fd, line.data(), line.size());
                pollfd entry{fd, POLLIN, 0};
                if (::poll(&entry, 1, 5) > 0 && ::read(fd, buffer, sizeof buffer) <= 0)
                    break;
            }
        };

        TestDispatcher gui;
        RecordingEvents events;
        std::vector<std::unique_ptr<ThreadSender>> senders;
        std::vector<Peer> listeners;
        std::vector<Peer> farEnds;
        const int peerPty = ::open(dir.File("COM7peer").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(peerPty, 0);
        {
            CConnectionManager manager(gui, &events);
            const std::string line = "$GPRMC,000000.00,A,1000.0000,N,02000.0000,E,0.0,0.0,010100,,*00\r\n";

            // Three TCP clients, each connected to a talking peer.
            for (int i = 0; i < 3; ++i) {
                listeners.push_back(Peer::Listen());
                auto record = MakeRecord("Client" + std::to_string(i), CONN_TCP_CLIENT,
                                         loopback::PortText(listeners.back().LocalPort()));
                ConnectionTransports transports = manager.MakeTransports(*record);
                CConnection* client = manager.Add(std::move(record), std::move(transports));
                ASSERT_TRUE(loopback::ConnectClient(*client->m_pSocket, "127.0.0.1", client->m_sPort, SOCK_STREAM));
                ASSERT_TRUE(client->m_pSocket->StartReceiver());
                farEnds.push_back(listeners.back().Accept());
                ASSERT_TRUE(farEnds.back().IsOpen());
                peerThreads.emplace_back(talk, farEnds.back().Fd());
                senders.push_back(std::make_unique<ThreadSender>([client, line] { client->SendToClients(line); }));
                manager.AttachSender(*client, *senders.back());
            }

            // A TCP server with two reading clients.
            CConnection* server = manager.Add(MakeRecord("Server", CONN_TCP_SERVER, ""));
            const Peer held = Peer::Reserve();
            const std::uint16_t port = held.LocalPort();
            ASSERT_NE(port, 0);
            server->m_sPort = loopback::PortText(port);
            ASSERT_TRUE(server->StartServer(false));
            for (int i = 0; i < 2; ++i) {
                farEnds.push_back(Peer::Tcp(port));
                ASSERT_TRUE(farEnds.back().IsOpen());
                peerThreads.emplace_back(talk, farEnds.back().Fd());
                ASSERT_TRUE(gui.PumpUntil([&] { return events.events.size() >= static_cast<std::size_t>(i + 1); }));
            }
            senders.push_back(std::make_unique<ThreadSender>([server, line] { server->SendToClients(line); }));
            manager.AttachSender(*server, *senders.back());

            // A COM port on the socat pair.
            CConnection* serial = manager.Add(MakeRecord("Port", CONN_SERIAL),
                                              manager.MakeTransports(*MakeRecord("Port", CONN_SERIAL)));
            ASSERT_EQ(serial->m_pComPort->OpenPort(7, 9600, 'N', 8, 1, EV_CTS | EV_RXCHAR, 2240), COMPORT_OK);
            ASSERT_TRUE(serial->m_pComPort->StartMonitoring());
            peerThreads.emplace_back(talk, peerPty);
            senders.push_back(
                std::make_unique<ThreadSender>([serial, line] { serial->m_pComPort->QueueWrite(line); }));
            manager.AttachSender(*serial, *senders.back());

            // Traffic both ways on every connection, then delete all of them.
            ASSERT_TRUE(gui.PumpUntil([&] {
                for (const auto& sender : senders)
                    if (sender->sends < 20)
                        return false;
                return events.serial.count(serial->GetCaption()) && events.socketTexts.size() >= 4;
            }));
            manager.RemoveAll();
            EXPECT_EQ(manager.Count(), 0u);
            for (const auto& sender : senders)
                EXPECT_TRUE(sender->stopped);

            // What was still on its way to the GUI thread goes nowhere.
            const std::size_t delivered = events.deliveries;
            gui.Pump();
            EXPECT_EQ(events.deliveries, delivered);
        }
        peersRun = false;
        for (std::thread& thread : peerThreads)
            thread.join();
        ::close(peerPty);
    }
    EXPECT_LE(ThreadCountSettledAt(threadsBefore), threadsBefore);
    EXPECT_EQ(CountDescriptors(), descriptorsBefore);
}
