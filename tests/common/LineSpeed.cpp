#include "LineSpeed.h"

// The kernel's terminal structures clash with <termios.h>: this file is
// compiled on its own (see tests/CMakeLists.txt).
#include <asm/termbits.h>
#include <sys/ioctl.h>

std::optional<LineSpeed> ReadLineSpeed(int fd)
{
    termios2 line{};
    if (ioctl(fd, TCGETS2, &line) != 0)
        return std::nullopt;
    LineSpeed speed;
    speed.output = line.c_ospeed;
    speed.input = line.c_ispeed;
    speed.standardCode = (line.c_cflag & CBAUD) != BOTHER;
    return speed;
}

bool SetSplitLineSpeed(int fd, unsigned output, unsigned input)
{
    termios2 line{};
    if (ioctl(fd, TCGETS2, &line) != 0)
        return false;
    line.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    line.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    line.c_ospeed = output;
    line.c_ispeed = input;
    return ioctl(fd, TCSETS2, &line) == 0;
}
