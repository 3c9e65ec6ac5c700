/*
 * Routes received data between connections through immutable snapshots. BuildRoutingSnapshot
 * resolves the forward and multiplexer records to connection handles, Publish swaps the snapshot
 * in, and each receiving call takes Current() once and routes everything it received under that
 * snapshot. ForwardTexts filters texts by sentence head, batches them per transport, sends them
 * through SendRoutedText, and counts and queues them for display. In Any-data mode, serial reads
 * reach non-datagram destinations at once and are gathered up to line ends for UDP destinations.
 * Partial input is guarded by m_oSourceLock, display texts by m_oDisplayLock and drop counts by
 * m_oDroppedLock; display texts are drained through the dispatcher.
 */
#include "DataRouter.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "ComPort.h"
#include "ConnectionManager.h"
#include "TextFormat.h"

// The flags follow the order of kForwardSentenceHeads, because PassesForwardFilter indexes this
// array by a head's position in that list. A change to either order must be made in both.
std::array<bool, 6> FilterFlags(const SentenceSelection& selection)
{
    return {selection.m_bRmc.load(), selection.m_bHdt.load(), selection.m_bGll.load(),
            selection.m_bGga.load(), selection.m_bVtg.load(), selection.m_bZda.load()};
}

// With anyData every text passes. Otherwise the first six characters must equal one head exactly.
// For example, a text whose head is at index 2 passes only when filter[2] is set. A text shorter
// than six characters, or one with any other head, never passes.
bool PassesForwardFilter(std::string_view text, bool anyData, const std::array<bool, 6>& filter)
{
    if (anyData)
        return true;
    if (text.size() < 6)
        return false;
    const std::string_view head = text.substr(0, 6);
    for (std::size_t kind = 0; kind < kForwardSentenceHeads.size(); ++kind)
        if (head == kForwardSentenceHeads[kind])
            return filter[kind];
    return false;
}

// True means the text was handed to a transport, not that it arrived. It is false for an
// unconnected connection, a serial one without a COM port object, an HTTP one given an empty
// record marker, or a kind outside the switch. ForwardTexts counts and displays a text only when
// this returns true.
bool SendRoutedText(CConnection& connection, const std::string& text, const std::string& httpRecord)
{
    if (!connection.m_bConnected)
        return false;
    switch (connection.m_nType.load()) {
    case CONN_SERIAL:
        if (!connection.m_pComPort)
            return false;
        connection.m_pComPort->QueueWrite(text);
        return true;
    case CONN_ANDROID:
        connection.SendBluetooth(text);
        return true;
    case CONN_HTTP:
        if (httpRecord.empty())
            return false;
        connection.ForwardHttp(text, httpRecord);
        return true;
    case CONN_TCP_CLIENT:
    case CONN_UDP_CLIENT:
    case CONN_TCP_SERVER:
    case CONN_UDP_SERVER:
        connection.SendToClients(text);
        return true;
    }
    return false;
}

namespace {

// A destination that sends each text as datagrams of its own.
bool IsDatagramDestination(const CConnection& connection)
{
    const ConnectionType type = connection.m_nType;
    return type == CONN_UDP_CLIENT || type == CONN_UDP_SERVER;
}

// Whether a COM source's reads are gathered for the snapshot's datagram
// destinations.
bool GathersLines(const RoutingSnapshot& snapshot)
{
    // The filtered path already sends whole texts from the assembler. So gathering is needed only
    // for a running forward in Any-data mode that has at least one UDP destination.
    return snapshot.forwardRunning && snapshot.anyData &&
           std::any_of(snapshot.forwardDestinations.begin(), snapshot.forwardDestinations.end(),
                       [](const RouteTarget& target) { return IsDatagramDestination(*target.connection); });
}

// Whether two snapshots read the same source the same way: both forward
// or both do not, from the same source, with "Any data" or both through
// the filter. What is half-assembled from the source stays valid between
// them.
bool SameSourceReading(const RoutingSnapshot& a, const RoutingSnapshot& b)
{
    return a.forwardRunning == b.forwardRunning && a.forwardSource == b.forwardSource && a.anyData == b.anyData;
}

// Whether two snapshots send what is gathered from the same source to the
// same destinations.
bool SameGatherRoute(const RoutingSnapshot& a, const RoutingSnapshot& b)
{
    // Only the connection handles are compared, in order. The same destinations in another order
    // count as a different route, while a different caption alone does not.
    return SameSourceReading(a, b) &&
           std::equal(a.forwardDestinations.begin(), a.forwardDestinations.end(), b.forwardDestinations.begin(),
                      b.forwardDestinations.end(), [](const RouteTarget& x, const RouteTarget& y) {
                          return x.connection == y.connection;
                      });
}

} // namespace

// Snapshots ---------------------------------------------------------------------------

std::shared_ptr<const RoutingSnapshot> BuildRoutingSnapshot(
    const DataMuxSettings& forward, bool forwardRunning, const DataMuxSettings& mux, bool muxRunning,
    const std::vector<CConnection*>& connections,
    const std::function<std::shared_ptr<CConnection>(CConnection&)>& share)
{
    // Each call builds a fresh snapshot, so a thread still holding an older one keeps reading it
    // unchanged.
    auto snapshot = std::make_shared<RoutingSnapshot>();
    snapshot->forwardRunning = forwardRunning;
    snapshot->forwardSource = forward.m_szPrimaryName;
    // Only the forward record's Any-data flag and filter reach the snapshot. They are copied even
    // when forwarding is stopped, and SameSourceReading compares them.
    snapshot->anyData = forward.m_bAnyData;
    snapshot->filter = FilterFlags(forward.m_oFilter);
    // The clamp lets a record with a negative or too large count read only the slots that exist.
    const int count = std::clamp(forward.m_nNameCount, 0, DataMuxSettings::kMaxNames);
    if (forwardRunning) {
        // Destinations keep slot order. A name with no matching connection, or one for which share
        // gives no handle, is skipped. Because find_if stops at the first match, duplicate
        // captions yield only the first connection.
        for (int slot = 0; slot < count; ++slot) {
            const std::string& name = forward.m_aszNames[static_cast<std::size_t>(slot)];
            const auto it = std::find_if(connections.begin(), connections.end(),
                                         [&name](const CConnection* c) { return c->GetCaption() == name; });
            if (it == connections.end())
                continue;
            if (std::shared_ptr<CConnection> handle = share(**it))
                snapshot->forwardDestinations.push_back({name, std::move(handle)});
        }
    }
    snapshot->muxRunning = muxRunning;
    if (muxRunning) {
        // Unlike the forward side, every connection whose caption equals the primary name becomes
        // a destination. Duplicate captions therefore give several multiplexer destinations.
        for (CConnection* connection : connections) {
            if (connection->GetCaption() != mux.m_szPrimaryName)
                continue;
            if (std::shared_ptr<CConnection> handle = share(*connection))
                snapshot->muxDestinations.push_back({mux.m_szPrimaryName, std::move(handle)});
        }
    }
    return snapshot;
}

std::string SettingsRefusalText(RoutingDirection direction, std::size_t connectionCount, bool running)
{
    const bool forward = direction == RoutingDirection::Forward;
    // The connection count is checked before running. With fewer than two connections its text
    // wins even while a routing runs. An empty result means neither refusal applies.
    if (connectionCount < 2)
        return forward ? "Minimum two connections are required for Data Forwarding."
                       : "Minimum two connections are required for Data Multiplexing.";
    if (running)
        return forward ? "Data Forwarding should be stopped to configure settings."
                       : "Data Multiplexing should be stopped to configure settings.";
    return std::string();
}

// The checks run in order: not configured, then no names in the slots, then Any data off with no
// sentence selected. The first that applies gives the text. For the multiplexer, only the source
// slots are counted here, not the primary name.
std::string ToggleRefusalText(RoutingDirection direction, const DataMuxSettings& settings)
{
    const bool forward = direction == RoutingDirection::Forward;
    if (!settings.m_bConfigured)
        return forward ? "Please configure Data Forward settings." : "Please configure Data Multiplexer settings.";
    if (settings.m_nNameCount == 0)
        return forward ? "There is no destination connection selected for forwarding the data."
                       : "There is no source connection selected.";
    const std::array<bool, 6> filter = FilterFlags(settings.m_oFilter);
    if (!settings.m_bAnyData && std::none_of(filter.begin(), filter.end(), [](bool on) { return on; }))
        return forward ? "There is no data format selected for forwarding the data."
                       : "There is no data format selected for multiplexing the data.";
    return std::string();
}

std::string BusyDestinationRefusalText(RoutingDirection direction, const DataMuxSettings& settings,
                                       const std::vector<ConnectionActivity>& connections)
{
    const bool forward = direction == RoutingDirection::Forward;
    for (const ConnectionActivity& connection : connections) {
        // Forwarding checks every connection in the name slots. The multiplexer checks only its
        // primary name, its single destination. The first listed destination that is simulating or
        // playing gives the text, and simulation is named when both are set.
        const bool destination =
            forward ? HasName(settings, connection.caption) : connection.caption == settings.m_szPrimaryName;
        if (!destination || !(connection.simulating || connection.playing))
            continue;
        // The words of the refusals the other way round (kForwardRefusalText,
        // kMuxRefusalText), with the labels of the buttons that stop a run.
        const char* run = connection.simulating ? "GPS Simulation" : "Playback";
        return StringFormat("Error: %s is ON for %s. Please Stop %s on this connection or deselect this connection "
                            "in %s Settings and Retry.",
                            run, connection.caption.c_str(), run, forward ? "Data Forward" : "Data Multiplexer");
    }
    return std::string();
}

void UpdateForwardFlags(const DataMuxSettings& forward, const std::vector<CConnection*>& connections)
{
    // Every connection's flag is rewritten, so a connection no longer named is cleared.
    for (CConnection* connection : connections)
        connection->m_bForwardDestination = HasName(forward, connection->GetCaption());
}

void UpdateMultiplexFlags(const DataMuxSettings& mux, const std::vector<CConnection*>& connections)
{
    for (CConnection* connection : connections) {
        connection->m_bMuxSource = false;
        connection->m_bMuxDestination = false;
    }
    // A connection can end with both flags when its caption is in the slots and also equals the
    // primary name.
    for (CConnection* connection : connections) {
        const std::string caption = connection->GetCaption();
        if (HasName(mux, caption))
            connection->m_bMuxSource = true;
        if (caption == mux.m_szPrimaryName)
            connection->m_bMuxDestination = true;
    }
}

// Returns each connected connection that was tried, in input order; unconnected ones are skipped
// and not returned.
std::vector<CConnection*> SendToAllConnections(const std::vector<CConnection*>& connections,
                                               const std::string& line)
{
    // One wait for the whole send: links that have no room when it has
    // passed get their datagrams dropped (and counted) at once.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(CNetSocket::kDatagramWaitMs);
    std::vector<CConnection*> written;
    for (CConnection* connection : connections) {
        if (!connection->m_bConnected)
            continue;
        switch (connection->m_nType.load()) {
        case CONN_SERIAL:
            if (connection->m_pComPort)
                connection->m_pComPort->QueueWrite(line);
            break;
        case CONN_ANDROID:
            connection->SendBluetooth(line);
            break;
        default:
            // HTTP has no socket: SendToClients sends it nothing.
            connection->SendToClients(line, deadline);
            break;
        }
        written.push_back(connection);
    }
    return written;
}

// The router ----------------------------------------------------------------------------

CDataRouter::CDataRouter(IGuiDispatcher& dispatcher)
    : m_rDispatcher(dispatcher), m_pSnapshot(std::make_shared<RoutingSnapshot>()),
      m_oGatherer(kMaxDatagramPayload, kLineWait, kLongestByteWait), m_pClock(&SystemRouterClock()),
      m_pAlive(std::make_shared<std::atomic<bool>>(true))
{
}

CDataRouter::~CDataRouter()
{
    // The gather thread sends what it still holds, and what waits for its
    // line end, before it ends.
    {
        std::lock_guard<std::mutex> lock(m_oSourceLock);
        m_bGatherStop = true;
    }
    m_oGatherChanged.notify_all();
    m_oGatherThread.Join();
    // The flag is cleared only after the gather thread is joined. Display calls already posted to
    // the dispatcher check it and skip DrainDisplay once the router is gone.
    m_pAlive->store(false);
}

void CDataRouter::SetDisplay(DisplayFunction display)
{
    // QueueDisplay reads the function from receiving threads, so it is set under the same lock. An
    // empty function makes QueueDisplay queue nothing.
    std::lock_guard<std::mutex> lock(m_oDisplayLock);
    m_fnDisplay = std::move(display);
}

void CDataRouter::Publish(std::shared_ptr<const RoutingSnapshot> snapshot)
{
    // A null snapshot is replaced by an empty one, so Current() never returns null.
    if (!snapshot)
        snapshot = std::make_shared<RoutingSnapshot>();
    std::shared_ptr<const RoutingSnapshot> previous;
    // previous and gatheredFor keep the replaced snapshots alive until return, so their connection
    // handles are released outside both locks.
    std::shared_ptr<const RoutingSnapshot> gatheredFor;
    bool handedOver = false;
    bool gathers = false;
    {
        std::lock_guard<std::mutex> lock(m_oSnapshotLock);
        previous = std::exchange(m_pSnapshot, std::move(snapshot));
        const RoutingSnapshot& now = *m_pSnapshot;
        const bool sameSource = SameSourceReading(*previous, now);
        // m_oSourceLock is taken inside m_oSnapshotLock, so the swap and the reset of partial
        // input happen as one step for receiving threads. Code holding m_oSourceLock must not then
        // take m_oSnapshotLock, or the two could deadlock.
        std::lock_guard<std::mutex> source(m_oSourceLock);
        // When the running state, source or mode changes, partial sentences from the old reading
        // are dropped rather than joined to bytes read under the new one.
        if (!sameSource) {
            m_oAssembler.Reset();
            m_oSplitter.Reset();
        }
        if (m_oGatherer.HasPending()) {
            if (m_pGatherRoute && SameGatherRoute(*m_pGatherRoute, now)) {
                // Same source, same destinations: the bytes go on waiting.
                gatheredFor = std::exchange(m_pGatherRoute, m_pSnapshot);
            } else {
                // The routing changed: what waits goes now, where it was
                // gathered for, sent by the gather thread.
                m_aGathered.push_back({std::exchange(m_pGatherRoute, nullptr), m_oGatherer.Take()});
                handedOver = true;
            }
        }
        gathers = GathersLines(now);
    }
    // The gather thread starts the first time a published snapshot needs gathering, and IsJoinable
    // keeps it to one start. Publish never stops it.
    if (gathers && !m_oGatherThread.IsJoinable())
        m_oGatherThread.Start([this](CWorkerThread&) { GatherLoop(); }, kGatherThreadName);
    // The notify comes after both locks are released.
    if (handedOver)
        m_oGatherChanged.notify_all();
    // The old snapshot's handles go here, on the GUI thread, unless a
    // receiving thread still holds it.
}

std::shared_ptr<const RoutingSnapshot> CDataRouter::Current() const
{
    std::lock_guard<std::mutex> lock(m_oSnapshotLock);
    // The caller's copy of the pointer keeps that snapshot valid even if Publish replaces it
    // meanwhile.
    return m_pSnapshot;
}

void CDataRouter::Withdraw(const CConnection* connection)
{
    // Works on a copy because published snapshots are shared and immutable. The connection's
    // handle is released when the last holder of the old snapshot lets it go.
    auto copy = std::make_shared<RoutingSnapshot>(*Current());
    const auto names = [connection](const RouteTarget& target) { return target.connection.get() == connection; };
    std::erase_if(copy->forwardDestinations, names);
    std::erase_if(copy->muxDestinations, names);
    Publish(std::move(copy));
}

void CDataRouter::OnSerialData(std::string_view data, const std::string& caption)
{
    const std::shared_ptr<const RoutingSnapshot> snapshot = Current();
    // The check uses the snapshot taken at entry, so all of this read is routed under one snapshot
    // even if Publish runs meanwhile.
    if (!snapshot->forwardRunning || caption != snapshot->forwardSource)
        return;
    if (snapshot->anyData) {
        // What one read gave, as one text, as a socket's block is; zero
        // bytes are left out. The datagram destinations get it gathered up
        // to line ends: a read at a serial line's pace holds a few bytes.
        std::string text(data);
        // memchr is checked first, so the copy is scanned for erasure only when it holds a zero
        // byte.
        if (std::memchr(data.data(), '\0', data.size()) != nullptr)
            std::erase(text, '\0');
        if (text.empty())
            return;
        // Non-datagram destinations get the read at once. Datagram destinations are left out here
        // and are fed from the gatherer instead.
        ForwardTexts(*snapshot, {text}, Destinations::AllButDatagrams);
        if (GathersLines(*snapshot))
            GatherForDatagrams(snapshot, text);
        return;
    }
    std::vector<std::string> texts;
    std::uint64_t tooLong = 0;
    {
        // The assembler keeps partial sentences between reads, so it is used only under
        // m_oSourceLock. Complete texts are forwarded after the lock is released.
        std::lock_guard<std::mutex> lock(m_oSourceLock);
        const std::uint64_t before = m_oAssembler.DroppedLines();
        for (char byte : data)
            if (std::optional<std::string> text = m_oAssembler.Feed(byte))
                texts.push_back(std::move(*text));
        // DroppedLines is cumulative, so the difference gives this read's share. For example, 3
        // before and 5 after means 2 over-long lines were dropped from this read.
        tooLong = m_oAssembler.DroppedLines() - before;
    }
    if (tooLong > 0)
        Count(m_aDropped, caption, tooLong);
    ForwardTexts(*snapshot, texts);
}

void CDataRouter::OnSocketData(const std::string& text, const std::string& caption)
{
    const std::shared_ptr<const RoutingSnapshot> snapshot = Current();
    if (!snapshot->forwardRunning || caption != snapshot->forwardSource)
        return;
    // Unlike the serial path, a socket's block is forwarded unchanged as one text, with no
    // zero-byte removal and no gathering.
    if (snapshot->anyData) {
        ForwardSentence(*snapshot, text);
        return;
    }
    std::vector<std::string> lines;
    std::uint64_t tooLong = 0;
    {
        std::lock_guard<std::mutex> lock(m_oSourceLock);
        const std::uint64_t before = m_oSplitter.DroppedLines();
        // The splitter is separate from the serial assembler, and Publish resets both when the
        // source reading changes.
        m_oSplitter.Feed(text, lines);
        tooLong = m_oSplitter.DroppedLines() - before;
    }
    if (tooLong > 0)
        Count(m_aDropped, caption, tooLong);
    ForwardTexts(*snapshot, lines);
}

void CDataRouter::OnSocketEvent(int event, const std::string& caption)
{
    const std::shared_ptr<const RoutingSnapshot> snapshot = Current();
    if (!snapshot->forwardRunning || caption != snapshot->forwardSource)
        return;
    static constexpr std::array<const char*, 4> kEventTexts = {"Connection Established.\n", "Connection Failed.\n",
                                                               "Connection Abandonned.\n", "Zero Length Message.\n"};
    // An event from 0 to 3 picks its text, and any other value gives the unknown-event text; event
    // 1, for example, forwards "Connection Failed.". These texts go through the forward filter
    // like data.
    const char* text = event >= 0 && event < static_cast<int>(kEventTexts.size())
                           ? kEventTexts[static_cast<std::size_t>(event)]
                           : "Unknown Socket event.\n";
    ForwardSentence(*snapshot, text);
}

void CDataRouter::ForwardSentence(const std::string& text)
{
    // Takes the current snapshot once, for callers that hold none.
    ForwardSentence(*Current(), text);
}

void CDataRouter::ForwardSentence(const RoutingSnapshot& snapshot, const std::string& text)
{
    ForwardTexts(snapshot, {text});
}

void CDataRouter::GatherForDatagrams(const std::shared_ptr<const RoutingSnapshot>& snapshot, std::string_view text)
{
    // Held across the send as well, so batches from two calls cannot be sent interleaved with each
    // other.
    std::lock_guard<std::mutex> send(m_oGatherSendLock);
    std::deque<GatheredText> ready;
    std::shared_ptr<const RoutingSnapshot> gatheredFor;
    bool started = false;
    {
        std::lock_guard<std::mutex> lock(m_oSourceLock);
        // Bytes gathered under a snapshot published since this one was
        // taken go where they were gathered for first.
        if (m_oGatherer.HasPending() && m_pGatherRoute && !SameGatherRoute(*m_pGatherRoute, *snapshot))
            m_aGathered.push_back({std::exchange(m_pGatherRoute, nullptr), m_oGatherer.Take()});
        const bool waited = m_oGatherer.HasPending();
        std::vector<std::string> texts;
        m_oGatherer.Feed(text, m_pClock.load()->Now(), texts);
        for (std::string& complete : texts)
            m_aGathered.push_back({snapshot, std::move(complete)});
        // The route is remembered only while bytes still wait for a line end; with nothing pending
        // it is cleared. gatheredFor keeps the replaced route alive until return.
        gatheredFor = std::exchange(m_pGatherRoute, m_oGatherer.HasPending() ? snapshot : nullptr);
        // True only when this read turned an empty gatherer into a waiting one. The gather thread
        // is therefore woken once per waiting line, not on every read.
        started = !waited && m_oGatherer.HasPending();
        // Everything queued, including texts handed over by Publish, is taken under the lock and
        // sent after it is released.
        ready.swap(m_aGathered);
    }
    // The gather thread waits for the bytes' line end from now on.
    if (started)
        m_oGatherChanged.notify_all();
    SendGathered(ready);
}

void CDataRouter::ForwardTexts(const RoutingSnapshot& snapshot, const std::vector<std::string>& texts,
                               Destinations destinations)
{
    // The texts that pass, and all of them as one write for the transports
    // that take a stream: a block of sentences costs one queued write per
    // destination, not one per sentence. HTTP makes one request per text,
    // and UDP sends one datagram per text: readers take one sentence per
    // datagram.
    std::vector<const std::string*> passing;
    std::string joined;
    for (const std::string& text : texts) {
        // Empty texts are skipped. The stored pointers stay valid because texts is not changed
        // during the call.
        if (text.empty() || !PassesForwardFilter(text, snapshot.anyData, snapshot.filter))
            continue;
        passing.push_back(&text);
        joined += text;
    }
    if (passing.empty())
        return;
    // The history is read once per call; when it is null, no history is written.
    CForwardHistory* history = m_pHistory.load();
    for (const RouteTarget& target : snapshot.forwardDestinations) {
        CConnection& destination = *target.connection;
        // All takes every destination. DatagramsOnly takes only UDP ones, and AllButDatagrams
        // takes only the others.
        if (destinations != Destinations::All &&
            IsDatagramDestination(destination) != (destinations == Destinations::DatagramsOnly))
            continue;
        const ConnectionType type = destination.m_nType;
        bool sent = false;
        if (type == CONN_HTTP || type == CONN_UDP_CLIENT || type == CONN_UDP_SERVER) {
            for (const std::string* text : passing)
                sent = SendRoutedText(destination, *text, HttpRecordMarker::kDataForward);
        } else {
            sent = SendRoutedText(destination, joined, HttpRecordMarker::kDataForward);
        }
        if (!sent)
            continue;
        // The count is of texts per accepting destination. For example, 3 passing texts sent to 2
        // destinations add 6.
        m_nForwarded += passing.size();
        // Each text goes into the history once per destination that took it. Display is queued
        // only for destinations whose workspace is open.
        const bool shown = destination.m_bWorkspaceOpen;
        for (const std::string* text : passing) {
            if (history)
                history->Append(*text);
            if (shown)
                QueueDisplay(target.caption, *text);
        }
    }
}

void CDataRouter::DeliverMultiplexed(const std::string& line)
{
    const std::shared_ptr<const RoutingSnapshot> snapshot = Current();
    // No filter or Any-data check applies here. The line goes as one text to each multiplexer
    // destination with the multiplexing record marker, and send results are ignored.
    if (!snapshot->muxRunning)
        return;
    for (const RouteTarget& target : snapshot->muxDestinations)
        SendRoutedText(*target.connection, line, HttpRecordMarker::kDataMultiplexing);
}

std::uint64_t CDataRouter::DroppedLongLines() const
{
    std::lock_guard<std::mutex> lock(m_oSourceLock);
    // The sum of both cumulative counts, read under the lock that guards the splitter and the
    // assembler.
    return m_oSplitter.DroppedLines() + m_oAssembler.DroppedLines();
}

std::map<std::string, std::uint64_t> CDataRouter::TakeDroppedLines()
{
    return Take(m_aDropped);
}

std::map<std::string, std::uint64_t> CDataRouter::TakeUnshownTexts()
{
    return Take(m_aUnshown);
}

std::map<std::string, std::uint64_t> CDataRouter::Take(std::map<std::string, std::uint64_t>& counts)
{
    // Swapping with an empty map under the lock hands back all counts and resets them in one step.
    // A count added concurrently lands in this result or the next, never in neither.
    std::map<std::string, std::uint64_t> taken;
    std::lock_guard<std::mutex> lock(m_oDroppedLock);
    taken.swap(counts);
    return taken;
}

void CDataRouter::Count(std::map<std::string, std::uint64_t>& counts, const std::string& caption,
                        std::uint64_t texts)
{
    std::lock_guard<std::mutex> lock(m_oDroppedLock);
    // Counts build up per caption until taken, and a caption's first count creates its entry.
    counts[caption] += texts;
}

void CDataRouter::QueueDisplay(const std::string& caption, const std::string& text)
{
    bool post = false;
    {
        std::unique_lock<std::mutex> lock(m_oDisplayLock);
        if (!m_fnDisplay)
            return;
        // At most kDisplayLimitItems texts wait. Beyond that, the text is counted in m_aUnshown
        // under its destination's caption.
        if (m_aDisplay.size() >= kDisplayLimitItems) {
            // Sent all the same: only not shown.
            ++m_nDisplayDropped;
            // Released before Count takes m_oDroppedLock, so this path never holds both locks
            // together.
            lock.unlock();
            Count(m_aUnshown, caption, 1);
            return;
        }
        m_aDisplay.emplace_back(caption, text);
        // Only the first text after a drain posts one, so a burst of texts costs a single posted
        // call.
        if (!m_bDisplayPosted) {
            m_bDisplayPosted = true;
            post = true;
        }
    }
    if (post)
        m_rDispatcher.Post([this, alive = m_pAlive] {
            if (alive->load())
                DrainDisplay();
        });
}

void CDataRouter::DrainDisplay()
{
    std::deque<std::pair<std::string, std::string>> batch;
    DisplayFunction display;
    {
        // The batch and the function are taken under the lock and called outside it. Clearing
        // m_bDisplayPosted lets the next queued text post again.
        std::lock_guard<std::mutex> lock(m_oDisplayLock);
        batch.swap(m_aDisplay);
        m_bDisplayPosted = false;
        display = m_fnDisplay;
    }
    // With no display set, the taken batch is discarded.
    if (!display)
        return;
    for (const auto& [caption, text] : batch)
        display(caption, text);
}
