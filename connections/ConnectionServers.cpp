// The server operations of a connection: its ten server sockets, the one
// that takes the next client, the listener of a TCP server, and the text
// sent to every client.
#include <algorithm>
#include <cerrno>
#include <mutex>
#include <shared_mutex>
#include <sys/socket.h>
#include <utility>

#include "Connection.h"
#include "ServerStatusText.h"

std::string CConnection::ServerLabel() const
{
    return ServerStatusLabel(m_nType == CONN_UDP_SERVER ? "UDP Simulation Server: " : "TCP/IP Simulation Server: ");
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
    switch (m_nType.load()) {
    case CONN_TCP_SERVER:
        // The chosen socket gets the next client that the listener accepts.
        if (!StartListening())
            return false;
        break;
    case CONN_UDP_SERVER:
        socket->SetServer(true);
        socket->SetAddressHeader(true);
        if (!socket->CreateSocket(m_sPort, AF_INET, SOCK_DGRAM, CNetSocket::kOptionBroadcast))
            return false;
        socket->ResetClientCount();
        if (!socket->StartReceiver()) {
            socket->Stop();
            errno = EAGAIN; // no thread
            return false;
        }
        break;
    default:
        return false;
    }
    m_bServerStarted = true;
    return true;
}

bool CConnection::StartListening()
{
    CServerListenSocket& listener = m_oServerListener;
    if (listener.IsOpen() && listener.IsReceiving())
        return true;
    // A listener whose accept failed is opened afresh.
    listener.Stop();
    listener.SetServer(true);
    listener.SetAddressHeader(false);
    listener.SetHandOver([this](int fd) { return HandOverClient(fd); }, [this] { return KeepRoomForClient(); },
                         [this] { GiveBackRoom(); }, &m_oHandOverGate);
    listener.SetEventSlot([this] {
        CServerListenSocket::EventSlot named;
        named.slot = FirstFreeServerSocket();
        if (named.slot >= 0)
            named.generation = m_aServerSockets[static_cast<std::size_t>(named.slot)].Generation();
        return named;
    });
    // Address reuse lets the listener bind the port again while clients of
    // an earlier start still hold it.
    if (!listener.CreateSocket(m_sPort, AF_INET, SOCK_STREAM, CNetSocket::kOptionReuseAddress))
        return false;
    if (!listener.StartReceiver()) {
        listener.Stop();
        errno = EAGAIN; // no thread
        return false;
    }
    return true;
}

CNetSocket::Room CConnection::KeepRoomForClient()
{
    // A socket being freed (a stop under way, a client that left whose
    // thread is still ending) is passed over: the first socket that can
    // serve the client now is kept for it.
    CNetSocket::Room room = CNetSocket::Room::None;
    for (std::size_t slot = 0; slot < m_aServerSockets.size(); ++slot) {
        switch (m_aServerSockets[slot].KeepForClient()) {
        case CNetSocket::Room::Now:
            m_nKeptSlot = static_cast<int>(slot);
            return CNetSocket::Room::Now;
        case CNetSocket::Room::Later:
            room = CNetSocket::Room::Later;
            break;
        case CNetSocket::Room::None:
            break;
        }
    }
    return room;
}

bool CConnection::HandOverClient(int fd)
{
    const int slot = std::exchange(m_nKeptSlot, -1);
    return slot >= 0 && m_aServerSockets[static_cast<std::size_t>(slot)].AdoptClient(fd);
}

void CConnection::GiveBackRoom()
{
    const int slot = std::exchange(m_nKeptSlot, -1);
    if (slot >= 0)
        m_aServerSockets[static_cast<std::size_t>(slot)].GiveBackKept();
}

int CConnection::FirstFreeServerSocket() const
{
    for (int slot = 0; slot < kServerSockets; ++slot) {
        if (!m_aServerSockets[slot].IsOpen())
            return slot;
    }
    return -1;
}

bool CConnection::StartServer(bool chooseFreeSocket)
{
    if (chooseFreeSocket)
        SelectFreeServerSocket();
    const bool attempted = m_pListenSocket != nullptr && (m_nType == CONN_TCP_SERVER || m_nType == CONN_UDP_SERVER);
    errno = 0;
    const bool created = CreateServerSocket();
    const int error = errno;
    // Only a server that has a socket open is reported as started: one whose
    // bind or listen failed says why it did not start.
    const bool serving = m_oServerListener.IsOpen() ||
                         std::any_of(m_aServerSockets.begin(), m_aServerSockets.end(),
                                     [](const CConnSocket& s) { return s.IsOpen(); });
    if (serving) {
        m_bServerStarted = true;
        m_sStatus = ServerLabel() + " is started on port " + m_sPort + ".";
    } else if (attempted && !created) {
        m_sStatus = ServerStartFailedText(ServerLabel(), m_sPort, error);
    }
    return created;
}

bool CConnection::StopServers()
{
    // The listener first, so that no client is handed to a socket already
    // stopped.
    if (m_oServerListener.IsOpen())
        m_sStatus = ServerLabel() + " is stopped.";
    m_oServerListener.Stop();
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
    m_oServerListener.SetOwner(owner);
}

void CConnection::SetServerSocketNames(const std::string& name)
{
    for (CConnSocket& socket : m_aServerSockets)
        socket.SetName(name);
    m_oServerListener.SetName(name);
}

void CConnection::SendToClients(const std::string& text,
                                std::optional<std::chrono::steady_clock::time_point> deadline)
{
    // What is left of the deadline for the next socket, rounded up.
    const auto left = [&deadline]() -> std::uint32_t {
        if (!deadline)
            return CNetSocket::kWaitForever;
        const auto ms =
            std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now()).count();
        return static_cast<std::uint32_t>(std::clamp<long long>(ms, 0, CNetSocket::kDatagramWaitMs));
    };
    if (m_bServerMode) {
        // No client is accepted while the text goes out: each one accepted
        // before gets it.
        std::shared_lock<std::shared_mutex> gate(m_oHandOverGate, std::defer_lock);
        if (m_nType == CONN_TCP_SERVER)
            gate.lock();
        for (CConnSocket& socket : m_aServerSockets) {
            if (socket.IsOpen())
                socket.SendData(text.data(), text.size(), left());
        }
        return;
    }
    if (m_pSocket && m_pSocket->IsOpen())
        m_pSocket->SendData(text.data(), text.size(), left());
}
