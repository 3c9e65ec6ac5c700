#pragma once
// Re-stamping a played sentence with the current time ("Real Time"): a
// "$GPGGA", "$GPGLL", "$GPRMC" or "$GPZDA" sentence is parsed with its
// sentence class, gets the current UTC time (RMC also the UTC date as
// ddmmyy, ZDA the day, month and four-digit year), talker "GP", and is
// composed again with a fresh checksum and CR LF. Every field is written
// back in the sentence library's composed form, so a re-stamped sentence may
// differ from the recorded one in more than its time and date.
//
// A sentence that fails to parse is not re-stamped: a wrong checksum, and
// for RMC also a missing one. A line of more than kMaxRestampBytes
// (terminator included), or whose composed form would be longer, is not
// re-stamped either.
//
// Threads: plain functions on local objects; any thread. The caller reads
// the clock once per sentence and passes that UTC time in.
//
// This code needs no window toolkit.

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

enum RestampKind : int {
    RESTAMP_GGA = -1,
    RESTAMP_GLL = 0,
    RESTAMP_RMC = 1,
    RESTAMP_ZDA = 2,
};

inline constexpr std::size_t kMaxRestampBytes = 255;

// Re-stamps text as a sentence of the kind with the UTC time; true when out
// was set, false (out unchanged) when the text does not parse as that kind
// or is too long.
bool RestampNmeaSentence(std::string_view text, std::string& out, RestampKind kind, std::time_t utc);

// Re-stamps a played line (with its CR LF) by its first six characters,
// compared exactly with the four heads; for any other head, or when
// re-stamping fails, out is not changed.
void RestampByHead(std::string_view line, std::string& out, std::time_t utc);
