#pragma once
// Small helpers for writing sentence texts in tests (of the areas that link
// the sentence library).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NmeaSentence.h"

// The body ("$GPGGA,...") followed by its correct "*hh" and CR LF.
inline std::string WithChecksum(const std::string& body)
{
    CNmeaSentence s(body);
    s.AppendChecksum();
    return s.GetText();
}

// size bytes of NMEA-like text: numbered lines "$GPTXT,<n>*00", so order
// and loss show.
inline std::string NumberedLines(std::size_t size)
{
    std::string text;
    for (int line = 0; text.size() < size; ++line)
        text += "$GPTXT," + std::to_string(line) + "*00\r\n";
    text.resize(size);
    return text;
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

// The fields of a sentence up to its "*" or line end, split at every ",",
// the address field first.
inline std::vector<std::string> SentenceFields(const std::string& sentence)
{
    std::vector<std::string> fields;
    const std::string body = sentence.substr(0, sentence.find_first_of("*\r\n"));
    std::size_t start = 0;
    for (std::size_t comma; (comma = body.find(',', start)) != std::string::npos; start = comma + 1)
        fields.push_back(body.substr(start, comma - start));
    fields.push_back(body.substr(start));
    return fields;
}
