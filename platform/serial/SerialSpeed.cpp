#include "SerialSpeed.h"

// The kernel's own terminal structures (struct termios2, BOTHER); never
// together with <termios.h> in one unit, which is why this file is compiled
// on its own (see platform/CMakeLists.txt).
#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

namespace {

struct BaudCode {
    unsigned rate;
    unsigned code;
};

constexpr BaudCode kBaudCodes[] = {
    {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200},
    {300, B300}, {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800},
    {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
    {230400, B230400}, {460800, B460800}, {500000, B500000}, {576000, B576000},
    {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000},
    {4000000, B4000000},
};

// The standard code of a rate, or BOTHER when it has none.
unsigned SpeedCode(unsigned rate)
{
    for (const BaudCode& entry : kBaudCodes) {
        if (entry.rate == rate)
            return entry.code;
    }
    return BOTHER;
}

} // namespace

bool SetSerialSpeed(int fd, unsigned rate, int& error)
{
    error = 0;
    if (rate == 0) {
        error = EINVAL;
        return false;
    }
    termios2 line{};
    if (ioctl(fd, TCGETS2, &line) != 0) {
        error = errno;
        return false;
    }
    // The input's code left at 0 makes the input run as the output.
    line.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    line.c_cflag |= SpeedCode(rate);
    line.c_ospeed = rate;
    if (ioctl(fd, TCSETS2, &line) != 0) {
        error = errno;
        return false;
    }
    return true;
}

std::optional<unsigned> SerialSpeed(int fd)
{
    termios2 line{};
    if (ioctl(fd, TCGETS2, &line) != 0)
        return std::nullopt;
    return line.c_ospeed;
}

bool SerialSpeedMatches(unsigned asked, unsigned actual)
{
    const unsigned long long difference = asked > actual ? asked - actual : actual - asked;
    return difference * 50 <= asked;
}
