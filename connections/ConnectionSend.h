#pragma once
// How a workspace writes a typed text or file piece to its own connection,
// and what its socket events do to the connection. Needs no window toolkit.

#include <string>

class CConnection;

enum ConnectionSendResult {
    SEND_WRITTEN,          // handed to the connection's transport
    SEND_NOT_CONNECTED,    // the connection is not connected: nothing happens
    SEND_REFUSED_FORWARD,  // a destination of the running data forwarding
    SEND_REFUSED_MUX,      // a destination of the running multiplexer
};

inline constexpr char kForwardRefusalText[] =
    "Error: Data forward is ON for this connection. Please deselect this connection in Data Forward Settings or "
    "Stop Data Forward and Retry.";
inline constexpr char kMuxRefusalText[] =
    "Error: Data Multiplexing is ON for this connection. Please deselect this connection in Data Multiplexer "
    "Settings or Stop Data Multiplexing and Retry.";

// Writes the text to the connection by its kind (COM port queue, Bluetooth
// phone, HTTP forwarding with the NONE_DATA marker, or the TCP/UDP sockets),
// unless the connection is a destination of a routing that runs or is not
// connected. An empty text is passed on as it is. GUI thread.
ConnectionSendResult SendTextToConnection(CConnection& connection, const std::string& text, bool forwardRunning,
                                          bool muxRunning);

// The message of a refusal; empty for the other results.
std::string RefusalText(ConnectionSendResult result);

// Whether a text written to the connection also goes to the multiplexer's
// destination: the connection is a multiplexer source and multiplexing runs.
bool IsMultiplexed(const CConnection& connection, bool muxRunning);

// The text a workspace shows for a socket event (a SocketEvent value):
// "Connection Established.\r\n", "Connection Failed.\r\n",
// "Connection Abandonned.\r\n", "Zero Length Message.\r\n", or
// "Unknown Socket event.\n" for any other value.
const char* SocketEventText(int event);

// Applies a socket event to the connection: a TCP or UDP client connection
// is connected after event 0 and not connected after events 1 and 2; other
// kinds and events change nothing. Returns SocketEventText(event).
const char* ApplySocketEvent(CConnection& connection, int event);
