#pragma once
// The Bluetooth RFCOMM server for phone apps.
//
// CBluetoothServer opens a listening RFCOMM socket, publishes it under a
// service class identifier (the fixed one the phone app Marvosk looks for,
// or the configured one) and lets a CBluetoothServerThread accept phones,
// one at a time and at most 60 per start. Senders then write text to the
// connected phone with Send.
//
// Threads: Reset, Start, StartThread, Stop and the destructor belong to the
// owning (GUI) thread; Send, IsStarted and GetClientCount may be called from
// any thread. The accept thread touches no window; it only watches the
// owner's closing flag.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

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
// reading and discarding what it sends, and ends after 60 passes, when
// asked to, when the owner closes, or on a socket error (kept in GetResult).
class CBluetoothServerThread {
public:
    static constexpr int kMaxPasses = 60;
    // How long a send waits for a phone that does not take the text; the
    // phone is dropped then.
    static constexpr int kSendBoundMs = 2000;

    CBluetoothServerThread(ITransportOwner* owner, int listenSocket, int clientSocket);
    // Asks the loop to end, waits for it and closes a phone's socket still open.
    ~CBluetoothServerThread();
    CBluetoothServerThread(const CBluetoothServerThread&) = delete;
    CBluetoothServerThread& operator=(const CBluetoothServerThread&) = delete;

    // Starts the loop on its own thread; false when it cannot be created.
    bool Run();
    // Wakes a waiting accept, read or send so that it sees m_bRunning.
    void Wake();
    void Join();

    // Writes the text to the connected phone: 0, or -1014 when no phone is
    // connected, -1013 when `started` is false, -1012 with the error number
    // in `error` when the write fails, tested in this order. A phone that
    // has not taken the text within kSendBoundMs is dropped (-1012,
    // ETIMEDOUT): the loop counts it out and accepts the next phone.
    int SendToPhone(const std::string& text, const std::atomic<bool>& started, int& error);

    int GetClients() const { return m_nClients.load(); }
    int GetResult() const { return m_nResult.load(); }
    int GetLastError() const { return m_nLastError.load(); }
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
    std::mutex m_oClientLock; // the phone's socket against senders
    int m_hClientSocket;
    std::atomic<int> m_nLastError{0};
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
    // (no Bluetooth). A failure closes whatever was opened.
    int Start();
    // Starts the accept thread: 0, or -1015 after the error was posted.
    int StartThread();
    // Writes the text to the connected phone: 0, -1014 (no phone), -1013
    // (not started) or -1012 (the write failed, or the phone took nothing
    // for 2 s and was dropped), tested in this order. Waits at most 2 s.
    int Send(const std::string& text);
    // Withdraws the service, ends the accept thread and closes the sockets.
    void Stop();
    // The text of a BluetoothResult; also kept as the last message.
    std::string GetErrorText(int nCode);

    bool IsStarted() const { return m_bStarted.load(); }
    // Phones connected now (0 or 1); 0 when the accept thread has ended.
    int GetClientCount() const;
    // Whether the accept thread still accepts or serves phones.
    bool IsAccepting() const;
    int GetLastError() const { return m_nLastError.load(); }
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
    // write without holding it, so a slow phone never blocks Stop or the
    // queries; Stop wakes such a sender.
    std::shared_ptr<CBluetoothServerThread> CurrentThread() const;
    mutable std::mutex m_oThreadLock;
    std::shared_ptr<CBluetoothServerThread> m_pThread;
};
