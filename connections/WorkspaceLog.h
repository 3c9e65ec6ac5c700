#pragma once
// How a workspace writes the lines its connection sends to the connection's
// raw, parsed and combined logs. Needs no window toolkit.

#include <string>

class CConnection;

// Logged for a line that is not one of the simulator's sentence kinds: the
// line end keeps log entries apart.
inline constexpr char kNotParsedText[] = "Error: Could not parse NMEA sentence.\r\n";

// True when the line begins with one of the heads of the eight kinds the
// simulator sends: "$GPRMC", "$GPHDT", "$GPGSA", "$GPGLL", "$GPGGA",
// "$GPVTG", "$GPZDA", "$GPGSV" (exact, case-sensitive).
bool IsSimulatorSentence(const std::string& line);

// Parses one line and describes it, with the calling thread's own parser
// (what a parse leaves behind is never read by the next one). The sentence is the line followed by CR LF, from its
// first "$". True when it parsed: description is the plain-English
// description followed by CR LF, or empty when the kind has none. False when
// it did not: error is "Could not parse. Error: <parser's error>" and a line
// feed. Either output is left alone when the other is set.
bool ParseAndDescribe(const std::string& line, std::string& description, std::string& error);

// Writes one sent line to the connection's logs that are on: the raw log
// gets the line; the parsed log gets its description (or the error text);
// the combined log gets the line, then the description (or error text).
// Only the simulator's kinds are parsed; any other line is logged with
// kNotParsedText. Write failures are the log files' own concern.
void LogAndDescribe(CConnection& connection, const std::string& line);
