#include "SerialDevice.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TextFormat.h"

namespace {

struct BaudEntry {
    unsigned rate;
    speed_t code;
};

constexpr BaudEntry kBaudRates[] = {
    {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200},
    {300, B300}, {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800},
    {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
    {230400, B230400}, {460800, B460800}, {500000, B500000}, {576000, B576000},
    {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000},
    {4000000, B4000000},
};

bool BaudCode(unsigned rate, speed_t& code)
{
    for (const BaudEntry& entry : kBaudRates) {
        if (entry.rate == rate) {
            code = entry.code;
            return true;
        }
    }
    return false;
}

} // namespace

std::string SerialDevicePath(int portNumber)
{
    if (portNumber < 1)
        return {};
    const std::string local = StringFormat("COM%d", portNumber);
    struct stat entry {};
    if (lstat(local.c_str(), &entry) == 0)
        return local;
    return StringFormat("/dev/ttyS%d", portNumber - 1);
}

int OpenSerialDevice(const std::string& path, int& error)
{
    error = 0;
    if (path.empty()) {
        error = ENOENT;
        return -1;
    }
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // TIOCEXCL keeps other (unprivileged) openers out; the lock also keeps
    // out a second opener in this program, whatever its rights.
    if (ioctl(fd, TIOCEXCL) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno;
        close(fd);
        return -1;
    }
    return fd;
}

void CloseSerialDevice(int fd)
{
    if (fd < 0)
        return;
    ioctl(fd, TIOCNXCL);
    close(fd);
}

bool BuildSerialTermios(const SerialLineSettings& settings, termios& io)
{
    speed_t speed = B0;
    if (!BaudCode(settings.baudRate, speed))
        return false;

    tcflag_t size = 0;
    switch (settings.dataBits) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return false;
    }

    tcflag_t parity = 0;
    switch (settings.parity) {
    case 'N': case 'n': parity = 0; break;
    case 'O': case 'o': parity = PARENB | PARODD; break;
    case 'E': case 'e': parity = PARENB; break;
    case 'M': case 'm': parity = PARENB | CMSPAR | PARODD; break;
    case 'S': case 's': parity = PARENB | CMSPAR; break;
    default: return false;
    }

    tcflag_t stop = 0;
    if (settings.stopBits == 2.0 || (settings.stopBits == 1.5 && settings.dataBits == 5))
        stop = CSTOPB;
    else if (settings.stopBits != 1.0)
        return false;

    cfmakeraw(&io);
    io.c_iflag &= ~(IXON | IXOFF | IXANY);
    io.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    io.c_cflag |= CLOCAL | CREAD | size | parity | stop;
    io.c_cc[VMIN] = 1;
    io.c_cc[VTIME] = 0;
    cfsetispeed(&io, speed);
    cfsetospeed(&io, speed);
    return true;
}

void RaiseRts(int fd)
{
    int bits = TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &bits);
}

void PurgeSerialDevice(int fd)
{
    if (fd >= 0)
        tcflush(fd, TCIOFLUSH);
}

bool IsComPortNumberFree(int portNumber)
{
    if (portNumber < 1)
        return false;
    struct stat entry {};
    return lstat(StringFormat("COM%d", portNumber).c_str(), &entry) != 0 &&
           stat(StringFormat("/dev/ttyS%d", portNumber - 1).c_str(), &entry) != 0;
}

ComLinkResult LinkComPortDevice(const std::string& devicePath, int& number, int& error)
{
    number = 0;
    error = 0;
    if (devicePath.empty())
        return ComLinkResult::NotSerialDevice;
    std::error_code ignored;
    const std::filesystem::path device = std::filesystem::absolute(devicePath, ignored).lexically_normal();
    if (device.empty())
        return ComLinkResult::NotSerialDevice;

    struct stat entry {};
    if (stat(device.c_str(), &entry) == 0) {
        if (!S_ISCHR(entry.st_mode))
            return ComLinkResult::NotSerialDevice;
    } else {
        // Nothing there yet: only a device name under /dev.
        const std::filesystem::path relative = device.lexically_relative("/dev");
        if (relative.empty() || *relative.begin() == ".." || *relative.begin() == ".")
            return ComLinkResult::NotSerialDevice;
    }

    for (int candidate = 1; candidate <= kMaxLinkedComPort; ++candidate) {
        if (!IsComPortNumberFree(candidate))
            continue;
        if (symlink(device.c_str(), StringFormat("COM%d", candidate).c_str()) == 0) {
            number = candidate;
            return ComLinkResult::Linked;
        }
        if (errno != EEXIST) {
            error = errno;
            return ComLinkResult::LinkFailed;
        }
    }
    return ComLinkResult::NoFreeNumber;
}
