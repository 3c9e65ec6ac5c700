#pragma once
// A socket's event as the main window takes it, without any window: which
// events are of a socket's earlier life, and what an event of a server's
// socket does to its connection. The main window applies it and shows the
// outcome (an entry of the activity history, an error box); the benchmarks
// of a server's clients apply it as the window does.
//
// Events name a slot, not a peer: an event that the socket in its slot
// reported in an earlier life (its peer was let go by a stop, and the
// socket has been opened again since) is about a peer that is gone. It is
// recorded and shown, but it changes nothing, so that it cannot end the
// peer that the slot serves now.
//
// Threads: GUI thread, the thread that starts and stops the connection's
// servers.

#include <cstdint>
#include <optional>

#include "Connection.h"
#include "ConnectionOperations.h"

// The error shown when a TCP server's last free socket takes a client.
inline constexpr char kClientLimitText[] =
    "Client connections exceeded the maximum number of 10. Please disconnect any one to connect another one.";

// Whether an event's slot names one of a server's sockets (-1 names the
// client socket).
bool IsServerSocketSlot(int slot);

// Whether the event of the socket, with the generation the socket had when
// it reported (CNetSocket::Generation), is of the socket's earlier life. An
// event without a generation, and one of no socket, are taken as current.
bool IsEventOfEarlierLife(const CNetSocket* socket, std::optional<std::uint64_t> generation);

// Applies the event (a SocketEvent code) of the server socket in the slot,
// of the life `generation` (none: the current one), to the connection:
//   - SOCKET_EVENT_ESTABLISHED: the listener has handed the client to a
//     free socket; the server is started again, so that the next free one
//     is named for the next client. History "Connection Established for
//     <caption>"; the error kClientLimitText when no socket is left free
//     and one was before, so that the box shows once, when the last free
//     socket is taken, however late the events of clients that came
//     together are applied.
//   - SOCKET_EVENT_FAILED and SOCKET_EVENT_ABANDONED: the socket is stopped,
//     but not when it serves another client since (CNetSocket::StopLife),
//     were it taken only a moment ago. Then something must listen again: a
//     TCP server's listener reports a failed accept as the failure of the
//     first free slot, whichever slot is named for the next client, so a
//     TCP server is started again (a free socket is named and the listener
//     opened afresh when it has ended; one still listening is left as it
//     is); a UDP server's one socket starts again when it failed. History
//     "Connection failed for <caption>" or "Connection abandoned for
//     <caption>".
// Nothing is started while the connection is not connected (a server
// stopped meanwhile is left so) or for an event of the socket's earlier
// life. Other events, and a slot that names no server socket, change
// nothing and tell nothing. The outcome's connected flag is the
// connection's.
ConnectionOutcome ApplyServerSocketEvent(CConnection& connection, int event, int slot,
                                         std::optional<std::uint64_t> generation);
