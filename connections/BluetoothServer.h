#pragma once
// The Bluetooth RFCOMM server for phone apps.
//
// CBluetoothServer opens a listening RFCOMM socket, publishes it under a
// service class identifier (the fixed one the phone app Marvosk looks for,
// or the configured one) and lets a CBluetoothServerThread accept phones,
// one at a time and at most 60 per start. Senders then hand text for the
// connected phone to Send, which queues it for the accept thread (a
// CBoundedSendQueue): the thread writes it out as the phone takes it, so no
// sender ever waits for a phone that reads slowly or not at all. The
// system's own buffer for the phone holds little, so that what waits for it
// waits in the queue, where it is counted; what that buffer still holds
// when the phone goes is not counted (the system does not say how much it
// is).
//
// Threads: Reset, Start, StartThread, TakeStart, Stop and the destructor
// belong to the owning (GUI) thread, but a server that no sender knows yet
// (a starter, or one just built) may be reset and started on another thread
// and handed over once Start has returned; Send, IsStarted and
// GetClientCount may be called from any thread. The accept thread touches no
// window; it only watches the owner's closing flag.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "net/BoundedSendQueue.h"
#include "TransportOwner.h"
#include "WorkerThread.h"
#include "bluetooth/BluetoothSocketBackend.h"

enum BluetoothResult {
    BLUETOOTH_OK = 0,
    BLUETOOTH_ERR_ADDRINFO_ALLOC = -1000,
    BLUETOOTH_ERR_NAME_ALLOC = -1001,
    BLUETOOTH_ERR_COMPUTER_NAME = -1002,
    BLUETOOTH_ERR_SOCKET = -1003,
    BLUETOOTH_ERR_BIND = -1004,
    BLUETOOTH_ERR_SOCKNAME = -1005,
    BLUETOOTH_ERR_REGISTER = -1006,
    BLUETOOTH_ERR_LISTEN = -1007,
    BLUETOOTH_ERR_ACCEPT = -1008,
    BLUETOOTH_ERR_CLOSE_CLIENT = -1009,
    BLUETOOTH_ERR_RECEIVE = -1010,
    BLUETOOTH_ERR_NETWORK_DOWN = -1011,
    BLUETOOTH_ERR_SEND = -1012,
    BLUETOOTH_ERR_NOT_STARTED = -1013,
    BLUETOOTH_ERR_NO_CLIENT = -1014,
    BLUETOOTH_ERR_THREAD = -1015,
    BLUETOOTH_ERR_GUID = -1016,
};

// The service class identifier that the phone app Marvosk looks for.
constexpr const char* kMarvoskServiceClassId = "{B62C4E8D-62CC-404B-BBBF-BF3E3BBB1374}";
// The description published with the service.
constexpr const char* kBluetoothServiceComment = "GPS Simulation Service instance registered in the directory service through RnR";

// The accept loop: accepts one phone per pass, keeps it connected while
// reading and discarding what it sends and writing out what senders queued
// for it, and ends after 60 passes, when asked to, when the owner closes, or
// on a socket error (kept in GetResult).
class CBluetoothServerThread {
public:
    static constexpr int kMaxPasses = 60;
    // How long a phone that has no room for the bytes that wait for it may
    // take nothing before it is dropped.
    static constexpr int kSendBoundMs = 2000;
    // The bytes a phone's queue holds, as a socket's does; a text that does
    // not fit is dropped (a text of any length is queued whole into an empty
    // queue).
    static constexpr std::size_t kSendQueueBytes = 256 * 1024;

    // sendError receives the error of a write to a phone that failed on the
    // thread (the phone is dropped then); it must outlive the thread.
    CBluetoothServerThread(ITransportOwner* owner, int listenSocket, int clientSocket, std::atomic<int>& sendError);
    // Asks the loop to end, waits for it and closes a phone's socket still open.
    ~CBluetoothServerThread();
    CBluetoothServerThread(const CBluetoothServerThread&) = delete;
    CBluetoothServerThread& operator=(const CBluetoothServerThread&) = delete;

    // Starts the loop on its own thread; false when it cannot be created.
    bool Run();
    // Wakes a waiting accept or read so that it sees m_bRunning.
    void Wake();
    void Join();

    // Queues the text for the connected phone without waiting: 0, or -1014
    // when no phone is connected, -1013 when `started` is false, -1012 when
    // the text cannot be queued (`error` is ENOBUFS when the queue is full:
    // the text is dropped and counted; EPIPE when the phone's link has
    // failed), tested in this order. A phone that takes nothing for
    // kSendBoundMs while bytes wait for it (the system's small buffer for
    // it is full), or whose write fails, is dropped: the loop counts it out
    // and accepts the next phone. One that takes bytes stays, however
    // slowly it reads. The loop alone writes to the phone (it alone closes
    // the phone's socket).
    int SendToPhone(const std::string& text, const std::atomic<bool>& started, int& error);

    int GetClients() const { return m_nClients.load(); }
    int GetResult() const { return m_nResult.load(); }
    int GetLastError() const { return m_nLastError.load(); }
    // Texts dropped for want of room, or that a phone had not got whole
    // when it went (what its queue held), since the thread started; the
    // same in lines, by reason (a phone that took nothing, one that left,
    // one let go as the server stopped).
    std::uint64_t GetDroppedSends() const;
    LineLosses GetDroppedLines() const;
    // False once the loop has ended, by itself or when asked.
    bool IsAlive() const { return m_bAlive.load(); }

    // The loop may go on; cleared to end it.
    std::atomic<bool> m_bRunning{false};

private:
    void Entry();
    bool ShouldStop() const;
    // Waits for the next phone: its socket, or -1 when the loop must end.
    int AcceptPhone();
    // Keeps one phone connected until it leaves or the loop must end.
    void ServePhone(int phone);
    void ClosePhone();

    ITransportOwner* m_pOwner;
    std::atomic<int> m_nClients{0};
    std::atomic<int> m_nResult{BLUETOOTH_OK};
    int m_hListenSocket;
    // The loop's: the phone's socket.
    int m_hClientSocket;
    // The phone's outgoing queue: open while a phone is served and its link
    // holds, closed (with the reason senders get) once its write failed or
    // it took nothing for too long, idle while no phone is served.
    CBoundedSendQueue m_oQueue{kSendQueueBytes, std::chrono::milliseconds(kSendBoundMs)};
    std::atomic<int> m_nLastError{0};
    std::atomic<int>& m_rSendError;
    std::atomic<bool> m_bAlive{false};
    // The loop's thread; its stop request is the wake-up of every wait.
    CWorkerThread m_oWorker;
};

class CBluetoothServer {
public:
    // backend: the Bluetooth stack to use; the BlueZ one when none is given.
    CBluetoothServer(ITransportOwner* owner, bool bFixedServiceClass, const std::string& sServiceClassId,
                     std::unique_ptr<IBluetoothSocketBackend> backend = nullptr);
    ~CBluetoothServer();
    CBluetoothServer(const CBluetoothServer&) = delete;
    CBluetoothServer& operator=(const CBluetoothServer&) = delete;

    // Stops what runs and forgets everything but owner, mode and identifier.
    void Reset();
    // Opens and publishes the listening socket: 0, or -1016 (identifier not
    // a GUID in braces), -1002, -1003, -1004, -1005, -1006, -1007 or -1011
    // (no Bluetooth). A failure closes whatever was opened. Publishing waits
    // for the system's Bluetooth service (at most 5 s); it gives up at once
    // (-1006, ECANCELED) when cancelFd (unless -1) becomes readable.
    int Start(int cancelFd = -1);
    // A start that must not wait on the owner's thread runs elsewhere on a
    // starter: a server of the same owner, mode, identifier and stack, with
    // nothing open, that no sender knows. Once its Start has returned,
    // TakeStart stops this server and takes over what the starter opened
    // and published, and its last error; the starter is left with nothing
    // open. A starter that is dropped instead closes what it opened.
    std::unique_ptr<CBluetoothServer> MakeStarter() const;
    void TakeStart(CBluetoothServer& starter);
    // Starts the accept thread: 0, or -1015 after the error was posted.
    int StartThread();
    // Queues the text for the connected phone and returns at once: 0, -1014
    // (no phone), -1013 (not started) or -1012 (not queued: the phone's
    // queue is full, the text is dropped and counted, or its link failed),
    // tested in this order. A write that fails later, on the accept thread,
    // is not returned to any sender: its error is kept (GetLastError) and
    // the phone is dropped, as one that takes nothing for 2 s while bytes
    // wait for it is.
    int Send(const std::string& text);
    // Withdraws the service (without waiting for the system's Bluetooth
    // service), ends the accept thread and closes the sockets.
    void Stop();
    // The text of a BluetoothResult; also kept as the last message.
    std::string GetErrorText(int nCode);

    bool IsStarted() const { return m_bStarted.load(); }
    // Phones connected now (0 or 1); 0 when the accept thread has ended.
    int GetClientCount() const;
    // Whether the accept thread still accepts or serves phones.
    bool IsAccepting() const;
    int GetLastError() const { return m_nLastError.load(); }
    // Texts Send dropped for want of room, or that a phone had not got
    // whole when it went, since the server was made; the same in lines, by
    // reason.
    std::uint64_t GetDroppedSends() const;
    LineLosses GetDroppedLines() const;
    int GetChannel() const { return m_nChannel; }
    bool IsFixedServiceClass() const { return m_bFixedServiceClass; }
    const std::string& GetServiceClassId() const { return m_sServiceClassId; }
    const std::string& GetMessage() const { return m_szMessage; }

private:
    int Fail(int nCode, int error);

    ITransportOwner* m_pOwner;
    std::string m_sServiceClassId;
    std::string m_szMessage;
    std::string m_sComputerName;
    int m_hListenSocket = -1;
    int m_nChannel = 0;
    std::atomic<int> m_nLastError{0};
    std::atomic<bool> m_bStarted{false};
    bool m_bFixedServiceClass;
    bool m_bRegistered = false;
    std::unique_ptr<IBluetoothSocketBackend> m_pBackend;
    // The accept thread. Senders take their own reference under the lock and
    // queue without holding it.
    std::shared_ptr<CBluetoothServerThread> CurrentThread() const;
    mutable std::mutex m_oThreadLock;
    std::shared_ptr<CBluetoothServerThread> m_pThread;
    // Texts, and their lines, the accept threads stopped so far dropped.
    std::uint64_t m_nDroppedBefore = 0;
    LineLosses m_oDroppedLinesBefore;
};
