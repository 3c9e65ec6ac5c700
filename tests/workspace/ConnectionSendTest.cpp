// What a workspace writes to its own connection, over real loopback sockets
// and a pseudo-terminal, and how socket events and the window's pictures
// follow the connection.

#include <string>

#include <gtest/gtest.h>

#include "ClientConnect.h"
#include "ComPort.h"
#include "Connection.h"
#include "ConnectionSend.h"
#include "HttpClient.h"
#include "LocalHttpServer.h"
#include "LoopbackConnections.h"
#include "LoopbackSockets.h"
#include "PseudoTerminal.h"
#include "WorkingDirectory.h"
#include "WorkspaceLayout.h"

using loopback::Peer;

namespace {

using TcpClient = LoopbackTcpClient;

} // namespace

// Drives the workspace's send path over real transports. SendTextToConnection writes into a
// CConnection wired to a loopback TCP server, a UDP peer, a pseudo-terminal opened as a COM port,
// or a local HTTP server, and the bytes that reach the far end are compared with the input. Case
// tables then fix several rules: the refusals for data forwarding and multiplexing, the connected
// flag ApplySocketEvent leaves for each connection kind, the integer split of the client area into
// panes, and the icon name for each kind, state and Bluetooth mode.
TEST(SendTextToConnection, RoutingDestinationsAreRefusedAndNothingIsWritten)
{
    // A Destination flag marks the connection as a member of a routing, and the matching Running
    // flag says that routing is on. The table shows a refusal only when both hold, and forwarding
    // is refused before the connected flag is looked at.
    struct Case {
        bool forwardDestination;
        bool forwardRunning;
        bool muxDestination;
        bool muxRunning;
        bool connected;
        ConnectionSendResult result;
    };
    const Case cases[] = {
        {true, true, false, false, true, SEND_REFUSED_FORWARD},
        {true, true, true, true, true, SEND_REFUSED_FORWARD}, // forwarding is checked first
        {false, false, true, true, true, SEND_REFUSED_MUX},
        {true, true, false, false, false, SEND_REFUSED_FORWARD}, // refused even when not connected
        {true, false, true, false, true, SEND_WRITTEN},          // member of a routing that is stopped
        {false, true, false, true, true, SEND_WRITTEN},          // routing runs without this connection
        {false, false, false, false, false, SEND_NOT_CONNECTED},
    };
    TcpClient client;
    ASSERT_TRUE(client.server.IsOpen());
    std::string expected;
    // The same connection serves every case; each pass rewrites all three flags, so no case
    // inherits state from the one before.
    for (const Case& c : cases) {
        client.connection.m_bForwardDestination = c.forwardDestination;
        client.connection.m_bMuxDestination = c.muxDestination;
        client.connection.m_bConnected = c.connected;
        EXPECT_EQ(SendTextToConnection(client.connection, "line\r", c.forwardRunning, c.muxRunning), c.result);
        // Only written cases add to the expectation, so the server must see exactly two "line\r",
        // ten bytes in all.
        if (c.result == SEND_WRITTEN)
            expected += "line\r";
    }
    EXPECT_EQ(client.server.ReceiveBytes(expected.size()), expected);
    // A further receive that comes back empty shows nothing followed the written texts.
    EXPECT_EQ(client.server.Receive(100), "") << "the refused texts never went out";

    EXPECT_EQ(RefusalText(SEND_REFUSED_FORWARD),
              "Error: Data forward is ON for this connection. Please deselect this connection in Data Forward "
              "Settings or Stop Data Forward and Retry.");
    EXPECT_EQ(RefusalText(SEND_REFUSED_MUX),
              "Error: Data Multiplexing is ON for this connection. Please deselect this connection in Data "
              "Multiplexer Settings or Stop Data Multiplexing and Retry.");
    EXPECT_EQ(RefusalText(SEND_WRITTEN), "");
}

TEST(SendTextToConnection, BytesReachEachTransportUnchanged)
{
    // The length 15 counts one byte past the \r, so the string also carries the literal's
    // terminating zero, along with bytes above 0x7f and a control byte.
    const std::string bytes = std::string("any \xff\x80\x01 bytes\r", 15);

    TcpClient tcp;
    ASSERT_TRUE(tcp.server.IsOpen());
    EXPECT_EQ(SendTextToConnection(tcp.connection, bytes, false, false), SEND_WRITTEN);
    EXPECT_EQ(tcp.server.ReceiveBytes(bytes.size()), bytes);

    Peer far = Peer::Udp();
    CConnection udp("Chart");
    CConnSocket udpSocket;
    udp.m_nType = CONN_UDP_CLIENT;
    udp.m_pSocket = &udpSocket;
    ASSERT_TRUE(loopback::ConnectClient(udpSocket, "127.0.0.1", loopback::PortText(far.LocalPort()), SOCK_DGRAM));
    udp.m_bConnected = true;
    EXPECT_EQ(SendTextToConnection(udp, bytes, false, false), SEND_WRITTEN);
    EXPECT_EQ(far.Receive(), bytes);

    // A COM port on a pseudo-terminal, named COM<n> by a link.
    WorkingDirectory dir;
    PseudoTerminal pty;
    ASSERT_TRUE(pty.IsOpen());
    ASSERT_TRUE(pty.LinkAs("COM7"));
    {
        CComPort port;
        ASSERT_EQ(port.OpenPort(7, 9600, 'N', 8, 1, EV_RXCHAR | EV_CTS, 2240), COMPORT_OK);
        ASSERT_TRUE(port.StartMonitoring());
        CConnection serial("Chart");
        // SetComSettings takes parity last, where OpenPort takes it right after the baud rate;
        // both name port 7, matching the COM7 link.
        serial.SetComSettings(7, 9600, 8, 1, 'N');
        serial.m_pComPort = &port;
        serial.m_bConnected = true;
        EXPECT_EQ(SendTextToConnection(serial, bytes, false, false), SEND_WRITTEN);
        EXPECT_EQ(pty.Read(bytes.size()), bytes);
        // The port is closed inside the block, before the pseudo-terminal it uses goes away at the
        // end of the test.
        port.ClosePort();
    }
}

TEST(SendTextToConnection, TypedTextGoesToTheWebPageAsNoneData)
{
    // Keeps a proxy set in the environment from taking the loopback request, for clients that
    // honour no_proxy.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    LocalHttpServer server;
    ASSERT_TRUE(server.IsRunning()) << "the local HTTP server did not start";
    CHttpClient client;
    CConnection connection("Web");
    connection.m_nType = CONN_HTTP;
    connection.m_pHttpClient = &client;
    connection.SetHttpServer("127.0.0.1:" + std::to_string(server.Port()));
    connection.SetHttpPage("mypage.php");
    connection.m_bConnected = true;

    EXPECT_EQ(SendTextToConnection(connection, "a b&c\r", false, false), SEND_WRITTEN);
    ASSERT_TRUE(connection.WaitHttpIdle(20000));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Worked example: "a b&c\r" becomes a%20b%26c%0D, with space, ampersand and carriage return
    // each percent-encoded. It is sent as the NONE_DATA query value of a GET on the configured
    // page.
    EXPECT_EQ(requests[0].requestLine, "GET /mypage.php?NONE_DATA=a%20b%26c%0D HTTP/1.0");
}

TEST(SendTextToConnection, MultiplexingFollowsTheSourceFlagAndTheRunningFlag)
{
    const struct {
        bool source;
        bool running;
        bool multiplexed;
    } cases[] = {
        {false, false, false},
        {false, true, false},
        {true, false, false},
        {true, true, true},
    };
    // Multiplexed only when the connection is a mux source and multiplexing is running; either
    // flag alone gives false.
    CConnection connection("Chart");
    for (const auto& c : cases) {
        connection.m_bMuxSource = c.source;
        EXPECT_EQ(IsMultiplexed(connection, c.running), c.multiplexed) << c.source << c.running;
    }
}

TEST(ApplySocketEvent, ClientConnectionsFollowTheirSocketOthersKeepTheirState)
{
    const struct {
        int event;
        const char* text;
    } texts[] = {
        {0, "Connection Established.\r\n"}, {1, "Connection Failed.\r\n"},     {2, "Connection Abandonned.\r\n"},
        {3, "Zero Length Message.\r\n"},    {7, "Unknown Socket event.\n"}, {-1, "Unknown Socket event.\n"},
    };
    // The text depends on the event code alone. Codes 0 to 3 have their own message ending in
    // \r\n, and any other code, such as 7 or -1, gets the unknown-event text ending in a lone \n.
    for (const auto& t : texts) {
        CConnection connection("Chart");
        EXPECT_STREQ(ApplySocketEvent(connection, t.event), t.text);
    }

    // The connected flag after the event, from a connection that was not
    // connected and from one that was.
    const struct {
        ConnectionType type;
        int event;
        bool fromOff;
        bool fromOn;
    } cases[] = {
        {CONN_TCP_CLIENT, 0, true, true},   {CONN_TCP_CLIENT, 1, false, false}, {CONN_TCP_CLIENT, 2, false, false},
        {CONN_TCP_CLIENT, 3, false, true},  {CONN_TCP_CLIENT, 7, false, true},  {CONN_TCP_CLIENT, -1, false, true},
        {CONN_UDP_CLIENT, 0, true, true},   {CONN_UDP_CLIENT, 1, false, false}, {CONN_UDP_CLIENT, 2, false, false},
        {CONN_UDP_CLIENT, 3, false, true},  {CONN_TCP_SERVER, 0, false, true},  {CONN_TCP_SERVER, 1, false, true},
        {CONN_TCP_SERVER, 2, false, true},  {CONN_UDP_SERVER, 0, false, true},  {CONN_UDP_SERVER, 2, false, true},
        {CONN_SERIAL, 0, false, true},      {CONN_SERIAL, 1, false, true},      {CONN_ANDROID, 0, false, true},
        {CONN_ANDROID, 2, false, true},     {CONN_HTTP, 0, false, true},        {CONN_HTTP, 1, false, true},
    };
    // Only TCP and UDP clients follow the event: 0 sets the flag, 1 and 2 clear it, and 3 or an
    // unknown code keep it, so a connected TCP client stays connected on event 3. Servers, serial,
    // Android and HTTP connections keep whatever flag they had.
    for (const auto& c : cases) {
        for (const bool before : {false, true}) {
            CConnection connection("Chart");
            connection.m_nType = c.type;
            connection.m_bConnected = before;
            ApplySocketEvent(connection, c.event);
            EXPECT_EQ(connection.m_bConnected.load(), before ? c.fromOn : c.fromOff)
                << "event " << c.event << " kind " << c.type << " before " << before;
        }
    }
}

TEST(WorkspaceLayout, PaneSizesSplitTheClientAreaWithIntegerDivision)
{
    struct Case {
        int width, height, sender, result;
    };
    // Widths pass through unchanged. At 800x600 the sender pane gets 400 and the result pane 600 -
    // 400 - 30 = 170; at 601 the sender still gets 400 and the extra row goes to the result, 171.
    // At heights 1 and 0 the sender keeps 100, so the result goes negative, -129 and -130.
    const Case cases[] = {{800, 600, 400, 170}, {800, 601, 400, 171}, {1, 1, 100, -129}, {0, 0, 100, -130}};
    for (const Case& c : cases) {
        const WorkspacePaneSizes sizes = ComputeWorkspacePaneSizes(c.width, c.height);
        EXPECT_EQ(sizes.sender.width, c.width);
        EXPECT_EQ(sizes.result.width, c.width);
        EXPECT_EQ(sizes.sender.height, c.sender) << c.height;
        EXPECT_EQ(sizes.result.height, c.result) << c.height;
    }
}

// The Bluetooth mode flag picks between two Android icon sets; servers switch between start and
// stop icons rather than a shaded variant.
TEST(WorkspaceLayout, IconFollowsKindStateAndBluetoothMode)
{
    struct Case {
        ConnectionType type;
        bool marvosk;
        const char* connected;
        const char* disconnected;
    };
    const Case cases[] = {
        {CONN_SERIAL, false, "comport_16x16", "comport_shaded_16x16"},
        {CONN_TCP_CLIENT, false, "tcpip_16x16", "tcpip_shaded_16x16"},
        {CONN_UDP_CLIENT, false, "tcpip_16x16", "tcpip_shaded_16x16"},
        {CONN_TCP_SERVER, false, "status_start_server_16x16", "status_stop_server_16x16"},
        {CONN_UDP_SERVER, false, "status_start_server_16x16", "status_stop_server_16x16"},
        {CONN_ANDROID, true, "android_marvosk_green_status_16x16", "android_marvosk_red_status_16x16"},
        {CONN_ANDROID, false, "android_uuid_green_status_16x16", "android_uuid_red_status_16x16"},
        {CONN_HTTP, false, "http_green_status_16x16", "http_red_status_16x16"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WorkspaceIconName(c.type, true, c.marvosk), c.connected);
        EXPECT_EQ(WorkspaceIconName(c.type, false, c.marvosk), c.disconnected);
    }
}
