#pragma once
// Small helpers for writing sentence texts in tests (of the areas that link
// the sentence library).

#include <string>

#include <gtest/gtest.h>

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

// The text a sentence object composes; the compose itself must succeed.
template <typename T>
std::string Composed(const T& message)
{
    CNmeaSentence s;
    EXPECT_EQ(message.Compose(s), 1);
    return s.GetText();
}
