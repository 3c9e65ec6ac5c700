#pragma once
// What connecting, disconnecting and deleting do to one connection, by its
// kind, without any window: the main window shows the outcome (an error box,
// an entry of the activity history, labels and pictures) and the connection
// manager frees what is deleted.
//
// A client's connect and the HTTP set-up wait on the network (a connect, a
// name lookup, the HTTP probe), a Bluetooth start on the system's Bluetooth
// service (publishing the service). A caller that must not wait takes them
// in three steps: PrepareRemoteConnect reads what they need from the
// connection, RunRemoteConnect waits, on any thread and without the
// connection, and FinishRemoteConnect applies the result to the connection
// as ConnectConnection would have.
//
// Threads: GUI thread, but RunRemoteConnect. The other operations wait only
// for the transports they open or stop locally; ConnectConnection runs the
// three steps in a row (a client's connect is bounded by the socket layer's
// time-out, the HTTP probe by its own, and both by the caller's cancel).

#include <memory>
#include <string>

#include "Connection.h"
#include "HttpProbe.h"
#include "RegularFile.h"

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
// port's code, and why (CComPort::GetOpenFailure: the device tried and the
// system's reason, or the setting no line opens with): the connection stays
// as it is.
ConnectionOutcome OpenSerial(CConnection& connection);
// Ends the COM port's monitor; the port stays open.
void HaltSerial(CConnection& connection);

// Whether connecting the connection waits on the network or a local
// service: clients, HTTP and Bluetooth.
bool ConnectWaitsOnNetwork(const CConnection& connection);

// What a client's connect or the HTTP set-up needs, read on the GUI thread.
struct RemoteConnect {
    ConnectionType type = CONN_TCP_CLIENT;
    // Clients: false without a client socket (nothing is asked then); the
    // server address and port texts.
    bool hasSocket = false;
    std::string host;
    std::string port;
    // HTTP.
    HttpProbe http;
    // Bluetooth: the starter (CConnection::PrepareBluetoothStart); none
    // without a server object.
    std::shared_ptr<CBluetoothServer> bluetooth;
};

// What the network answered.
struct RemoteConnectResult {
    // Clients: the socket object that connected (CNetSocket::ConnectTo), not
    // yet the connection's; none when nothing was asked.
    std::unique_ptr<CNetSocket> socket;
    // HTTP: the server answered the probe (CConnection::ConnectHttp).
    bool answered = false;
    // Clients and HTTP: what the failure's message adds (a blank and why the
    // server's name gave no address, or why the address is refused), or
    // nothing.
    std::string failureDetail;
    // Bluetooth: the starter's start result.
    int bluetooth = -1;
};

// Resets a Bluetooth connection's server; reads the others only.
RemoteConnect PrepareRemoteConnect(CConnection& connection);
// Connects a socket object of its own (CNetSocket::ConnectTo: stream for a
// TCP client, datagram for a UDP one), asks the web server
// (CConnection::ConnectHttp), or starts the Bluetooth starter; each gives up
// at its own time-out, or at once when cancelFd (unless -1) becomes
// readable, a name lookup under way included. Any thread.
RemoteConnectResult RunRemoteConnect(const RemoteConnect& connect, int cancelFd);
// The connection's socket takes the connected socket over and starts its
// receiver, the connection takes the probe's answer, or takes what the
// Bluetooth starter opened and starts its accept thread; the outcome and
// the connected flag are ConnectConnection's. A client's error tells to try
// connecting individually unless the request was the connection's own
// toggle; a client's or HTTP's error ends with the failure's detail. GUI
// thread.
ConnectionOutcome FinishRemoteConnect(CConnection& connection, const RemoteConnect& connect,
                                      RemoteConnectResult result, ConnectRequest request);
// Stops the client socket.
void DisconnectClient(CConnection& connection);

// Connects the connection by its kind and sets its connected flag to the
// outcome: a COM port, a client, a server (its current listening socket, or
// a free one when it has none), the Bluetooth server or the HTTP set-up.
// Servers, Bluetooth and HTTP report their status text for the activity
// history (a server's says why it did not start when it failed); a failed
// Bluetooth or HTTP start is an error only for a toggle. The kinds that wait
// on the network (ConnectWaitsOnNetwork) wait as RunRemoteConnect does,
// cancelFd included.
ConnectionOutcome ConnectConnection(CConnection& connection, ConnectRequest request, int cancelFd);

// Disconnects the connection by its kind and clears its connected flag.
// Bluetooth, HTTP and, for a toggle, servers report their status text for
// the activity history.
ConnectionOutcome DisconnectConnection(CConnection& connection, ConnectRequest request);

// Stops a connection that is to be deleted, by its kind: a COM port is also
// closed; servers, Bluetooth and HTTP report their status text (a server's
// says it stopped) for the activity history. Clears the connected flag.
ConnectionOutcome StopForDelete(CConnection& connection);
