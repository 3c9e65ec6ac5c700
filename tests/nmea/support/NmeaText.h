#pragma once
// Small helpers for writing sentence texts in tests.

#include <string>

#include "NmeaSentence.h"

// The body ("$GPGGA,...") followed by its correct "*hh" and CR LF.
inline std::string WithChecksum(const std::string& body)
{
    CNmeaSentence s(body);
    s.AppendChecksum();
    return s.GetText();
}

// The body followed by the given "*hh" and CR LF.
inline std::string WithStar(const std::string& body, const std::string& digits)
{
    return body + "*" + digits + "\r\n";
}
