#pragma once
// The IPv4 socket layer: CNetSocket, one socket with its own receive thread.
// With this header come the layer's addresses and ports (SocketAddress.h),
// a client's connect (SocketConnect.h) and the local host's texts
// (LocalAddress.h).
//
// CNetSocket is written in one file per job: NetSocketOpen.cpp creates and
// binds sockets and takes connected clients; NetSocketReceiver.cpp runs the
// receive thread and hands accepted clients over; NetSocketSendQueue.cpp
// queues stream sends (a CBoundedSendQueue) and writes them out;
// NetSocketDatagrams.cpp sends datagrams and keeps the peer list;
// NetSocket.cpp holds the rest (flags, waits, reads, direct writes,
// closing).
//
// A CNetSocket is a TCP client, a UDP client, a TCP listening socket that
// turns into the socket of the one client it accepts (or, with a hand-over,
// keeps listening and passes every client it accepts on), the socket of a
// client that another listening socket accepted (AdoptClient), or a UDP
// server socket that serves every peer that has sent it a datagram. The
// receive thread reads the socket and reports through OnDataReceived and
// OnEvent.
//
// A connected stream socket whose receive thread runs has an outgoing queue
// (QueueSend): a sender appends its whole text and writes out what the peer
// takes at once, without waiting; the receive thread writes out the rest as
// the peer takes it, so no sender ever waits for a slow or stalled peer, and
// a peer that keeps up gets each text when it is sent. The system holds
// little for such a socket's peer that it has not sent yet
// (CBoundedSendQueue::kKernelUnsentBound), so that what waits for the peer
// waits in the queue, where it is counted; when the peer leaves or is
// dropped, what the system never sent it is counted too, and the
// connection is reset, so that the peer gets none of it. A peer is not
// dropped while the system says its bytes wait for a slow link, nor while
// its reader has had less than its patience (kReaderPatienceMs,
// kReaderPaceBytes) to free room in its system.
//
// Address-header mode (datagram sockets): every buffer that crosses the layer
// begins with a 16-byte CSockAddr. On receive the layer writes the sender
// there; on send the caller writes the destination there, and the
// destination 255.255.255.255 stands for every known peer.
//
// A socket that has never been opened holds no descriptor and no thread:
// its wake-ups are made by the first CreateSocket, ConnectTo, TakeConnected,
// KeepForClient or AdoptClient (and kept until the object goes), its receive
// thread by
// StartReceiver.
//
// A client's connect (ConnectTo) waits on the network: the program runs it
// on a worker, on a socket object of the worker's own, and the socket that
// serves the connection takes the connected socket over on the GUI thread
// (TakeConnected).
//
// Threads: the receive thread runs Run, Read, the queued writes and both
// callbacks (the hand-over too); a sender writes out the queue as well.
// Write and QueueSend may be called from any thread at the same time; writes
// to one socket are serialised. Stop wakes the receive thread and joins it;
// it must not run concurrently with the destruction of the object.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "BoundedSendQueue.h"
#include "LocalAddress.h"
#include "RegularFile.h"
#include "SocketAddress.h"
#include "SocketConnect.h"
#include "WakeEvent.h"
#include "WorkerThread.h"

// The events a socket reports to its subclass.
enum SocketEvent {
    SOCKET_EVENT_ESTABLISHED = 0,
    SOCKET_EVENT_FAILED = 1,
    SOCKET_EVENT_ABANDONED = 2,
    SOCKET_EVENT_ZERO_LENGTH = 3,
};

// The largest payload one UDP datagram over IPv4 can carry.
constexpr std::size_t kMaxDatagramPayload = 65507;

// Start-up and release of the socket library: there is nothing to start on
// this system; kept so that callers run the same sequence everywhere.
bool StartSocketLibrary();
void ReleaseSocketLibrary();

class CNetSocket {
public:
    // A time-out that waits for ever.
    static constexpr std::uint32_t kWaitForever = 0xFFFFFFFFu;
    // How long a send may wait for a peer that does not take the data, and
    // how long a stream peer that has no room for the bytes that wait for it
    // may take nothing before the system is asked about it: it is abandoned
    // unless the system says the bytes wait for a slow link, or for a reader
    // that has had less than its patience.
    static constexpr int kSendBoundMs = 2000;
    // A TCP peer's reader's patience: how long its system may acknowledge
    // nothing new while it has no room, before the peer is abandoned. At
    // least kReaderPatienceMs; a reader seen to read while its system had no
    // room (a slow reader, which frees room a segment or more at a time) as
    // long more as reading the largest segment sent to it at
    // kReaderPaceBytes a second takes: between programs on one computer,
    // where segments are up to 64 KiB, up to about 5.5 minutes more; across a
    // network, with segments of 1.4 kB, 7 s.
    static constexpr int kReaderPatienceMs = 20000;
    static constexpr std::uint32_t kReaderPaceBytes = 200;
    // The bytes an outgoing queue holds; a text that does not fit is not
    // queued (a text of any length is queued whole into an empty queue).
    // What a reader that keeps up may find waiting when it gets to run
    // late on a busy machine: at 100 000 lines a second, about 150 ms of
    // them.
    static constexpr std::size_t kSendQueueBytes = 1024 * 1024;
    // How long the datagrams of one Write wait in all for room in the
    // socket's buffer (a slow link); a datagram that finds none in time is
    // dropped and counted (GetDroppedSends). Short, so that no sender, the
    // GUI thread included, waits long for the network.
    static constexpr int kDatagramWaitMs = 200;
    // How long a client's connect (ConnectTo) waits for a connection, name
    // lookup included.
    static constexpr int kConnectTimeoutMs = 5000;
    // The most peers a socket in address-header mode keeps.
    static constexpr std::size_t kMaxPeers = 32;
    // CreateSocket option flags.
    static constexpr unsigned kOptionReuseAddress = 0x04;
    static constexpr unsigned kOptionBroadcast = 0x20;

    CNetSocket();
    virtual ~CNetSocket();
    CNetSocket(const CNetSocket&) = delete;
    CNetSocket& operator=(const CNetSocket&) = delete;

    bool IsOpen() const { return m_hSocket.load() >= 0; }
    bool IsStarted() const { return m_bStarted.load(); }
    int GetSocket() const { return m_hSocket.load(); }
    // Counts the socket's lives: each CreateSocket, ConnectTo or
    // TakeConnected that opens it, and each KeepForClient that keeps it for
    // a client, begins a new one (0 before the first).
    // What the receive thread reports belongs to the life it runs in, so a
    // report that names an older life is about a peer already let go.
    std::uint64_t Generation() const { return m_nGeneration.load(); }

    // Ignored while the receive thread exists.
    void SetServer(bool server);
    void SetAddressHeader(bool addressHeader);
    bool IsServer() const { return m_bServer.load(); }
    bool IsAddressHeader() const { return m_bAddressHeader.load(); }
    // The open socket is a datagram socket.
    bool IsDatagram() const { return m_bDatagram.load(); }

    // A server-side socket bound to every IPv4 address of the machine (the
    // any-address) and the service's port (a port of 0 is refused); a stream
    // socket then listens, with address reuse whatever the options say. A
    // port that another socket listens on (TCP) or is bound to (UDP) on any
    // address, the loopback address included, is refused. True when open;
    // otherwise false with errno set (EINVAL for a service that names no
    // port).
    bool CreateSocket(const std::string& service, int family, int type, unsigned options);

    // A client socket of the type (stream or datagram) connected to host
    // and service (a datagram socket only fixes its default peer); the
    // receive thread is not started. The host is looked up by lookups
    // (CSockAddr::Build); the broadcast address is refused. Gives up after
    // timeoutMs in all, the lookup included (errno ETIMEDOUT), and at once
    // when cancelFd, unless it is -1, becomes readable (errno ECANCELED);
    // a lookup given up on goes on alone. False when the object is open or
    // the connect failed, with errno set; failureDetail, when given, gets
    // what a message adds for the failure: a blank and the reason for a
    // lookup that found no address (HostLookupFailureDetail) or for the
    // broadcast address, else nothing.
    bool ConnectTo(const std::string& host, const std::string& service, int family, int type, int timeoutMs,
                   int cancelFd, std::string* failureDetail = nullptr, CHostLookups& lookups = ProgramHostLookups());

    // Takes a connected client socket (type: stream or datagram): the object
    // becomes that client. False, and the socket closed, when this one is
    // open or its wake-ups cannot be made.
    bool TakeConnected(CUniqueFd socket, int type);
    // The same for the socket that connected's ConnectTo connected, whose
    // receive thread has not started; connected is closed afterwards. False,
    // and connected left as it was, when it holds no such socket.
    bool TakeConnected(CNetSocket& connected);

    // Starts the receive thread; false when one exists, the socket is not
    // open or the thread cannot be created.
    bool StartReceiver();

    // Whether a socket has room for the next client: now, only once a socket
    // that is being freed is free (a stop under way, a client that left and
    // whose thread is still ending), or none.
    enum class Room { Now, Later, None };
    // Keeps room for the next client (Room::Now) or says why none is kept
    // (Room::Later, Room::None).
    using RoomKeeper = std::function<Room()>;
    // Gives back room kept for a client that did not come.
    using RoomGiveBack = std::function<void()>;
    // What a stream server socket with a hand-over does with each client it
    // accepts: true when the taker took the descriptor (and now owns it);
    // a client nobody takes is reset at once.
    using ClientTaker = std::function<bool(int fd)>;
    // A stream server socket with a taker keeps listening for as long as it
    // is open and hands every client it accepts to the taker, on its receive
    // thread; it never becomes a client's socket itself. Before each accept
    // it asks the keeper (when given) to keep room for the client: a client
    // is accepted once room is kept for it, and the taker then serves it in
    // that room, so the hand-over cannot fail for want of room. While the
    // keeper has room only later, the client is left waiting to be accepted
    // and the keeper is asked again every millisecond (for at most
    // kSendBoundMs); a client it has no room for is accepted and reset at
    // once. Room kept for an accept that then fails is given back (giveBack)
    // before the socket waits again or its thread ends. With a gate, the
    // socket holds it exclusively from before each accept until the taker
    // has taken the client: a sender that holds it shared reaches every
    // client accepted before it began. Ignored while the receive thread
    // exists.
    void SetHandOver(ClientTaker taker, RoomKeeper keep = nullptr, RoomGiveBack giveBack = nullptr,
                     std::shared_mutex* gate = nullptr);
    // Keeps this socket for the next client when it could take one now:
    // Room::Now, and the socket begins a new life (Generation) at once. A
    // client that left it is let go (its socket is closed; its thread has
    // ended), so that a stop of that client's life finds a newer one and
    // stops nothing. Until AdoptClient or GiveBackKept no other keep takes
    // it. Otherwise nothing is kept: Room::Later while it is being freed (a
    // stop of it is under way, or its client has left and its thread is
    // still ending), Room::None while it serves a client, is kept, or is
    // open otherwise, or when its wake-ups cannot be made. Never waits. A
    // socket has one keeper: the listener that hands it its clients.
    Room KeepForClient();
    // Gives back the socket kept for a client that did not come; it may be
    // kept again at once.
    void GiveBackKept();

    // Takes the socket of a client that a listening socket accepted and
    // starts the receive thread, which raises SOCKET_EVENT_ESTABLISHED first;
    // the client is served (QueueSend) from the moment this returns. The
    // object becomes a stream server socket in plain mode. A socket kept
    // for the client (KeepForClient) takes it whatever happened since: the
    // only stop that may run on it then is one of an older life, which
    // stops nothing, and is waited for, for that moment. A socket not kept
    // keeps itself first, and takes nothing (false, the descriptor left to
    // the caller) unless KeepForClient says Room::Now: nothing is waited
    // for. False also when its receive thread cannot be started.
    bool AdoptClient(int fd);

    // Whether the receive thread runs now (it ends by itself after a lost
    // peer in plain mode or a failed accept).
    bool IsReceiving() const { return m_bReceiving.load(); }

    // Waits at most timeoutMs for data and receives it. Returns the bytes
    // received (in address-header mode including the 16-byte header), 0 for
    // an absent buffer or a size of 0 and for an empty datagram in plain
    // mode, and -1 when nothing came, the peer closed or the receive failed.
    ssize_t Read(char* buffer, std::size_t size, std::uint32_t timeoutMs);

    // Sends a buffer, waiting at most timeoutMs for the socket to become
    // writable. Returns the bytes sent; 0 when the socket is not open (or
    // still listens for its client), the buffer is absent or the socket does
    // not become writable in time; -1 on failure. A stream peer that does not
    // take the data within kSendBoundMs is abandoned: the socket is shut
    // down, so its receive thread reports SOCKET_EVENT_ABANDONED. Datagrams
    // (to one peer or to every known peer) wait at most kDatagramWaitMs in
    // all.
    ssize_t Write(const char* buffer, std::size_t length, std::uint32_t timeoutMs);

    // Queues a whole text and writes out what the peer takes now, unless
    // another thread is writing to the socket; the receive thread writes out
    // the rest. Never waits for the peer. Returns length when queued; 0 when
    // the socket is not open, still listens for its client, or the queue has
    // no room for the text (the text is dropped and counted); -1 once the
    // peer is lost. A peer that takes nothing for kSendBoundMs while bytes
    // wait for it (a write found no room for them in the system) is
    // abandoned, unless the system says they wait for a slow link, or for a
    // reader that has had less than its patience (kReaderPatienceMs): its
    // connection is reset and the receive thread reports
    // SOCKET_EVENT_ABANDONED. One that takes bytes stays.
    // Datagram sockets, and sockets whose receive thread has not started,
    // write at once as Write does, waiting at most timeoutMs.
    ssize_t QueueSend(const char* buffer, std::size_t length, std::uint32_t timeoutMs);
    // Texts QueueSend dropped for want of room or that a peer had not got
    // whole when it went, and datagrams Write dropped for want of room in
    // time, since the object was made.
    std::uint64_t GetDroppedSends() const;
    // The same losses in lines, by reason (LineLoss.h): the lines of what
    // found no room are lost as LineLoss::QueueFull; what a peer had not got
    // whole as LineLoss::ReaderDropped (it took nothing and was abandoned),
    // LineLoss::PeerLeft (it closed its end or its link failed), both with
    // what the system held for it and never sent, or
    // LineLoss::ConnectionClosed
    // (the socket was stopped here; the system still sends what it held).
    LineLosses GetDroppedLines() const;
    // The clock a stream peer's stall (kSendBoundMs) is measured on: the
    // steady clock, unless another is given here (a test's, which it holds
    // still). Only before any thread uses the socket.
    void SetStallClock(CBoundedSendQueue::Now now);

    // The connected peer's address; false when not open or not connected.
    bool GetPeerName(CSockAddr& address) const;

    // Removes every entry equal to address from the peer list.
    void RemovePeer(const CSockAddr& address);
    // A copy of the peer list, least recently heard first.
    std::vector<CSockAddr> GetPeers() const;

    // When open: shuts both directions down and closes the socket.
    void ShutdownSocket();
    // Closes the socket, wakes the receive thread and waits for its end, and
    // empties the peer list. The object may be opened again afterwards.
    void Stop();
    // Stop, unless the socket has begun another life since the given one
    // (Generation): a stop meant for a client that has left never ends the
    // client served since, nor the socket kept for the next one. True when
    // it stopped.
    bool StopLife(std::uint64_t generation);

protected:
    // The address area in front of each buffer in address-header mode.
    static constexpr std::size_t kHeaderSize = sizeof(CSockAddr);

    // Receive-thread callbacks; the base class ignores them. In plain mode
    // the buffer holds only the received bytes; in address-header mode it
    // begins with the sender's 16-byte address.
    virtual void OnDataReceived(char* buffer, ssize_t count);
    // data: the 16-byte address area for SOCKET_EVENT_ABANDONED, else null.
    virtual void OnEvent(SocketEvent event, const char* data);
    // The receive thread's body.
    virtual void Run();

    // The service text last given to CreateSocket.
    std::string GetService() const;

    // Called by AdoptClient, under the socket's stop lock, before the receive
    // thread starts.
    virtual void OnClientAdopted();

private:
    enum WaitResult { WAIT_READY, WAIT_TIMEOUT, WAIT_FAILED, WAIT_WOKEN };

    // The socket itself (NetSocket.cpp).
    WaitResult WaitFor(int fd, short events, int timeoutMs) const;
    bool StillOpen() const;
    void Wake();
    void ClearWake();
    void CloseNow();
    // Stop, under the stop lock.
    void StopLocked();
    // Under the stop lock, before the socket is opened: makes the wake-ups
    // unless they exist; false (errno set) when they cannot be made.
    bool OpenWakes();
    // One receive of Read, the socket readable: the count to return, or
    // none to wait again. ReceiveFromPeer (NetSocketDatagrams.cpp) is
    // address-header mode's.
    std::optional<ssize_t> ReceivePlain(int fd, char* buffer, std::size_t size);
    ssize_t SendStream(int fd, const char* data, std::size_t length, std::uint32_t timeoutMs);

    // Opening (NetSocketOpen.cpp). Under the stop lock, with the socket
    // closed: makes fd this client socket.
    void InstallConnected(int fd, int type);

    // The receive thread and the hand-over (NetSocketReceiver.cpp). The
    // queue is opened before the receiver is launched.
    bool LaunchReceiver();
    void RunReceiver();
    // Waits for a client and accepts it, once the keeper (if any) has kept
    // room for it (Room::Now) or says Room::None (`room` tells which): its
    // descriptor, or -1 (errno set; no room is kept then). With a gate (a
    // lock not yet held), the gate is taken for the accept and held on
    // return while a client was accepted.
    int AcceptClient(std::unique_lock<std::shared_mutex>& gate, Room& room);
    void RunHandOver();
    // Under the stop lock: whether a client could be taken now, leaving
    // aside whether the socket is kept.
    Room RoomLocked() const;
    // Under the stop lock: KeepForClient.
    Room KeepLocked();
    // Whether the peer of the open socket has hung up (what it sent may be
    // still unread).
    bool PeerHasLeft() const;
    // Receive thread of a stream socket: writes queued texts while it waits
    // for something to read, then receives.
    ssize_t ReceiveStream(char* buffer, std::size_t size);

    // The stream send queue (NetSocketSendQueue.cpp): writes what is
    // queued while it waits for something to read.
    WaitResult PumpUntilReadable(int fd);
    // Under the stop lock: opens the queue for the peer this socket serves
    // now.
    void OpenQueue();
    // The queue's writer to the stream socket fd: a write cut off by a stop
    // of this socket fails with ECANCELED.
    CBoundedSendQueue::Writer WriterTo(int fd);
    // Receive thread: the stream peer has gone. What its queue held and
    // what the system still held for it are lost as its leaving, and the
    // connection is reset (CBoundedSendQueue::ResetTcp), so that none of it
    // reaches the peer after.
    void LetPeerGo();

    // Datagrams and the peer list (NetSocketDatagrams.cpp).
    std::optional<ssize_t> ReceiveFromPeer(int fd, char* buffer, std::size_t size);
    // Write's datagrams: to the default peer, or in address-header mode to
    // the header's destination or every known peer.
    ssize_t WriteDatagrams(int fd, const char* buffer, std::size_t length, std::uint32_t timeoutMs);
    // Waits for room until the deadline; a datagram that finds none is
    // dropped and counted (0).
    ssize_t SendDatagram(int fd, const char* data, std::size_t length, const CSockAddr* to,
                         std::chrono::steady_clock::time_point deadline);

    std::atomic<int> m_hSocket{-1};
    std::atomic<std::uint64_t> m_nGeneration{0};
    // The receive thread is m_aReceivers[m_nReceiver]. A server socket that
    // takes its next client while the thread of the last one is still
    // ending starts the new one beside it; the ended one is joined later
    // (by Stop, or at the turn of the client after, long after its end).
    // Under the stop lock.
    std::array<CWorkerThread, 2> m_aReceivers;
    std::size_t m_nReceiver = 0;
    CWorkerThread& Receiver() { return m_aReceivers[m_nReceiver]; }
    std::atomic<bool> m_bStarted{false};
    std::atomic<bool> m_bServer{false};
    std::atomic<bool> m_bAddressHeader{false};
    std::atomic<bool> m_bListening{false};
    std::atomic<bool> m_bClosing{false};
    std::atomic<bool> m_bDatagram{false};
    std::atomic<bool> m_bAdopted{false};
    std::atomic<bool> m_bReceiving{false};
    // Kept for the next client (KeepForClient) until AdoptClient takes it or
    // GiveBackKept gives it back; set under the stop lock.
    std::atomic<bool> m_bKept{false};
    ClientTaker m_fnTaker;
    RoomKeeper m_fnKeep;
    RoomGiveBack m_fnGiveBack;
    std::shared_mutex* m_pHandOverGate = nullptr;
    std::vector<CSockAddr> m_lPeers;
    mutable std::mutex m_oPeerLock;
    std::string m_sService;

    // Readers: every use of the handle (reads, writes, waits); writer: the
    // close, and the accept that swaps the listening socket for the client's.
    mutable std::shared_mutex m_oSocketLock;
    // Keeps the bytes of concurrent writes to one stream apart, and orders
    // the reset of a stream peer's connection (which any writer may do when
    // the peer has gone) with the receive thread's reads of it.
    std::mutex m_oWriteLock;
    // Serialises Stop, ShutdownSocket and StartReceiver.
    std::mutex m_oStopLock;
    // Wakes every wait of this socket when it is closed.
    WakeEvent m_oWake{WakeEvent::Deferred{}};

    // The clock the queue measures a stall on, when one was given
    // (SetStallClock).
    CBoundedSendQueue::Now m_fnStallClock;
    // The outgoing queue. Idle while there is no receive thread (senders
    // write at once), open while it runs, closed once it has ended or its
    // peer was lost or abandoned. Its drop counter also counts the datagrams
    // that found no room in time.
    CBoundedSendQueue m_oQueue{kSendQueueBytes, std::chrono::milliseconds(kSendBoundMs),
                               [this] { return m_fnStallClock ? m_fnStallClock() : CBoundedSendQueue::Clock::now(); },
                               CBoundedSendQueue::kKernelHeldBound,
                               {std::chrono::milliseconds(kReaderPatienceMs), kReaderPaceBytes}};
};
