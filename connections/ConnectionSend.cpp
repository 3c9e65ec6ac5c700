#include "ConnectionSend.h"

#include "ComPort.h"
#include "Connection.h"

ConnectionSendResult SendTextToConnection(CConnection& connection, const std::string& text, bool forwardRunning,
                                          bool muxRunning)
{
    if (connection.m_bForwardDestination && forwardRunning)
        return SEND_REFUSED_FORWARD;
    if (connection.m_bMuxDestination && muxRunning)
        return SEND_REFUSED_MUX;
    if (!connection.m_bConnected)
        return SEND_NOT_CONNECTED;

    switch (connection.m_nType.load()) {
    case CONN_SERIAL:
        if (connection.m_pComPort)
            connection.m_pComPort->QueueWrite(text);
        break;
    case CONN_ANDROID:
        connection.SendBluetooth(text);
        break;
    case CONN_HTTP:
        connection.ForwardHttp(text, HttpRecordMarker::kNoneData);
        break;
    case CONN_TCP_CLIENT:
    case CONN_UDP_CLIENT:
    case CONN_TCP_SERVER:
    case CONN_UDP_SERVER:
        connection.SendToClients(text);
        break;
    }
    return SEND_WRITTEN;
}

std::string RefusalText(ConnectionSendResult result)
{
    switch (result) {
    case SEND_REFUSED_FORWARD:
        return kForwardRefusalText;
    case SEND_REFUSED_MUX:
        return kMuxRefusalText;
    default:
        return std::string();
    }
}

bool IsMultiplexed(const CConnection& connection, bool muxRunning)
{
    return connection.m_bMuxSource && muxRunning;
}

const char* SocketEventText(int event)
{
    switch (event) {
    case 0:
        return "Connection Established.\r\n";
    case 1:
        return "Connection Failed.\r\n";
    case 2:
        return "Connection Abandonned.\r\n";
    case 3:
        return "Zero Length Message.\r\n";
    default:
        return "Unknown Socket event.\n";
    }
}

const char* ApplySocketEvent(CConnection& connection, int event)
{
    const ConnectionType type = connection.m_nType;
    if (type == CONN_TCP_CLIENT || type == CONN_UDP_CLIENT) {
        if (event == 0)
            connection.m_bConnected = true;
        else if (event == 1 || event == 2)
            connection.m_bConnected = false;
    }
    return SocketEventText(event);
}
