#include <termios.h>

#include <gtest/gtest.h>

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
    };
    for (const auto& c : cases) {
        termios io{};
        EXPECT_FALSE(BuildSerialTermios(c, io))
            << c.baudRate << ' ' << c.parity << ' ' << c.dataBits << ' ' << c.stopBits;
    }
}
