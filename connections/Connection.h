#pragma once
// One configured connection: its kind, how to reach the other end, its
// transport objects, the sentences it sends, its logs, its routing roles and
// its status texts.
//
// A record costs no descriptor and no thread until a transport of it is
// opened: its server sockets and listener make theirs when a server starts,
// the HTTP forwarding thread starts with the first request, and each log file
// is open only while a text is appended. A record read from the file or built
// from a dialog's values therefore holds none.
//
// The record is written on the GUI thread. The flags are atomic because
// sending threads (simulation, playback, send threads) read them while the
// GUI thread may change them. The HTTP server, page and status texts are
// guarded by a lock of their own, because HTTP forwarding reads and writes
// them on other threads: change them only through their setters. The record
// never deletes the transport objects it points to: they belong to the
// connection manager (ConnectionManager.h), which stops and frees them before
// it deletes the record, and which alone sets and clears these pointers.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "ConnSocket.h"
#include "LogFile.h"

class CComPort;
class CBluetoothServer;
class CHttpClient;
class CConnWorkspaceFrame;
class ITransportOwner;
class CHttpForwardWorker;
struct HttpForwardJob;
struct HttpProbe;

enum ConnectionType : int {
    CONN_SERIAL = 0,
    CONN_TCP_CLIENT = 1,
    CONN_UDP_CLIENT = 2,
    CONN_TCP_SERVER = 3,
    CONN_UDP_SERVER = 4,
    CONN_ANDROID = 5,
    CONN_HTTP = 6,
};

// The HTTP server and page of a new record: an example the user replaces.
inline constexpr char kDefaultHttpServer[] = "www.example.com";
inline constexpr char kDefaultHttpPage[] = "/mypage.php";

// Which of the six selectable sentence kinds are sent, in the fixed order
// RMC, HDT, GLL, GGA, VTG, ZDA. Read live by sending threads, hence atomic.
struct SentenceSelection {
    std::atomic<bool> m_bRmc{false};
    std::atomic<bool> m_bHdt{false};
    std::atomic<bool> m_bGll{false};
    std::atomic<bool> m_bGga{false};
    std::atomic<bool> m_bVtg{false};
    std::atomic<bool> m_bZda{false};

    SentenceSelection() = default;
    SentenceSelection(const SentenceSelection& other) { *this = other; }
    SentenceSelection& operator=(const SentenceSelection& other)
    {
        m_bRmc = other.m_bRmc.load();
        m_bHdt = other.m_bHdt.load();
        m_bGll = other.m_bGll.load();
        m_bGga = other.m_bGga.load();
        m_bVtg = other.m_bVtg.load();
        m_bZda = other.m_bZda.load();
        return *this;
    }
};

class CConnection {
public:
    static constexpr int kServerSockets = 10;

    CConnection();
    explicit CConnection(const std::string& name);
    ~CConnection();
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    void SetComSettings(unsigned comPort, unsigned baudRate, unsigned dataBits, double stopBits, char parity);

    std::string GetName() const { return m_sName; }
    std::string GetCaption() const { return m_sCaption; }
    std::string GetStatusText() const { return m_sStatus; }
    std::string GetHttpStatusText() const;
    void SetHttpStatusText(const std::string& text);
    void SetServerIp(const std::string& address) { m_sServerIp = address; }
    void SetPortText(const std::string& port) { m_sPort = port; }
    std::string GetBluetoothUuid() const { return m_sBluetoothUuid; }
    void SetBluetoothUuid(const std::string& uuid) { m_sBluetoothUuid = uuid; }
    std::string GetBluetoothStatusText() const { return m_sBluetoothStatus; }
    std::string GetHttpServer() const;
    // A server or page other than before (the server text carries any
    // credentials) also forgets the forwarding requests still queued,
    // counted as lost (GetHttpDroppedLines).
    void SetHttpServer(const std::string& server);
    std::string GetHttpPage() const;
    void SetHttpPage(const std::string& page);

    // Appends a text, complete with its line end, to the raw, parsed or
    // combined log: false (nothing written) when the log's path is empty or
    // cannot be opened as a disk file. Any thread: appends are serialised,
    // so a simulation thread and the GUI thread may log on one connection.
    bool LogRaw(const std::string& text);
    bool LogParsed(const std::string& text);
    bool LogCombined(const std::string& text);
    // Replaces the three log paths; safe while another thread logs.
    void SetLogPaths(const std::string& raw, const std::string& parsed, const std::string& combined);

    // Server operations of CONN_TCP_SERVER and CONN_UDP_SERVER.
    // Starts the current listening socket, choosing the first free server
    // socket first when asked; true when the socket was created.
    //
    // A TCP server listens on one socket of its own (m_oServerListener) for
    // as long as it is started; it accepts a client when a server socket
    // can serve it at once, and the client goes to the first such socket,
    // which reports SOCKET_EVENT_ESTABLISHED. A client that comes while the
    // only sockets not in use are still being freed (a stop under way, a
    // client that left whose thread is ending) is accepted once one is free;
    // one that finds all ten in use is reset at once. m_pListenSocket names
    // the free socket that the next client gets.
    //
    // The status text then announces the start when a socket is open, or,
    // when a chosen socket of a server that has none open could not be
    // created, why the server did not start (ServerStartFailedText).
    bool StartServer(bool chooseFreeSocket);
    // Creates and starts the current listening socket (for a TCP server, the
    // connection's listener, when it does not listen already); true when
    // created, otherwise false with errno set.
    bool CreateServerSocket();
    // Makes the first server socket that is not open the current listening
    // socket; none (and false) when all ten are open.
    bool SelectFreeServerSocket();
    // Stops the listener and every open server socket; true.
    bool StopServers();
    void SetServerSocketOwner(ITransportOwner* owner);
    void SetServerSocketNames(const std::string& name);
    // Sends the text to every client of a server connection, or through the
    // client socket of a client connection. Never waits for a TCP peer (the
    // text is queued for each; see CConnSocket::SendData); datagrams wait
    // for room at most CNetSocket::kDatagramWaitMs, and never beyond
    // deadline when one is given (a send to many connections shares one).
    // A TCP server's client gets every text sent after its accept: an
    // accept and its hand-over to a server socket happen between two sends.
    void SendToClients(const std::string& text,
                       std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

    // Bluetooth operations of CONN_ANDROID, over m_pBluetoothServer.
    // Resets and starts the server and its accept thread; -1 without a
    // server object, else 0 or the failing BluetoothResult. Sets the
    // Bluetooth status text either way. The start waits for the system's
    // Bluetooth service: a caller that must not wait takes it in three
    // steps. PrepareBluetoothStart resets the server and gives a starter
    // (CBluetoothServer::MakeStarter; none without a server object), whose
    // Start runs on any thread, and FinishBluetoothStart hands what it
    // opened to the server, starts the accept thread and sets the status
    // text; its result is StartBluetooth's.
    int StartBluetooth();
    std::unique_ptr<CBluetoothServer> PrepareBluetoothStart();
    int FinishBluetoothStart(CBluetoothServer& starter, int result);
    // Stops the server and sets the status text; never waits.
    void StopBluetooth();
    // Sends the text when the server is started and a phone is connected;
    // otherwise nothing. Safe from any thread; never waits: the text is
    // queued for the phone (CBluetoothServer::Send).
    void SendBluetooth(const std::string& text);

    // HTTP forwarding of CONN_HTTP: delivers what is sent to a web page by
    // GET query or URL-encoded form POST.
    //
    // The connection is set up in the steps of HttpProbe.h: a GET of the
    // page on the server, which answers within this time or not at all.
    static constexpr long kHttpProbeTimeoutMs = 5000;
    // The set-up's waiting step: asks the server of probe (HttpProbeOf) on
    // a client of its own, waiting at most timeoutMs and giving up at once
    // when cancelFd (unless -1) becomes readable. 0 when the server
    // answered, 2 when it did not or the probe was not possible;
    // failureDetail, when given, gets what the failure's message adds
    // (CHttpClient::FailureDetail). Any thread: it touches no connection;
    // FinishHttpConnect applies its result.
    static int ConnectHttp(const HttpProbe& probe, long timeoutMs, int cancelFd,
                           std::string* failureDetail = nullptr);
    // Closes the HTTP client's handles, clears m_bConnected and forgets the
    // forwarding requests still queued (counted as lost), both under the
    // HTTP lock (the one under way finishes), and sets the HTTP status: 1,
    // or 0 (and nothing changed) without an HTTP client.
    int ClearHttp();
    // The GET query of an HttpRecord: the 16 keys with their values, each
    // value percent-encoded.
    static std::string BuildHttpQuery(const std::string& record);
    // Fills the client's form fields for a POST of the line and its record:
    // NONE_DATA with the line for the marker "NONE_DATA", else NMEA with the
    // line when sendNmea, else the 16 keys with their values (raw: the client
    // encodes the form).
    static void AddHttpFormFields(CHttpClient& client, const std::string& line, const std::string& record,
                                  bool sendNmea);
    // Sends one line with its record (an HttpRecord or one of the markers in
    // HttpRecordMarker) to the web page. Returns at once, from any thread:
    // the request is queued, in order, for the connection's forwarding
    // thread, which reports the request and the answer (PostHttpResponse)
    // and makes the answer the HTTP status. When the queue is full the
    // request is dropped and counted. Nothing happens without an HTTP client
    // or while m_bConnected is clear (tested under the HTTP lock, so nothing
    // is queued once ClearHttp has run).
    void ForwardHttp(const std::string& line, const std::string& record);
    // Hands a status text to the owner (ID_STATUS_TEXT) while the
    // connection's workspace window is open; nothing otherwise.
    void PostHttpResponse(const std::string& text);
    // The owner that receives the HTTP status texts; not owned, it must
    // outlive the connection. Any thread.
    void SetHttpOwner(ITransportOwner* owner) { m_pHttpOwner = owner; }
    // Ends the forwarding thread, discarding what is still queued (counted)
    // and calling off the request under way, without waiting for the web
    // server; a later ForwardHttp starts a new one. The owner's thread.
    void StopHttpForwarding();
    // Forwarding requests that never went out (refused by a full queue, or
    // discarded by a clear, a change of server or page, or the stop), and
    // the lines of their texts by reason, since the connection was made.
    std::uint64_t GetHttpDroppedCount() const;
    LineLosses GetHttpDroppedLines() const;
    // Waits until every queued forwarding request has been performed; false
    // when the time passed first.
    bool WaitHttpIdle(int timeoutMs) const;

    std::string m_sName;
    std::string m_sCaption;
    std::string m_sStatus;
    std::string m_sHttpStatus;
    std::string m_sServerIp;
    // The port of a client or server, as text: read only through the one
    // value rule (NetworkPortOf in ConnectionValues.h, PortNumberOf in
    // net/PortText.h). A loaded connection of another kind keeps the file's
    // text here too ("3" for COM3, "NA" for Bluetooth).
    std::string m_sPort;
    // The connection tree's node: the toolkit's tree item id (wxTreeItemId's
    // GetID), kept opaque so that the record needs no window headers.
    void* m_oTreeItem = nullptr;
    // The COM number of a serial connection; 0 for the other kinds.
    unsigned m_nComPort = 0;
    unsigned m_nBaudRate = 0;
    unsigned m_nDataBits = 0;
    double m_dStopBits = 0.0;
    char m_cParity = 'N';
    std::atomic<ConnectionType> m_nType{CONN_SERIAL};
    CComPort* m_pComPort = nullptr;
    CConnSocket* m_pSocket = nullptr;
    CBluetoothServer* m_pBluetoothServer = nullptr;
    CHttpClient* m_pHttpClient = nullptr;
    CConnSocket* m_pListenSocket = nullptr;
    std::array<CConnSocket, kServerSockets> m_aServerSockets;
    // The listening socket of a TCP server (declared after the server
    // sockets it hands clients to, so that it goes first).
    CServerListenSocket m_oServerListener;
    std::atomic<bool> m_bServerStarted{false};
    std::atomic<bool> m_bConnected{false};
    std::atomic<bool> m_bWorkspaceOpen{false};
    std::atomic<bool> m_bServerMode{false};
    std::atomic<bool> m_bMarvosk{false};
    std::atomic<bool> m_bAndroidNmea{false};
    std::atomic<bool> m_bHttpNmea{false};
    SentenceSelection m_oSentences;
    std::atomic<int> m_bHttpPost{0};
    CConnWorkspaceFrame* m_pWorkspace = nullptr;
    CLogFile m_oRawLog;
    CLogFile m_oParsedLog;
    CLogFile m_oCombinedLog;
    // Set them with SetLogPaths once logs may be written.
    std::string m_sRawLogPath;
    std::string m_sParsedLogPath;
    std::string m_sCombinedLogPath;
    std::string m_sBluetoothUuid;
    std::string m_sBluetoothStatus;
    std::string m_sHttpServer = kDefaultHttpServer;
    std::string m_sHttpPage = kDefaultHttpPage;
    std::atomic<bool> m_bLogRaw{false};
    std::atomic<bool> m_bLogParsed{false};
    std::atomic<bool> m_bLogCombined{false};
    std::atomic<bool> m_bForwardDestination{false};
    std::atomic<bool> m_bMuxSource{false};
    std::atomic<bool> m_bMuxDestination{false};

private:
    std::string ServerLabel() const;
    // Makes m_oServerListener listen on m_sPort, unless it already does.
    bool StartListening();
    // The listener's thread, before an accept: keeps the first server
    // socket that can serve the client now (CNetSocket::KeepForClient), or
    // says that one can once it is freed, or that none can (all ten in use).
    CNetSocket::Room KeepRoomForClient();
    // The listener's thread: gives an accepted client to the socket kept for
    // it, without waiting for a stop; false when none was kept.
    bool HandOverClient(int fd);
    // The listener's thread: gives back the socket kept for a client that
    // did not come.
    void GiveBackRoom();
    // The slot of the first server socket that is not open; -1 when none.
    int FirstFreeServerSocket() const;
    void PerformHttpForward(const HttpForwardJob& job, int cancelFd);

    // Guards the log files and their paths while a text is appended.
    std::mutex m_oLogLock;
    mutable std::mutex m_oHttpLock;
    // Held by the listener exclusively from an accept until its client has
    // a server socket, and by SendToClients shared.
    std::shared_mutex m_oHandOverGate;
    // The server socket kept for the client the listener accepts next; -1
    // when none. The listener's thread only.
    int m_nKeptSlot = -1;
    std::atomic<ITransportOwner*> m_pHttpOwner{nullptr};
    std::unique_ptr<CHttpForwardWorker> m_pHttpWorker;
    // What the forwarding threads stopped so far dropped, in lines.
    LineLosses m_oHttpDroppedLinesBefore;
};

// The markers an HTTP connection may get in place of an HttpRecord.
namespace HttpRecordMarker {
inline constexpr char kNoneData[] = "NONE_DATA";
inline constexpr char kDataForward[] = "DATA_FORWARD";
inline constexpr char kDataMultiplexing[] = "DATA_MULTIPLEXING";
inline constexpr char kInvalidNmea[] = "INVALID_NMEA";
inline constexpr char kNotRmcNmea[] = "NOT_RMC_NMEA";
inline constexpr char kUnparsedNmea[] = "UNPARSED_NMEA";
} // namespace HttpRecordMarker

// The status of a started Bluetooth server: "Android Marvosk Bluetooth
// Server is started successfully." in Marvosk mode, else "Android Bluetooth
// Server is started successfully @ UUID: %s." with the identifier text.
std::string BluetoothStartedText(bool marvosk, const std::string& uuid);

// The caption of a new connection, by kind:
//   0 "%s@COM%u"              name, COM number
//   1, 2 "%s@%s:%s"           name, server address, port text
//   3 "TCPIPServer@%s:%s"     name, port text
//   5 "%s@%s"                 name, "Marvosk" or the first four characters
//                             of the service identifier text
//   6 "%s@%s"                 name, HTTP server
//   4 and any other value "UDPServer@%s:%s" name, port text
// with "/" and control characters turned into "_" and cut to 255 bytes
// (CaptionText.h), since captions become log file names.
std::string MakeConnectionCaption(const CConnection& connection);

// The members a caption is made of, for a connection that has no record yet.
struct CaptionParts {
    std::string_view name;
    ConnectionType kind = CONN_SERIAL;
    unsigned comPort = 0;
    std::string_view serverIp;
    std::string_view port;
    bool marvosk = false;
    std::string_view bluetoothUuid;
    std::string_view httpServer;
};
std::string MakeConnectionCaption(const CaptionParts& parts);
