#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "PseudoTerminal.h"
#include "WorkingDirectory.h"
#include "serial/SerialDevice.h"

TEST(BuildSerialTermios, BuildsARawLineFromTheSettings)
{
    const struct {
        SerialLineSettings settings;
        speed_t speed;
        tcflag_t size;
        tcflag_t parity;
        bool twoStopBits;
    } cases[] = {
        {{4800, 'N', 8, 1}, B4800, CS8, 0, false},
        {{9600, 'O', 7, 2}, B9600, CS7, PARENB | PARODD, true},
        {{115200, 'e', 6, 1}, B115200, CS6, PARENB, false},
        {{38400, 'M', 5, 1}, B38400, CS5, PARENB | PARODD | CMSPAR, false},
        {{4000000, 'S', 8, 2}, B4000000, CS8, PARENB | CMSPAR, true},
        // A UART sends 1.5 stop bits for the two-stop-bit setting at 5 data bits.
        {{1200, 'N', 5, 1.5}, B1200, CS5, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.settings.baudRate << ' ' << c.settings.parity << ' '
                                        << c.settings.dataBits << ' ' << c.settings.stopBits);
        // Start from a cooked line with flow control and odd parity on.
        termios io{};
        io.c_iflag = ICRNL | IXON | IXOFF;
        io.c_oflag = OPOST | ONLCR;
        io.c_lflag = ICANON | ECHO | ISIG;
        io.c_cflag = CS7 | PARENB | PARODD | CRTSCTS | CSTOPB;
        ASSERT_TRUE(BuildSerialTermios(c.settings, io));
        EXPECT_EQ(cfgetispeed(&io), c.speed);
        EXPECT_EQ(cfgetospeed(&io), c.speed);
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

TEST(BuildSerialTermios, RefusesSettingsWithoutATermiosForm)
{
    const SerialLineSettings cases[] = {
        {14400, 'N', 8, 1}, {56000, 'N', 8, 1}, {0, 'N', 8, 1}, {4800, 'X', 8, 1},
        {4800, 'N', 9, 1}, {4800, 'N', 4, 1}, {4800, 'N', 8, 0}, {4800, 'N', 8, 3},
        {4800, 'N', 8, 1.5}, {4800, 'N', 6, 1.5}, {4800, 'N', 5, 1.2}, {4800, 'N', 5, 2.5},
    };
    for (const auto& c : cases) {
        termios io{};
        EXPECT_FALSE(BuildSerialTermios(c, io))
            << c.baudRate << ' ' << c.parity << ' ' << c.dataBits << ' ' << c.stopBits;
    }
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
