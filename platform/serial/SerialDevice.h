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

#include <string>
#include <termios.h>

// The device path of COM<portNumber>; empty when the number is below 1.
std::string SerialDevicePath(int portNumber);

// Opens the device for reading and writing, non-blocking, not as the
// controlling terminal, and takes exclusive use of it (TIOCEXCL and a
// non-blocking flock). The descriptor, or -1 with the error number in
// `error`.
int OpenSerialDevice(const std::string& path, int& error);

// Gives up exclusive use and closes the descriptor.
void CloseSerialDevice(int fd);

struct SerialLineSettings {
    unsigned baudRate = 9600;
    char parity = 'N'; // N, O, E, M or S (either case)
    unsigned dataBits = 8; // 5 to 8
    int stopBits = 1; // 1 or 2
};

// Turns `io` (as read from the device) into a raw line with the given
// settings: a standard baud rate, receiver on, modem lines ignored, no flow
// control. False when a setting has no termios form.
bool BuildSerialTermios(const SerialLineSettings& settings, termios& io);

// Raises RTS. Best effort: a pseudo-terminal refuses it.
void RaiseRts(int fd);

// Discards what waits in both directions.
void PurgeSerialDevice(int fd);
