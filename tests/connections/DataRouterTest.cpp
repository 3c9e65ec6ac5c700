// Data forwarding and multiplexing with real transports: a TCP client
// connection fed by a loopback server, or a COM port on a pseudo-terminal
// written byte by byte, sentence by sentence or at the line's speed,
// forwards through the connection manager to UDP, TCP server and COM
// destinations; the filter, the COM sentence assembler, the line splitting
// of socket text and what a change of the routing keeps of a line it cuts
// in two, the gathering of a COM port's reads into whole lines for
// datagrams (on a clock the test steps), the history, and the deletion of a
// destination while data flows. The test's own thread plays the GUI thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ClientConnect.h"
#include "ComPort.h"
#include "ConnectionManager.h"
#include "ConnectionSend.h"
#include "DataRouter.h"
#include "LineSpeed.h"
#include "LoopbackSockets.h"
#include "NmeaText.h"
#include "PseudoTerminal.h"
#include "RealPeers.h"
#include "WaitUntil.h"
#include "WorkingDirectory.h"
#include "support/GpsdWatch.h"
#include "support/ManagerTestSupport.h"

using namespace std::chrono_literals;
using loopback::Peer;

namespace {

enum RoutedKind { kRoutedRmc = 0, kRoutedHdt, kRoutedGll, kRoutedGga, kRoutedVtg, kRoutedZda };

std::string RoutedRmc(int n)
{
    return WithChecksum("$GPRMC,1015" + std::to_string(10 + n % 50) +
                        ".00,A,5130.1234,N,00007.5678,W,005.0,090.0,140325,000.0,E");
}

std::string RoutedGga(int n)
{
    return WithChecksum("$GPGGA,1015" + std::to_string(10 + n % 50) +
                        ".00,5130.1234,N,00007.5678,W,1,08,0.9,35.0,M,47.0,M,,");
}

// A sentence of exactly length characters from "$" to the line feed.
std::string RmcOfLength(std::size_t length)
{
    std::string sentence = "$GPRMC,";
    sentence.append(length - sentence.size() - 2, '9');
    return sentence + "\r\n";
}

// A connection manager whose router records into a history and shows what
// it would show in windows; connections of every kind the tests route.
struct RoutingBench {
    WorkingDirectory dir;
    TestDispatcher gui;
    // Outlive the manager, whose threads record and show until it is gone.
    CForwardHistory history;
    std::vector<std::pair<std::string, std::string>> shown;
    CConnectionManager manager{gui};

    RoutingBench()
    {
        manager.Router().SetHistory(&history);
        manager.Router().SetDisplay(
            [this](const std::string& caption, const std::string& text) { shown.emplace_back(caption, text); });
    }

    // A TCP client connection, receiving, joined to a loopback server whose
    // end is returned.
    std::pair<CConnection*, Peer> TcpClientSource(const std::string& name)
    {
        Peer listener = Peer::Listen();
        auto record = MakeRecord(name, CONN_TCP_CLIENT, loopback::PortText(listener.LocalPort()));
        ConnectionTransports transports = manager.MakeTransports(*record);
        CConnection* source = manager.Add(std::move(record), std::move(transports));
        EXPECT_TRUE(loopback::ConnectClient(*source->m_pSocket, "127.0.0.1", source->m_sPort, SOCK_STREAM));
        EXPECT_TRUE(source->m_pSocket->StartReceiver());
        source->m_bConnected = true;
        return {source, listener.Accept()};
    }

    // A connected UDP client connection sending to the reader's port.
    CConnection* UdpDestination(const std::string& name, const Peer& reader, bool connected = true)
    {
        auto record = MakeRecord(name, CONN_UDP_CLIENT, loopback::PortText(reader.LocalPort()));
        ConnectionTransports transports = manager.MakeTransports(*record);
        CConnection* destination = manager.Add(std::move(record), std::move(transports));
        EXPECT_TRUE(loopback::ConnectClient(*destination->m_pSocket, "127.0.0.1", destination->m_sPort, SOCK_DGRAM));
        destination->m_bConnected = connected;
        return destination;
    }

    // A COM port connection, monitored, on the pseudo-terminal linked as
    // COM<number> in the working directory.
    CConnection* ComPort(const std::string& name, unsigned number, PseudoTerminal& line, unsigned baud = 115200)
    {
        const std::string link = "COM" + std::to_string(number);
        EXPECT_TRUE(line.LinkAs(link));
        line.CloseNear();
        auto record = MakeRecord(name, CONN_SERIAL);
        record->m_nComPort = number;
        record->m_sCaption = MakeConnectionCaption(*record);
        ConnectionTransports transports = manager.MakeTransports(*record);
        CConnection* port = manager.Add(std::move(record), std::move(transports));
        EXPECT_EQ(port->m_pComPort->OpenPort(number, baud, 'N', 8, 1, EV_CTS | EV_RXCHAR, 2240), COMPORT_OK);
        EXPECT_TRUE(port->m_pComPort->StartMonitoring());
        port->m_bConnected = true;
        return port;
    }

    // Starts forwarding from the source to the destinations (captions).
    void Forward(const CConnection& source, const std::vector<std::string>& destinations, bool anyData,
                 std::initializer_list<RoutedKind> kinds = {})
    {
        DataMuxSettings forward;
        ASSERT_TRUE(SetPrimaryName(forward, source.GetCaption()));
        for (const std::string& caption : destinations)
            ASSERT_TRUE(AddName(forward, caption));
        forward.m_bAnyData = anyData;
        std::atomic<bool>* flags[] = {&forward.m_oFilter.m_bRmc, &forward.m_oFilter.m_bHdt, &forward.m_oFilter.m_bGll,
                                      &forward.m_oFilter.m_bGga, &forward.m_oFilter.m_bVtg, &forward.m_oFilter.m_bZda};
        for (RoutedKind kind : kinds)
            *flags[kind] = true;
        forward.m_bConfigured = true;
        CRoutingState running;
        running.Set(RoutingDirection::Forward, true);
        manager.SetRoutingSettings(forward, DataMuxSettings(), running);
    }
};

// Every datagram that arrives until nothing came for the quiet time.
std::vector<std::string> DatagramsUntilQuiet(Peer& reader, int quietMs = 300)
{
    std::vector<std::string> datagrams;
    for (std::string d = reader.Receive(5000); !d.empty(); d = reader.Receive(quietMs))
        datagrams.push_back(d);
    return datagrams;
}

std::string Joined(const std::vector<std::string>& parts)
{
    std::string all;
    for (const std::string& part : parts)
        all += part;
    return all;
}

// The router's clock, stepped by the test. The gather thread's wait looks
// at it every millisecond, and the test sees when the thread has looked at
// the time it was stepped to and waits on.
class SteppedRouterClock : public IRouterClock {
public:
    using Duration = std::chrono::steady_clock::duration;

    TimePoint Now() const override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_now;
    }
    void WaitUntil(std::condition_variable& changed, std::unique_lock<std::mutex>& lock, TimePoint) override
    {
        {
            std::lock_guard<std::mutex> own(m_lock);
            ++m_waitsSinceStep;
        }
        changed.wait_for(lock, 1ms);
    }
    void Advance(Duration by)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_now += by;
        m_waitsSinceStep = 0;
    }
    // The thread began a wait after the step, and chose to wait again after
    // that: it looked at the new time and found nothing due.
    bool WaitsOn() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_waitsSinceStep >= 2;
    }

private:
    mutable std::mutex m_lock;
    TimePoint m_now = TimePoint{} + 1h;
    int m_waitsSinceStep = 0;
};

// Writes the text to the far end of the line byte by byte at the pace of
// the speed the line holds (bytes of ten bits: a start bit, eight data bits,
// a stop bit) on the router's clock: once the router has read a byte (the
// window's queue holds `written` bytes and that one), the clock steps on by
// a byte's time. So the router sees the bytes come as the line carries
// them, however late the machine lets the writer or the port's reader run.
void WriteAtLineSpeed(PseudoTerminal& line, const std::string& text, SteppedRouterClock& clock,
                      const CConnectionManager& manager, std::size_t written)
{
    const unsigned speed = ReadLineSpeed(line.Far()).value_or(LineSpeed{}).output;
    ASSERT_GT(speed, 0u) << "the line's speed";
    const std::chrono::nanoseconds byteTime(10'000'000'000LL / speed);
    for (char byte : text) {
        ASSERT_TRUE(line.Write(std::string(1, byte)));
        ++written;
        ASSERT_TRUE(WaitUntil([&] { return manager.PendingBytes() == written; }))
            << "waited 10 s for the port to read " << written << " bytes";
        clock.Advance(byteTime);
    }
}

} // namespace

// The decisions without transports -------------------------------------------------

TEST(DataRouting, TheFilterPassesOnlyTheSelectedKindsByTheirFirstSixCharacters)
{
    const std::array<bool, 6> rmcOnly{true, false, false, false, false, false};
    const std::array<bool, 6> none{};
    const std::array<bool, 6> all{true, true, true, true, true, true};
    struct Case {
        const char* text;
        bool anyData;
        std::array<bool, 6> filter;
        bool passes;
    } cases[] = {
        {"$GPRMC,1,2,3*00\r\n", false, rmcOnly, true},
        {"$GPRMC", false, rmcOnly, true},
        {"$GPGGA,1,2,3*00\r\n", false, rmcOnly, false},
        {"$GNRMC,1,2,3*00\r\n", false, rmcOnly, false}, // another talker
        {"$gprmc,1,2,3*00\r\n", false, rmcOnly, false}, // lower case
        {" $GPRMC,1*00\r\n", false, all, false},
        {"$GPRM", false, all, false},
        {"$GPZDA,1*00\r\n", false, all, true},
        {"$GPHDT,1*00\r\n", false, none, false},
        {"Connection Established.\n", false, all, false},
        {"Connection Established.\n", true, none, true},
        {"x", true, none, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PassesForwardFilter(c.text, c.anyData, c.filter), c.passes) << c.text << " any " << c.anyData;
}

TEST(DataRouting, ARoutingDoesNotStartWhileADestinationSimulatesOrPlaysBack)
{
    // Forwarding from Gps to Chart and Plot; the multiplexer from Gps and
    // Chart to Hub.
    DataMuxSettings forward;
    ASSERT_TRUE(SetPrimaryName(forward, "Gps") && AddName(forward, "Chart") && AddName(forward, "Plot"));
    DataMuxSettings mux;
    ASSERT_TRUE(SetPrimaryName(mux, "Hub") && AddName(mux, "Gps") && AddName(mux, "Chart"));
    using Row = std::vector<ConnectionActivity>;
    constexpr bool on = true;
    constexpr bool off = false;
    const struct Case {
        const char* what;
        RoutingDirection direction;
        Row connections;
        const char* refusal;
    } cases[] = {
        {"a destination simulates", RoutingDirection::Forward, {{"Gps", off, off}, {"Chart", on, off}},
         "Error: GPS Simulation is ON for Chart. Please Stop GPS Simulation on this connection or deselect this "
         "connection in Data Forward Settings and Retry."},
        {"a destination plays back", RoutingDirection::Forward, {{"Chart", off, off}, {"Plot", off, on}},
         "Error: Playback is ON for Plot. Please Stop Playback on this connection or deselect this connection in "
         "Data Forward Settings and Retry."},
        {"both: the simulation is named", RoutingDirection::Forward, {{"Plot", on, on}},
         "Error: GPS Simulation is ON for Plot. Please Stop GPS Simulation on this connection or deselect this "
         "connection in Data Forward Settings and Retry."},
        {"two: the first in list order", RoutingDirection::Forward, {{"Plot", off, on}, {"Chart", on, off}},
         "Error: Playback is ON for Plot. Please Stop Playback on this connection or deselect this connection in "
         "Data Forward Settings and Retry."},
        {"the source simulates", RoutingDirection::Forward, {{"Gps", on, on}, {"Chart", off, off}}, ""},
        {"a connection not named plays", RoutingDirection::Forward, {{"Hub", on, on}, {"Other", off, on}}, ""},
        {"names compare exactly", RoutingDirection::Forward, {{"chart", on, off}, {"Plot ", off, on}}, ""},
        {"no connections", RoutingDirection::Forward, {}, ""},
        {"the multiplexer's destination plays back", RoutingDirection::Multiplex, {{"Gps", on, off}, {"Hub", off, on}},
         "Error: Playback is ON for Hub. Please Stop Playback on this connection or deselect this connection in "
         "Data Multiplexer Settings and Retry."},
        {"the multiplexer's destination simulates", RoutingDirection::Multiplex, {{"Hub", on, off}},
         "Error: GPS Simulation is ON for Hub. Please Stop GPS Simulation on this connection or deselect this "
         "connection in Data Multiplexer Settings and Retry."},
        {"the multiplexer's sources simulate and play", RoutingDirection::Multiplex,
         {{"Gps", on, off}, {"Chart", off, on}, {"Hub", off, off}}, ""},
        {"forwarding's destination is not the multiplexer's", RoutingDirection::Multiplex,
         {{"Plot", on, on}, {"Hub", off, off}}, ""},
    };
    for (const Case& c : cases) {
        const DataMuxSettings& settings = c.direction == RoutingDirection::Forward ? forward : mux;
        EXPECT_EQ(BusyDestinationRefusalText(c.direction, settings, c.connections), c.refusal) << c.what;
    }
}

TEST(DataRouting, TheComAssemblerForwardsSentencesOfAtMost101Characters)
{
    const std::string sentence101 = RmcOfLength(101);
    const std::string sentence102 = RmcOfLength(102);
    ASSERT_EQ(sentence101.size(), 101u);
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> out;
    } cases[] = {
        {"whole sentences", "$GPRMC,1*00\r\n$GPGGA,2*00\r\n", {"$GPRMC,1*00\r\n", "$GPGGA,2*00\r\n"}},
        {"101 characters", sentence101, {sentence101}},
        {"102 characters are dropped", sentence102 + "$GPRMC,2*00\r\n", {"$GPRMC,2*00\r\n"}},
        {"bytes outside a sentence come alone", "ab$GPRMC*00\n", {"a", "b", "$GPRMC*00\n"}},
        {"zero bytes make no text", std::string("\0$GP\0RMC\n", 9), {"$GPRMC\n"}},
        // A second "$" restarts the text but not the count: 60 + 1 + 40
        // characters overflow although the text from the last "$" is short;
        // the bytes after the overflow are outside a sentence.
        {"a second $ keeps counting",
         "$" + std::string(59, 'a') + "$GPRMC," + std::string(38, '9') + "\r\n" + "$GPRMC,3*00\n",
         {"9", "9", "9", "\r", "\n", "$GPRMC,3*00\n"}},
        {"a second $ restarts the text", "$GPGGA,$GPRMC,1*00\n", {"$GPRMC,1*00\n"}},
    };
    for (const Case& c : cases) {
        CSerialSentenceAssembler assembler;
        std::vector<std::string> out;
        for (char byte : c.bytes)
            if (auto text = assembler.Feed(byte))
                out.push_back(*text);
        EXPECT_EQ(out, c.out) << c.what;
    }
}

TEST(DataRouting, TheComAssemblerCountStopsAboveItsLimitSoNoNumberOfDollarsWrapsIt)
{
    // Each "$" counts and none resets the count: unbounded, 2^31 of them
    // would wrap it below the limit and let any length through.
    CSerialSentenceAssembler assembler;
    for (int i = 0; i < 100000; ++i)
        ASSERT_FALSE(assembler.Feed('$').has_value());
    EXPECT_EQ(assembler.Count(), 101) << "the count stops one above its limit of 100";

    // Above the limit the next byte ends the sentence unforwarded; the
    // sentence after it comes out whole.
    const std::string rmc = "$GPRMC,1*00\r\n";
    std::vector<std::string> out;
    for (char byte : "x" + rmc)
        if (auto text = assembler.Feed(byte))
            out.push_back(*text);
    EXPECT_EQ(out, std::vector<std::string>{rmc});
}

TEST(DataRouting, SocketTextIsSplitIntoLinesAndOverlongLinesAreDroppedAndCounted)
{
    constexpr std::size_t kLongestLine = 4096;
    const std::string longest(kLongestLine, 'x');
    struct Case {
        const char* what;
        std::vector<std::string> blocks;
        std::vector<std::string> lines;
        std::uint64_t dropped;
    } cases[] = {
        {"lines of one block", {"$GPRMC,1\r\n$GPGGA,2\r\n$GP"}, {"$GPRMC,1\r\n", "$GPGGA,2\r\n"}, 0},
        {"a line over three blocks", {"$GPR", "MC,1", "\r\n$GPGGA,2\n"}, {"$GPRMC,1\r\n", "$GPGGA,2\n"}, 0},
        {"4 KiB and its line end pass", {longest.substr(0, 100), longest.substr(100) + "\n"}, {longest + "\n"}, 0},
        {"over 4 KiB in one block", {longest + "y\n$GPRMC,1\n"}, {"$GPRMC,1\n"}, 1},
        {"over 4 KiB over blocks, its rest too",
         {longest, "yyyy", "zzzz", "zz\n$GPRMC,1\n"},
         {"$GPRMC,1\n"},
         1},
    };
    for (const Case& c : cases) {
        CLineSplitter splitter;
        std::vector<std::string> lines;
        for (const std::string& block : c.blocks)
            splitter.Feed(block, lines);
        EXPECT_EQ(lines, c.lines) << c.what;
        EXPECT_EQ(splitter.DroppedLines(), c.dropped) << c.what;
        EXPECT_LE(splitter.PendingBytes(), kLongestLine) << c.what;
    }
}

// What a COM port reads is gathered for a datagram destination into texts
// that end at line ends; here with datagrams of 16 bytes. What has no line
// end waits, due a wait after its last bytes came.
TEST(DataRouting, AComPortsReadsAreGatheredIntoTextsThatEndAtLineEnds)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point t0 = Clock::time_point{} + 1h;
    constexpr std::size_t kDatagram = 16;
    constexpr auto kWait = 100ms;
    constexpr auto kLongestWait = 400ms;
    struct Case {
        const char* what;
        std::vector<std::string> reads; // one a millisecond
        std::vector<std::string> texts;
        std::string waiting;
    } cases[] = {
        {"a line over three reads", {"$GP", "RMC,1", "\r\n$GG"}, {"$GPRMC,1\r\n"}, "$GG"},
        {"the lines of one read together", {"a\nb\r\nc"}, {"a\nb\r\n"}, "c"},
        {"no line end", {"$GPRMC", ",1,2"}, {}, "$GPRMC,1,2"},
        {"lines of more than a datagram: cut at the last line end within one",
         {"$GPA,1\n$GPB,2\n$GPC,3\n"},
         {"$GPA,1\n$GPB,2\n", "$GPC,3\n"},
         ""},
        {"a line longer than a datagram: in pieces of a datagram",
         {"0123456789ABCDEF", "GHIJ", "KLMNOPQRSTUVWXYZ\n+"},
         {"0123456789ABCDEF", "GHIJKLMNOPQRSTUV", "WXYZ\n"},
         "+"},
        {"a line of exactly a datagram", {"0123456789ABCDE\n"}, {"0123456789ABCDE\n"}, ""},
    };
    for (const Case& c : cases) {
        CLineGatherer gatherer(kDatagram, kWait, kLongestWait);
        std::vector<std::string> texts;
        Clock::time_point at = t0;
        for (const std::string& read : c.reads) {
            at += 1ms;
            gatherer.Feed(read, at, texts);
        }
        EXPECT_EQ(texts, c.texts) << c.what;
        EXPECT_EQ(gatherer.HasPending(), !c.waiting.empty()) << c.what;
        if (gatherer.HasPending()) {
            EXPECT_EQ(gatherer.Deadline(), at + kWait) << c.what << ": from the last bytes";
        }
        EXPECT_EQ(gatherer.Take(), c.waiting) << c.what;
        EXPECT_FALSE(gatherer.HasPending()) << c.what;
    }
}

// Bytes wait for their line end at most 0.4 s from the read that brought
// them, however closely more follow: a source that writes no line ends has
// its bytes sent in datagrams of what came in 0.4 s, at any speed, and a
// line that takes less than that to come stays whole. Reads come at the
// pace of a serial line (bytes of ten bits); between them the owner takes
// what waits at its deadline, as the router's gather thread does.
TEST(DataRouting, TheGathererHoldsNoByteLongerThanItsLongestWait)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point t0 = Clock::time_point{} + 1h;
    constexpr std::size_t kLargestDatagram = 65507; // of UDP over IPv4
    constexpr auto kWait = 100ms;
    constexpr auto kLongestWait = 400ms;
    struct Read {
        std::string text;
        Clock::duration at;
    };
    // The text read perRead bytes at a time as the line carries them at
    // baud, each read when its last byte has come, after `from`.
    const auto atLineSpeed = [](const std::string& text, unsigned baud, std::size_t perRead,
                                Clock::duration from = {}) {
        const Clock::duration byteTime = std::chrono::nanoseconds(10'000'000'000LL / baud);
        std::vector<Read> reads;
        for (std::size_t i = 0; i < text.size(); i += perRead) {
            const std::string piece = text.substr(i, perRead);
            from += byteTime * static_cast<Clock::rep>(piece.size());
            reads.push_back({piece, from});
        }
        return reads;
    };
    std::string binary;
    for (int i = 0; i < 12000; ++i)
        binary += static_cast<char>(0x80 + i % 100); // no line feed among them
    // The longest sentence NMEA allows: 171 ms at 4800 baud, 342 ms at 2400.
    const std::string line = RmcOfLength(82);
    const std::string lines = line + line + line;
    std::vector<Read> mix = atLineSpeed(lines, 4800, 1);
    for (const Read& r : atLineSpeed(binary.substr(0, 240), 4800, 1, mix.back().at))
        mix.push_back(r);
    for (const Read& r : atLineSpeed(lines, 4800, 1, mix.back().at + 200ms))
        mix.push_back(r);
    const struct Case {
        const char* what;
        std::vector<Read> reads;
        // Each text but the last holds this many bytes (0: not looked at).
        std::size_t fullText;
        // Exactly these texts (none: not looked at).
        std::vector<std::string> texts;
    } cases[] = {
        // What comes in 0.4 s after the first byte: at 4800 baud 192 more.
        {"no line ends at 4800 baud, a byte a read", atLineSpeed(binary.substr(0, 960), 4800, 1), 193, {}},
        {"no line ends at 9600 baud, two bytes a read", atLineSpeed(binary.substr(0, 1920), 9600, 2), 386, {}},
        {"no line ends at 115,200 baud, 32 bytes a read", atLineSpeed(binary, 115200, 32), 4640, {}},
        {"reads further apart than the wait: each goes the wait after it",
         {{"ab", 0ms}, {"cd", 150ms}, {"ef", 300ms}},
         0,
         {"ab", "cd", "ef"}},
        {"lines at 4800 baud, a byte a read: whole", atLineSpeed(lines, 4800, 1), 0, {line, line, line}},
        // A read that ends a line holds the next line's first bytes.
        {"lines at 2400 baud, three bytes a read: whole", atLineSpeed(lines, 2400, 3), 0, {line, line, line}},
        // 49 bytes come in 0.4 s at 1200 baud.
        {"a line that takes longer than the longest wait goes in two",
         atLineSpeed(line, 1200, 1),
         0,
         {line.substr(0, 49), line.substr(49)}},
        {"lines, no line ends, a pause and lines again",
         mix,
         0,
         {line, line, line, binary.substr(0, 193), binary.substr(193, 47), line, line, line}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLineGatherer gatherer(kLargestDatagram, kWait, kLongestWait);
        struct Left {
            std::string text;
            Clock::time_point at;
        };
        std::vector<Left> left;
        const auto takeWhatIsDue = [&](Clock::time_point before) {
            if (gatherer.HasPending() && gatherer.Deadline() < before) {
                const Clock::time_point deadline = gatherer.Deadline();
                left.push_back({gatherer.Take(), deadline});
            }
        };
        std::string read;
        std::vector<Clock::time_point> came; // of each byte read
        for (const Read& r : c.reads) {
            takeWhatIsDue(t0 + r.at);
            std::vector<std::string> texts;
            gatherer.Feed(r.text, t0 + r.at, texts);
            for (std::string& text : texts)
                left.push_back({std::move(text), t0 + r.at});
            read += r.text;
            came.insert(came.end(), r.text.size(), t0 + r.at);
        }
        takeWhatIsDue(Clock::time_point::max());
        ASSERT_FALSE(gatherer.HasPending());

        std::string sent;
        Clock::duration longest{};
        for (const Left& l : left) {
            for (std::size_t i = sent.size(); i < sent.size() + l.text.size() && i < came.size(); ++i)
                longest = std::max(longest, l.at - came[i]);
            sent += l.text;
        }
        ASSERT_TRUE(sent == read) << "every byte, in order";
        EXPECT_LE(longest, kLongestWait)
            << "the longest wait of a byte, in microseconds: "
            << std::chrono::duration_cast<std::chrono::microseconds>(longest).count();
        for (std::size_t i = 0; c.fullText > 0 && i + 1 < left.size(); ++i)
            EXPECT_EQ(left[i].text.size(), c.fullText) << "text " << i;
        if (c.fullText > 0) {
            EXPECT_LE(left.back().text.size(), c.fullText);
        }
        if (!c.texts.empty()) {
            std::vector<std::string> texts;
            for (const Left& l : left)
                texts.push_back(l.text);
            EXPECT_EQ(texts, c.texts);
        }
    }
}

// Forwarding with real transports -----------------------------------------------------

TEST(DataRouting, ATcpSourceForwardsOnlyTheFilteredKindsToAUdpDestinationEvenWhenSplit)
{
    struct Case {
        bool anyData;
        bool rmcOnly;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anyData ? "any data" : "RMC only");
        RoutingBench bench;
        auto [source, feeder] = bench.TcpClientSource("Gps");
        ASSERT_TRUE(feeder.IsOpen());
        Peer reader = Peer::Udp();
        CConnection* destination = bench.UdpDestination("Chart", reader);
        destination->m_bWorkspaceOpen = true;
        bench.Forward(*source, {destination->GetCaption()}, c.anyData, {kRoutedRmc});

        // Every sentence arrives in two receive blocks: the second half is
        // written once the source has taken the first.
        std::string stream;
        std::vector<std::string> rmc;
        for (int n = 0; n < 20; ++n) {
            const std::string sentence = n % 2 == 0 ? RoutedRmc(n) : RoutedGga(n);
            if (n % 2 == 0)
                rmc.push_back(sentence);
            for (const std::string& half : {sentence.substr(0, 17 + n), sentence.substr(17 + n)}) {
                ASSERT_TRUE(feeder.Send(half));
                stream += half;
                ASSERT_TRUE(WaitUntil([&] { return bench.manager.PendingBytes() == stream.size(); }));
            }
        }
        const std::vector<std::string> datagrams = DatagramsUntilQuiet(reader);
        if (c.rmcOnly) {
            EXPECT_EQ(datagrams, rmc) << "every RMC, whole, one datagram each, and nothing else";
            EXPECT_EQ(bench.history.Entries(), rmc);
        } else {
            EXPECT_EQ(Joined(datagrams), stream) << "both kinds, block by block";
            EXPECT_EQ(datagrams.size(), 40u);
        }
        // What windows show goes to the GUI thread, one text per forward.
        bench.gui.Pump();
        ASSERT_EQ(bench.shown.size(), datagrams.size());
        EXPECT_EQ(bench.shown.front(), std::make_pair(destination->GetCaption(), datagrams.front()));
    }
}

// A line of the source that a change of the routing cuts in two: what came
// of it before the change is kept while the source is read as before, and
// forgotten once forwarding stopped, forwarded another source or took "Any
// data" in between. The routing is set back before the line's rest comes.
TEST(DataRouting, ALineCutByARoutingChangeIsKeptOnlyWhileItsSourceIsReadAsBefore)
{
    struct Routing {
        bool otherSource = false;
        bool running = true;
        bool anyData = false;
        bool secondDestination = false;
        bool ggaToo = false;
    };
    const struct Case {
        const char* what;
        Routing between;
        bool kept;
    } cases[] = {
        {"a destination is added", {.secondDestination = true}, true},
        {"another kind is selected", {.ggaToo = true}, true},
        {"forwarding stops", {.running = false}, false},
        {"another source is forwarded", {.otherSource = true}, false},
        {"any data is forwarded", {.anyData = true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoutingBench bench;
        auto [source, feeder] = bench.TcpClientSource("Gps");
        ASSERT_TRUE(feeder.IsOpen());
        Peer reader = Peer::Udp();
        CConnection* destination = bench.UdpDestination("Chart", reader);
        Peer otherReader = Peer::Udp();
        CConnection* other = bench.UdpDestination("Plot", otherReader);
        const auto route = [&](const Routing& r) {
            DataMuxSettings forward;
            ASSERT_TRUE(SetPrimaryName(forward, (r.otherSource ? other : source)->GetCaption()));
            ASSERT_TRUE(AddName(forward, destination->GetCaption()));
            if (r.secondDestination) {
                ASSERT_TRUE(AddName(forward, other->GetCaption()));
            }
            forward.m_bAnyData = r.anyData;
            forward.m_oFilter.m_bRmc = true;
            forward.m_oFilter.m_bGga = r.ggaToo;
            forward.m_bConfigured = true;
            CRoutingState running;
            running.Set(RoutingDirection::Forward, r.running);
            bench.manager.SetRoutingSettings(forward, DataMuxSettings(), running);
        };
        ASSERT_NO_FATAL_FAILURE(route(Routing()));

        const std::string cut = RoutedRmc(0);
        ASSERT_TRUE(feeder.Send(cut.substr(0, 17)));
        ASSERT_TRUE(WaitUntil([&] { return bench.manager.PendingBytes() == 17; }))
            << "waited 10 s for the source to take the line's first part";
        ASSERT_NO_FATAL_FAILURE(route(c.between));
        ASSERT_NO_FATAL_FAILURE(route(Routing()));
        ASSERT_TRUE(feeder.Send(cut.substr(17) + RoutedRmc(2)));

        std::vector<std::string> expected = {RoutedRmc(2)};
        if (c.kept)
            expected.insert(expected.begin(), cut);
        EXPECT_EQ(DatagramsUntilQuiet(reader), expected);
    }
}

TEST(DataRouting, AUdpDestinationGetsOneDatagramPerForwardedSentence)
{
    // Readers take one sentence per datagram, also from sentences that
    // reached the source together, in one receive block.
    for (const bool udpServer : {false, true}) {
        SCOPED_TRACE(udpServer ? "UDP server" : "UDP client");
        RoutingBench bench;
        auto [source, feeder] = bench.TcpClientSource("Gps");
        ASSERT_TRUE(feeder.IsOpen());
        Peer reader = Peer::Udp();
        CConnection* destination = nullptr;
        if (udpServer) {
            const std::uint16_t port = loopback::OnFreePort(
                [&](std::uint16_t p) {
                    if (destination)
                        bench.manager.Remove(destination);
                    destination = bench.manager.Add(MakeRecord("Chart", CONN_UDP_SERVER, loopback::PortText(p)));
                    return destination->StartServer(true);
                },
                SOCK_DGRAM);
            ASSERT_NE(port, 0);
            destination->m_bConnected = true;
            // The reader becomes the server's peer; the server answers it.
            ASSERT_TRUE(reader.SendTo(port, "hello"));
            ASSERT_EQ(reader.Receive(), "hello");
        } else {
            destination = bench.UdpDestination("Chart", reader);
        }
        bench.Forward(*source, {destination->GetCaption()}, false, {kRoutedRmc, kRoutedGga});

        std::vector<std::string> sentences;
        std::string block;
        for (int n = 0; n < 10; ++n) {
            sentences.push_back(n % 2 == 0 ? RoutedRmc(n) : RoutedGga(n));
            block += sentences.back() + (n == 4 ? "$GPTXT,not forwarded\r\n" : "");
        }
        ASSERT_TRUE(feeder.Send(block));
        EXPECT_EQ(DatagramsUntilQuiet(reader), sentences);
    }
}

TEST(DataRouting, AComSourceWrittenByteByByteForwardsTo101CharactersToAComDestination)
{
    struct Case {
        bool anyData;
    } cases[] = {{false}, {true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anyData ? "any data" : "RMC only");
        RoutingBench bench;
        PseudoTerminal sourceLine;
        PseudoTerminal destinationLine;
        CConnection* source = bench.ComPort("Gps", 5, sourceLine);
        CConnection* destination = bench.ComPort("Plotter", 6, destinationLine);
        bench.Forward(*source, {destination->GetCaption()}, c.anyData, {kRoutedRmc});

        const std::string fits = RmcOfLength(101);
        const std::string tooLong = RmcOfLength(102);
        const std::string last = RoutedRmc(1);
        const std::string stream = "noise" + fits + tooLong + last;
        for (char byte : stream)
            ASSERT_TRUE(sourceLine.Write(std::string(1, byte)));

        const std::string expected = c.anyData ? stream : fits + last;
        const std::string received = destinationLine.Read(expected.size());
        EXPECT_EQ(received, expected);
        EXPECT_FALSE(destinationLine.HasInput(200ms)) << "nothing more";
        // With any data each read of the port is a text of its own.
        if (c.anyData)
            EXPECT_EQ(Joined(bench.history.Entries()), stream);
        else
            EXPECT_EQ(bench.history.Entries(), (std::vector<std::string>{fits, last}));
    }
}

// With any data, what a COM port reads reaches a UDP destination gathered up
// to line ends, so that each datagram holds whole lines however the reads
// cut them: at 4800 baud a read holds a byte, at full speed 512 bytes cut
// anywhere. A line longer than a datagram goes in pieces of a datagram.
// What has no line end goes once nothing came for a tenth of a second after
// its last bytes, or 0.4 s after its first however closely more follow (on
// a clock the test steps), and at once when forwarding stops or the
// destinations change, to the destinations it was gathered for; a source
// deleted leaves it to its wait. Zero bytes are left out. The destination's
// window shows each datagram as one text.
TEST(DataRouting, AComSourceWithAnyDataGivesAUdpDestinationWholeLines)
{
    enum class Act { Write, WriteAtLineSpeed, Advance, StopForwarding, Reroute, DeleteSource };
    struct Step {
        Act act;
        std::string text;                    // written to the source's line
        std::chrono::milliseconds by{0};     // the clock steps on
        std::vector<std::string> datagrams;  // what the reader gets then
    };
    std::string tenLines;
    std::vector<std::string> ten;
    for (int n = 0; n < 10; ++n) {
        ten.push_back(n % 2 == 0 ? RoutedRmc(n) : RoutedGga(n));
        tenLines += ten.back();
    }
    // As many as the reader's socket holds (it reads once they are all
    // sent).
    std::string fullSpeed;
    for (int n = 0; n < 400; ++n)
        fullSpeed += n % 2 == 0 ? RoutedRmc(n) : RoutedGga(n);
    constexpr std::size_t kLargestDatagram = 65507; // of UDP over IPv4
    const std::string longLine = std::string(70000, 'x') + "\r\n";
    const struct Case {
        const char* what;
        unsigned baud;
        bool linesCutByReads; // the datagrams are not known, only that each ends at a line end
        std::vector<Step> steps;
    } cases[] = {
        {"sentences as the port reads them: one, three in one write, one with a zero byte",
         115200,
         false,
         {{Act::Write, RoutedRmc(0), 0ms, {RoutedRmc(0)}},
          {Act::Write, RoutedGga(1) + RoutedRmc(2) + RoutedGga(3), 0ms, {RoutedGga(1) + RoutedRmc(2) + RoutedGga(3)}},
          {Act::Write, std::string("$GPTXT,zero\0byte*00\r\n", 22), 0ms, {"$GPTXT,zerobyte*00\r\n"}}}},
        {"ten lines at 4800 baud, a byte a read", 4800, false, {{Act::WriteAtLineSpeed, tenLines, 0ms, ten}}},
        {"400 lines at full speed", 115200, true, {{Act::Write, fullSpeed, 0ms, {fullSpeed}}}},
        {"no line end: it goes a tenth of a second after its last bytes",
         115200,
         false,
         {{Act::Write, "$GPTXT,a", 0ms, {}},
          {Act::Advance, "", 60ms, {}},
          {Act::Write, "bc", 0ms, {}},
          {Act::Advance, "", 60ms, {}},
          {Act::Advance, "", 40ms, {"$GPTXT,abc"}},
          {Act::Write, "*00\r\n", 0ms, {"*00\r\n"}}}},
        {"bytes without a line end keep coming: they go 0.4 s after the first of them",
         115200,
         false,
         {{Act::Write, "a", 0ms, {}},
          {Act::Advance, "", 90ms, {}},
          {Act::Write, "b", 0ms, {}},
          {Act::Advance, "", 90ms, {}},
          {Act::Write, "c", 0ms, {}},
          {Act::Advance, "", 90ms, {}},
          {Act::Write, "d", 0ms, {}},
          {Act::Advance, "", 90ms, {}},
          {Act::Write, "e", 0ms, {}},
          {Act::Advance, "", 40ms, {"abcde"}},
          {Act::Write, "f", 0ms, {}},
          {Act::Advance, "", 100ms, {"f"}}}},
        {"a line longer than a datagram", 115200, false,
         {{Act::Write, longLine, 0ms, {longLine.substr(0, kLargestDatagram), longLine.substr(kLargestDatagram)}}}},
        {"forwarding stops while a line waits for its end",
         115200,
         false,
         {{Act::Write, "$GPRMC,1", 0ms, {}}, {Act::StopForwarding, "", 0ms, {"$GPRMC,1"}}}},
        {"the destinations change while a line waits for its end",
         115200,
         false,
         {{Act::Write, "$GPRMC,1", 0ms, {}},
          {Act::Reroute, "", 0ms, {"$GPRMC,1"}},
          {Act::Write, ",2*00\r\n", 0ms, {}}}},
        {"the source is deleted while a line waits for its end",
         115200,
         false,
         {{Act::Write, "$GPRMC,1", 0ms, {}},
          {Act::DeleteSource, "", 0ms, {}},
          {Act::Advance, "", 100ms, {"$GPRMC,1"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SteppedRouterClock clock; // outlives the router
        RoutingBench bench;
        bench.manager.Router().SetClock(clock);
        PseudoTerminal sourceLine;
        CConnection* source = bench.ComPort("Gps", 5, sourceLine, c.baud);
        Peer reader = Peer::Udp();
        CConnection* destination = bench.UdpDestination("Chart", reader);
        destination->m_bWorkspaceOpen = true;
        Peer otherReader = Peer::Udp();
        CConnection* other = bench.UdpDestination("Plot", otherReader);
        bench.Forward(*source, {destination->GetCaption()}, true);

        std::size_t written = 0;
        std::vector<std::string> received;
        for (const Step& step : c.steps) {
            switch (step.act) {
            case Act::Write:
                ASSERT_TRUE(sourceLine.Write(step.text));
                // The router has had every byte when the window's queue has.
                written += step.text.size();
                ASSERT_TRUE(WaitUntil([&] { return bench.manager.PendingBytes() == written; }))
                    << "waited 10 s for the port to read " << written << " bytes";
                break;
            case Act::WriteAtLineSpeed:
                ASSERT_NO_FATAL_FAILURE(WriteAtLineSpeed(sourceLine, step.text, clock, bench.manager, written));
                written += step.text.size();
                break;
            case Act::Advance:
                clock.Advance(step.by);
                if (step.datagrams.empty()) {
                    ASSERT_TRUE(WaitUntil([&] { return clock.WaitsOn(); }))
                        << "waited 10 s for the gather thread to look at the time";
                }
                break;
            case Act::StopForwarding:
                bench.manager.SetRoutingSettings(DataMuxSettings(), DataMuxSettings(), CRoutingState());
                break;
            case Act::Reroute:
                bench.Forward(*source, {other->GetCaption()}, true);
                break;
            case Act::DeleteSource:
                ASSERT_TRUE(bench.manager.Remove(source));
                break;
            }
            std::vector<std::string> got;
            if (c.linesCutByReads) {
                const std::string expected = Joined(step.datagrams);
                for (std::size_t bytes = 0; bytes < expected.size();) {
                    const std::string datagram = reader.Receive(5000);
                    if (datagram.empty())
                        break;
                    EXPECT_EQ(datagram.back(), '\n') << "a datagram cut in a line: " << datagram;
                    bytes += datagram.size();
                    got.push_back(datagram);
                }
                EXPECT_TRUE(Joined(got) == expected) << "all of it, in order";
            } else {
                for (std::size_t i = 0; i < step.datagrams.size(); ++i)
                    got.push_back(reader.Receive(5000));
                EXPECT_EQ(got, step.datagrams);
            }
            // Whatever came with it came by now: the port's reads and the
            // gather thread's sends reach the reader before the step ends.
            EXPECT_EQ(reader.Receive(0), "") << "more than expected";
            received.insert(received.end(), got.begin(), got.end());
        }
        EXPECT_EQ(reader.Receive(200), "") << "nothing more";
        bench.gui.Pump();
        std::vector<std::string> shown;
        for (const auto& [caption, text] : bench.shown)
            if (caption == destination->GetCaption())
                shown.push_back(text);
        EXPECT_TRUE(shown == received) << "one \"Forwarded data: ...\" a datagram";
    }
}

TEST(DataRouting, GpsdReadsTheForwardedPositionFromATcpServerDestination)
{
    REQUIRE_PEER(GpsdWatch::Installed(), "gpsd or ncat");
    RoutingBench bench;
    auto [source, feeder] = bench.TcpClientSource("Gps");
    ASSERT_TRUE(feeder.IsOpen());
    CConnection* server = nullptr;
    const std::uint16_t port = loopback::OnFreePort([&](std::uint16_t p) {
        if (server)
            bench.manager.Remove(server);
        server = bench.manager.Add(MakeRecord("Hub", CONN_TCP_SERVER, loopback::PortText(p)));
        return server->StartServer(true);
    });
    ASSERT_NE(port, 0);
    server->m_bConnected = true;
    bench.Forward(*source, {server->GetCaption()}, false, {kRoutedRmc, kRoutedGga});

    GpsdWatch gpsd;
    ASSERT_TRUE(gpsd.Start("tcp://127.0.0.1:" + loopback::PortText(port)));
    ASSERT_TRUE(gpsd.Watch());
    std::optional<std::pair<double, double>> position;
    for (int n = 0; n < 100 && !position; ++n) {
        ASSERT_TRUE(feeder.Send(RoutedRmc(n) + "$GPTXT,not forwarded\r\n" + RoutedGga(n)));
        position = gpsd.NextPosition(200);
    }
    ASSERT_TRUE(position.has_value()) << "gpsd reported no position";
    EXPECT_NEAR(position->first, 51.0 + 30.1234 / 60.0, 1e-6);
    EXPECT_NEAR(position->second, -(7.5678 / 60.0), 1e-6);
}

TEST(DataRouting, OnlyConnectedDestinationsThatExistGetTextsAndHistory)
{
    RoutingBench bench;
    auto [source, feeder] = bench.TcpClientSource("Gps");
    Peer first = Peer::Udp();
    Peer second = Peer::Udp();
    Peer idle = Peer::Udp();
    CConnection* one = bench.UdpDestination("One", first);
    CConnection* two = bench.UdpDestination("Two", second);
    CConnection* off = bench.UdpDestination("Off", idle, false);
    bench.Forward(*source, {one->GetCaption(), "Nobody@127.0.0.1:1", off->GetCaption(), two->GetCaption()}, true);

    // Texts given to the forwarding directly, as a receiving thread gives
    // them, one history entry per destination that got one: the 1002nd
    // entry empties the history first.
    for (int n = 0; n < 501; ++n)
        bench.manager.Router().ForwardSentence(RoutedRmc(n));
    EXPECT_EQ(first.Receive(), RoutedRmc(0));
    EXPECT_EQ(second.Receive(), RoutedRmc(0));
    EXPECT_EQ(bench.history.Entries(), std::vector<std::string>{RoutedRmc(500)});
    EXPECT_TRUE(idle.Receive(200).empty()) << "not connected";
    bench.manager.Router().ForwardSentence("last");
    EXPECT_EQ(bench.history.Entries(), (std::vector<std::string>{RoutedRmc(500), "last", "last"}));
    EXPECT_TRUE(bench.shown.empty()) << "no window open, nothing for the GUI thread";
    EXPECT_EQ(bench.gui.Posts(), 0u);

    // Socket state changes of the source pass as texts only with any data.
    for (bool anyData : {true, false}) {
        bench.Forward(*source, {one->GetCaption()}, anyData, {kRoutedRmc, kRoutedHdt, kRoutedGll, kRoutedGga, kRoutedVtg, kRoutedZda});
        while (!first.Receive(100).empty()) {
        }
        bench.manager.PostSocketEvent("x", SOCKET_EVENT_ABANDONED, source->GetCaption(), -1, 0);
        EXPECT_EQ(first.Receive(anyData ? 2000 : 200), anyData ? "Connection Abandonned.\n" : "");
    }
}

TEST(DataRouting, DeletingDestinationsWhileDataFlowsIsClean)
{
    RoutingBench bench;
    auto [source, feeder] = bench.TcpClientSource("Gps");
    Peer keptReader = Peer::Udp();
    std::vector<Peer> goneReaders;
    CConnection* kept = bench.UdpDestination("Kept", keptReader);
    std::vector<CConnection*> gone;
    for (int i = 0; i < 3; ++i) {
        goneReaders.push_back(Peer::Udp());
        gone.push_back(bench.UdpDestination("Gone" + std::to_string(i), goneReaders.back()));
    }
    PseudoTerminal comLine;
    gone.push_back(bench.ComPort("Port", 4, comLine));
    std::vector<std::string> captions{kept->GetCaption()};
    for (CConnection* c : gone)
        captions.push_back(c->GetCaption());
    bench.Forward(*source, captions, false, {kRoutedRmc});

    std::atomic<bool> feeding{true};
    std::thread feed([&] {
        for (int n = 0; feeding; ++n)
            if (!feeder.Send(RoutedRmc(n) + RoutedGga(n)))
                break;
    });
    ASSERT_FALSE(keptReader.Receive().empty());
    ASSERT_FALSE(comLine.Read(10).empty());
    for (CConnection* c : gone) {
        bench.gui.Pump();
        EXPECT_TRUE(bench.manager.Remove(c));
    }
    // The kept destination still gets whole sentences after the deletions.
    std::vector<std::string> after;
    for (int i = 0; i < 20; ++i)
        after.push_back(keptReader.Receive());
    feeding = false;
    feed.join();
    for (const std::string& datagram : after)
        EXPECT_EQ(datagram.rfind("$GPRMC,", 0), 0u) << datagram;
    EXPECT_EQ(bench.manager.Router().Current()->forwardDestinations.size(), 1u);
}

TEST(DataRouting, TheMultiplexerDestinationGetsTheLinesOfAllItsSources)
{
    RoutingBench bench;
    Peer hubReader = Peer::Udp();
    Peer aReader = Peer::Udp();
    Peer bReader = Peer::Udp();
    CConnection* hub = bench.UdpDestination("Hub", hubReader);
    CConnection* a = bench.UdpDestination("A", aReader);
    CConnection* b = bench.UdpDestination("B", bReader);
    DataMuxSettings mux;
    ASSERT_TRUE(SetPrimaryName(mux, hub->GetCaption()));
    ASSERT_TRUE(AddName(mux, a->GetCaption()));
    ASSERT_TRUE(AddName(mux, b->GetCaption()));
    mux.m_bConfigured = true;
    const std::vector<CConnection*> all = bench.manager.Connections();
    UpdateMultiplexFlags(mux, all);
    EXPECT_TRUE(a->m_bMuxSource && b->m_bMuxSource && hub->m_bMuxDestination);
    EXPECT_FALSE(hub->m_bMuxSource || a->m_bMuxDestination);

    // What each source sends also goes to the hub while multiplexing runs,
    // as the senders pass it on; not before.
    for (bool running : {false, true}) {
        CRoutingState routing;
        routing.Set(RoutingDirection::Multiplex, running);
        bench.manager.SetRoutingSettings(DataMuxSettings(), mux, routing);
        for (CConnection* sender : {a, b, hub}) {
            const std::string line = "$GPTXT," + sender->GetName() + "*00\r\n";
            ASSERT_EQ(SendTextToConnection(*sender, line, false, running), running && sender == hub
                                                                                 ? SEND_REFUSED_MUX
                                                                                 : SEND_WRITTEN);
            if (IsMultiplexed(*sender, running))
                bench.manager.Router().DeliverMultiplexed(line);
        }
    }
    EXPECT_EQ(DatagramsUntilQuiet(hubReader), (std::vector<std::string>{"$GPTXT,Hub*00\r\n", "$GPTXT,A*00\r\n",
                                                                         "$GPTXT,B*00\r\n"}));
    EXPECT_EQ(DatagramsUntilQuiet(aReader).size(), 2u);
}

TEST(DataRouting, SendToAllWritesEveryConnectedConnectionOnce)
{
    RoutingBench bench;
    Peer aReader = Peer::Udp();
    Peer bReader = Peer::Udp();
    Peer offReader = Peer::Udp();
    CConnection* a = bench.UdpDestination("A", aReader);
    CConnection* off = bench.UdpDestination("Off", offReader, false);
    CConnection* b = bench.UdpDestination("B", bReader);
    CConnection* web = bench.manager.Add(MakeRecord("Web", CONN_HTTP), {});
    web->m_bConnected = true;

    const std::vector<CConnection*> written = SendToAllConnections(bench.manager.Connections(), "$GPTXT,all*00\r\n");
    EXPECT_EQ(written, (std::vector<CConnection*>{a, b, web})) << "in list order; HTTP gets nothing but counts";
    EXPECT_EQ(aReader.Receive(), "$GPTXT,all*00\r\n");
    EXPECT_EQ(bReader.Receive(), "$GPTXT,all*00\r\n");
    EXPECT_TRUE(offReader.Receive(200).empty());
    (void)off;
}

// Datagram links that take nothing more (a slow network; here local
// datagram pairs whose readers do not read) share one short wait of 0.2 s:
// a send to all over 25 of them returns within 2 s, where a wait of its own
// for each would hold the GUI thread 5 s. Each full link drops the line and
// counts it; a link with room, last in the list, still gets it.
TEST(DataRouting, SendToAllOverFullDatagramLinksWaitsOnceInAll)
{
    RoutingBench bench;
    constexpr int kFullLinks = 25;
    std::vector<CUniqueFd> readers; // never read
    std::vector<CConnection*> full;
    for (int i = 0; i < kFullLinks; ++i) {
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, pair), 0);
        readers.emplace_back(pair[1]);
        const int room = 4096;
        ASSERT_EQ(setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room), 0);
        const std::string filler(512, 'f');
        while (send(pair[0], filler.data(), filler.size(), MSG_DONTWAIT) > 0) {
        }
        auto record = MakeRecord("Full" + std::to_string(i), CONN_UDP_CLIENT);
        ConnectionTransports transports = bench.manager.MakeTransports(*record);
        CConnection* link = bench.manager.Add(std::move(record), std::move(transports));
        ASSERT_TRUE(link->m_pSocket->TakeConnected(CUniqueFd(pair[0]), SOCK_DGRAM));
        link->m_bConnected = true;
        full.push_back(link);
    }
    Peer reader = Peer::Udp();
    bench.UdpDestination("Room", reader);

    const auto start = std::chrono::steady_clock::now();
    const std::vector<CConnection*> written = SendToAllConnections(bench.manager.Connections(), "$GPTXT,all*00\r\n");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, 2000ms) << "each full link waited on its own";
    EXPECT_EQ(written.size(), static_cast<std::size_t>(kFullLinks + 1));
    for (CConnection* link : full)
        EXPECT_EQ(link->m_pSocket->GetDroppedSends(), 1u) << link->GetCaption();
    EXPECT_EQ(reader.Receive(), "$GPTXT,all*00\r\n");
}

// While a routing runs, a connection is marked as its destination (and as
// the multiplexer's source) exactly while its caption is named: one that
// comes under a named caption (made or renamed) is marked at once, one
// renamed away is not marked any more, so that its own simulation, playback
// and typed text are refused or taken accordingly. A routing that stopped
// leaves the marks as its start made them.
TEST(DataRouting, WhileARoutingRunsAConnectionIsMarkedExactlyWhileItsCaptionIsNamed)
{
    // Forwarding from Gps to Chart, the multiplexer from Gps to Hub; Chart
    // and Hub come after the settings were given, or a connection is
    // renamed to Chart's caption. Then Chart, Hub and Gps may be renamed
    // away (after the routings stopped).
    const struct Case {
        const char* what;
        bool forwardRunning;
        bool muxRunning;
        bool renamed;
        bool chartIsDestination;
        bool hubIsDestination;
        bool renamedAway;
        bool stoppedBefore;
    } cases[] = {
        {"forwarding runs", true, false, false, true, false, false, false},
        {"the multiplexer runs", false, true, false, false, true, false, false},
        {"both run", true, true, false, true, true, false, false},
        {"neither runs: the marks are made at the start", false, false, false, false, false, false, false},
        {"renamed while forwarding runs", true, false, true, true, false, false, false},
        {"renamed away while forwarding runs", true, false, false, true, false, true, false},
        {"renamed away while the multiplexer runs", false, true, false, false, true, true, false},
        {"renamed away after both stopped", true, true, false, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDispatcher gui;
        CConnectionManager manager(gui);
        CConnection* gps = manager.Add(MakeRecord("Gps", CONN_UDP_CLIENT));
        DataMuxSettings forward;
        ASSERT_TRUE(SetPrimaryName(forward, gps->GetCaption()) && AddName(forward, "Chart@127.0.0.1:4000"));
        DataMuxSettings mux;
        ASSERT_TRUE(SetPrimaryName(mux, "Hub@127.0.0.1:4000") && AddName(mux, gps->GetCaption()));
        CRoutingState running;
        running.Set(RoutingDirection::Forward, c.forwardRunning);
        running.Set(RoutingDirection::Multiplex, c.muxRunning);
        manager.SetRoutingSettings(forward, mux, running);

        CConnection* chart = manager.Add(MakeRecord(c.renamed ? "Plot" : "Chart", CONN_UDP_CLIENT));
        if (c.renamed) {
            EXPECT_FALSE(chart->m_bForwardDestination) << "Plot is not named";
            chart->m_sCaption = "Chart@127.0.0.1:4000";
            manager.SetRoutingSettings(forward, mux, running);
        }
        CConnection* hub = manager.Add(MakeRecord("Hub", CONN_UDP_CLIENT));
        EXPECT_EQ(chart->m_bForwardDestination.load(), c.chartIsDestination);
        EXPECT_EQ(hub->m_bMuxDestination.load(), c.hubIsDestination);
        EXPECT_FALSE(chart->m_bMuxDestination || hub->m_bForwardDestination);
        EXPECT_FALSE(gps->m_bForwardDestination || gps->m_bMuxDestination) << "a source is no destination";
        EXPECT_EQ(gps->m_bMuxSource.load(), c.muxRunning) << "the multiplexer's source";
        if (!c.renamedAway)
            continue;

        if (c.stoppedBefore) {
            running.Set(RoutingDirection::Forward, false);
            running.Set(RoutingDirection::Multiplex, false);
            manager.SetRoutingSettings(forward, mux, running);
        }
        chart->m_sCaption = "Plot@127.0.0.1:4000";
        hub->m_sCaption = "Spoke@127.0.0.1:4000";
        gps->m_sCaption = "Rover@127.0.0.1:4000";
        const CRoutingState& now = running;
        manager.SetRoutingSettings(forward, mux, now);
        EXPECT_EQ(chart->m_bForwardDestination.load(), c.stoppedBefore && c.chartIsDestination);
        EXPECT_EQ(hub->m_bMuxDestination.load(), c.stoppedBefore && c.hubIsDestination);
        EXPECT_EQ(gps->m_bMuxSource.load(), c.stoppedBefore && c.muxRunning);
        // Its own lines are its again: typed text (and with the same test,
        // a simulation or a playback) goes out.
        chart->m_bConnected = true;
        hub->m_bConnected = true;
        EXPECT_EQ(SendTextToConnection(*chart, "$GPTXT,own*00\r\n", now.ForwardRunning(), now.MuxRunning()),
                  SEND_WRITTEN);
        EXPECT_EQ(SendTextToConnection(*hub, "$GPTXT,own*00\r\n", now.ForwardRunning(), now.MuxRunning()),
                  SEND_WRITTEN);
        EXPECT_FALSE(IsMultiplexed(*gps, now.MuxRunning())) << "Rover is no source";
    }
}

TEST(DataRouting, TheForwardFlagsFollowTheDestinationNamesExactly)
{
    TestDispatcher gui;
    CConnectionManager manager(gui);
    CConnection* a = manager.Add(MakeRecord("A", CONN_UDP_CLIENT));
    CConnection* b = manager.Add(MakeRecord("B", CONN_UDP_CLIENT));
    CConnection* c = manager.Add(MakeRecord("c", CONN_UDP_CLIENT));
    DataMuxSettings forward;
    ASSERT_TRUE(AddName(forward, a->GetCaption()));
    ASSERT_TRUE(AddName(forward, "C@127.0.0.1:4000")); // case differs
    b->m_bForwardDestination = true;
    UpdateForwardFlags(forward, manager.Connections());
    EXPECT_TRUE(a->m_bForwardDestination);
    EXPECT_FALSE(b->m_bForwardDestination);
    EXPECT_FALSE(c->m_bForwardDestination);
}
