#include "LegacyLinks.h"

#include <cerrno>
#include <sys/socket.h>

#include "TextFormat.h"

namespace {

const char* const kLegacyClientName = "Client";
const char* const kLegacyServerName = "Server";

} // namespace

CLegacyLinks::CLegacyLinks(ILegacyLinkSink& sink) : m_rSink(sink)
{
    m_oClientSocket.SetName(kLegacyClientName);
    m_oClientSocket.SetSlot(kClientSlot);
    m_oClientSocket.SetOwner(this);
    for (int slot = 0; slot < kServerSockets; ++slot) {
        CConnSocket& socket = m_aServerSockets[static_cast<std::size_t>(slot)];
        socket.SetName(kLegacyServerName);
        socket.SetSlot(slot);
        socket.SetOwner(this);
    }
}

CLegacyLinks::~CLegacyLinks()
{
    // Every transport thread calls this object: end them all before any
    // member goes.
    StopServer();
    DisconnectClient();
    CloseComPort();
}

bool CLegacyLinks::TakeServerLink(CNetSocket& connected)
{
    m_oClientSocket.Stop();
    m_oClientSocket.SetAddressHeader(false);
    if (!m_oClientSocket.TakeConnected(connected) || !m_oClientSocket.StartReceiver()) {
        m_oClientSocket.Stop();
        return false;
    }
    m_bClientConnected = true;
    return true;
}

void CLegacyLinks::DisconnectClient()
{
    m_bClientConnected = false;
    m_oClientSocket.Stop();
}

bool CLegacyLinks::FindFreeServerSocket()
{
    for (int slot = 0; slot < kServerSockets; ++slot) {
        if (!m_aServerSockets[static_cast<std::size_t>(slot)].IsOpen()) {
            m_nListenSlot = slot;
            return true;
        }
    }
    m_nListenSlot = kNoSlot;
    return false;
}

bool CLegacyLinks::StartListening(const std::string& port)
{
    m_sServerPort = port;
    const int slot = m_nListenSlot.load();
    if (slot < 0) {
        errno = EBUSY; // all ten sockets hold clients
        return false;
    }
    CConnSocket& socket = m_aServerSockets[static_cast<std::size_t>(slot)];
    socket.Stop();
    socket.SetServer(true);
    socket.SetAddressHeader(false);
    if (!socket.CreateSocket(port, AF_INET, SOCK_STREAM, 0))
        return false;
    if (!socket.StartReceiver()) {
        socket.Stop();
        errno = EAGAIN; // no thread
        return false;
    }
    m_bServerStarted = true;
    return true;
}

bool CLegacyLinks::StopServer()
{
    m_bServerStarted = false;
    for (CConnSocket& socket : m_aServerSockets)
        socket.Stop();
    return true;
}

int CLegacyLinks::ClientCount() const
{
    int count = 0;
    const int listening = m_nListenSlot.load();
    for (int slot = 0; slot < kServerSockets; ++slot)
        if (slot != listening && m_aServerSockets[static_cast<std::size_t>(slot)].IsOpen())
            ++count;
    return count;
}

CLegacyLinks::EventOutcome CLegacyLinks::HandleSocketEvent(int event, int slot,
                                                           std::optional<std::uint64_t> generation)
{
    const bool serverSocket = slot >= 0 && slot < kServerSockets;
    if (slot != kClientSlot && !serverSocket)
        return EventOutcome::None;
    const CNetSocket& socket = serverSocket ? m_aServerSockets[static_cast<std::size_t>(slot)] : m_oClientSocket;
    if (generation && *generation != socket.Generation())
        return EventOutcome::None;
    switch (event) {
    case SOCKET_EVENT_ESTABLISHED:
        // The listening socket took its client; the next free one listens.
        if (!serverSocket || !m_bServerStarted.load() || slot != m_nListenSlot.load())
            return EventOutcome::None;
        if (!FindFreeServerSocket())
            return EventOutcome::LimitReached;
        StartListening(m_sServerPort);
        return EventOutcome::ListeningOnNext;
    case SOCKET_EVENT_FAILED:
    case SOCKET_EVENT_ABANDONED:
        if (!serverSocket) {
            const bool wasConnected = m_bClientConnected.load();
            DisconnectClient();
            return wasConnected ? EventOutcome::ClientLost : EventOutcome::Closed;
        }
        m_aServerSockets[static_cast<std::size_t>(slot)].Stop();
        if (slot == m_nListenSlot.load())
            m_nListenSlot = kNoSlot;
        if (m_bServerStarted.load() && m_nListenSlot.load() == kNoSlot && FindFreeServerSocket() &&
            StartListening(m_sServerPort))
            return EventOutcome::ListeningAgain;
        return EventOutcome::Closed;
    default:
        return EventOutcome::None;
    }
}

void CLegacyLinks::SendToClients(std::string_view data)
{
    if (data.empty())
        return;
    const int listening = m_nListenSlot.load();
    for (int slot = 0; slot < kServerSockets; ++slot) {
        CConnSocket& socket = m_aServerSockets[static_cast<std::size_t>(slot)];
        if (slot != listening && socket.IsOpen())
            socket.SendData(data.data(), data.size(), CNetSocket::kWaitForever);
    }
}

void CLegacyLinks::SendToServer(std::string_view data)
{
    if (!data.empty() && m_oClientSocket.IsOpen())
        m_oClientSocket.SendData(data.data(), data.size(), CNetSocket::kWaitForever);
}

bool CLegacyLinks::OpenComPort(const std::string& portName, unsigned baud, unsigned dataBits, double stopBits)
{
    CloseComPort();
    // The letters COM come first; the rest is the port number.
    const int number = portName.size() > 3 ? TextToInt(portName.c_str() + 3) : 0;
    auto port = std::make_unique<CComPort>();
    port->SetName(portName);
    port->SetOwner(this);
    if (port->OpenPort(number, baud, 'N', dataBits, stopBits, kComEventMask, kComWriteBuffer) != COMPORT_OK ||
        !port->StartMonitoring()) {
        port->ClosePort();
        return false; // the port object is freed here
    }
    {
        std::lock_guard<std::mutex> lock(m_oComLock);
        m_pComPort = std::move(port);
    }
    m_bComConnected = true;
    return true;
}

bool CLegacyLinks::CloseComPort()
{
    m_bComConnected = false;
    std::unique_ptr<CComPort> port;
    {
        std::lock_guard<std::mutex> lock(m_oComLock);
        port = std::move(m_pComPort);
    }
    if (port)
        port->ClosePort(); // ends the monitor thread before the port goes
    return true;
}

bool CLegacyLinks::QueueToCom(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_oComLock);
    return m_pComPort && !text.empty() && m_pComPort->QueueWrite(text);
}

void CLegacyLinks::OnSerialByte(char byte, const std::string&)
{
    m_rSink.OnLinkComData(std::string(1, byte));
}

void CLegacyLinks::OnSerialData(std::string_view data, const std::string&)
{
    if (!data.empty())
        m_rSink.OnLinkComData(std::string(data));
}

void CLegacyLinks::OnSocketData(const std::string& text, bool, const std::string&)
{
    m_rSink.OnLinkTcpText(text);
}

void CLegacyLinks::PostSocketEvent(const std::string& text, int event, const std::string&, int slot,
                                   std::uint64_t generation)
{
    m_rSink.OnLinkSocketEvent(text, event, slot, generation);
}

void CLegacyLinks::PostStatusText(const std::string& text)
{
    m_rSink.OnLinkError(text);
}

void CLegacyLinks::PostErrorText(const std::string& text, const std::string&)
{
    m_rSink.OnLinkError(text);
}
