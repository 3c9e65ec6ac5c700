// The server operations of a connection: its ten server sockets, the one
// that currently listens, and the text sent to every client.
#include <algorithm>
#include <sys/socket.h>

#include "Connection.h"

std::string CConnection::ServerLabel() const
{
    std::string host;
    std::string address;
    GetLocalHostName(host);
    GetLocalAddressText(address);
    const char* kind = m_nType == CONN_UDP_SERVER ? "UDP Simulation Server: " : "TCP/IP Simulation Server: ";
    return kind + host + ", @Address: " + address;
}

bool CConnection::SelectFreeServerSocket()
{
    for (CConnSocket& socket : m_aServerSockets) {
        if (!socket.IsOpen()) {
            m_pListenSocket = &socket;
            return true;
        }
    }
    m_pListenSocket = nullptr;
    return false;
}

bool CConnection::CreateServerSocket()
{
    CConnSocket* socket = m_pListenSocket;
    if (!socket)
        return false;
    socket->SetServer(true);
    bool created;
    switch (m_nType.load()) {
    case CONN_TCP_SERVER:
        // Address reuse lets the next free socket listen on the port while
        // the accepted clients hold it.
        socket->SetAddressHeader(false);
        created = socket->CreateSocket(m_sPort, AF_INET, SOCK_STREAM, CNetSocket::kOptionReuseAddress);
        break;
    case CONN_UDP_SERVER:
        socket->SetAddressHeader(true);
        created = socket->CreateSocket(m_sPort, AF_INET, SOCK_DGRAM, CNetSocket::kOptionBroadcast);
        break;
    default:
        return false;
    }
    if (!created)
        return false;
    socket->ResetClientCount();
    if (!socket->StartReceiver()) {
        socket->Stop();
        return false;
    }
    m_bServerStarted = true;
    return true;
}

bool CConnection::StartServer(bool chooseFreeSocket)
{
    if (chooseFreeSocket)
        SelectFreeServerSocket();
    const bool created = CreateServerSocket();
    // Only a server that has a socket open is reported as started: one whose
    // bind or listen failed is not.
    const bool serving = std::any_of(m_aServerSockets.begin(), m_aServerSockets.end(),
                                     [](const CConnSocket& s) { return s.IsOpen(); });
    if (serving) {
        m_bServerStarted = true;
        m_sStatus = ServerLabel() + " is started on port " + m_sPort + ".";
    }
    return created;
}

bool CConnection::StopServers()
{
    for (CConnSocket& socket : m_aServerSockets) {
        if (!socket.IsOpen())
            continue;
        m_sStatus = ServerLabel() + " is stopped.";
        socket.SetServer(false);
        socket.Stop();
    }
    return true;
}

void CConnection::SetServerSocketOwner(ITransportOwner* owner)
{
    for (CConnSocket& socket : m_aServerSockets)
        socket.SetOwner(owner);
}

void CConnection::SetServerSocketNames(const std::string& name)
{
    for (CConnSocket& socket : m_aServerSockets)
        socket.SetName(name);
}

void CConnection::SendToClients(const std::string& text)
{
    if (m_bServerMode) {
        for (CConnSocket& socket : m_aServerSockets) {
            if (socket.IsOpen())
                socket.SendData(text.data(), text.size(), CNetSocket::kWaitForever);
        }
        return;
    }
    if (m_pSocket && m_pSocket->IsOpen())
        m_pSocket->SendData(text.data(), text.size(), CNetSocket::kWaitForever);
}
