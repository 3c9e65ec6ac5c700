#pragma once
// The legacy simulation view's sentence work that needs no window: building
// its four sentences from the builder's entry fields, taking a sentence out
// of text received on its TCP/IP link, assembling the pieces its COM port
// delivers into sentences, and parsing a received sentence into its
// plain-English description and position.
//
// Threads: plain functions and values; a CComSentenceAssembler belongs to
// the thread that feeds it (the view's GUI thread).
//
// This code needs no window toolkit.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CNmeaOutputSet;

// The entry fields of the builder mode, as texts: the selected entries of
// the quality and satellite choices, the numeric texts, the waypoint name
// and the two position labels (decimal degrees, negative south and west).
struct LegacyBuilderInputs {
    std::string quality;    // e.g. "1 - GPS fix": the number at its start
    std::string satellites; // e.g. "08"
    std::string station;    // differential reference station id
    std::string hdop;
    std::string altitude;
    std::string geoid;
    std::string age;
    std::string speed;     // RMC speed over ground, knots
    std::string course;    // RMC course made good, degrees
    std::string variation; // RMC magnetic variation, degrees, negative west
    std::string waypointName;
    std::string latitude;  // the latitude label, decimal degrees
    std::string longitude; // the longitude label, decimal degrees
    bool statusValid = false; // GLL and RMC status "A", else "V"
    bool buildGga = false;    // the GGA box of the builder
};

// The four built sentences, each with CR LF; gga is empty when it was not
// asked for.
struct LegacyBuiltSentences {
    std::string gga;
    std::string gll;
    std::string rmc;
    std::string wpl;
};

// The builder's fixed moment: 9 August 2000, 01:01:01 local time.
inline constexpr int kBuilderYear = 2000, kBuilderMonth = 8, kBuilderDay = 9;
inline constexpr int kBuilderHour = 1, kBuilderMinute = 1, kBuilderSecond = 1;

// The widest values the builder writes of its GGA entry fields, which take
// any run of digits: with these every built sentence stays within NMEA
// 0183's 82 characters.
inline constexpr double kBuilderMaxHdop = 99.9;
inline constexpr double kBuilderMinAltitude = -9999.9;
inline constexpr double kBuilderMaxAltitude = 99999.9;
inline constexpr double kBuilderMaxGeoid = 999.9;
inline constexpr double kBuilderMaxAge = 99.9;
inline constexpr int kBuilderMaxStation = 1023;

// Composes GGA (only when asked for), GLL, RMC and WPL through the set. The
// positions are written as ddmm.mmmm of their absolute values with N/S and
// E/W from their signs (the latitude within -90 to 90, the longitude taken
// round the circle); the time and date are those of the fixed moment, the
// RMC's time included; the magnetic variation carries E or W from its sign.
// Every number is kept within its field's range: GGA quality 0 to 8 and
// satellites 0 to 12, the limits above, the age and station written only
// when both are given (one without the other leaves both empty);
// RMC speed 0 to kMaxReportedKnots, course round the circle, variation -180
// to 180. The waypoint name is cut to the 31 bytes its record holds.
LegacyBuiltSentences BuildLegacySentences(const LegacyBuilderInputs& inputs, CNmeaOutputSet& set);

// A received sentence is looked for within this many characters.
inline constexpr std::size_t kReceivedSentenceLimit = 100;

// The sentence at the start of a text received on the TCP/IP link that
// begins with "$": up to and including its first line feed, never more than
// kReceivedSentenceLimit characters; a text without a line feed whole up to
// that limit.
std::string TakeReceivedSentence(std::string_view text);

// What ParseLegacySentence found.
struct LegacyParsedSentence {
    bool parsed = false;     // parsed, with a description
    std::string description; // "<plain English>\r\n" when parsed
    std::string error = "Error: Could not parse NMEA String!!!";
    std::string mnemonic;    // of the parsed sentence
    bool hasPosition = false; // a GGA, GLL, RMC or WPL
    double latitude = 0.0;   // decimal degrees, negative south
    double longitude = 0.0;  // decimal degrees, negative west
};

// Parses a received sentence (CR LF is appended first). The text parsed
// starts at the first "$" within its first kReceivedSentenceLimit
// characters; a sentence without one is a parse error ("Could not
// parse.Error: no sentence start\n") and nothing past its end is read. A
// parse failure gives "Could not parse.Error: %s\n" with the parser's error.
// Positions are converted from ddmm.mmmm to signed decimal degrees.
LegacyParsedSentence ParseLegacySentence(std::string_view sentence);

// Cuts one read of a COM port into the pieces that CComSentenceAssembler
// takes: a new piece begins at every "$", at every line feed and after it
// (a line feed is a piece of its own), so that a
// read holding the end of one sentence and the start of the next is taken
// as the port would have delivered it byte by byte.
std::vector<std::string> SplitComPieces(std::string_view data);

// Assembles the pieces a COM port delivers into sentences: a piece that
// starts with "$" begins one; further pieces are appended, at most
// kMaxPieces after the first; a piece that starts with a line feed (it is
// appended too) completes it. Pieces that arrive while nothing is being
// assembled are loose text.
class CComSentenceAssembler {
public:
    static constexpr int kMaxPieces = 100;

    enum class Outcome {
        Ignored,   // an empty piece
        Started,   // a "$" piece began a sentence
        Appended,  // the piece was added to the sentence
        Complete,  // the piece completed the sentence: Sentence() holds it
        Abandoned, // too many pieces: the assembly ended, the piece dropped
        Loose,     // no sentence is being assembled: the piece stands alone
    };

    Outcome Feed(const std::string& piece);
    // The sentence assembled so far, or the one just completed.
    const std::string& Sentence() const { return m_sBuffer; }
    bool IsAssembling() const { return m_bAssembling; }

private:
    std::string m_sBuffer;
    bool m_bAssembling = false;
    int m_nPieces = 0;
};
