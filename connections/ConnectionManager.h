#pragma once
// The program's configured connections: the one owner of every connection
// record and of its transport objects (COM port, client socket, Bluetooth
// server, HTTP client), and the owner that the transports report to.
//
// Ownership and stop rule. A connection is taken apart in one order only,
// and only here:
//   1. every sender of the connection is stopped (IConnectionSender: the
//      simulation and playback engines of its workspace, anything that writes
//      to it from a thread of its own);
//   2. its transports are stopped and their threads joined (the COM port's
//      monitor, the sockets' receive threads, the Bluetooth accept thread,
//      the HTTP forwarding thread);
//   3. the record's transport pointers are cleared;
//   4. the transports and then the record are freed.
// The record's transport pointers (m_pComPort, m_pSocket,
// m_pBluetoothServer, m_pHttpClient) are views of objects owned here: they
// are set and cleared by the manager alone. Nothing off the GUI thread reads
// the record's workspace pointer.
//
// Routing. A connection being removed first leaves the routing snapshot,
// and Remove waits until every shared handle to it (Share) is let go, so no
// forwarding thread writes to it while its transports stop.
//
// Received data. The transports report on their own threads (the
// ITransportOwner entries). There the router forwards what the forward
// source received (DataRouter.h); nothing else is looked up there: each report is put,
// by value, into the bounded inbox of the transports (TransportInbox.h), and
// the inbox is handed to the GUI thread through the dispatcher, with at most
// one hand-over outstanding. On the GUI thread the reports are delivered to
// IConnectionEvents with the connection they name; reports of a connection
// deleted meanwhile are dropped. Each connection may have at most
// kReceiveLimitBytes of received data in kReceiveLimitItems reports
// waiting; what a peer sends beyond that while the GUI thread is busy is
// dropped and counted, from the first report that does not fit until the GUI
// thread has taken what waits, so memory stays flat whatever the peer sends
// and what arrives has at most one gap. Only received data is dropped:
// socket events, status lines and errors always arrive, folded by the
// inbox's rules for notices (TransportInbox.h: a few events of each socket,
// the newest; the last status line; each error text once), so that what
// waits stays bounded.
//
// Drops. Everything that a queue on the way to or from a connection drops
// is counted, in one of two counts:
//   - lines that did not reach a peer (DroppedLines), as its reader counts
//     them (LineLoss.h: a cut piece of a line is one), each with its
//     reason: what its send queues had no room for (a socket's, each server
//     socket's, a phone's, a COM port's, HTTP forwarding's) and its
//     datagrams that found no room in time; what a peer had not got whole
//     when it went: a reader dropped for taking nothing, a peer that left
//     (both with what the system still held for a TCP peer), or one let go
//     as the connection closed; and the lines from it too
//     long for the router to forward (forwarded to nobody);
//   - texts that were only not shown (UnshownTexts): sent or received all
//     the same, but the window had no room for them: its received data the
//     inbox had no room for, and the forwarded texts sent to it that there
//     was no room to show.
// TellDrops, about once a second on the GUI thread, collects the counts and
// tells the user of each connection that dropped some, in the activity
// history (IConnectionEvents::OnHistoryText), each count in a line of its
// own ("Lines dropped for ...", with its reasons, LinesDroppedNotice;
// "Texts not shown for ..."): which connection and how many, at once, and
// then at most once a minute (kDropNoticeInterval) with those since. Drops
// of a connection removed meanwhile are told all the same.
//
// Threads: the list operations and the senders' registry belong to the GUI
// thread (the thread that drains the dispatcher). The ITransportOwner entries
// may be called from any thread and never block on the GUI thread. The
// counters may be read from any thread.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Connection.h"
#include "DataRouter.h"
#include "GuiDispatcher.h"
#include "RoutingState.h"
#include "TransportInbox.h"
#include "TransportOwner.h"

class CComPort;
class CConnSocket;
class CBluetoothServer;
class CHttpClient;

// Something that writes to a connection from a thread of its own. It is
// stopped, and its thread joined, before the connection's transports stop.
class IConnectionSender {
public:
    virtual ~IConnectionSender() = default;
    // Stops sending and returns only when nothing of it sends any more.
    // GUI thread.
    virtual void StopSending() = 0;
};

// What the transports reported, delivered on the GUI thread with the
// connection they concern (which exists at the time of the call).
class IConnectionEvents {
public:
    virtual ~IConnectionEvents() = default;
    // Bytes a COM port received, in order, as one or more reads.
    virtual void OnSerialReceived(CConnection& connection, const std::string& bytes) = 0;
    // One block of text a socket received (UDP blocks begin with the
    // sender's address); server: the socket is one of a server's.
    virtual void OnSocketReceived(CConnection& connection, const std::string& text, bool server) = 0;
    // A socket's state change: its text, its SocketEvent code, its slot
    // among the connection's server sockets (-1 for a client socket) and the
    // generation the socket in that slot had (CNetSocket::Generation).
    virtual void OnSocketEvent(CConnection& connection, const std::string& text, int event, int slot,
                               std::uint64_t generation) = 0;
    // A line for the status bar; an error for a box with its caption.
    virtual void OnStatusText(const std::string& text) = 0;
    virtual void OnErrorText(const std::string& text, const std::string& caption) = 0;
    // A line for the activity history (lines dropped or texts not shown;
    // see TellDrops).
    virtual void OnHistoryText(const std::string& text) = 0;
};

// The transport objects of one connection, handed to the manager with it.
// Only the one that the connection's kind uses is kept.
struct ConnectionTransports {
    std::unique_ptr<CComPort> comPort;
    std::unique_ptr<CConnSocket> socket;
    std::unique_ptr<CBluetoothServer> bluetoothServer;
    std::unique_ptr<CHttpClient> httpClient;

    ConnectionTransports();
    ~ConnectionTransports();
    ConnectionTransports(ConnectionTransports&&) noexcept;
    ConnectionTransports& operator=(ConnectionTransports&&) noexcept;
};

// The activity history's line of the lines dropped for a connection: "Lines
// dropped for <caption>: <n> (<reason>)", or with several reasons each with
// its lines, "(<n>: <reason>; <n>: <reason>)", in the order of LineLoss.
std::string LinesDroppedNotice(const std::string& caption, const LineLosses& lines);

class CConnectionManager : public ITransportOwner {
public:
    // Received data of one connection that may wait for the GUI thread.
    static constexpr std::size_t kReceiveLimitBytes = kTransportInboxBytes;
    // Reports of received data of one connection that may wait for the GUI
    // thread.
    static constexpr std::size_t kReceiveLimitItems = kTransportInboxReports;
    // The least time between two notices of dropped texts of one connection.
    static constexpr std::chrono::seconds kDropNoticeInterval{60};

    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    // events may be null (reports are then dropped) and set later.
    explicit CConnectionManager(IGuiDispatcher& dispatcher, IConnectionEvents* events = nullptr);
    // Removes every connection, in the stop order above.
    ~CConnectionManager() override;
    CConnectionManager(const CConnectionManager&) = delete;
    CConnectionManager& operator=(const CConnectionManager&) = delete;

    void SetEvents(IConnectionEvents* events) { m_pEvents = events; }

    // The list, GUI thread ---------------------------------------------------

    // Appends the connection with its transports: the transport of its kind
    // is kept and pointed to by the record (a server connection points
    // m_pSocket at its current listening socket), the others are freed. The
    // transports report to this manager, under the connection's caption, and
    // the ten server sockets too. Refused, and everything freed, when a
    // connection of the same name is there (or the record is null): null.
    CConnection* Add(std::unique_ptr<CConnection> connection, ConnectionTransports transports = {});
    // The transport objects a connection of its kind needs, new and not
    // opened: a COM port, a client socket without address headers, a
    // Bluetooth server (fixed identifier when the record's identifier text is
    // empty) or an HTTP client; servers need none.
    ConnectionTransports MakeTransports(const CConnection& connection);

    // The connection with this caption, or this name; null when none.
    CConnection* Find(const std::string& caption) const;
    CConnection* FindByName(const std::string& name) const;
    // The connections in the order they were added.
    std::vector<CConnection*> Connections() const;
    std::size_t Count() const { return m_lEntries.size(); }

    // Takes the connection apart in the stop order above. False when it is
    // not one of this manager's.
    bool Remove(CConnection* connection);
    // Removes every connection, first to last.
    void RemoveAll();

    // A shared handle to the connection for the routing snapshot: while any
    // handle to it is held, Remove waits before it stops the connection's
    // transports. Null when the connection is not one of this manager's.
    // GUI thread; the handle may be let go on any thread.
    std::shared_ptr<CConnection> Share(CConnection& connection);

    // Routing, GUI thread -------------------------------------------------------

    // The router that the transports' receive entries feed, on their own
    // threads, before the reports go to the GUI thread.
    CDataRouter& Router() { return m_oRouter; }
    // Builds the routing snapshot of the two settings records, and of
    // whether each routing runs now, over the connections as they are now
    // and publishes it. Call it whenever the settings, the running states or
    // the connections (list, captions) change; Add and Remove publish on
    // their own with what was given last. While a routing runs, the marks of
    // every connection follow the captions it names (UpdateForwardFlags,
    // UpdateMultiplexFlags): a connection is its destination (or the
    // multiplexer's source) exactly while its caption is named; a stopped
    // routing's marks are left as they are.
    void SetRoutingSettings(const DataMuxSettings& forward, const DataMuxSettings& mux, const CRoutingState& running);

    // Puts a new Bluetooth server in place of the connection's (after an
    // edit of its mode or identifier); the old one is stopped and freed.
    bool ReplaceBluetoothServer(CConnection* connection, std::unique_ptr<CBluetoothServer> server);

    // Senders, GUI thread -----------------------------------------------------

    // The sender writes to the connection from a thread of its own until it
    // is detached; it is stopped before the connection's transports.
    void AttachSender(CConnection& connection, IConnectionSender& sender);
    void DetachSender(CConnection& connection, IConnectionSender& sender);
    // Stops every sender of the connection; they stay attached.
    void StopSenders(CConnection& connection);

    // The received data ---------------------------------------------------------

    // Sets the flag the transports' worker threads watch (IsClosing).
    void SetClosing(bool closing) { m_bClosing = closing; }
    // Received bytes dropped because the connection's inbox was full, for
    // one caption and in all. Any thread.
    std::uint64_t DroppedBytes(const std::string& caption) const;
    std::uint64_t DroppedBytes() const;
    // Lines that did not reach a peer (for one caption by reason, and in
    // all), and texts only not shown (see Drops above), as counted when
    // TellDrops last ran. Any thread.
    LineLosses DroppedLines(const std::string& caption) const;
    std::uint64_t DroppedLines() const;
    std::uint64_t UnshownTexts(const std::string& caption) const;
    std::uint64_t UnshownTexts() const;
    // Counts what was dropped since the last call and tells the counts that
    // are due: not told yet, or told at least kDropNoticeInterval ago; every
    // one with untold texts when all is set (as the program ends). GUI
    // thread.
    void TellDrops(bool all = false);
    // The clock of the notices; the steady clock unless a test steps one.
    void SetClock(Now now) { m_fnNow = std::move(now); }
    // Hand-overs to the GUI thread and COM port reads received so far. Any
    // thread.
    std::uint64_t HandOvers() const { return m_nHandOvers.load(); }
    std::uint64_t SerialReads() const { return m_nSerialReads.load(); }
    // Bytes, and reports of every sort, waiting for the GUI thread now. Any
    // thread.
    std::size_t PendingBytes() const;
    std::size_t PendingReports() const;

    // ITransportOwner: any thread, never blocking.
    void OnSerialByte(char byte, const std::string& portName) override;
    void OnSerialData(std::string_view data, const std::string& portName) override;
    void OnSocketData(const std::string& text, bool server, const std::string& socketName) override;
    void PostSocketEvent(const std::string& text, int event, const std::string& socketName, int slot,
                         std::uint64_t generation) override;
    void PostStatusText(const std::string& text) override;
    void PostErrorText(const std::string& text, const std::string& caption) override;
    bool IsClosing() const override { return m_bClosing.load(); }

private:
    struct Entry;
    enum class ReportKind { Serial, SocketData, SocketEvent, StatusText, ErrorText };
    struct Report {
        ReportKind kind;
        std::string caption; // the connection's; the box caption of an error
        std::string bytes;
        bool server = false;
        int event = 0;
        int slot = -1;
        std::uint64_t generation = 0;
    };

    std::list<std::unique_ptr<Entry>>::iterator FindEntry(const CConnection* connection);
    void StopEntry(Entry& entry);
    // Queues a report (received data unless the connection's inbox is full;
    // a notice folded with those of its socket or text); hands the inbox
    // over when no hand-over is outstanding.
    void Queue(Report report);
    // GUI thread: delivers everything queued.
    void Drain();
    void Deliver(const Report& report);

    // Publishes the snapshot of the settings given last.
    void PublishRouting();
    // Adds what every queue dropped since the last call to the counts.
    void CollectDrops();
    // What the transports of the entry dropped since they were made, and
    // before them the transports it no longer has.
    static LineLosses TransportDrops(const Entry& entry);

    IGuiDispatcher& m_rDispatcher;
    IConnectionEvents* m_pEvents;
    // What the routing snapshot is built from, as given last; GUI thread.
    DataMuxSettings m_oForwardRouting;
    DataMuxSettings m_oMuxRouting;
    bool m_bForwardRouting = false;
    bool m_bMuxRouting = false;
    std::list<std::unique_ptr<Entry>> m_lEntries;
    std::atomic<bool> m_bClosing{false};

    CTransportInbox<Report> m_oInbox{kReceiveLimitBytes, kReceiveLimitItems};
    std::atomic<std::uint64_t> m_nHandOvers{0};
    std::atomic<std::uint64_t> m_nSerialReads{0};
    // One count of a connection: counted, told, and when last told.
    template <typename Value>
    struct DropCount {
        Value counted{};
        Value told{};
        std::optional<Clock::time_point> toldAt;
    };
    // The two counts of a connection: lines by reason, texts.
    struct DropCounts {
        DropCount<LineLosses> dropped;
        DropCount<std::uint64_t> unshown;
    };
    // Under the drop lock: what of the count is due to be told at `now`
    // (nothing: none), marked as told.
    template <typename Value>
    static Value DueLocked(DropCount<Value>& count, Clock::time_point now, bool all);
    mutable std::mutex m_oDropLock;
    std::map<std::string, DropCounts> m_aDrops;
    std::uint64_t m_nDroppedLines = 0;
    std::uint64_t m_nUnshownTexts = 0;
    Now m_fnNow = &Clock::now;
    // Cleared by the destructor, so that a hand-over still queued on the GUI
    // thread does nothing.
    std::shared_ptr<std::atomic<bool>> m_pAlive;
    // Declared last: its snapshot's handles go before the entries.
    CDataRouter m_oRouter{m_rDispatcher};
};
