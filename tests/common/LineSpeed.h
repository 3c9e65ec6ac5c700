#pragma once
// A terminal's speed as the kernel holds it (TCGETS2), read apart from the
// code under test: the rates in both directions and whether the line names
// its rate by a standard code (B4800, ...) or by the rate itself (BOTHER).
// The C library's cfgetospeed cannot read a rate without a standard code.

#include <optional>

struct LineSpeed {
    unsigned output = 0;
    unsigned input = 0;
    bool standardCode = false; // else BOTHER
};

// The speed of the terminal `fd` (either end of a pseudo-terminal); none
// when it cannot be read.
std::optional<LineSpeed> ReadLineSpeed(int fd);

// Gives the terminal an input speed apart from its output speed, as another
// program may leave a line; false when the terminal refuses it.
bool SetSplitLineSpeed(int fd, unsigned output, unsigned input);
