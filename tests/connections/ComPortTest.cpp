// The COM port over real pseudo-terminals: openpty in the test, or a socat
// pair, mapped to COM5 by a link in the working directory; gpsd reads the
// far end as a real NMEA client.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "ComPort.h"
#include "ConnectionValues.h"
#include "LineSpeed.h"
#include "NmeaText.h"
#include "PseudoTerminal.h"
#include "RealPeers.h"
#include "TextFormat.h"
#include "ThreadCount.h"
#include "WaitUntil.h"
#include "WorkerThread.h"
#include "WorkingDirectory.h"
#include "serial/SerialDevice.h"
#include "support/GpsdWatch.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Records what a port reports, from whatever thread it reports.
class SerialRecorder : public ITransportOwner {
public:
    std::function<void(char)> onByte; // runs on the monitor thread

    void OnSerialByte(char byte, const std::string& portName) override
    {
        {
            std::lock_guard<std::mutex> lock(m_oLock);
            m_sBytes += byte;
            m_aNames.push_back(portName);
            m_oCallers.push_back(std::this_thread::get_id());
        }
        m_oChanged.notify_all();
        if (onByte)
            onByte(byte);
    }
    void OnSocketData(const std::string&, bool, const std::string&) override {}
    void PostSocketEvent(const std::string&, int, const std::string&, int, std::uint64_t) override {}
    void PostStatusText(const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        m_aStatus.push_back(text);
    }
    void PostErrorText(const std::string& text, const std::string& caption) override
    {
        {
            std::lock_guard<std::mutex> lock(m_oLock);
            m_aErrors.emplace_back(text, caption);
        }
        m_oChanged.notify_all();
    }

    bool WaitForBytes(std::size_t count, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> lock(m_oLock);
        return m_oChanged.wait_for(lock, timeout, [&] { return m_sBytes.size() >= count; });
    }
    bool WaitForError(std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> lock(m_oLock);
        return m_oChanged.wait_for(lock, timeout, [&] { return !m_aErrors.empty(); });
    }
    std::string Bytes()
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        return m_sBytes;
    }
    std::vector<std::string> Names()
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        return m_aNames;
    }
    std::vector<std::thread::id> Callers()
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        return m_oCallers;
    }
    std::vector<std::pair<std::string, std::string>> Errors()
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        return m_aErrors;
    }

private:
    std::mutex m_oLock;
    std::condition_variable m_oChanged;
    std::string m_sBytes;
    std::vector<std::string> m_aNames;
    std::vector<std::thread::id> m_oCallers;
    std::vector<std::string> m_aStatus;
    std::vector<std::pair<std::string, std::string>> m_aErrors;
};

// Monitor threads of this process.
std::size_t MonitorThreads()
{
    return static_cast<std::size_t>(CountThreadsNamed(CWorkerThread::SystemName(CComPort::kMonitorThreadName)));
}

// COM5 is a pseudo-terminal whose other end (the peer) the test holds; the
// terminal keeps its settings until the port applies its own.
class ComPortOnPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oPty.IsOpen());
        m_oPty.CloseNear();
        ASSERT_TRUE(m_oPty.LinkAs("COM5"));
        m_oPort.SetOwner(&m_oOwner);
        m_oPort.SetName("Gps@COM5");
    }
    void TearDown() override { m_oPort.ClosePort(); }

    ComPortResult OpenCom5() { return m_oPort.OpenPort(5, 4800, 'N', 8, 1, EV_CTS | EV_RXCHAR, 2240); }

    void PeerWrite(const std::string& text) { ASSERT_TRUE(m_oPty.Write(text)); }
    // Reads `count` bytes from the peer, or what came before the time was up.
    std::string PeerRead(std::size_t count, std::chrono::milliseconds timeout = 10s)
    {
        return m_oPty.Read(count, timeout);
    }

    WorkingDirectory m_oDir;
    PseudoTerminal m_oPty{PseudoTerminal::Mode::AsCreated};
    SerialRecorder m_oOwner;
    CComPort m_oPort;
};

std::string AllByteValues()
{
    std::string text;
    for (int i = 0; i < 256; ++i)
        text += static_cast<char>(i);
    return text;
}

} // namespace

TEST(SerialDevicePath, MapsComNumbersByTheFixedRule)
{
    WorkingDirectory dir;
    std::filesystem::create_symlink("/dev/null", "COM3");
    std::filesystem::create_symlink("/nonexistent/tty", "COM4"); // dangling, still the entry

    const struct {
        int port;
        const char* path;
    } cases[] = {
        {3, "COM3"}, {4, "COM4"}, {1, "/dev/ttyS0"}, {12, "/dev/ttyS11"}, {0, ""}, {-2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SerialDevicePath(c.port), c.path) << "COM" << c.port;
}

TEST_F(ComPortOnPty, QueuedTextArrivesByteExactAtThePeer)
{
    ASSERT_EQ(OpenCom5(), COMPORT_OK);
    ASSERT_TRUE(m_oPort.StartMonitoring());

    const std::string sentence = WithChecksum("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230324,003.1,W");
    const std::string binary = AllByteValues();
    // Longer than the whole queue of 64 KiB and far longer than a terminal
    // buffers:
    // still written whole, in order.
    std::string big;
    while (big.size() < 64 * 1024 + 40000)
        big += sentence;

    ASSERT_TRUE(m_oPort.QueueWrite(sentence));
    EXPECT_EQ(PeerRead(sentence.size()), sentence);
    ASSERT_TRUE(m_oPort.QueueWrite(binary));
    EXPECT_EQ(PeerRead(binary.size()), binary);
    ASSERT_TRUE(m_oPort.QueueWrite(big));
    const std::string got = PeerRead(big.size());
    EXPECT_EQ(got.size(), big.size());
    EXPECT_TRUE(got == big);
    EXPECT_FALSE(m_oPty.HasInput(50ms)) << "nothing more than was queued";
}

TEST_F(ComPortOnPty, PeerBytesReachTheOwnerOnePerCallInOrder)
{
    ASSERT_EQ(OpenCom5(), COMPORT_OK);
    ASSERT_TRUE(m_oPort.StartMonitoring());

    const std::string text = AllByteValues() + WithChecksum("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    PeerWrite(text);
    ASSERT_TRUE(m_oOwner.WaitForBytes(text.size()));
    EXPECT_EQ(m_oOwner.Bytes(), text);

    const auto names = m_oOwner.Names();
    ASSERT_EQ(names.size(), text.size()) << "one call per byte";
    EXPECT_TRUE(std::all_of(names.begin(), names.end(), [](const std::string& n) { return n == "Gps@COM5"; }));
    const auto callers = m_oOwner.Callers();
    EXPECT_TRUE(std::all_of(callers.begin(), callers.end(), [&](std::thread::id id) { return id == callers[0]; }));
    EXPECT_NE(callers[0], std::this_thread::get_id()) << "bytes come on the monitor thread";
}

TEST_F(ComPortOnPty, OwnerMayWriteFromItsByteEntryAndNoInputIsLost)
{
    // Each received byte is echoed from inside the byte entry, so writes
    // run while input keeps coming: nothing received may be discarded, and
    // the echo must come back whole and in order.
    m_oOwner.onByte = [this](char byte) { m_oPort.QueueWrite(std::string(1, byte)); };
    ASSERT_EQ(OpenCom5(), COMPORT_OK);
    ASSERT_TRUE(m_oPort.StartMonitoring());

    std::string input;
    for (int i = 0; i < 20000; ++i)
        input += static_cast<char>('A' + i % 26);
    std::thread writer([&] { PeerWrite(input); });
    const std::string echo = PeerRead(input.size(), 30s);
    writer.join();

    ASSERT_TRUE(m_oOwner.WaitForBytes(input.size()));
    EXPECT_TRUE(m_oOwner.Bytes() == input);
    EXPECT_EQ(echo.size(), input.size());
    EXPECT_TRUE(echo == input);
    EXPECT_EQ(m_oPort.GetDroppedWrites(), 0u);
}

TEST_F(ComPortOnPty, QueuedTextsWaitInOrderAndAFullQueueDropsTheNewest)
{
    ASSERT_EQ(OpenCom5(), COMPORT_OK);
    // Not monitoring yet: everything waits in the queue.
    ASSERT_TRUE(m_oPort.QueueWrite("first,"));
    ASSERT_TRUE(m_oPort.QueueWrite("second,"));
    constexpr std::size_t kQueueBytes = 64 * 1024; // what the queue holds
    const std::string filler(kQueueBytes - 13, 'x');
    ASSERT_TRUE(m_oPort.QueueWrite(filler)) << "exactly fills the queue";
    EXPECT_FALSE(m_oPort.QueueWrite(std::string(4096, 'y'))) << "the queue is full";
    EXPECT_FALSE(m_oPort.QueueWrite("z"));
    EXPECT_EQ(m_oPort.GetDroppedWrites(), 2u);

    ASSERT_TRUE(m_oPort.StartMonitoring());
    const std::string got = PeerRead(kQueueBytes);
    ASSERT_EQ(got.size(), kQueueBytes);
    EXPECT_EQ(got.substr(0, 13), "first,second,");
    EXPECT_EQ(got.find_first_not_of('x', 13), std::string::npos);
    EXPECT_FALSE(m_oPty.HasInput(50ms)) << "the dropped texts are not written";

    // Once the queue has drained, texts are taken again.
    EXPECT_TRUE(m_oPort.QueueWrite("again"));
    EXPECT_EQ(PeerRead(5), "again");
}

// Texts that never go out are counted in lines, as the reader at the other
// end counts them, with the reason: a sentence cut into several texts is one
// line however many of its pieces are lost, and a line that a refusal
// counted is not counted again when the rest of it is dropped. Nothing is
// monitored before the end of a row, so nothing queued is written.
TEST(ComPortDrops, TextsThatNeverGoOutAreCountedInLinesWithTheirReason)
{
    WorkingDirectory dir;
    // Whole numbered sentences, as many as fit in `size` bytes.
    const auto wholeLines = [](std::size_t size) {
        const std::string lines = NumberedLines(size);
        return lines.substr(0, lines.rfind('\n') + 1);
    };
    const auto feeds = [](const std::string& text) {
        return static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
    };
    // Filler that leaves the 64 KiB queue a little room, and a text of 2000
    // bytes that does not fit behind it.
    const std::string filler = wholeLines(64000);
    const std::string noRoom = "$GPTXT," + std::string(1993, '9');
    const auto losses = [](std::uint64_t full, std::uint64_t closed, std::uint64_t left) {
        LineLosses lines;
        lines[LineLoss::QueueFull] = full;
        lines[LineLoss::ConnectionClosed] = closed;
        lines[LineLoss::PeerLeft] = left;
        return lines;
    };
    using End = std::function<void(CComPort&, PseudoTerminal&, SerialRecorder&)>;
    const End closePort = [](CComPort& port, PseudoTerminal&, SerialRecorder&) { port.ClosePort(); };
    const End openAgain = [](CComPort& port, PseudoTerminal&, SerialRecorder&) {
        EXPECT_EQ(port.OpenPort(5, 4800, 'N', 8, 1, 9, 2240), COMPORT_OK);
    };

    // The line fails as `fail` makes it fail: the monitor, started then,
    // reports it (`error`, when given, is the whole message) and ends; what
    // waited is lost with the line, and so is a text that goes on with its
    // line, offered after that.
    using Failure = std::function<void(CComPort&, PseudoTerminal&)>;
    const auto lineFails = [](Failure fail, std::string error = {}) -> End {
        return [fail, error](CComPort& port, PseudoTerminal& line, SerialRecorder& owner) {
            fail(port, line);
            ASSERT_TRUE(port.StartMonitoring());
            ASSERT_TRUE(owner.WaitForError()) << "waited 10 s for the monitor to see the line fail";
            ASSERT_TRUE(WaitUntil([&] { return !port.IsMonitoring(); })) << "waited 10 s for the monitor to end";
            if (!error.empty()) {
                EXPECT_EQ(owner.Errors().front().first, error);
            }
            EXPECT_FALSE(port.QueueWrite("*00\r\n$GPTXT,4*00\r\n"));
            port.ClosePort();
        };
    };
    const Failure hangUp = [](CComPort&, PseudoTerminal& line) { line.CloseFar(); };
    // The wait fails once, as poll() does when the system is short of
    // memory; it works again after that.
    const Failure waitFails = [](CComPort& port, PseudoTerminal&) {
        port.SetWaitCall([failed = false](pollfd* waits, nfds_t count, int timeoutMs) mutable {
            if (std::exchange(failed, true))
                return poll(waits, count, timeoutMs);
            errno = ENOMEM;
            return -1;
        });
    };
    // The wait finds the port's descriptor no longer valid, as poll() does
    // once it was closed: the terminal among the waits is reported so every
    // time, and the wake-ups as they are.
    const Failure portInvalid = [](CComPort& port, PseudoTerminal&) {
        port.SetWaitCall([](pollfd* waits, nfds_t count, int) {
            if (poll(waits, count, 0) < 0)
                return -1;
            int ready = 0;
            for (nfds_t i = 0; i < count; ++i) {
                if (isatty(waits[i].fd))
                    waits[i].revents = POLLNVAL;
                ready += waits[i].revents != 0 ? 1 : 0;
            }
            return ready;
        });
    };
    const std::string waitError = "SerialPort Connection Error: -1006. Please restart Quarn GPS Simulator and retry.";

    struct Text {
        std::string text;
        bool taken;
    };
    const struct {
        const char* what;
        std::vector<Text> texts;
        End end;
        LineLosses lost;
        std::size_t texts_lost;
    } cases[] = {
        {"whole sentences, the port closed",
         {{"$GPTXT,1*00\r\n$GPTXT,2*00\r\n", true}, {"$GPTXT,3*00\r\n", true}},
         closePort,
         losses(0, 3, 0),
         2},
        {"a sentence cut into three texts, the port opened again",
         {{"$GPTXT,", true}, {"1*0", true}, {"0\r\n", true}},
         openAgain,
         losses(0, 1, 0),
         3},
        {"a text refused that goes on with the line the queue's last text began",
         {{filler + "$GPTXT,cut", true}, {"ting*00\r\n" + noRoom + "\r\n", false}},
         closePort,
         losses(2, feeds(filler), 0),
         2},
        {"a text taken that goes on with the line a refused text began",
         {{filler, true}, {noRoom, false}, {"*00\r\n", true}},
         closePort,
         losses(1, feeds(filler), 0),
         3},
        {"texts waiting when the reader hangs up, and one going on with their line after that, dropped at once",
         {{"$GPTXT,1*00\r\n$GPTXT,2*00\r\n$GPTXT,3", true}},
         lineFails(hangUp),
         losses(0, 0, 4),
         2},
        {"texts waiting when the port's wait fails, and one going on with their line after that, dropped at once",
         {{"$GPTXT,1*00\r\n$GPTXT,2*00\r\n$GPTXT,3", true}},
         lineFails(waitFails, waitError),
         losses(0, 0, 4),
         2},
        {"texts waiting when the port's descriptor is no longer valid, and one going on with their line after "
         "that, dropped at once",
         {{"$GPTXT,1*00\r\n$GPTXT,2*00\r\n$GPTXT,3", true}},
         lineFails(portInvalid, waitError),
         losses(0, 0, 4),
         2},
        // Texts for a line that failed are never queued: however much is
        // offered after the hang-up, none finds the queue full, and each
        // text's line is lost because the line failed.
        {"texts offered after the reader hung up, more than the queue holds",
         {},
         [](CComPort& port, PseudoTerminal& line, SerialRecorder& owner) {
             line.CloseFar();
             ASSERT_TRUE(port.StartMonitoring());
             ASSERT_TRUE(owner.WaitForError()) << "waited 10 s for the monitor to see the line hung up";
             ASSERT_TRUE(WaitUntil([&] { return !port.IsMonitoring(); })) << "waited 10 s for the monitor to end";
             int queued = 0;
             for (int i = 0; i < 100; ++i)
                 queued += port.QueueWrite("$GPTXT," + std::string(1000, '9') + "*00\r\n") ? 1 : 0;
             EXPECT_EQ(queued, 0) << "queued for a line that failed";
             // Halted and run again, the line is tried again: it fails at
             // once, and what is offered is still lost for that.
             ASSERT_TRUE(port.SuspendMonitoring());
             ASSERT_TRUE(port.StartMonitoring());
             ASSERT_TRUE(WaitUntil([&] { return !port.IsMonitoring(); })) << "waited 10 s for the monitor to end";
             EXPECT_FALSE(port.QueueWrite("$GPTXT,101*00\r\n"));
             port.ClosePort();
         },
         losses(0, 0, 101),
         101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PseudoTerminal line;
        line.CloseNear();
        std::filesystem::remove("COM5");
        ASSERT_TRUE(line.LinkAs("COM5"));
        SerialRecorder owner;
        CComPort port;
        port.SetOwner(&owner);
        ASSERT_EQ(port.OpenPort(5, 4800, 'N', 8, 1, 9, 2240), COMPORT_OK);
        for (const Text& text : c.texts)
            EXPECT_EQ(port.QueueWrite(text.text), text.taken) << text.text.substr(0, 20);
        c.end(port, line, owner);
        EXPECT_EQ(port.GetDroppedLines(), c.lost) << ::testing::PrintToString(port.GetDroppedLines().lines);
        EXPECT_EQ(port.GetDroppedWrites(), c.texts_lost);
    }
}

TEST_F(ComPortOnPty, AppliesTheLineSettings)
{
    // A pseudo-terminal keeps speed, stop bits and the raw mode; it always
    // reports 8 data bits without parity, so those are checked where the
    // settings are built.
    const struct {
        unsigned baud;
        char parity;
        unsigned dataBits;
        double stopBits;
        bool twoStopBits;
    } cases[] = {
        {4800, 'N', 8, 1, false},
        {9600, 'O', 7, 2, true},
        {115200, 'E', 6, 1, false},
        {38400, 'M', 5, 1, false},
        {110, 'S', 8, 2, true},
        // 1.5 stop bits are sent as two at every size.
        {1200, 'N', 5, 1.5, true},
        {4800, 'N', 8, 1.5, true},
        // Rates without a standard code.
        {14400, 'N', 8, 1, false},
        {256000, 'E', 7, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringFormat("%u %c %u %g", c.baud, c.parity, c.dataBits, c.stopBits));
        ASSERT_EQ(m_oPort.OpenPort(5, c.baud, c.parity, c.dataBits, c.stopBits, 9, 2240), COMPORT_OK);
        // A master reports its terminal's settings.
        EXPECT_EQ(ReadLineSpeed(m_oPty.Far()).value_or(LineSpeed{}).output, c.baud);
        termios io{};
        ASSERT_EQ(tcgetattr(m_oPty.Far(), &io), 0);
        EXPECT_EQ((io.c_cflag & CSTOPB) != 0, c.twoStopBits);
        EXPECT_EQ(io.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw";
        EXPECT_EQ(io.c_oflag & OPOST, 0u) << "raw";
        EXPECT_EQ(io.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(io.c_iflag & (IXON | IXOFF), 0u);
    }
}

// Each failure says why: a device that would not open names the device
// tried and the system's reason (before, -1000 came without either), and
// settings no line has name the setting.
TEST_F(ComPortOnPty, OpenFailuresGiveTheirCodesAndReasonsAndLeaveNothingOpen)
{
    std::filesystem::create_symlink("/nonexistent/tty", "COM7");
    { std::ofstream("COM8") << "not a terminal"; }

    const struct {
        const char* what;
        int port;
        unsigned baud;
        char parity;
        unsigned dataBits;
        double stopBits;
        ComPortResult result;
        const char* why; // for the codes of a device; settings are named by SerialLineFaultText
    } cases[] = {
        {"no such device", 200, 4800, 'N', 8, 1, COMPORT_ERR_OPEN,
         "The device /dev/ttyS199 could not be opened: No such file or directory."},
        {"dangling link", 7, 4800, 'N', 8, 1, COMPORT_ERR_OPEN,
         "The device COM7 -> /nonexistent/tty could not be opened: No such file or directory."},
        {"a plain file", 8, 4800, 'N', 8, 1, COMPORT_ERR_OPEN,
         "The device COM8 could not be opened: Inappropriate ioctl for device."},
        {"port 0", 0, 4800, 'N', 8, 1, COMPORT_ERR_OPEN, "There is no device COM0: COM ports are numbered from 1."},
        {"data bits 9", 5, 4800, 'N', 9, 1, COMPORT_ERR_BUILD_DCB, nullptr},
        {"data bits 4", 5, 4800, 'N', 4, 1, COMPORT_ERR_BUILD_DCB, nullptr},
        {"parity X", 5, 4800, 'X', 8, 1, COMPORT_ERR_BUILD_DCB, nullptr},
        {"stop bits 3", 5, 4800, 'N', 8, 3, COMPORT_ERR_BUILD_DCB, nullptr},
        {"stop bits 0", 5, 4800, 'N', 8, 0, COMPORT_ERR_BUILD_DCB, nullptr},
        {"stop bits 1.2", 5, 4800, 'N', 8, 1.2, COMPORT_ERR_BUILD_DCB, nullptr},
        {"baud 1000000, beyond what a connection holds", 5, 1000000, 'N', 8, 1, COMPORT_ERR_BUILD_DCB, nullptr},
        {"baud 0", 5, 0, 'N', 8, 1, COMPORT_ERR_BUILD_DCB, nullptr},
        {"parity e, a letter no connection holds", 5, 4800, 'e', 8, 1, COMPORT_ERR_BUILD_DCB, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_oPort.OpenPort(c.port, c.baud, c.parity, c.dataBits, c.stopBits, 9, 2240), c.result) << c.what;
        EXPECT_FALSE(m_oPort.IsOpen()) << c.what;
        const std::string why =
            c.why ? c.why : SerialLineFaultText(c.baud, c.dataBits, c.stopBits, c.parity);
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(m_oPort.GetOpenFailure(), why) << c.what;
    }
    // A failed open keeps no hold on the device.
    CComPort other;
    EXPECT_EQ(other.OpenPort(5, 4800, 'N', 8, 1, 9, 2240), COMPORT_OK);
    other.ClosePort();
    // An open that succeeds has nothing to say.
    EXPECT_EQ(OpenCom5(), COMPORT_OK);
    EXPECT_EQ(m_oPort.GetOpenFailure(), "");
}

TEST_F(ComPortOnPty, APortIsUsedByOneOpenerAtATime)
{
    ASSERT_EQ(OpenCom5(), COMPORT_OK);
    CComPort second;
    EXPECT_EQ(second.OpenPort(5, 4800, 'N', 8, 1, 9, 2240), COMPORT_ERR_OPEN);
    // Busy, whether the other opener's exclusive open or its lock kept it
    // out (before: "Resource temporarily unavailable", as if to try again).
    EXPECT_EQ(second.GetOpenFailure(),
              "The device COM5 -> " + m_oPty.NearPath() + " could not be opened: Device or resource busy.");
    m_oPort.ClosePort();
    EXPECT_EQ(second.OpenPort(5, 4800, 'N', 8, 1, 9, 2240), COMPORT_OK);
}

TEST_F(ComPortOnPty, HaltingAndRunningAgainLeavesOneMonitor)
{
    ASSERT_EQ(OpenCom5(), COMPORT_OK);
    const std::size_t base = MonitorThreads();
    ASSERT_TRUE(m_oPort.StartMonitoring());
    ASSERT_TRUE(m_oPort.StartMonitoring());
    EXPECT_EQ(MonitorThreads(), base + 1);
    PeerWrite("one,");
    ASSERT_TRUE(m_oOwner.WaitForBytes(4));

    ASSERT_TRUE(m_oPort.SuspendMonitoring());
    EXPECT_FALSE(m_oPort.IsMonitoring());
    EXPECT_TRUE(WaitUntil([&] { return MonitorThreads() == base; }));
    PeerWrite("stale,"); // arrives while nobody listens
    ASSERT_TRUE(m_oPort.QueueWrite("kept")); // waits for the monitor
    EXPECT_FALSE(m_oPty.HasInput(50ms));

    ASSERT_TRUE(m_oPort.StartMonitoring());
    ASSERT_TRUE(m_oPort.StartMonitoring());
    EXPECT_EQ(MonitorThreads(), base + 1);
    EXPECT_EQ(PeerRead(4), "kept");
    PeerWrite("two");
    ASSERT_TRUE(m_oOwner.WaitForBytes(7));
    EXPECT_EQ(m_oOwner.Bytes(), "one,two") << "input that came while halted is purged on the restart";

    // Deleting a halted port returns at once.
    ASSERT_TRUE(m_oPort.SuspendMonitoring());
    auto port = std::make_unique<CComPort>();
    m_oPort.ClosePort();
    ASSERT_EQ(port->OpenPort(5, 4800, 'N', 8, 1, 9, 2240), COMPORT_OK);
    ASSERT_TRUE(port->StartMonitoring());
    ASSERT_TRUE(port->SuspendMonitoring());
    auto deleted = std::async(std::launch::async, [&] { port.reset(); });
    EXPECT_EQ(deleted.wait_for(5s), std::future_status::ready);
}

TEST_F(ComPortOnPty, ASecondOpenEndsTheRunningMonitor)
{
    ASSERT_EQ(OpenCom5(), COMPORT_OK);
    const std::size_t base = MonitorThreads();
    ASSERT_TRUE(m_oPort.StartMonitoring());
    ASSERT_EQ(MonitorThreads(), base + 1);
    ASSERT_EQ(OpenCom5(), COMPORT_OK);
    EXPECT_FALSE(m_oPort.IsMonitoring());
    EXPECT_TRUE(WaitUntil([&] { return MonitorThreads() == base; }));
    ASSERT_TRUE(m_oPort.StartMonitoring());
    PeerWrite("ok");
    ASSERT_TRUE(m_oOwner.WaitForBytes(2));
    EXPECT_EQ(m_oOwner.Bytes(), "ok");
}

TEST(ComPortUnplugged, ReportsOneErrorAndStopsMonitoring)
{
    REQUIRE_PEER(ProgramInstalled("socat"), "socat");
    WorkingDirectory dir;
    ChildProcess socat;
    ASSERT_TRUE(socat.Start({"socat", "-d", "-d", "pty,raw,echo=0,link=" + dir.File("COM5"),
                             "pty,raw,echo=0,link=" + dir.File("COM5peer")},
                            false));
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists("COM5") && std::filesystem::exists("COM5peer"); }));

    SerialRecorder owner;
    auto port = std::make_unique<CComPort>();
    port->SetOwner(&owner);
    port->SetName("Gps@COM5");
    ASSERT_EQ(port->OpenPort(5, 4800, 'N', 8, 1, 9, 2240), COMPORT_OK);
    const std::size_t base = MonitorThreads();
    ASSERT_TRUE(port->StartMonitoring());
    ASSERT_TRUE(port->QueueWrite("hello"));

    socat.Stop(); // the other end goes away
    ASSERT_TRUE(owner.WaitForError());
    ASSERT_TRUE(WaitUntil([&] { return !port->IsMonitoring(); }));
    EXPECT_TRUE(WaitUntil([&] { return MonitorThreads() == base; })) << "the monitor has ended: no busy loop";
    std::this_thread::sleep_for(200ms);
    const auto errors = owner.Errors();
    ASSERT_EQ(errors.size(), 1u);
    // The monitor notices the hang-up while it waits, or while it writes
    // when the write comes first.
    const std::pair<std::string, std::string> hangUp{
        "Gps@COM5 Connection Error: -1006. Please restart Quarn GPS Simulator and retry.", "Error"};
    const std::pair<std::string, std::string> failedWrite{
        "WARNING:  WriteFile() Failed with the following error: \nInput/output error\nPort: 5\n", "Application Error"};
    EXPECT_TRUE(errors[0] == hangUp || errors[0] == failedWrite) << errors[0].first;

    auto deleted = std::async(std::launch::async, [&] { port.reset(); });
    EXPECT_EQ(deleted.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(owner.Errors().size(), 1u);
}

TEST(ComPortWithGpsd, GpsdDecodesTheQueuedSentences)
{
    REQUIRE_PEER(ProgramInstalled("socat"), "socat");
    REQUIRE_PEER(GpsdWatch::Installed(), "gpsd or ncat");
    WorkingDirectory dir;
    ChildProcess socat;
    ASSERT_TRUE(socat.Start({"socat", "-d", "-d", "pty,raw,echo=0,link=" + dir.File("COM5"),
                             "pty,raw,echo=0,link=" + dir.File("COM5peer")},
                            false));
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists("COM5") && std::filesystem::exists("COM5peer"); }));

    GpsdWatch gpsd;
    ASSERT_TRUE(gpsd.Start(dir.File("COM5peer")));
    ASSERT_TRUE(gpsd.Watch());

    CComPort com;
    ASSERT_EQ(com.OpenPort(5, 4800, 'N', 8, 1, 9, 2240), COMPORT_OK);
    ASSERT_TRUE(com.StartMonitoring());

    const std::string rmc = WithChecksum("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230324,003.1,W");
    const std::string gga = WithChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    // A report that holds the RMC course and the GGA altitude.
    auto decoded = [](const std::string& line) {
        return line.find("\"lat\":48.1173") != std::string::npos && line.find("\"lon\":11.51666") != std::string::npos &&
               line.find("\"track\":84.4") != std::string::npos && line.find("\"altMSL\":545.4") != std::string::npos;
    };
    std::string last;
    const auto deadline = Clock::now() + 30s;
    while (!decoded(last) && Clock::now() < deadline) {
        ASSERT_TRUE(com.QueueWrite(rmc));
        ASSERT_TRUE(com.QueueWrite(gga));
        if (const auto report = gpsd.NextReport("TPV", 200))
            last = *report;
    }
    EXPECT_TRUE(decoded(last)) << last;
}
