/*
 * Owns the configured connections: each entry holds a record, the transports of its kind, the
 * senders attached to it and a count of shared handles. Add wires transports to the record with
 * this manager as their owner; Remove takes an entry apart in a fixed order: routing withdraws,
 * handles drain, senders and transports stop, drops are collected, views are cleared, then
 * everything is freed. Data and events from the transports' callbacks go to the router and into an
 * inbox, and a task posted to the GUI dispatcher drains it into IConnectionEvents. Lost lines
 * counted by transports, router and inbox are gathered by caption and told as history texts.
 */
#include "ConnectionManager.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "BluetoothServer.h"
#include "ComPort.h"
#include "ConnSocket.h"
#include "HttpClient.h"

namespace {

// Counts the shared handles to one connection that are held; the last one
// let go wakes whoever waits to take the connection apart.
class CHandleCount {
public:
    // Paired with Release through the deleter of each handle Share gives out.
    void Acquire()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_nHeld;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the release that brings the count to zero wakes the waiters.
        if (--m_nHeld == 0)
            m_oFree.notify_all();
    }
    // Returns once no handle is held. A holder only sends through the
    // transports' bounded operations, so this never waits long.
    void WaitUntilFree()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate is checked under the lock, so a count already at zero returns at once and
        // spurious wakeups wait again.
        m_oFree.wait(lock, [this] { return m_nHeld == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_oFree;
    int m_nHeld = 0;
};

} // namespace

// Entries live in a list of unique_ptr, so a record's address stays fixed while others are added
// or removed; FindEntry and Share rely on that address.
struct CConnectionManager::Entry {
    // Declared first, freed last: the transports go before their record.
    std::unique_ptr<CConnection> record;
    ConnectionTransports transports;
    std::vector<IConnectionSender*> senders;
    // Shared because each handle's deleter holds its own reference, so the count stays valid for
    // as long as any handle lives.
    std::shared_ptr<CHandleCount> handles = std::make_shared<CHandleCount>();
    // Lines dropped by transports it had and no longer has, and what its
    // transports had dropped when the drops were last collected.
    LineLosses droppedBefore;
    // The totals seen at the last CollectDrops, so that only the growth since then is counted
    // again.
    LineLosses droppedCollected;
};

// Defined here, where the transport classes are complete, so the unique_ptr members can be
// destroyed and moved.
ConnectionTransports::ConnectionTransports() = default;
ConnectionTransports::~ConnectionTransports() = default;
ConnectionTransports::ConnectionTransports(ConnectionTransports&&) noexcept = default;
ConnectionTransports& ConnectionTransports::operator=(ConnectionTransports&&) noexcept = default;

// m_pAlive is shared with every posted drain task, so that a task run after destruction finds it
// false and does nothing.
CConnectionManager::CConnectionManager(IGuiDispatcher& dispatcher, IConnectionEvents* events)
    : m_rDispatcher(dispatcher), m_pEvents(events), m_pAlive(std::make_shared<std::atomic<bool>>(true))
{
}

CConnectionManager::~CConnectionManager()
{
    // Every connection is stopped and freed first; only then are the drain tasks still waiting in
    // the dispatcher turned into no-ops.
    RemoveAll();
    m_pAlive->store(false);
}

CConnection* CConnectionManager::Add(std::unique_ptr<CConnection> connection, ConnectionTransports transports)
{
    // A null record or a name already managed is refused with nullptr, and the record is then not
    // taken.
    if (!connection || FindByName(connection->GetName()))
        return nullptr;
    auto entry = std::make_unique<Entry>();
    CConnection& record = *connection;
    const std::string caption = record.GetCaption();
    // Only the transport of the connection's kind is kept.
    switch (record.m_nType.load()) {
    case CONN_SERIAL:
        entry->transports.comPort = std::move(transports.comPort);
        if (CComPort* port = entry->transports.comPort.get()) {
            // The manager receives the port's data callbacks; the caption is the name reports are
            // later found by in Deliver.
            port->SetOwner(this);
            port->SetName(caption);
        }
        break;
    case CONN_TCP_CLIENT:
    case CONN_UDP_CLIENT:
        entry->transports.socket = std::move(transports.socket);
        if (CConnSocket* socket = entry->transports.socket.get()) {
            socket->SetOwner(this);
            socket->SetName(caption);
        }
        break;
    case CONN_TCP_SERVER:
    case CONN_UDP_SERVER:
        break;
    case CONN_ANDROID:
        entry->transports.bluetoothServer = std::move(transports.bluetoothServer);
        break;
    case CONN_HTTP:
        entry->transports.httpClient = std::move(transports.httpClient);
        break;
    }
    // Every view is set, null where the kind keeps no such transport.
    record.m_pComPort = entry->transports.comPort.get();
    record.m_pBluetoothServer = entry->transports.bluetoothServer.get();
    record.m_pHttpClient = entry->transports.httpClient.get();
    record.m_pSocket = entry->transports.socket.get();
    // The embedded server sockets get owner and names whatever the kind, so their reports carry
    // the caption too.
    record.SetServerSocketOwner(this);
    record.SetServerSocketNames(caption);
    record.SetHttpOwner(this);
    // Server mode or a server kind uses an embedded listen socket: one already chosen is kept,
    // otherwise a free one is selected. If none is found, m_pSocket ends up null.
    if (record.m_bServerMode || record.m_nType == CONN_TCP_SERVER || record.m_nType == CONN_UDP_SERVER) {
        if (!record.m_pListenSocket)
            record.SelectFreeServerSocket();
        if (record.m_pListenSocket)
            record.m_pListenSocket->SetServer(true);
        record.m_pSocket = record.m_pListenSocket;
    }
    entry->record = std::move(connection);
    m_lEntries.push_back(std::move(entry));
    // Republished so that a running routing that names this caption marks the new connection at
    // once.
    PublishRouting();
    return &record;
}

// Fresh, unconnected transports for the connection's kind; server kinds get none, since they use
// the record's embedded sockets. The Bluetooth server is in fixed-identifier mode exactly when the
// UUID is empty.
ConnectionTransports CConnectionManager::MakeTransports(const CConnection& connection)
{
    ConnectionTransports transports;
    switch (connection.m_nType.load()) {
    case CONN_SERIAL:
        transports.comPort = std::make_unique<CComPort>();
        break;
    case CONN_TCP_CLIENT:
    case CONN_UDP_CLIENT:
        transports.socket = std::make_unique<CConnSocket>();
        transports.socket->SetAddressHeader(false);
        break;
    case CONN_ANDROID: {
        const std::string uuid = connection.GetBluetoothUuid();
        transports.bluetoothServer = std::make_unique<CBluetoothServer>(this, uuid.empty(), uuid);
        break;
    }
    case CONN_HTTP:
        transports.httpClient = std::make_unique<CHttpClient>();
        break;
    case CONN_TCP_SERVER:
    case CONN_UDP_SERVER:
        break;
    }
    return transports;
}

// First record with that caption, by linear search; nullptr when none has it.
CConnection* CConnectionManager::Find(const std::string& caption) const
{
    for (const auto& entry : m_lEntries)
        if (entry->record->GetCaption() == caption)
            return entry->record.get();
    return nullptr;
}

CConnection* CConnectionManager::FindByName(const std::string& name) const
{
    for (const auto& entry : m_lEntries)
        if (entry->record->GetName() == name)
            return entry->record.get();
    return nullptr;
}

std::vector<CConnection*> CConnectionManager::Connections() const
{
    std::vector<CConnection*> connections;
    connections.reserve(m_lEntries.size());
    for (const auto& entry : m_lEntries)
        connections.push_back(entry->record.get());
    return connections;
}

// Matched by address, so a pointer to a connection not managed here, or already removed, yields
// end().
std::list<std::unique_ptr<CConnectionManager::Entry>>::iterator CConnectionManager::FindEntry(
    const CConnection* connection)
{
    return std::find_if(m_lEntries.begin(), m_lEntries.end(),
                        [connection](const auto& entry) { return entry->record.get() == connection; });
}

void CConnectionManager::StopEntry(Entry& entry)
{
    // 1. Nothing sends any more ...
    for (IConnectionSender* sender : entry.senders)
        sender->StopSending();
    // 2. ... then every transport thread ends.
    CConnection& record = *entry.record;
    ConnectionTransports& transports = entry.transports;
    if (transports.comPort)
        transports.comPort->ClosePort();
    if (transports.socket)
        transports.socket->Stop();
    // The record's embedded server sockets are stopped whatever the kind.
    record.StopServers();
    if (transports.bluetoothServer)
        transports.bluetoothServer->Stop();
    // The HTTP worker goes last; stopping it also folds its dropped lines into the record's own
    // count, which TransportDrops still reads.
    record.StopHttpForwarding();
}

// A shared_ptr that owns nothing: its deleter only releases a handle, and Remove waits until every
// such handle is gone before stopping the connection. nullptr for a connection not managed here.
std::shared_ptr<CConnection> CConnectionManager::Share(CConnection& connection)
{
    const auto it = FindEntry(&connection);
    if (it == m_lEntries.end())
        return nullptr;
    std::shared_ptr<CHandleCount> handles = (*it)->handles;
    handles->Acquire();
    // The count is captured by value, so releasing works even after the entry has been erased.
    return std::shared_ptr<CConnection>(&connection, [handles](CConnection*) { handles->Release(); });
}

void CConnectionManager::SetRoutingSettings(const DataMuxSettings& forward, const DataMuxSettings& mux,
                                            const CRoutingState& running)
{
    m_oForwardRouting = forward;
    m_oMuxRouting = mux;
    // Only the running flags are taken from the state; the settings are kept whether or not their
    // routing runs.
    m_bForwardRouting = running.ForwardRunning();
    m_bMuxRouting = running.MuxRunning();
    PublishRouting();
}

void CConnectionManager::PublishRouting()
{
    const std::vector<CConnection*> connections = Connections();
    // While a routing runs, its marks follow the captions it names: a
    // connection made or renamed under a destination's caption is its
    // destination at once, and one renamed away from it is none any more
    // (its own simulation, playback and typed text are refused, or taken,
    // accordingly); the multiplexer's sources alike. A routing that is
    // stopped leaves its marks as they are.
    if (m_bForwardRouting)
        UpdateForwardFlags(m_oForwardRouting, connections);
    if (m_bMuxRouting)
        UpdateMultiplexFlags(m_oMuxRouting, connections);
    // Share supplies the handles the snapshot holds, so every connection the router keeps counts
    // against Remove's wait.
    m_oRouter.Publish(BuildRoutingSnapshot(m_oForwardRouting, m_bForwardRouting, m_oMuxRouting, m_bMuxRouting,
                                           connections,
                                           [this](CConnection& connection) { return Share(connection); }));
}

bool CConnectionManager::Remove(CConnection* connection)
{
    const auto it = FindEntry(connection);
    if (it == m_lEntries.end())
        return false;
    // 0. Routing lets go of it: no forwarding thread writes to it any more.
    m_oRouter.Withdraw(connection);
    (*it)->handles->WaitUntilFree();
    // Stopped only after the handles are free.
    StopEntry(**it);
    // What it dropped is counted before its transports go, and told when
    // due.
    CollectDrops();
    // 3. The record lets go of its views ...
    CConnection& record = *(*it)->record;
    record.m_pComPort = nullptr;
    record.m_pSocket = nullptr;
    record.m_pListenSocket = nullptr;
    record.m_pBluetoothServer = nullptr;
    record.m_pHttpClient = nullptr;
    // 4. ... and the transports, then the record, go.
    m_lEntries.erase(it);
    return true;
}

void CConnectionManager::RemoveAll()
{
    // Always the front entry, because Remove erases it; the loop ends with the list empty.
    while (!m_lEntries.empty())
        Remove(m_lEntries.front()->record.get());
}

bool CConnectionManager::ReplaceBluetoothServer(CConnection* connection, std::unique_ptr<CBluetoothServer> server)
{
    const auto it = FindEntry(connection);
    if (it == m_lEntries.end())
        return false;
    Entry& entry = **it;
    // The old server is stopped and its drops move into droppedBefore before it is freed, so the
    // connection's total does not fall: old 5 dropped and collected, new 0, total stays 5 and
    // nothing is counted twice.
    if (entry.transports.bluetoothServer) {
        entry.transports.bluetoothServer->Stop();
        entry.droppedBefore += entry.transports.bluetoothServer->GetDroppedLines();
    }
    // The record's view is pointed at the new server before the old one is freed by the
    // assignment.
    entry.record->m_pBluetoothServer = server.get();
    entry.transports.bluetoothServer = std::move(server);
    return true;
}

void CConnectionManager::AttachSender(CConnection& connection, IConnectionSender& sender)
{
    const auto it = FindEntry(&connection);
    if (it == m_lEntries.end())
        return;
    auto& senders = (*it)->senders;
    // A sender attached twice is kept once; an unknown connection is ignored.
    if (std::find(senders.begin(), senders.end(), &sender) == senders.end())
        senders.push_back(&sender);
}

void CConnectionManager::DetachSender(CConnection& connection, IConnectionSender& sender)
{
    const auto it = FindEntry(&connection);
    // Detaching leaves the sender running; it is only no longer stopped by StopEntry.
    if (it != m_lEntries.end())
        std::erase((*it)->senders, &sender);
}

void CConnectionManager::StopSenders(CConnection& connection)
{
    const auto it = FindEntry(&connection);
    if (it == m_lEntries.end())
        return;
    // Stops sending but keeps the senders attached.
    for (IConnectionSender* sender : (*it)->senders)
        sender->StopSending();
}

// Received data ---------------------------------------------------------------

std::uint64_t CConnectionManager::DroppedBytes(const std::string& caption) const
{
    return m_oInbox.DroppedBytes(caption);
}

std::uint64_t CConnectionManager::DroppedBytes() const
{
    return m_oInbox.DroppedBytes();
}

LineLosses CConnectionManager::DroppedLines(const std::string& caption) const
{
    // The totals counted so far, told or not, as of the last CollectDrops; an empty count for a
    // caption never counted.
    std::lock_guard<std::mutex> lock(m_oDropLock);
    const auto it = m_aDrops.find(caption);
    return it == m_aDrops.end() ? LineLosses() : it->second.dropped.counted;
}

std::uint64_t CConnectionManager::DroppedLines() const
{
    std::lock_guard<std::mutex> lock(m_oDropLock);
    return m_nDroppedLines;
}

std::uint64_t CConnectionManager::UnshownTexts(const std::string& caption) const
{
    std::lock_guard<std::mutex> lock(m_oDropLock);
    const auto it = m_aDrops.find(caption);
    return it == m_aDrops.end() ? 0 : it->second.unshown.counted;
}

std::uint64_t CConnectionManager::UnshownTexts() const
{
    std::lock_guard<std::mutex> lock(m_oDropLock);
    return m_nUnshownTexts;
}

LineLosses CConnectionManager::TransportDrops(const Entry& entry)
{
    // Running totals of the current transports plus droppedBefore; each transport counts for its
    // lifetime.
    LineLosses dropped = entry.droppedBefore;
    const ConnectionTransports& transports = entry.transports;
    if (transports.socket)
        dropped += transports.socket->GetDroppedLines();
    if (transports.bluetoothServer)
        dropped += transports.bluetoothServer->GetDroppedLines();
    if (transports.comPort)
        dropped += transports.comPort->GetDroppedLines();
    for (const CConnSocket& socket : entry.record->m_aServerSockets)
        dropped += socket.GetDroppedLines();
    return dropped + entry.record->GetHttpDroppedLines();
}

void CConnectionManager::CollectDrops()
{
    // The inbox and the router count by caption until their counts are
    // taken; the transports count for as long as they live. Only what the
    // transports and the router dropped missed a peer; the rest went on,
    // and the window only had no room for it.
    std::map<std::string, LineLosses> dropped;
    for (const auto& [caption, lines] : m_oRouter.TakeDroppedLines())
        dropped[caption][LineLoss::LineTooLong] += lines;
    // The inbox's losses are texts not shown, never dropped lines.
    std::map<std::string, std::uint64_t> unshown = m_oInbox.TakeDroppedReports();
    for (const auto& [caption, texts] : m_oRouter.TakeUnshownTexts())
        unshown[caption] += texts;
    for (const auto& entry : m_lEntries) {
        const LineLosses fresh = TransportDrops(*entry);
        LineLosses& collected = entry->droppedCollected;
        // Looked up by the caption the connection has now; a caption with no growth is skipped
        // below.
        LineLosses& lines = dropped[entry->record->GetCaption()];
        // Per kind only the growth is added: collected 5, fresh 8 adds 3. A kind whose total went
        // down adds nothing, and the new value becomes the baseline.
        for (std::size_t kind = 0; kind < kLineLossKinds; ++kind)
            if (fresh.lines[kind] > collected.lines[kind])
                lines.lines[kind] += fresh.lines[kind] - collected.lines[kind];
        collected = fresh;
    }
    // The totals change under m_oDropLock, which every getter takes.
    std::lock_guard<std::mutex> lock(m_oDropLock);
    for (const auto& [caption, lines] : dropped) {
        if (lines.Total() == 0)
            continue;
        m_aDrops[caption].dropped.counted += lines;
        m_nDroppedLines += lines.Total();
    }
    for (const auto& [caption, texts] : unshown) {
        m_aDrops[caption].unshown.counted += texts;
        m_nUnshownTexts += texts;
    }
}

// Returns what was counted since it was last told and marks it told; within kDropNoticeInterval of
// the last telling it returns nothing unless all is set, and the count waits for a later call.
// Counted 12, told 7, told long ago: returns 5, and told becomes 12. The caller holds m_oDropLock.
template <typename Value>
Value CConnectionManager::DueLocked(DropCount<Value>& count, Clock::time_point now, bool all)
{
    if (count.told == count.counted)
        return Value();
    if (!all && count.toldAt && now - *count.toldAt < kDropNoticeInterval)
        return Value();
    const Value due = count.counted - count.told;
    count.told = count.counted;
    count.toldAt = now;
    return due;
}

// The reasons are indexed by loss kind. One kind with 4 lines gives "Lines dropped for X: 4 (each
// was too long to forward)"; kinds 0 and 4 with 3 and 1 give "... 4 (3: a queue on their way was
// full; 1: each was too long to forward)".
std::string LinesDroppedNotice(const std::string& caption, const LineLosses& lines)
{
    static constexpr std::array<const char*, kLineLossKinds> kReasons = {
        "a queue on their way was full",
        "their reader took nothing for too long and was disconnected",
        "their peer left before they were sent",
        "the connection was closed before they were sent",
        "each was too long to forward",
    };
    std::string notice = "Lines dropped for " + caption + ": " + std::to_string(lines.Total()) + " (";
    const auto reasons = std::count_if(lines.lines.begin(), lines.lines.end(), [](std::uint64_t n) { return n > 0; });
    const char* separator = "";
    for (std::size_t kind = 0; kind < kLineLossKinds; ++kind) {
        if (lines.lines[kind] == 0)
            continue;
        notice += separator;
        // One reason says it alone; several each give their lines.
        if (reasons > 1)
            notice += std::to_string(lines.lines[kind]) + ": ";
        notice += kReasons[kind];
        separator = "; ";
    }
    return notice + ")";
}

void CConnectionManager::TellDrops(bool all)
{
    CollectDrops();
    // The notices are made under the lock but told outside it, so a handler may call the drop
    // getters, which take the same non-recursive mutex.
    std::vector<std::string> notices;
    {
        std::lock_guard<std::mutex> lock(m_oDropLock);
        // The clock is read once, for every caption alike.
        const Clock::time_point now = m_fnNow();
        for (auto& [caption, counts] : m_aDrops) {
            if (const LineLosses lines = DueLocked(counts.dropped, now, all); lines.Total() > 0)
                notices.push_back(LinesDroppedNotice(caption, lines));
            if (const std::uint64_t texts = DueLocked(counts.unshown, now, all))
                notices.push_back("Texts not shown for " + caption + ": " + std::to_string(texts) +
                                  " (sent or received all the same; only the window had no room to show them)");
        }
    }
    if (m_pEvents)
        for (const std::string& notice : notices)
            m_pEvents->OnHistoryText(notice);
}

std::size_t CConnectionManager::PendingBytes() const
{
    return m_oInbox.WaitingBytes();
}

std::size_t CConnectionManager::PendingReports() const
{
    return m_oInbox.WaitingReports();
}

void CConnectionManager::Queue(Report report)
{
    bool post = false;
    switch (report.kind) {
    case ReportKind::Serial:
    case ReportKind::SocketData: {
        // Received data counts against its connection's limits and is the
        // only report ever dropped. The bytes of a COM port are taken one by
        // one on the GUI thread, so reads that wait together may as well be
        // one.
        const std::string caption = report.caption;
        const std::size_t size = report.bytes.size();
        // A Serial report merges into the one before it of the same caption: "a" then "b" become
        // one report "ab"; any other pair stays apart.
        post = m_oInbox.Put(caption, std::move(report), size, [](Report& last, Report& next) {
            if (next.kind != ReportKind::Serial || last.kind != ReportKind::Serial || last.caption != next.caption)
                return false;
            last.bytes += next.bytes;
            return true;
        });
        break;
    }
    case ReportKind::SocketEvent: {
        // A socket is one of a connection's: its slot there.
        const std::string socket = report.caption + "\n" + std::to_string(report.slot);
        post = PutSocketEventNotice(m_oInbox, socket, std::move(report));
        break;
    }
    case ReportKind::StatusText:
        post = PutStatusNotice(m_oInbox, std::move(report));
        break;
    case ReportKind::ErrorText: {
        // An error is its box's caption and its text.
        const std::string error = report.caption + "\n" + report.bytes;
        post = PutErrorNotice(m_oInbox, error, std::move(report));
        break;
    }
    }
    // A task is posted only when the inbox asks for a hand-over; it holds m_pAlive by value, so it
    // never drains a manager already destroyed.
    if (post) {
        ++m_nHandOvers;
        m_rDispatcher.Post([this, alive = m_pAlive] {
            if (alive->load())
                Drain();
        });
    }
}

void CConnectionManager::Drain()
{
    // Takes everything waiting at once and delivers it in order.
    for (const Report& report : m_oInbox.Take())
        Deliver(report);
}

void CConnectionManager::Deliver(const Report& report)
{
    IConnectionEvents* events = m_pEvents;
    if (!events)
        return;
    // Status and error texts need no connection and go out first.
    switch (report.kind) {
    case ReportKind::StatusText:
        events->OnStatusText(report.bytes);
        return;
    case ReportKind::ErrorText:
        events->OnErrorText(report.bytes, report.caption);
        return;
    default:
        break;
    }
    // A connection deleted since the report was made gets nothing.
    CConnection* connection = Find(report.caption);
    if (!connection)
        return;
    switch (report.kind) {
    case ReportKind::Serial:
        events->OnSerialReceived(*connection, report.bytes);
        break;
    case ReportKind::SocketData:
        events->OnSocketReceived(*connection, report.bytes, report.server);
        break;
    case ReportKind::SocketEvent:
        events->OnSocketEvent(*connection, report.bytes, report.event, report.slot, report.generation);
        break;
    default:
        break;
    }
}

void CConnectionManager::OnSerialByte(char byte, const std::string& portName)
{
    // A single byte takes the same path as a longer read.
    OnSerialData(std::string_view(&byte, 1), portName);
}

void CConnectionManager::OnSerialData(std::string_view data, const std::string& portName)
{
    // Every read is counted, an empty one too, though only data goes on.
    ++m_nSerialReads;
    if (data.empty())
        return;
    // The router sees the data first, on the calling thread; the GUI's copy goes through the
    // inbox.
    m_oRouter.OnSerialData(data, portName);
    Queue({ReportKind::Serial, portName, std::string(data)});
}

void CConnectionManager::OnSocketData(const std::string& text, bool server, const std::string& socketName)
{
    m_oRouter.OnSocketData(text, socketName);
    Report report{ReportKind::SocketData, socketName, text};
    report.server = server;
    Queue(std::move(report));
}

void CConnectionManager::PostSocketEvent(const std::string& text, int event, const std::string& socketName, int slot,
                                         std::uint64_t generation)
{
    // The router is told of the event before the GUI's report is queued.
    m_oRouter.OnSocketEvent(event, socketName);
    Report report{ReportKind::SocketEvent, socketName, text};
    report.event = event;
    report.slot = slot;
    report.generation = generation;
    Queue(std::move(report));
}

void CConnectionManager::PostStatusText(const std::string& text)
{
    // A status text has no caption: Deliver passes it on without looking up a connection.
    Queue({ReportKind::StatusText, std::string(), text});
}

void CConnectionManager::PostErrorText(const std::string& text, const std::string& caption)
{
    Queue({ReportKind::ErrorText, caption, text});
}
