#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "LineSpeed.h"
#include "PseudoTerminal.h"
#include "WorkingDirectory.h"
#include "serial/SerialDevice.h"
#include "serial/SerialSpeed.h"

TEST(BuildSerialTermios, BuildsARawLineFromTheFraming)
{
    const struct {
        SerialFraming framing;
        tcflag_t size;
        tcflag_t parity;
        bool twoStopBits;
    } cases[] = {
        {{'N', 8, 1}, CS8, 0, false},
        {{'O', 7, 2}, CS7, PARENB | PARODD, true},
        {{'e', 6, 1}, CS6, PARENB, false},
        {{'M', 5, 1}, CS5, PARENB | PARODD | CMSPAR, false},
        {{'S', 8, 2}, CS8, PARENB | CMSPAR, true},
        // 1.5 stop bits go as the two-stop-bit setting at every size: a UART
        // sends 1.5 at 5 data bits and 2 at 6 to 8, which a reader set for
        // 1.5 takes.
        {{'N', 5, 1.5}, CS5, 0, true},
        {{'N', 6, 1.5}, CS6, 0, true},
        {{'E', 8, 1.5}, CS8, PARENB, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.framing.parity << ' ' << c.framing.dataBits << ' '
                                        << c.framing.stopBits);
        // Start from a cooked line with flow control and odd parity on.
        termios io{};
        io.c_iflag = ICRNL | IXON | IXOFF;
        io.c_oflag = OPOST | ONLCR;
        io.c_lflag = ICANON | ECHO | ISIG;
        io.c_cflag = CS7 | PARENB | PARODD | CRTSCTS | CSTOPB;
        cfsetospeed(&io, B2400);
        cfsetispeed(&io, B2400);
        ASSERT_TRUE(BuildSerialTermios(c.framing, io));
        EXPECT_EQ(cfgetospeed(&io), speed_t(B2400)) << "the speed is set apart";
        EXPECT_EQ(io.c_cflag & CSIZE, c.size);
        EXPECT_EQ(io.c_cflag & (PARENB | PARODD | CMSPAR), c.parity);
        EXPECT_EQ((io.c_cflag & CSTOPB) != 0, c.twoStopBits);
        EXPECT_EQ(io.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
        EXPECT_EQ(io.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(io.c_iflag & (ICRNL | IXON | IXOFF), 0u);
        EXPECT_EQ(io.c_oflag & OPOST, 0u);
        EXPECT_EQ(io.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(io.c_cc[VMIN], 1);
        EXPECT_EQ(io.c_cc[VTIME], 0);
    }
}

TEST(BuildSerialTermios, RefusesFramingWithoutATermiosForm)
{
    const SerialFraming cases[] = {
        {'X', 8, 1}, {'N', 9, 1}, {'N', 4, 1}, {'N', 0, 1}, {'N', 8, 0},
        {'N', 8, 3}, {'N', 5, 1.2}, {'N', 5, 2.5},
    };
    for (const auto& c : cases) {
        termios io{};
        EXPECT_FALSE(BuildSerialTermios(c, io)) << c.parity << ' ' << c.dataBits << ' ' << c.stopBits;
    }
}

// Any rate on a real terminal, read back as the kernel holds it: a rate with
// a standard code by that code, any other by the rate itself.
TEST(SerialSpeed, SetsAnyRateAndReadsItBack)
{
    PseudoTerminal terminal(PseudoTerminal::Mode::AsCreated);
    ASSERT_TRUE(terminal.IsOpen());
    int error = 0;
    const int fd = OpenSerialDevice(terminal.NearPath(), error);
    ASSERT_GE(fd, 0) << error;
    // The line starts with an input speed of its own.
    ASSERT_TRUE(SetSplitLineSpeed(fd, 9600, 2400));
    ASSERT_EQ(ReadLineSpeed(terminal.Far()).value_or(LineSpeed{}).input, 2400u);
    const struct {
        unsigned rate;
        bool standardCode;
    } cases[] = {
        {1, false}, {50, true}, {4800, true}, {14400, false}, {56000, false}, {76800, false},
        {115200, true}, {128000, false}, {256000, false}, {921600, true}, {999999, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        ASSERT_TRUE(SetSerialSpeed(fd, c.rate, error)) << error;
        const std::optional<LineSpeed> held = ReadLineSpeed(terminal.Far());
        ASSERT_TRUE(held);
        EXPECT_EQ(held->output, c.rate);
        EXPECT_EQ(held->input, c.rate);
        EXPECT_EQ(held->standardCode, c.standardCode);
        EXPECT_EQ(SerialSpeed(fd), c.rate);
    }
    // 0 would hang the line up: refused, the line keeps its speed.
    EXPECT_FALSE(SetSerialSpeed(fd, 0, error));
    EXPECT_EQ(error, EINVAL);
    EXPECT_EQ(ReadLineSpeed(terminal.Far()).value_or(LineSpeed{}).output, 999999u);
    CloseSerialDevice(fd);

    EXPECT_FALSE(SetSerialSpeed(-1, 4800, error));
    EXPECT_EQ(error, EBADF);
    EXPECT_FALSE(SerialSpeed(-1).has_value());
}

// A driver that cannot make a rate reports the one it runs at: a line runs
// at the rate asked when the two differ by 2% at most.
TEST(SerialSpeed, ARateMatchesWithinTwoPercent)
{
    const struct {
        unsigned asked;
        unsigned actual;
        bool matches;
    } cases[] = {
        {9600, 9600, true},     {9600, 9792, true},   {9600, 9793, false}, {9600, 9408, true},
        {9600, 9407, false},    {1, 9600, false},     {1, 1, true},        {50, 9600, false},
        {999999, 999999, true}, {999999, 0, false},   {4294967295u, 4294967295u, true},
        {4294967295u, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SerialSpeedMatches(c.asked, c.actual), c.matches) << c.asked << " " << c.actual;
}

namespace {

// Runs a test in a fresh temporary working directory.
class ComPortLink : public ::testing::Test {
protected:

    static std::string LinkTarget(int number)
    {
        std::error_code error;
        return std::filesystem::read_symlink("COM" + std::to_string(number), error).string();
    }
    static std::size_t EntryCount()
    {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("."),
                                                      std::filesystem::directory_iterator()));
    }

    WorkingDirectory m_oDir;
};

} // namespace


TEST_F(ComPortLink, MapsACharacterDeviceToTheFirstNumberThatNamesNothing)
{
    PseudoTerminal terminal(PseudoTerminal::Mode::AsCreated);
    ASSERT_TRUE(terminal.IsOpen());
    const std::string name = terminal.NearPath();
    std::ofstream("COM2") << "taken by a plain file";

    int first = 0;
    int error = 0;
    ASSERT_EQ(LinkComPortDevice(name, first, error), ComLinkResult::Linked);
    EXPECT_EQ(LinkTarget(first), name);
    // Every lower number already names something: an entry here or a
    // system serial port.
    for (int lower = 1; lower < first; ++lower) {
        struct stat entry {};
        const bool named = lstat(("COM" + std::to_string(lower)).c_str(), &entry) == 0 ||
                           stat(("/dev/ttyS" + std::to_string(lower - 1)).c_str(), &entry) == 0;
        EXPECT_TRUE(named) << "COM" << lower << " was free";
    }
    EXPECT_NE(first, 2);
    EXPECT_EQ(SerialDevicePath(first), "COM" + std::to_string(first));

    // The same device again gets the next free number; a relative path is
    // linked by its absolute form.
    std::filesystem::create_symlink(name, "mypty");
    int second = 0;
    ASSERT_EQ(LinkComPortDevice("mypty", second, error), ComLinkResult::Linked);
    EXPECT_GT(second, first);
    EXPECT_EQ(LinkTarget(second), (m_oDir.Path() / "mypty").string());
}

TEST_F(ComPortLink, TakesOnlyACharacterDeviceOrAPathUnderDev)
{
    std::ofstream("plain") << "text";
    const struct {
        std::string path;
        ComLinkResult result;
    } cases[] = {
        {"", ComLinkResult::NotSerialDevice},
        {"plain", ComLinkResult::NotSerialDevice},
        {".", ComLinkResult::NotSerialDevice},
        {"/dev", ComLinkResult::NotSerialDevice},
        {"/dev/../etc/passwd", ComLinkResult::NotSerialDevice},
        {"/dev/../nonexistent-device", ComLinkResult::NotSerialDevice},
        {"/devices/ttyUSB0", ComLinkResult::NotSerialDevice},
        {"nonexistent", ComLinkResult::NotSerialDevice},
        {"/dev/ttyUSB-not-plugged-in", ComLinkResult::Linked},
        {"/dev/null", ComLinkResult::Linked},
    };
    for (const auto& c : cases) {
        const std::size_t before = EntryCount();
        int number = 0;
        int error = 0;
        EXPECT_EQ(LinkComPortDevice(c.path, number, error), c.result) << c.path;
        if (c.result == ComLinkResult::Linked) {
            EXPECT_EQ(LinkTarget(number), c.path);
            EXPECT_EQ(EntryCount(), before + 1);
        } else {
            EXPECT_EQ(number, 0);
            EXPECT_EQ(EntryCount(), before) << c.path << ": nothing created";
        }
    }
}
