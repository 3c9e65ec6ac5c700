#include "ConnectionOperations.h"

#include <sys/socket.h>

#include "BluetoothServer.h"
#include "ComPort.h"
#include "ConnSocket.h"
#include "Connection.h"
#include "TextFormat.h"

namespace {

// The write buffer a COM port is opened with.
constexpr int kComWriteBuffer = 2240;

int SocketTypeOf(ConnectionType type)
{
    return type == CONN_TCP_CLIENT ? SOCK_STREAM : SOCK_DGRAM;
}

} // namespace

ConnectionOutcome OpenSerial(CConnection& connection)
{
    ConnectionOutcome outcome;
    CComPort* port = connection.m_pComPort;
    if (!port) {
        outcome.error = ComPortOpenErrorText(connection.GetName(), COMPORT_ERR_OPEN);
        return outcome;
    }
    if (!port->m_bOpened) {
        const ComPortResult result =
            port->OpenPort(static_cast<int>(connection.m_nComPort), connection.m_nBaudRate, connection.m_cParity,
                           connection.m_nDataBits, connection.m_dStopBits, EV_CTS | EV_RXCHAR, kComWriteBuffer);
        if (result != COMPORT_OK) {
            // The device tried and why, or the setting no line has (kept
            // from an earlier version's file).
            outcome.error = ComPortOpenErrorText(connection.GetName(), result, port->GetOpenFailure());
            return outcome;
        }
        port->m_bOpened = true;
    }
    port->StartMonitoring();
    outcome.connected = true;
    return outcome;
}

void HaltSerial(CConnection& connection)
{
    if (connection.m_pComPort)
        connection.m_pComPort->SuspendMonitoring();
}

bool ConnectWaitsOnNetwork(const CConnection& connection)
{
    const ConnectionType type = connection.m_nType;
    return type == CONN_TCP_CLIENT || type == CONN_UDP_CLIENT || type == CONN_HTTP || type == CONN_ANDROID;
}

RemoteConnect PrepareRemoteConnect(CConnection& connection)
{
    RemoteConnect connect;
    connect.type = connection.m_nType;
    if (connect.type == CONN_HTTP) {
        connect.http = HttpProbeOf(connection);
    } else if (connect.type == CONN_ANDROID) {
        connect.bluetooth = connection.PrepareBluetoothStart();
    } else {
        connect.hasSocket = connection.m_pSocket != nullptr;
        connect.host = connection.m_sServerIp;
        connect.port = connection.m_sPort;
    }
    return connect;
}

RemoteConnectResult RunRemoteConnect(const RemoteConnect& connect, int cancelFd)
{
    RemoteConnectResult result;
    if (connect.type == CONN_HTTP) {
        result.answered = CConnection::ConnectHttp(connect.http, CConnection::kHttpProbeTimeoutMs, cancelFd,
                                                   &result.failureDetail) == 0;
    } else if (connect.type == CONN_ANDROID) {
        if (connect.bluetooth)
            result.bluetooth = connect.bluetooth->Start(cancelFd);
    } else if (connect.hasSocket) {
        result.socket = std::make_unique<CNetSocket>();
        result.socket->ConnectTo(connect.host, connect.port, AF_INET, SocketTypeOf(connect.type),
                                 CNetSocket::kConnectTimeoutMs, cancelFd, &result.failureDetail);
    }
    return result;
}

ConnectionOutcome FinishRemoteConnect(CConnection& connection, const RemoteConnect& connect,
                                      RemoteConnectResult result, ConnectRequest request)
{
    ConnectionOutcome outcome;
    if (connect.type == CONN_HTTP) {
        outcome.connected =
            FinishHttpConnect(connection, connect.http, result.answered, result.failureDetail) == 0;
        outcome.history = connection.GetHttpStatusText();
        if (!outcome.connected && request == ConnectRequest::Toggle)
            outcome.error = outcome.history;
        connection.m_bConnected = outcome.connected;
        return outcome;
    }
    if (connect.type == CONN_ANDROID) {
        outcome.connected =
            connect.bluetooth && connection.FinishBluetoothStart(*connect.bluetooth, result.bluetooth) == 0;
        outcome.history = connection.GetBluetoothStatusText();
        if (!outcome.connected && request == ConnectRequest::Toggle)
            outcome.error = outcome.history;
        connection.m_bConnected = outcome.connected;
        return outcome;
    }
    CConnSocket* socket = connection.m_pSocket;
    if (socket && result.socket && result.socket->IsOpen()) {
        socket->SetServer(false);
        socket->SetAddressHeader(false);
        if (socket->TakeConnected(*result.socket) && socket->StartReceiver()) {
            outcome.connected = true;
            connection.m_bConnected = true;
            return outcome;
        }
        socket->Stop(); // nothing half open stays behind
    }
    const char* const text =
        request == ConnectRequest::Toggle
            ? "%s Connection Error: Could not connect to server. Please check the ip, port and server status."
            : "%s Connection Error: Could not connect to server. Please check the ip, port and server status. If "
              "everything is fine then try connecting individually.";
    outcome.error = StringFormat(text, connection.GetName().c_str()) + result.failureDetail;
    connection.m_bConnected = false;
    return outcome;
}

void DisconnectClient(CConnection& connection)
{
    if (connection.m_pSocket)
        connection.m_pSocket->Stop();
}

ConnectionOutcome ConnectConnection(CConnection& connection, ConnectRequest request, int cancelFd)
{
    ConnectionOutcome outcome;
    switch (connection.m_nType.load()) {
    case CONN_SERIAL:
        outcome = OpenSerial(connection);
        break;
    case CONN_TCP_CLIENT:
    case CONN_UDP_CLIENT:
    case CONN_HTTP:
    case CONN_ANDROID: {
        const RemoteConnect connect = PrepareRemoteConnect(connection);
        outcome = FinishRemoteConnect(connection, connect, RunRemoteConnect(connect, cancelFd), request);
        break;
    }
    case CONN_TCP_SERVER:
    case CONN_UDP_SERVER:
        // A server stopped while all ten sockets served clients has no
        // listening socket left: a free one listens then.
        // The status text says that it started, or why it did not.
        outcome.connected = connection.StartServer(connection.m_pListenSocket == nullptr);
        outcome.history = connection.GetStatusText();
        break;
    }
    connection.m_bConnected = outcome.connected;
    return outcome;
}

ConnectionOutcome DisconnectConnection(CConnection& connection, ConnectRequest request)
{
    ConnectionOutcome outcome;
    switch (connection.m_nType.load()) {
    case CONN_SERIAL:
        HaltSerial(connection);
        break;
    case CONN_TCP_CLIENT:
    case CONN_UDP_CLIENT:
        DisconnectClient(connection);
        break;
    case CONN_TCP_SERVER:
    case CONN_UDP_SERVER:
        connection.StopServers();
        if (request == ConnectRequest::Toggle)
            outcome.history = connection.GetStatusText();
        break;
    case CONN_ANDROID:
        connection.StopBluetooth();
        outcome.history = connection.GetBluetoothStatusText();
        break;
    case CONN_HTTP:
        connection.ClearHttp();
        outcome.history = connection.GetHttpStatusText();
        break;
    }
    connection.m_bConnected = false;
    return outcome;
}

ConnectionOutcome StopForDelete(CConnection& connection)
{
    ConnectionOutcome outcome;
    if (!connection.m_bConnected)
        return outcome;
    if (connection.m_nType == CONN_SERIAL && connection.m_pComPort) {
        HaltSerial(connection);
        connection.m_pComPort->ClosePort();
        connection.m_pComPort->m_bOpened = false;
        connection.m_bConnected = false;
        return outcome;
    }
    // A server's stop is recorded as its own toggle's is: the last status
    // shown must not say it still runs.
    return DisconnectConnection(connection, ConnectRequest::Toggle);
}
