#pragma once
// The routing between connections: data forwarding (what one source
// connection receives goes to many destinations, filtered by sentence kind)
// and the multiplexer (what several sources send goes to one destination),
// plus the write of one line to every connected connection.
//
// The router works from an immutable routing snapshot: which connection is
// the forward source, the filter, and the destination connections, each held
// through a shared handle (CConnectionManager::Share) that keeps the
// connection from being taken apart while a send to it is under way. The GUI
// thread builds a new snapshot whenever the settings or the connections
// change and publishes it; a connection being deleted leaves the snapshot,
// and every handle to it is let go, before its transports stop.
//
// Forwarding runs on the thread that received the data (a COM port's monitor
// thread, a socket's receive thread) and writes through the transports'
// bounded, thread-safe sends, so a slow destination never holds up the GUI
// thread. With "Any data", what a COM port reads goes to the datagram
// destinations (UDP) gathered up to line ends (CLineGatherer), so that a
// datagram holds whole lines however the reads cut them; what waits for its
// line end goes without it once it has waited too long (sent by the read
// that finds it so, or by the router's own gather thread when nothing more
// comes), and is handed to that thread when forwarding stops or the routing
// changes, so that it is sent then, to the destinations it was gathered
// for. What is shown in windows ("Forwarded data: ...") goes to the GUI
// thread by value through a bounded queue; what does not fit is not shown,
// and counted. The router counts by the caption of the connection, until
// the owner takes the counts, apart: the lines it drops, which reach no
// destination (too long for the splitter or the COM sentence assembler;
// TakeDroppedLines), and the texts that were sent but found no room to be
// shown (TakeUnshownTexts).
//
// The router is written in one file per job: DataRouterLines.cpp assembles
// a COM port's sentences, splits a socket's blocks into lines and gathers a
// COM port's reads up to line ends; DataRouterGather.cpp holds the gather
// thread, which sends what was gathered, and the steady clock of its wait;
// DataRouter.cpp holds the rest (snapshots, the routing's texts and flags,
// the receive entries, forwarding and the windows' display).
//
// Threads: Publish, SetDisplay, SetClock and DeliverMultiplexed belong to
// the GUI thread. OnSerialData, OnSocketData, OnSocketEvent and
// ForwardSentence may be called from any receiving thread, also from
// several at once. The gather thread, started by the first Publish of a
// routing that gathers, sends what waited for its line end; it ends with the
// router. The counters may be read from any thread.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Connection.h"
#include "DataMuxSettings.h"
#include "ForwardHistory.h"
#include "RoutingState.h"
#include "WorkerThread.h"

class IGuiDispatcher;

// The six sentence kinds that forwarding can select, in the order of
// SentenceSelection: RMC, HDT, GLL, GGA, VTG, ZDA.
inline constexpr std::array<const char*, 6> kForwardSentenceHeads = {"$GPRMC", "$GPHDT", "$GPGLL",
                                                                     "$GPGGA", "$GPVTG", "$GPZDA"};

// The filter flags of a selection as plain values, in the order above.
std::array<bool, 6> FilterFlags(const SentenceSelection& selection);

// Whether forwarding passes the text: always with anyData, otherwise only
// when its first six characters are exactly the head of a selected kind.
bool PassesForwardFilter(std::string_view text, bool anyData, const std::array<bool, 6>& filter);

// Writes the text to the connection by its kind: the COM port's write queue,
// the Bluetooth phone, HTTP forwarding with httpRecord (empty: HTTP gets
// nothing), or the sockets of the four socket kinds. Nothing when the
// connection is not connected. True when the text was handed to a
// transport. Any thread.
bool SendRoutedText(CConnection& connection, const std::string& text, const std::string& httpRecord);

// The COM sentence assembler of the forward source: bytes in, texts to
// forward out.
//   - a zero byte is ignored;
//   - "$" starts a sentence ("$") and counts 1; the count is not reset by a
//     second "$" within a sentence, and it stops at kCountLimit + 1, so
//     it never wraps however many "$" come;
//   - another byte outside a sentence comes out alone;
//   - inside a sentence, a byte arriving with the count above 100 ends the
//     sentence unforwarded (the byte is dropped, and the sentence counted);
//     otherwise it is appended, a line feed gives the sentence and starts
//     afresh, any other byte adds 1 to the count.
// So a sentence of at most 101 characters from "$" to the line feed comes
// out whole, and a longer one never.
class CSerialSentenceAssembler {
public:
    static constexpr int kCountLimit = 100;

    std::optional<std::string> Feed(char byte);
    void Reset();
    // The count of the sentence under way; at most kCountLimit + 1.
    int Count() const { return m_nSerialCount; }
    // Sentences ended unforwarded, as too long, so far.
    std::uint64_t DroppedLines() const { return m_nDropped; }

private:
    std::string m_sSerialSentence;
    bool m_bSerialInSentence = false;
    int m_nSerialCount = 0;
    std::uint64_t m_nDropped = 0;
};

// Splits the text of one source into lines, each with its line feed, and
// joins a line that arrives over several receive blocks. A line that grows
// beyond kMaxLine bytes without a line feed is dropped, up to and including
// its line feed, and counted.
class CLineSplitter {
public:
    static constexpr std::size_t kMaxLine = 4096;

    // Appends the complete lines of text to lines.
    void Feed(std::string_view text, std::vector<std::string>& lines);
    void Reset();
    std::uint64_t DroppedLines() const { return m_nDropped; }
    std::size_t PendingBytes() const { return m_sPending.size(); }

private:
    std::string m_sPending;
    bool m_bDiscarding = false;
    std::uint64_t m_nDropped = 0;
};

// Gathers what a COM port reads, read by read, into the texts a datagram
// destination sends: each ends at a line feed, so that a reader that takes
// one sentence per datagram gets whole ones however the reads cut the
// lines. What has no line feed waits, but not for long: it goes when it
// reaches the limit (a datagram's size); when `longestWait` has passed since
// the oldest of its bytes came, with the read that finds it so old; or,
// taken by its owner, at its deadline. So a source that writes no line ends
// gets its bytes sent within `longestWait` of their coming, and lines that
// take less than that to come stay whole.
class CLineGatherer {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // A `longestWait` shorter than `wait` is taken as `wait`.
    CLineGatherer(std::size_t limit, std::chrono::steady_clock::duration wait,
                  std::chrono::steady_clock::duration longestWait);

    // Adds what was read at `now`, and appends to texts what is ready: the
    // bytes gathered up to the last line feed, in texts of at most `limit`
    // bytes that each end at the last line feed within them (several whole
    // lines where one read gave several); a line longer than `limit` goes
    // in pieces of `limit` bytes, its last piece ending at its line feed.
    // Then, when the bytes left waiting came `longestWait` or longer before
    // `now`, they go too, as one text without its line feed.
    void Feed(std::string_view data, TimePoint now, std::vector<std::string>& texts);
    // Bytes wait for their line feed.
    bool HasPending() const { return !m_sPending.empty(); }
    // When the bytes that wait are due to go without their line feed: `wait`
    // after the last of them came, or `longestWait` after the first,
    // whichever is sooner. A read never makes it sooner than it was.
    TimePoint Deadline() const;
    // The bytes that wait, taken (empty when none).
    std::string Take();

private:
    std::size_t m_nLimit;
    std::chrono::steady_clock::duration m_oWait;
    std::chrono::steady_clock::duration m_oLongestWait;
    std::string m_sPending;
    // When the first and the last of the bytes that wait came.
    TimePoint m_oFirstCame{};
    TimePoint m_oLastCame{};
};

// The clock of the router's wait for the rest of a line, behind an
// interface so that tests step time instead of waiting.
//
// Threads: Now and WaitUntil are called by the thread that receives the
// data and by the gather thread.
class IRouterClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~IRouterClock() = default;
    virtual TimePoint Now() const = 0;
    // Waits on `changed`, whose mutex `lock` holds (released while waiting,
    // as a condition wait does), until this clock has reached `deadline` or
    // `changed` is notified. May return early: the caller looks again.
    virtual void WaitUntil(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                           TimePoint deadline) = 0;
};

// The steady clock, waiting with the condition's own time-out.
IRouterClock& SystemRouterClock();

// A connection that routing writes to: the shared handle keeps it from
// being taken apart while it is held.
struct RouteTarget {
    std::string caption;
    std::shared_ptr<CConnection> connection;
};

// What the router works from. Built on the GUI thread, never changed after.
struct RoutingSnapshot {
    // Data forwarding: runs, its source's caption, its filter, and the
    // destination connections in slot order (a slot naming no connection is
    // left out; one naming a connection twice is there twice).
    bool forwardRunning = false;
    std::string forwardSource;
    bool anyData = true;
    std::array<bool, 6> filter{};
    std::vector<RouteTarget> forwardDestinations;
    // The multiplexer: runs, and every connection whose caption is its
    // destination name.
    bool muxRunning = false;
    std::vector<RouteTarget> muxDestinations;
};

// Builds the snapshot of two settings records and whether each runs. share
// gives the shared handle of a connection; connections are in list order.
std::shared_ptr<const RoutingSnapshot> BuildRoutingSnapshot(
    const DataMuxSettings& forward, bool forwardRunning, const DataMuxSettings& mux, bool muxRunning,
    const std::vector<CConnection*>& connections,
    const std::function<std::shared_ptr<CConnection>(CConnection&)>& share);

// Why the settings dialog of a routing may not open: fewer than two
// connections, or the routing runs. Empty when it may open.
std::string SettingsRefusalText(RoutingDirection direction, std::size_t connectionCount, bool running);

// Why a routing may not start or stop: not configured, no name selected, no
// sentence kind and no "Any data". Empty when it may.
std::string ToggleRefusalText(RoutingDirection direction, const DataMuxSettings& settings);

// What a connection sends of its own, as its workspace's panels show it: a
// GPS simulation or a log playback that runs on it.
struct ConnectionActivity {
    std::string caption;
    bool simulating = false;
    bool playing = false;
};

// Why a routing may not start although its settings allow it: one of its
// destinations (forwarding: each connection named among the destinations;
// the multiplexer: the connection named as its destination; names compare
// exactly) runs a GPS simulation or a log playback, whose lines its peer
// would get mixed with the routed ones. The text names the first such
// connection in list order and what to stop on it, the simulation before
// the playback. Empty when no destination sends lines of its own.
std::string BusyDestinationRefusalText(RoutingDirection direction, const DataMuxSettings& settings,
                                       const std::vector<ConnectionActivity>& connections);

// Sets m_bForwardDestination of every connection whose caption is one of
// the destination names of the forwarding settings, and clears it of every
// other. Names compare exactly. GUI thread.
void UpdateForwardFlags(const DataMuxSettings& forward, const std::vector<CConnection*>& connections);

// Sets m_bMuxSource of every connection whose caption is one of the source
// names of the multiplexer settings and m_bMuxDestination of the one named
// as its destination; clears both of every other. GUI thread.
void UpdateMultiplexFlags(const DataMuxSettings& mux, const std::vector<CConnection*>& connections);

// Writes the line to every connected connection, in list order: COM ports,
// Bluetooth phones and every socket kind (an HTTP connection has no socket
// and gets nothing). The datagram links share one wait for room of
// CNetSocket::kDatagramWaitMs in all. Returns the connections written to.
// GUI thread.
std::vector<CConnection*> SendToAllConnections(const std::vector<CConnection*>& connections,
                                               const std::string& line);

class CDataRouter {
public:
    // Texts for windows that may wait for the GUI thread.
    static constexpr std::size_t kDisplayLimitItems = 2048;
    // How long bytes of a COM port wait for their line end, from the last
    // bytes that came, before they go to a datagram destination without it:
    // many character times at the rates NMEA runs at (48 at 4800 baud),
    // longer than a USB serial adapter commonly holds bytes back.
    static constexpr std::chrono::milliseconds kLineWait{100};
    // How long a byte of a COM port waits at most for its line end, from
    // the read that brought it, however closely more bytes follow: a source
    // that writes no line ends has its bytes sent within this (a datagram
    // then holds what came in it, 4.6 kB at 115,200 baud), and a sentence of
    // 82 characters, which takes 171 ms to come at 4800 baud and 342 ms at
    // 2400, still goes whole.
    static constexpr std::chrono::milliseconds kLongestByteWait{400};
    // The name of the gather thread, as the system lists it.
    static constexpr const char* kGatherThreadName = "fwd-gather";

    // Shows a forwarded text in the window of the destination with this
    // caption; runs on the GUI thread.
    using DisplayFunction = std::function<void(const std::string& caption, const std::string& text)>;

    explicit CDataRouter(IGuiDispatcher& dispatcher);
    ~CDataRouter();
    CDataRouter(const CDataRouter&) = delete;
    CDataRouter& operator=(const CDataRouter&) = delete;

    // Where forwarded texts are recorded (null: nowhere) and shown (empty:
    // nowhere). Set before forwarding starts; GUI thread.
    void SetHistory(CForwardHistory* history) { m_pHistory.store(history); }
    void SetDisplay(DisplayFunction display);
    // The clock of the wait for line ends (SystemRouterClock unless a test
    // steps one); it must outlive the router. Set before forwarding starts;
    // GUI thread.
    void SetClock(IRouterClock& clock) { m_pClock.store(&clock); }

    // Makes the snapshot the current one. A change of the forward source or
    // of its filter mode forgets the text half-assembled from the source. A
    // change of what the datagram destinations get (the source, "Any data",
    // forwarding running, the destinations) sends what was gathered for
    // them, on the gather thread, to the destinations it was gathered for.
    void Publish(std::shared_ptr<const RoutingSnapshot> snapshot);
    // The current snapshot; never null.
    std::shared_ptr<const RoutingSnapshot> Current() const;
    // Publishes a copy of the current snapshot without the connection; the
    // handles to it that the router held are let go. GUI thread.
    void Withdraw(const CConnection* connection);

    // The receive entries, on the receiving thread. Only the forward
    // source's data is forwarded, and only while forwarding runs: with "Any
    // data" a COM port's reads and a socket's blocks as they come, each one
    // text (a COM port's read without its zero bytes), except that a COM
    // port's reads go to the datagram destinations gathered up to line ends
    // (CLineGatherer, with a datagram's size, kLineWait and
    // kLongestByteWait); else a COM port's bytes through the sentence
    // assembler, and a socket's blocks line by line.
    void OnSerialData(std::string_view data, const std::string& caption);
    void OnSocketData(const std::string& text, const std::string& caption);
    // A socket state change of the forward source is forwarded as its text
    // ("Connection Established.\n", ...), which only "Any data" lets pass.
    void OnSocketEvent(int event, const std::string& caption);

    // Forwards the text through the filter to every connected destination
    // of the snapshot, recording and showing it once per destination.
    void ForwardSentence(const std::string& text);
    void ForwardSentence(const RoutingSnapshot& snapshot, const std::string& text);

    // Sends the line to the multiplexer's destination when multiplexing
    // runs (HTTP with the "DATA_MULTIPLEXING" marker); no filter. GUI thread.
    void DeliverMultiplexed(const std::string& line);

    // Counters, any thread.
    std::uint64_t ForwardedTexts() const { return m_nForwarded.load(); }
    std::uint64_t DroppedLongLines() const;
    std::uint64_t DroppedDisplayTexts() const { return m_nDisplayDropped.load(); }
    // Lines dropped since the counts were last taken, by the caption of the
    // connection they came from (each too long to forward: forwarded to
    // nobody); the counts start again from 0. Any thread.
    std::map<std::string, std::uint64_t> TakeDroppedLines();
    // Forwarded texts that were sent but found no room to be shown since the
    // counts were last taken, by the caption of the connection they were
    // sent to; the counts start again from 0. Any thread.
    std::map<std::string, std::uint64_t> TakeUnshownTexts();

private:
    // Which destinations of a snapshot a forward writes to.
    enum class Destinations { All, AllButDatagrams, DatagramsOnly };
    // Texts gathered up to line ends, with the snapshot whose datagram
    // destinations get them.
    struct GatheredText {
        std::shared_ptr<const RoutingSnapshot> route;
        std::string text;
    };

    // Forwards the texts that pass the filter, in order.
    void ForwardTexts(const RoutingSnapshot& snapshot, const std::vector<std::string>& texts,
                      Destinations destinations = Destinations::All);
    // Receiving thread: gathers a COM port's read for the datagram
    // destinations of the snapshot and sends what is ready.
    void GatherForDatagrams(const std::shared_ptr<const RoutingSnapshot>& snapshot, std::string_view text);
    // Under m_oGatherSendLock: sends the gathered texts, in order.
    void SendGathered(std::deque<GatheredText>& texts);
    // The gather thread: sends what waited for its line end once its wait is
    // over, and what was handed to it, until the router ends.
    void GatherLoop();
    void QueueDisplay(const std::string& caption, const std::string& text);
    void DrainDisplay();
    // Counts texts of the connection into one of the maps below.
    void Count(std::map<std::string, std::uint64_t>& counts, const std::string& caption, std::uint64_t texts);
    // Takes one of the maps below.
    std::map<std::string, std::uint64_t> Take(std::map<std::string, std::uint64_t>& counts);

    IGuiDispatcher& m_rDispatcher;
    mutable std::mutex m_oSnapshotLock;
    std::shared_ptr<const RoutingSnapshot> m_pSnapshot;

    // The state of the forward source's text, for one source at a time.
    mutable std::mutex m_oSourceLock;
    CSerialSentenceAssembler m_oAssembler;
    CLineSplitter m_oSplitter;
    // What a COM source's reads gather for the datagram destinations, the
    // snapshot the bytes that wait go to (set while bytes wait), and the
    // gathered texts ready to be sent, in order; under m_oSourceLock.
    CLineGatherer m_oGatherer;
    std::shared_ptr<const RoutingSnapshot> m_pGatherRoute;
    std::deque<GatheredText> m_aGathered;
    // Wakes the gather thread: bytes wait, texts were handed to it, or the
    // router ends (m_bGatherStop); under m_oSourceLock.
    std::condition_variable m_oGatherChanged;
    bool m_bGatherStop = false;
    // Held while gathered texts are taken and sent, so that they go out in
    // the order they were gathered; taken before m_oSourceLock.
    std::mutex m_oGatherSendLock;
    std::atomic<IRouterClock*> m_pClock;
    CWorkerThread m_oGatherThread;

    std::atomic<CForwardHistory*> m_pHistory{nullptr};
    std::atomic<std::uint64_t> m_nForwarded{0};

    std::mutex m_oDisplayLock;
    DisplayFunction m_fnDisplay;
    std::deque<std::pair<std::string, std::string>> m_aDisplay;
    bool m_bDisplayPosted = false;
    std::atomic<std::uint64_t> m_nDisplayDropped{0};
    // Dropped lines and texts not shown, by caption, under the lock.
    std::mutex m_oDroppedLock;
    std::map<std::string, std::uint64_t> m_aDropped;
    std::map<std::string, std::uint64_t> m_aUnshown;
    // Cleared by the destructor, so that a hand-over still queued on the GUI
    // thread does nothing.
    std::shared_ptr<std::atomic<bool>> m_pAlive;
};
