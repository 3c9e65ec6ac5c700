// A TCP server's socket events applied as the main window applies them
// (SocketEvents.h), with real loopback clients, late: after the server was
// stopped, or after the socket of the client that left took the next one.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Connection.h"
#include "ConnectionOperations.h"
#include "LoopbackSockets.h"
#include "SocketEvents.h"
#include "support/LoopbackConnections.h"
#include "support/RecordingOwner.h"
#include "WaitUntil.h"

using loopback::Peer;

TEST(ServerSocketEvents, AClientsLeaveAppliedLateEndsNoOtherClientAndStartsNoStoppedServer)
{
    enum class Meanwhile { Nothing, ServerStopped, NextClientCame };
    const struct Case {
        const char* what;
        Meanwhile meanwhile;
        bool listening; // afterwards
    } cases[] = {
        {"applied at once: its socket is stopped and the server listens on", Meanwhile::Nothing, true},
        {"applied after the server was stopped: the server stays stopped", Meanwhile::ServerStopped, false},
        {"applied after the next client took its socket: that client stays served", Meanwhile::NextClientCame,
         true},
    };
    const std::string rmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Peer held = Peer::Reserve();
        RecordingOwner owner;
        CConnection server("Feed");
        ASSERT_TRUE(StartTcpServer(server, owner, held.LocalPort()));
        server.m_bConnected = true;
        const std::string caption = server.GetCaption();
        // The next event the server's sockets posted, of this kind.
        const auto next = [&](int kind) {
            const std::optional<PostedEvent> event = owner.TakeEvent(10000);
            EXPECT_TRUE(event && event->event == kind) << "waited 10 s for event " << kind;
            return event;
        };

        Peer first = Peer::Tcp(held.LocalPort());
        const std::optional<PostedEvent> came = next(SOCKET_EVENT_ESTABLISHED);
        ASSERT_TRUE(came);
        EXPECT_EQ(ApplyServerSocketEvent(server, came->event, came->slot, came->generation).history,
                  "Connection Established for " + caption);
        first.Close();
        const std::optional<PostedEvent> left = next(SOCKET_EVENT_ABANDONED);
        ASSERT_TRUE(left);
        const CConnSocket& socket = server.m_aServerSockets[static_cast<std::size_t>(left->slot)];

        std::optional<Peer> second;
        std::optional<PostedEvent> secondCame;
        switch (c.meanwhile) {
        case Meanwhile::Nothing:
            break;
        case Meanwhile::ServerStopped:
            DisconnectConnection(server, ConnectRequest::Toggle);
            break;
        case Meanwhile::NextClientCame:
            // Its socket serves the next client once the thread of the one
            // that left has ended; until then the next free socket would.
            ASSERT_TRUE(WaitUntil([&] { return !socket.IsReceiving(); }))
                << "waited 10 s for the thread of the client that left";
            second.emplace(Peer::Tcp(held.LocalPort()));
            secondCame = next(SOCKET_EVENT_ESTABLISHED);
            ASSERT_TRUE(secondCame);
            ASSERT_EQ(secondCame->slot, left->slot) << "the socket of the client that left serves the next";
            break;
        }
        const ConnectionOutcome outcome = ApplyServerSocketEvent(server, left->event, left->slot, left->generation);
        EXPECT_EQ(outcome.history, "Connection abandoned for " + caption);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.connected, c.meanwhile != Meanwhile::ServerStopped);
        if (secondCame)
            ApplyServerSocketEvent(server, secondCame->event, secondCame->slot, secondCame->generation);

        EXPECT_EQ(server.m_oServerListener.IsOpen(), c.listening);
        EXPECT_EQ(socket.IsOpen(), c.meanwhile == Meanwhile::NextClientCame);
        if (c.meanwhile == Meanwhile::NextClientCame) {
            server.SendToClients(rmc);
            EXPECT_EQ(second->ReceiveBytes(rmc.size()), rmc);
        }
        server.StopServers();
    }
}
