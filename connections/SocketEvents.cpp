#include "SocketEvents.h"

bool IsServerSocketSlot(int slot)
{
    return slot >= 0 && slot < CConnection::kServerSockets;
}

bool IsEventOfEarlierLife(const CNetSocket* socket, std::optional<std::uint64_t> generation)
{
    return generation && socket && *generation != socket->Generation();
}

ConnectionOutcome ApplyServerSocketEvent(CConnection& connection, int event, int slot,
                                         std::optional<std::uint64_t> generation)
{
    ConnectionOutcome outcome;
    if (IsServerSocketSlot(slot)) {
        CConnSocket& socket = connection.m_aServerSockets[static_cast<std::size_t>(slot)];
        const std::string caption = connection.GetCaption();
        const bool serving = connection.m_bConnected && !IsEventOfEarlierLife(&socket, generation);
        switch (event) {
        case SOCKET_EVENT_ESTABLISHED: {
            const bool hadFreeSlot = connection.m_pListenSocket != nullptr;
            if (serving && !connection.StartServer(true) && hadFreeSlot)
                outcome.error = kClientLimitText;
            outcome.history = "Connection Established for " + caption;
            break;
        }
        case SOCKET_EVENT_FAILED:
        case SOCKET_EVENT_ABANDONED: {
            const bool wasListening = connection.m_pListenSocket == &socket;
            if (generation)
                socket.StopLife(*generation);
            else
                socket.Stop();
            if (serving && (connection.m_nType == CONN_TCP_SERVER || wasListening || !connection.m_pListenSocket))
                connection.StartServer(true);
            outcome.history =
                (event == SOCKET_EVENT_FAILED ? "Connection failed for " : "Connection abandoned for ") + caption;
            break;
        }
        default:
            break;
        }
    }
    outcome.connected = connection.m_bConnected;
    return outcome;
}
