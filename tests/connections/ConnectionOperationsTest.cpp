// Connecting, disconnecting and deleting one connection by its kind, on real
// transports: what each reports for the activity history and for an error
// box, and the state it leaves.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "BluetoothServer.h"
#include "ComPort.h"
#include "ConnSocket.h"
#include "Connection.h"
#include "ConnectionOperations.h"
#include "HttpClient.h"
#include "LocalHttpServer.h"
#include "LoopbackSockets.h"
#include "ProgramLookups.h"
#include "PseudoTerminal.h"
#include "ScopedEnvironment.h"
#include "WaitUntil.h"
#include "WorkingDirectory.h"

using loopback::Peer;

namespace {

// A temporary working directory, left again at the end, in which COM7 is one
// end of a pseudo-terminal.
class SerialFolder {
public:
    SerialFolder()
    {
        m_peer.CloseNear();
        m_peer.LinkAs("COM7");
    }

private:
    WorkingDirectory m_dir;
    PseudoTerminal m_peer{PseudoTerminal::Mode::AsCreated};
};

// A connection of the kind with its transport, as the manager wires it.
struct Wired {
    CConnection record;
    std::unique_ptr<CComPort> port;
    std::unique_ptr<CConnSocket> socket;
    std::unique_ptr<CBluetoothServer> bluetooth;
    std::unique_ptr<CHttpClient> http;

    Wired(ConnectionType type, const std::string& portText) : record("GPS")
    {
        record.m_nType = type;
        record.m_nComPort = static_cast<unsigned>(std::stoul(portText.empty() ? "0" : portText));
        record.m_nBaudRate = 4800;
        record.m_nDataBits = 8;
        record.m_dStopBits = 1;
        record.m_sServerIp = "127.0.0.1";
        record.m_sPort = portText;
        record.SetHttpServer("127.0.0.1:" + portText);
        record.SetHttpPage("/page");
        record.m_bServerMode = type == CONN_TCP_SERVER || type == CONN_UDP_SERVER;
        record.m_sCaption = MakeConnectionCaption(record);
        switch (type) {
        case CONN_SERIAL:
            port = std::make_unique<CComPort>();
            record.m_pComPort = port.get();
            break;
        case CONN_TCP_CLIENT:
        case CONN_UDP_CLIENT:
            socket = std::make_unique<CConnSocket>();
            record.m_pSocket = socket.get();
            break;
        case CONN_TCP_SERVER:
        case CONN_UDP_SERVER:
            record.SelectFreeServerSocket();
            record.m_pSocket = record.m_pListenSocket;
            break;
        case CONN_ANDROID:
            bluetooth = std::make_unique<CBluetoothServer>(nullptr, true, "");
            record.m_pBluetoothServer = bluetooth.get();
            break;
        case CONN_HTTP:
            http = std::make_unique<CHttpClient>();
            record.m_pHttpClient = http.get();
            break;
        }
    }
};

const char kClientError[] =
    "GPS Connection Error: Could not connect to server. Please check the ip, port and server status.";
const char kClientAllError[] =
    "GPS Connection Error: Could not connect to server. Please check the ip, port and server status. If everything "
    "is fine then try connecting individually.";

} // namespace

TEST(ConnectionOperations, ConnectByKind)
{
    SerialFolder folder;
    Peer listener = Peer::Listen();
    const std::string listening = loopback::PortText(listener.LocalPort());
    // Nobody listens on it; the TCP server listens on it all the same.
    const Peer held = Peer::Reserve();
    const std::string closed = loopback::PortText(held.LocalPort());
    struct Case {
        ConnectionType type;
        std::string port;
        ConnectRequest request;
        bool connected;
        std::string error;      // exact; "*" for the history text itself
        bool history;           // a text for the activity history
    };
    const Case cases[] = {
        {CONN_SERIAL, "7", ConnectRequest::Toggle, true, "", false},
        {CONN_SERIAL, "98", ConnectRequest::All, false,
         "GPS Connection Error: -1000. Please check COM Port parameters. The device /dev/ttyS97 could not be "
         "opened: No such file or directory.",
         false},
        {CONN_TCP_CLIENT, listening, ConnectRequest::Toggle, true, "", false},
        {CONN_TCP_CLIENT, closed, ConnectRequest::Toggle, false, kClientError, false},
        {CONN_TCP_CLIENT, closed, ConnectRequest::All, false, kClientAllError, false},
        {CONN_UDP_CLIENT, closed, ConnectRequest::Toggle, true, "", false},
        {CONN_TCP_SERVER, closed, ConnectRequest::Toggle, true, "", true},
        {CONN_UDP_SERVER, closed, ConnectRequest::All, true, "", true},
        {CONN_HTTP, closed, ConnectRequest::Toggle, false, "*", true},
        {CONN_HTTP, closed, ConnectRequest::All, false, "", true},
    };
    for (const Case& c : cases) {
        Wired wired(c.type, c.port);
        const ConnectionOutcome outcome = ConnectConnection(wired.record, c.request, -1);
        const std::string label = std::to_string(c.type) + " " + c.port;
        EXPECT_EQ(outcome.connected, c.connected) << label;
        EXPECT_EQ(wired.record.m_bConnected.load(), c.connected) << label;
        EXPECT_EQ(outcome.error, c.error == "*" ? outcome.history : c.error) << label;
        EXPECT_EQ(!outcome.history.empty(), c.history) << label;
        if (c.type == CONN_TCP_SERVER) {
            EXPECT_EQ(outcome.history, wired.record.GetStatusText());
        }
        if (c.type == CONN_TCP_CLIENT && !c.connected) {
            EXPECT_FALSE(wired.socket->IsOpen()) << "nothing half open stays";
        }
        if (c.type == CONN_SERIAL) {
            EXPECT_EQ(wired.port->m_bOpened, c.connected);
            EXPECT_EQ(wired.port->IsMonitoring(), c.connected);
        }

        // Disconnecting leaves everything stopped.
        const ConnectionOutcome off = DisconnectConnection(wired.record, c.request);
        EXPECT_FALSE(off.connected);
        EXPECT_FALSE(wired.record.m_bConnected.load());
        EXPECT_TRUE(off.error.empty());
        if (wired.socket) {
            EXPECT_FALSE(wired.socket->IsOpen()) << label;
        }
        if (wired.port) {
            EXPECT_FALSE(wired.port->IsMonitoring()) << label;
        }
        const bool serverHistory = wired.record.m_bServerMode && c.request == ConnectRequest::Toggle;
        const bool history = serverHistory || c.type == CONN_HTTP;
        EXPECT_EQ(!off.history.empty(), history) << label;
    }
}

TEST(ConnectionOperations, ABluetoothFailureIsAnErrorOnlyForItsToggle)
{
    for (const ConnectRequest request : {ConnectRequest::Toggle, ConnectRequest::All}) {
        Wired wired(CONN_ANDROID, "");
        // A service identifier that is not one: the start fails on any machine.
        wired.record.m_bMarvosk = false;
        wired.record.SetBluetoothUuid("not a GUID");
        wired.bluetooth = std::make_unique<CBluetoothServer>(nullptr, false, "not a GUID");
        wired.record.m_pBluetoothServer = wired.bluetooth.get();
        const ConnectionOutcome outcome = ConnectConnection(wired.record, request, -1);
        EXPECT_FALSE(outcome.connected);
        EXPECT_FALSE(outcome.history.empty());
        EXPECT_EQ(outcome.error, request == ConnectRequest::Toggle ? outcome.history : "");
        const ConnectionOutcome off = DisconnectConnection(wired.record, request);
        EXPECT_EQ(off.history, "Android Bluetooth Server is stopped successfully @ UUID: not a GUID.");
    }
}

TEST(ConnectionOperations, DeletingAConnectedPortClosesItAndAServerSaysItStopped)
{
    SerialFolder folder;
    Wired wired(CONN_SERIAL, "7");
    ASSERT_TRUE(ConnectConnection(wired.record, ConnectRequest::Toggle, -1).connected);
    const ConnectionOutcome outcome = StopForDelete(wired.record);
    EXPECT_TRUE(outcome.history.empty());
    EXPECT_FALSE(wired.port->IsOpen());
    EXPECT_FALSE(wired.port->m_bOpened);
    EXPECT_FALSE(wired.record.m_bConnected.load());

    // A started server reports its stop, deleted alone or with the others.
    for (const ConnectionType type : {CONN_TCP_SERVER, CONN_UDP_SERVER}) {
        Wired server(type, "1");
        ASSERT_NE(loopback::OnFreePort(
                      [&](std::uint16_t port) {
                          server.record.SetPortText(loopback::PortText(port));
                          return ConnectConnection(server.record, ConnectRequest::All, -1).connected;
                      },
                      type == CONN_TCP_SERVER ? SOCK_STREAM : SOCK_DGRAM),
                  0)
            << type;
        const ConnectionOutcome stopped = StopForDelete(server.record);
        EXPECT_EQ(stopped.history, server.record.GetStatusText()) << type;
        EXPECT_TRUE(stopped.history.ends_with(" is stopped.")) << stopped.history;
        EXPECT_TRUE(stopped.error.empty());
        EXPECT_FALSE(server.record.m_bConnected.load());
        EXPECT_FALSE(server.record.m_pListenSocket->IsOpen());
    }

    // A connection that is not connected is left as it is.
    Wired idle(CONN_HTTP, "1");
    idle.record.SetHttpStatusText("kept");
    EXPECT_TRUE(StopForDelete(idle.record).history.empty());
    EXPECT_EQ(idle.record.GetHttpStatusText(), "kept");
}

// The waiting step of a client's connect and of the HTTP set-up runs on
// another thread, after the connection it was read from is gone; an equal
// connection then takes what it found.
TEST(ConnectionOperations, TheWaitingStepRunsElsewhereWithoutTheConnection)
{
    Peer listener = Peer::Listen();
    LocalHttpServer web;
    ASSERT_TRUE(web.IsRunning());
    struct Case {
        ConnectionType type;
        std::string port;
        bool connected;
    };
    const Case cases[] = {
        {CONN_TCP_CLIENT, loopback::PortText(listener.LocalPort()), true},
        {CONN_TCP_CLIENT, std::to_string(ClosedPort()), false},
        {CONN_UDP_CLIENT, std::to_string(ClosedPort()), true},
        {CONN_HTTP, std::to_string(web.Port()), true},
        {CONN_HTTP, std::to_string(ClosedPort()), false},
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.type) + " " + c.port;
        RemoteConnect connect;
        {
            Wired gone(c.type, c.port);
            EXPECT_TRUE(ConnectWaitsOnNetwork(gone.record)) << label;
            connect = PrepareRemoteConnect(gone.record);
        }
        RemoteConnectResult result;
        std::thread([&] { result = RunRemoteConnect(connect, -1); }).join();

        Wired wired(c.type, c.port);
        const ConnectionOutcome outcome = FinishRemoteConnect(wired.record, connect, std::move(result),
                                                              ConnectRequest::Toggle);
        EXPECT_EQ(outcome.connected, c.connected) << label;
        EXPECT_EQ(wired.record.m_bConnected.load(), c.connected) << label;
        EXPECT_EQ(outcome.error.empty(), c.connected) << label;
        if (c.type == CONN_HTTP) {
            EXPECT_EQ(outcome.history, wired.record.GetHttpStatusText()) << label;
        } else {
            EXPECT_EQ(wired.socket->IsOpen(), c.connected) << label;
            EXPECT_EQ(wired.socket->IsStarted(), c.connected) << label;
        }
        if (c.type == CONN_TCP_CLIENT && c.connected) {
            Peer server = listener.Accept();
            ASSERT_TRUE(server.IsOpen());
            wired.record.SendToClients("$GPHDT,1*00\r\n");
            EXPECT_EQ(server.ReceiveBytes(13), "$GPHDT,1*00\r\n");
        }
        DisconnectConnection(wired.record, ConnectRequest::Toggle);
    }
    for (const ConnectionType type : {CONN_UDP_CLIENT, CONN_ANDROID})
        EXPECT_TRUE(ConnectWaitsOnNetwork(Wired(type, "1").record)) << type;
    for (const ConnectionType type : {CONN_SERIAL, CONN_TCP_SERVER, CONN_UDP_SERVER})
        EXPECT_FALSE(ConnectWaitsOnNetwork(Wired(type, "1").record)) << type;
}

// A client's or HTTP connect whose server name gives no address says why,
// after the connection's own error, in both texts of a client (its toggle,
// Connect All) and in the HTTP status: a name that is not found, has no IPv4
// address, got no answer in time, or could not be looked up because the
// program's lookups were all under way (lookups of a silent name server).
// Nobody is connected to instead: before, a failed lookup gave the
// broadcast address, which a TCP connect met with "Network is unreachable"
// and a UDP one with "Permission denied", and HTTP handed the name to
// libcurl's own resolver. The broadcast address itself is refused with its
// own reason; a refused connect keeps its text alone. The program's lookups
// answer here as the test says: no name reaches a name server.
TEST(ConnectionOperations, AConnectWhoseNameGivesNoAddressSaysWhy)
{
    const Peer refusing = Peer::RefusingPort();
    const std::string port = loopback::PortText(refusing.LocalPort());
    const std::string httpError = "Could not establish the connection. Please check server address and file path.";
    const ScopedNoProxy direct;
    HeldLookUp silent;
    ScopedProgramLookUp answers([silentLookUp = silent.LookUp()](const std::string& name) {
        if (name == "gps.unknown.test")
            return HostAnswer::Failure(HostLookupOutcome::NotFound);
        if (name == "gps.ipv6.test")
            return HostAnswer::Failure(HostLookupOutcome::NoIPv4Address);
        if (name == "gps.late.test")
            return HostAnswer::Failure(HostLookupOutcome::TimedOut); // the name servers gave up
        return silentLookUp(name);
    });
    const struct {
        const char* host;
        std::string detail;
    } cases[] = {
        {"gps.unknown.test", " The host name \"gps.unknown.test\" was not found."},
        {"gps.ipv6.test", " The host name \"gps.ipv6.test\" has no IPv4 address."},
        {"gps.late.test", " The host name \"gps.late.test\" could not be looked up in time."},
        {"255.255.255.255", " 255.255.255.255 is the broadcast address, not the address of a server."},
        {"127.0.0.1", ""},
        // The last: sixteen lookups of silent names fill the program's bound
        // first.
        {"gps.busy.test", " Too many host name lookups are under way. Please try again later."},
    };
    for (const auto& c : cases) {
        if (std::string(c.host) == "gps.busy.test") {
            for (int i = 0; i < 16; ++i) {
                EXPECT_EQ(ProgramHostLookups()
                              .Answer("silent" + std::to_string(i) + ".test", std::chrono::steady_clock::now(), -1)
                              .outcome,
                          HostLookupOutcome::TimedOut);
            }
            ASSERT_EQ(ProgramHostLookups().Running(), 16u);
        }
        for (const ConnectionType type : {CONN_TCP_CLIENT, CONN_UDP_CLIENT, CONN_HTTP}) {
            if (type == CONN_UDP_CLIENT && std::string(c.host) == "127.0.0.1")
                continue; // a datagram socket is connected to any port
            for (const ConnectRequest request : {ConnectRequest::Toggle, ConnectRequest::All}) {
                SCOPED_TRACE(std::string(c.host) + " " + std::to_string(type) +
                             (request == ConnectRequest::Toggle ? " toggle" : " all"));
                Wired wired(type, port);
                wired.record.m_sServerIp = c.host;
                wired.record.SetHttpServer(std::string(c.host) + ":" + port);
                const RemoteConnect connect = PrepareRemoteConnect(wired.record);
                const auto start = std::chrono::steady_clock::now();
                RemoteConnectResult result = RunRemoteConnect(connect, -1);
                EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4))
                    << "the connect waited for its time-out";
                const ConnectionOutcome outcome =
                    FinishRemoteConnect(wired.record, connect, std::move(result), request);
                EXPECT_FALSE(outcome.connected);
                if (type == CONN_HTTP) {
                    // The broadcast address is an address to libcurl: it refuses to connect there itself.
                    const std::string detail = std::string(c.host) == "255.255.255.255" ? "" : c.detail;
                    EXPECT_EQ(wired.record.GetHttpStatusText(), httpError + detail);
                    if (request == ConnectRequest::Toggle) {
                        EXPECT_EQ(outcome.error, httpError + detail);
                    }
                } else {
                    EXPECT_EQ(outcome.error,
                              (request == ConnectRequest::Toggle ? kClientError : kClientAllError) + c.detail);
                    EXPECT_FALSE(wired.socket->IsOpen());
                }
            }
        }
    }
    EXPECT_EQ(ProgramHostLookups().Running(), 16u) << "a connect started a lookup beyond the bound";
    silent.Release();
    EXPECT_TRUE(WaitUntil([] { return ProgramHostLookups().Running() == 0; }));
}
