#pragma once
// The serial line layer over termios: which device a COM number names, how
// it is opened for exclusive use and how the line settings are built.
//
// COM<n> maps to a device by a fixed rule, so that no text from a file or a
// dialog is ever used as a path:
//   1. an entry named "COM<n>" in the working directory (where the
//      configuration file lives): a symbolic link such as
//      COM3 -> /dev/ttyUSB0, or a device node;
//   2. otherwise /dev/ttyS<n-1>.
// Opening a port never takes a path from a file or a dialog. Only
// LinkComPortDevice, when the user names a device in the COM port
// customisation dialog, creates such an entry, and only for a serial device.

#include <string>
#include <termios.h>

// The device path of COM<portNumber>; empty when the number is below 1.
std::string SerialDevicePath(int portNumber);

// Opens the device for reading and writing, non-blocking, not as the
// controlling terminal, and takes exclusive use of it (TIOCEXCL and a
// non-blocking flock). The descriptor, or -1 with the error number in
// `error` (EBUSY when another opener holds the device).
int OpenSerialDevice(const std::string& path, int& error);

// Gives up exclusive use and closes the descriptor.
void CloseSerialDevice(int fd);

// The framing of a serial line; its speed is set apart (SerialSpeed.h).
struct SerialFraming {
    char parity = 'N'; // N, O, E, M or S (either case)
    unsigned dataBits = 8; // 5 to 8
    // 1, 1.5 or 2. 1.5 is sent as two stop bits (CSTOPB): a UART makes that
    // 1.5 at 5 data bits and 2 at 6 to 8, and a reader set for 1.5 takes 2,
    // the extra half bit being idle line.
    double stopBits = 1;
};

// Turns `io` (as read from the device) into a raw line with the given
// framing: receiver on, modem lines ignored, no flow control; the speed is
// left as it is. False when the framing has no termios form.
bool BuildSerialTermios(const SerialFraming& framing, termios& io);

// Raises RTS. Best effort: a pseudo-terminal refuses it.
void RaiseRts(int fd);

// Discards what waits in both directions.
void PurgeSerialDevice(int fd);

// The highest COM number that LinkComPortDevice hands out.
inline constexpr int kMaxLinkedComPort = 256;

enum class ComLinkResult {
    Linked,          // COM<number> now names the device
    NotSerialDevice, // refused: see LinkComPortDevice
    NoFreeNumber,    // every COM number up to kMaxLinkedComPort is taken
    LinkFailed,      // the link could not be created (error holds errno)
};

// Whether COM<portNumber> is free: no entry of that name in the working
// directory and no /dev/ttyS<portNumber-1>, so that a new link takes no
// port away from a connection that already uses that number.
bool IsComPortNumberFree(int portNumber);

// Maps a serial device to the first free COM number by creating the link
// COM<number> -> device in the working directory. Only an existing character
// device (links followed), or a path under /dev with nothing there yet (an
// adapter that is not plugged in), is taken; anything else is refused and
// nothing is created. A relative path is linked by its absolute form.
ComLinkResult LinkComPortDevice(const std::string& devicePath, int& number, int& error);
