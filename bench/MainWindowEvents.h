#pragma once
// For benchmarks that stand in for the main window: how it handles the
// socket events of a TCP server connection.
//
// Threads: on the thread that stands for the GUI thread.

#include <cstdint>

#include "Connection.h"

// Handles the event of the server socket in the slot, of the life
// `generation`, as the main window does: a socket whose client went, or
// whose accept failed, is stopped, unless it serves another client since
// (an event of an earlier life stops nothing); after that, and after an
// accepted client, the server is started again (a free socket is named for
// the next client, and a listener that ended listens afresh), while it runs
// (`running`) and the event is of the socket's current life.
inline void HandleServerEvent(CConnection& connection, int event, int slot, std::uint64_t generation, bool running)
{
    if (slot < 0 || slot >= CConnection::kServerSockets)
        return;
    CConnSocket& socket = connection.m_aServerSockets[static_cast<std::size_t>(slot)];
    const bool current = generation == socket.Generation();
    if (event == SOCKET_EVENT_ESTABLISHED) {
        if (running && current)
            connection.StartServer(true);
    } else if (event == SOCKET_EVENT_ABANDONED || event == SOCKET_EVENT_FAILED) {
        socket.StopLife(generation);
        if (running && current)
            connection.StartServer(true);
    }
}
