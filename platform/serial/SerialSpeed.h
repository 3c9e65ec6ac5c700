#pragma once
// The speed of a serial line, any whole rate of bits per second: set and
// read through the kernel's termios2 (TCSETS2 and TCGETS2), which carries
// the rate itself where a standard code (B4800, B115200, ...) has none. A
// rate with a standard code is set as that code, any other as the rate
// itself (BOTHER). The kernel's termios2 header clashes with <termios.h>,
// so its code stays in SerialSpeed.cpp and this header includes neither.
//
// Threads: plain calls on a descriptor; the caller serialises the calls on
// one line.

#include <optional>

// Sets the line's speed in both directions to `rate` bits per second. False,
// with the error number in `error`, when the rate is 0 (which would hang up
// the line) or the device refuses it.
bool SetSerialSpeed(int fd, unsigned rate, int& error);

// The output speed the device reports; none when it cannot be read. A
// driver reports the rate it actually runs at, which is not the one set when
// its hardware cannot make that rate.
std::optional<unsigned> SerialSpeed(int fd);

// Whether a line that reports `actual` runs at the `asked` rate: within 2%,
// the tolerance by which the kernel itself names a rate by a standard code.
bool SerialSpeedMatches(unsigned asked, unsigned actual);
