#pragma once
// What connecting, disconnecting and deleting do to one connection, by its
// kind, without any window: the main window shows the outcome (an error box,
// an entry of the activity history, labels and pictures) and the connection
// manager frees what is deleted.
//
// Threads: GUI thread. The operations wait for the transports they open or
// stop (a client's connect is bounded by the socket layer's time-out).

#include <string>

class CConnection;

// The outcome of one operation on one connection.
struct ConnectionOutcome {
    bool connected = false; // the connection's state afterwards
    std::string history;    // a text for the activity history; empty for none
    std::string error;      // a text for an error box; empty for none
};

// Who asks: the connection's own toggle, or "Connect All" / "Disconnect
// All", which report some failures only in the activity history.
enum class ConnectRequest { Toggle, All };

// Opens the COM port once (marking it opened) with the connection's
// settings, then starts its monitor. The error is "%s Connection Error: %d.
// Please check COM Port parameters." with the connection's name and the
// port's code.
ConnectionOutcome OpenSerial(CConnection& connection);
// Ends the COM port's monitor; the port stays open.
void HaltSerial(CConnection& connection);

// Connects the client socket (stream for a TCP client, datagram for a UDP
// one) and starts its receiver. The error tells to try connecting
// individually unless the request was individual.
ConnectionOutcome ConnectClient(CConnection& connection, bool individually);
// Stops the client socket.
void DisconnectClient(CConnection& connection);

// Connects the connection by its kind and sets its connected flag to the
// outcome: a COM port, a client, a server (its current listening socket, or
// a free one when it has none), the Bluetooth server or the HTTP set-up.
// Servers, Bluetooth and HTTP report their status text for the activity
// history (a server's says why it did not start when it failed); a failed
// Bluetooth or HTTP start is an error only for a toggle.
ConnectionOutcome ConnectConnection(CConnection& connection, ConnectRequest request);

// Disconnects the connection by its kind and clears its connected flag.
// Bluetooth, HTTP and, for a toggle, servers report their status text for
// the activity history.
ConnectionOutcome DisconnectConnection(CConnection& connection, ConnectRequest request);

// Stops a connection that is to be deleted, by its kind: a COM port is also
// closed; servers, Bluetooth and HTTP report their status text (a server's
// says it stopped) for the activity history. Clears the connected flag.
ConnectionOutcome StopForDelete(CConnection& connection);
