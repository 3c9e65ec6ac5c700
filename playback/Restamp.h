#pragma once
// Re-stamping a played sentence with the current time ("Real Time"): a
// "$GPGGA", "$GPGLL", "$GPRMC" or "$GPZDA" sentence gets the current UTC
// time hhmmss in its time field (RMC also the UTC date ddmmyy, ZDA the day,
// month and four-digit year written without leading zeros) and a fresh
// checksum and CR LF. Those fields are replaced in the recorded text: every
// other byte of the sentence stays as it was recorded, the address field
// included, and a sentence recorded without a checksum goes out without one
// (with CR LF). A sentence that lacks one of those fields goes out as
// recorded.
//
// A sentence that fails to parse with its sentence class is not re-stamped:
// a wrong checksum, and for RMC also a missing one. A line of more than
// kMaxRestampBytes (terminator included), or whose re-stamped form would be
// longer, is not re-stamped either.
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
// was set (to the text itself when it has no time field to replace), false
// (out unchanged) when the text does not parse as that kind or is too long.
bool RestampNmeaSentence(std::string_view text, std::string& out, RestampKind kind, std::time_t utc);

// Re-stamps a played line (with its CR LF) by its first six characters,
// compared exactly with the four heads; for any other head, or when
// re-stamping fails, out is not changed.
void RestampByHead(std::string_view line, std::string& out, std::time_t utc);
