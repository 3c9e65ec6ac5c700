/*
 * Maps COM numbers to device paths, opens a line for exclusive use and releases it, builds raw
 * termios framing, and creates COM<n> links in the working directory. SerialDevicePath and
 * IsComPortNumberFree apply the same two-step rule: the COM entry first, then /dev/ttyS<n-1>. As a
 * result, LinkComPortDevice only hands out a number that opening does not already resolve.
 * OpenSerialDevice and CloseSerialDevice go in pairs, and the exclusive mode set on open is
 * cleared on close.
 */
#include "SerialDevice.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TextFormat.h"

std::string SerialDevicePath(int portNumber)
{
    if (portNumber < 1)
        return {};
    const std::string local = StringFormat("COM%d", portNumber);
    struct stat entry {};
    // lstat is used rather than stat, so a link whose target is gone still wins. COM3 then fails
    // to open instead of falling back to /dev/ttyS2.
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
    // O_NOCTTY keeps the line from becoming the process's controlling terminal, and O_NONBLOCK
    // keeps the open from waiting.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // TIOCEXCL keeps other (unprivileged) openers out; the lock also keeps
    // out a second opener in this program, whatever its rights.
    if (ioctl(fd, TIOCEXCL) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A lock held elsewhere is a busy device, as an exclusive open
        // elsewhere is, not a call to try again.
        error = errno == EWOULDBLOCK ? EBUSY : errno;
        close(fd);
        return -1;
    }
    return fd;
}

void CloseSerialDevice(int fd)
{
    if (fd < 0)
        return;
    // Exclusive mode is cleared before the close, and the close also drops the flock.
    ioctl(fd, TIOCNXCL);
    close(fd);
}

bool BuildSerialTermios(const SerialFraming& framing, termios& io)
{
    tcflag_t size = 0;
    // Every field is checked before io is touched, so when this returns false, io is left as it
    // was.
    switch (framing.dataBits) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return false;
    }

    tcflag_t parity = 0;
    switch (framing.parity) {
    case 'N': case 'n': parity = 0; break;
    case 'O': case 'o': parity = PARENB | PARODD; break;
    case 'E': case 'e': parity = PARENB; break;
    // With CMSPAR the parity bit is fixed: with PARODD it is always 1 (mark), and without it
    // always 0 (space).
    case 'M': case 'm': parity = PARENB | CMSPAR | PARODD; break;
    case 'S': case 's': parity = PARENB | CMSPAR; break;
    default: return false;
    }

    tcflag_t stop = 0;
    // These are exact comparisons, so a value such as 1.25 or 3 gives false.
    if (framing.stopBits == 1.5 || framing.stopBits == 2.0)
        stop = CSTOPB;
    else if (framing.stopBits != 1.0)
        return false;

    cfmakeraw(&io);
    io.c_iflag &= ~(IXON | IXOFF | IXANY);
    // The size, parity, stop and hardware flow bits are cleared first, so only the bits or-ed in
    // below remain.
    io.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    io.c_cflag |= CLOCAL | CREAD | size | parity | stop;
    // A read returns as soon as one byte is there, with no inter-byte timer.
    io.c_cc[VMIN] = 1;
    io.c_cc[VTIME] = 0;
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
    // Both entries must be absent, and lstat counts a dangling COM link as taken. For portNumber 1
    // the entries are COM1 and /dev/ttyS0.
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
    // Normalising first means that a path such as /dev/../etc/x is judged below as /etc/x.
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
        // /dev itself gives ".", and /etc/x relative to /dev gives "../etc/x", so both are
        // refused.
        if (relative.empty() || *relative.begin() == ".." || *relative.begin() == ".")
            return ComLinkResult::NotSerialDevice;
    }

    for (int candidate = 1; candidate <= kMaxLinkedComPort; ++candidate) {
        if (!IsComPortNumberFree(candidate))
            continue;
        // The link holds the absolute path. EEXIST means the name appeared after the check, so the
        // loop tries the next number.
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
