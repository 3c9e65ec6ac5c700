#pragma once
// The three links of the legacy simulation view: a TCP/IP client socket, a
// TCP/IP server of ten sockets (one listens at a time; a socket that accepts
// a client keeps it and the next closed one takes over the listening) and a
// COM port. The transports are the program's own (CConnSocket, CComPort);
// they report to this object through the transport-owner interface, and it
// hands what they report to the view's sink by value.
//
// Threads: the operations that open, close and listen, HandleSocketEvent and
// the destructor belong to the view's GUI thread. SendToClients,
// SendToServer, QueueToCom and the state queries may be called from any
// thread (the view's send threads call them). The sink is called on the
// transports' threads and must hand the data over to the GUI thread without
// blocking.
//
// This code needs no window toolkit.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "ComPort.h"
#include "ConnSocket.h"
#include "TransportOwner.h"

// What the view's links report; every call comes from a transport thread.
class ILegacyLinkSink {
public:
    virtual ~ILegacyLinkSink() = default;
    // A socket's state change: its text, its SocketEvent code, the socket
    // (kClientSlot for the client, 0-9 for the server's sockets) and the
    // generation that socket had when it reported (CNetSocket::Generation).
    virtual void OnLinkSocketEvent(const std::string& text, int event, int slot, std::uint64_t generation) = 0;
    // Text received on the TCP/IP link (client or a server socket).
    virtual void OnLinkTcpText(const std::string& text) = 0;
    // Bytes of one read of the COM port.
    virtual void OnLinkComData(const std::string& data) = 0;
    // An error that a transport thread met (a failed COM port).
    virtual void OnLinkError(const std::string& text) = 0;
};

// What the view's send routine and threads need of its links. Any thread.
class ILegacyLinkSend {
public:
    virtual ~ILegacyLinkSend() = default;
    virtual void SendToClients(std::string_view data) = 0;
    virtual void SendToServer(std::string_view data) = 0;
    virtual bool QueueToCom(const std::string& text) = 0;
    virtual bool IsServerStarted() const = 0;
    virtual bool IsClientConnected() const = 0;
    virtual bool IsComConnected() const = 0;
};

class CLegacyLinks : public ILegacyLinkSend, private ITransportOwner {
public:
    static constexpr int kServerSockets = 10;
    static constexpr int kClientSlot = -1;
    static constexpr int kNoSlot = -2;
    // Event mask and write buffer the view opens its COM port with.
    static constexpr unsigned kComEventMask = EV_CTS | EV_RXCHAR;
    static constexpr int kComWriteBuffer = 2240;

    explicit CLegacyLinks(ILegacyLinkSink& sink);
    // Stops the server, the client and the COM port; their threads end.
    ~CLegacyLinks() override;
    CLegacyLinks(const CLegacyLinks&) = delete;
    CLegacyLinks& operator=(const CLegacyLinks&) = delete;

    // Client link. The client socket takes over the socket that connected's
    // CNetSocket::ConnectTo connected (the view connects it on a worker, as
    // a stream socket) and starts its receive thread; true (and connected)
    // when both succeed.
    bool TakeServerLink(CNetSocket& connected);
    void DisconnectClient();
    bool IsClientConnected() const override { return m_bClientConnected.load(); }

    // Server. FindFreeServerSocket picks the first closed socket as the one
    // to listen (none when all ten are open); StartListening makes it listen
    // on the port, on every address of the machine, and marks the server
    // started; false, with errno set, when it cannot.
    bool FindFreeServerSocket();
    bool StartListening(const std::string& port);
    // Closes every server socket, clients included; the server is stopped.
    bool StopServer();
    bool IsServerStarted() const override { return m_bServerStarted.load(); }
    // The socket that listens now, kNoSlot when none does.
    int ListenSlot() const { return m_nListenSlot.load(); }
    // Server sockets that hold a client.
    int ClientCount() const;
    const std::string& ServerPort() const { return m_sServerPort; }

    // What the view does after a socket event.
    enum class EventOutcome {
        None,
        ListeningOnNext,  // a client came; the next free socket listens
        LimitReached,     // a client came and no socket is free
        ClientLost,       // the client link ended
        ListeningAgain,   // a client left a full server; listening resumed
        Closed,           // a socket failed or was abandoned and is closed
    };
    // The GUI thread's handling of a socket event the sink was told of. An
    // event that the socket in its slot reported in an earlier life (a
    // client that has left since, its slot serving another one now) changes
    // nothing: None. Without a generation the event is taken as current.
    EventOutcome HandleSocketEvent(int event, int slot, std::optional<std::uint64_t> generation = std::nullopt);

    // Sends the whole text on every server socket that holds a client
    // (queued for each socket's thread; no sender waits for a peer).
    void SendToClients(std::string_view data) override;
    // Sends the whole text on the client link when it is open.
    void SendToServer(std::string_view data) override;

    // COM port "COM<n>": opens it with no parity and starts its monitor;
    // true when open. A port that does not open is freed at once.
    bool OpenComPort(const std::string& portName, unsigned baud, unsigned dataBits, double stopBits);
    bool CloseComPort();
    bool IsComConnected() const override { return m_bComConnected.load(); }
    // Queues a text to the open COM port; false when it is closed or the
    // queue is full.
    bool QueueToCom(const std::string& text) override;

private:
    void OnSerialByte(char byte, const std::string& portName) override;
    void OnSerialData(std::string_view data, const std::string& portName) override;
    void OnSocketData(const std::string& text, bool server, const std::string& socketName) override;
    void PostSocketEvent(const std::string& text, int event, const std::string& socketName, int slot,
                         std::uint64_t generation) override;
    void PostStatusText(const std::string& text) override;
    void PostErrorText(const std::string& text, const std::string& caption) override;

    ILegacyLinkSink& m_rSink;
    std::atomic<bool> m_bClientConnected{false};
    std::atomic<bool> m_bServerStarted{false};
    std::atomic<bool> m_bComConnected{false};
    std::atomic<int> m_nListenSlot{kNoSlot};
    std::string m_sServerPort;
    CConnSocket m_oClientSocket;
    std::array<CConnSocket, kServerSockets> m_aServerSockets;
    // Guards m_pComPort against the send threads while the GUI thread opens
    // or closes it.
    mutable std::mutex m_oComLock;
    std::unique_ptr<CComPort> m_pComPort;
};
