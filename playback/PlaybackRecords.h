#pragma once
// What a played RMC sentence produces besides itself: the status text that
// the main window shows in its "Current Simulation Information" pane, and the
// HttpRecord (or marker) that an HTTP connection forwards with each played
// line; and the filter that decides which lines are played at all.
//
// Both texts have the 15 fields of the simulation's (SimulationRecords.h),
// filled from the sentence: field 1 is "DD/MM/YY hh:mm:ss" of the RMC's own
// date and time characters, each pair printed "%2s" (so the recorded date
// reads day first, and a short field leaves blanks); the distance is the
// miles covered at the RMC's speed (knots x 1.150779 mph) in the whole
// seconds since the first fix (PlaybackFirstFix), a negative time (past
// midnight, a later pass or file) taken as one day later. Numbers that are
// not finite are written as 0.
//
// Status text: date and time | latitude and longitude as "%d%c %d%c %d%c %c"
// (whole degrees, the degree byte 186, whole minutes, "'", whole seconds,
// '"', "N" when the hemisphere reads north, else "S"; "E", else "W") |
// speed "%f" | distance "%f miles" | course "%f" | variation "%f %c" ("E"
// when it reads east, else "W") | "Not Applicable" twice | the first fix's
// latitude and longitude texts | "Not Applicable" three times | "Not
// Available".
//
// HttpRecord: date and time | latitude and longitude in signed decimal
// degrees "%4.12lf" (negative unless the hemisphere reads north or east) |
// speed "%f" | distance "%f" | course "%f" | variation "%f" | "NA" | "NA" |
// the first fix's latitude and longitude texts | "NA" | "Not Applicable" |
// "NA" | "NA".
//
// Threads: plain functions; a PlaybackFirstFix and a parser belong to one
// thread at a time.
//
// This code needs no window toolkit.

#include <string>
#include <string_view>

#include "LogLines.h"

class CNmeaParser;
class CNmeaRMC;
struct SentenceSelection;

// The first fix that distances are measured from: set by the first text
// built with it and kept until the owner drops it (the status texts of one
// playback; the HTTP records of a panel's whole life).
struct PlaybackFirstFix {
    bool seen = false;
    // The latitude and longitude fields of the first text.
    std::string latitude;
    std::string longitude;
    // The RMC time of day of the first fix, milliseconds.
    long timeOfDayMs = 0;
    // The distance last computed, miles.
    double distanceMiles = 0.0;
};

std::string BuildRmcInfoText(const CNmeaRMC& rmc, PlaybackFirstFix& first);
std::string BuildHttpRecordFromRmc(const CNmeaRMC& rmc, PlaybackFirstFix& first);

// The status text of a playback that has played no RMC fix (yet): fifteen
// empty fields, so that the pane shows nothing rather than what was played
// before, and a sixteenth, which the pane ignores, to end them: it counts
// no empty field after the last one that holds a text.
inline constexpr char kNoFixInfoText[] = "|||||||||||||||no fix";

// The record an HTTP connection forwards with a played line: "NOT_RMC_NMEA"
// unless the line begins with "$GPRMC"; "INVALID_NMEA" unless it begins
// with "$" and ends with CR LF; "UNPARSED_NMEA" when it does not parse (a
// wrong or missing checksum); else BuildHttpRecordFromRmc.
std::string CheckRmcLine(const std::string& line, CNmeaParser& parser, PlaybackFirstFix& first);

// Whether a line of the kind is played: the six kinds of the connection's
// sentence selection by its flags (read now), GSA and GSV by the panel's
// two boxes, anything else never.
bool AcceptSentence(LogSentenceKind kind, const SentenceSelection& selection, bool gsa, bool gsv);
