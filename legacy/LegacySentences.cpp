/*
 * Builds the builder's sentences, takes sentences out of received text and parses them.
 * BuildLegacySentences turns each typed field into a bounded number, fills the GGA, GLL, RMC and
 * WPL records, hands each to the output set and has the set build its sentence.
 * TakeReceivedSentence and ParseLegacySentence take link text apart, and ParseLegacySentence
 * converts positions to signed degrees. SplitComPieces cuts a COM read into pieces, and
 * CComSentenceAssembler is a small state machine that joins them into sentences.
 */
#include "LegacySentences.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CalendarTime.h"
#include "LogLines.h"
#include "NmeaOutputSet.h"
#include "NmeaParser.h"
#include "SimulatedSentences.h"
#include "TextFormat.h"

namespace {

template <std::size_t N>
void CopyBuilderText(char (&target)[N], const std::string& text)
{
    // Zero-filled and cut to N-1 bytes, so the record always ends in a zero: a 40-character name
    // in a 32-byte field keeps 31.
    std::memset(target, 0, N);
    std::memcpy(target, text.data(), std::min(text.size(), N - 1));
}

// The position fields that every built sentence carries.
template <typename Values>
void SetBuilderPosition(Values& values, const NmeaAngle& latitude, const NmeaAngle& longitude)
{
    values.m_dLatitude = latitude.value;
    values.m_nLatitudeHemisphere = latitude.hemisphere;
    values.m_dLongitude = longitude.value;
    values.m_nLongitudeHemisphere = longitude.hemisphere;
}

double LeadingDouble(const std::string& text)
{
    return FiniteOrZero(TextToDouble(text.c_str()));
}

int LeadingInt(const std::string& text)
{
    return TextToInt(text.c_str());
}

// A typed number within its field's range.
double Bounded(const std::string& text, double low, double high)
{
    // A typed "150" against a high of 99.9 gives 99.9.
    return std::clamp(LeadingDouble(text), low, high);
}

// A field left empty stays empty: a negative value in the record.
bool IsBlank(const std::string& text)
{
    // Only spaces and tabs count as blank; an empty text is blank.
    return text.find_first_not_of(" \t") == std::string::npos;
}

// The first field of the position (latitude, N/S, longitude, E/W) in the
// sentences that carry one; 0 for the others.
int PositionField(const std::string& mnemonic)
{
    // The latitude's field number; its letter follows, and the longitude starts two fields later.
    if (mnemonic == "GGA")
        return 2;
    if (mnemonic == "GLL" || mnemonic == "WPL")
        return 1;
    if (mnemonic == "RMC")
        return 3;
    return 0;
}

// Signed decimal degrees of a ddmm.mmmm field and its hemisphere letter.
double SignedDegrees(const CNmeaSentence& sentence, int valueField, const char* negativeLetter)
{
    const double degrees = NmeaDegMinToDegrees(sentence.FieldText(valueField));
    // Only the exact letter negates: "4807.038" with "S" gives about -48.117, and any other letter
    // keeps it positive.
    return sentence.FieldText(valueField + 1) == negativeLetter ? -degrees : degrees;
}

} // namespace

LegacyBuiltSentences BuildLegacySentences(const LegacyBuilderInputs& inputs, CNmeaOutputSet& set)
{
    // A fixed moment, so every build carries the same time and date.
    const CalendarTime moment =
        CalendarTime::FromLocal(kBuilderYear, kBuilderMonth, kBuilderDay, kBuilderHour, kBuilderMinute, kBuilderSecond);
    const std::string timeText = NmeaTimeText(moment);
    const std::string dateText = NmeaDateText(moment);

    const NmeaAngle latitude = ToNmeaLatitude(LeadingDouble(inputs.latitude));
    const NmeaAngle longitude = ToNmeaLongitude(LeadingDouble(inputs.longitude));
    const int status = inputs.statusValid ? 1 : 2;

    LegacyBuiltSentences built;
    // Only GGA is optional; without it built.gga stays empty.
    if (inputs.buildGga) {
        GgaValues gga;
        CopyBuilderText(gga.m_szTime, timeText);
        SetBuilderPosition(gga, latitude, longitude);
        gga.m_nQuality = std::clamp(LeadingInt(inputs.quality), 0, 8);
        gga.m_nSatellites = std::clamp(LeadingInt(inputs.satellites), 0, 12);
        gga.m_dHdop = Bounded(inputs.hdop, 0.0, kBuilderMaxHdop);
        gga.m_dAltitude = Bounded(inputs.altitude, kBuilderMinAltitude, kBuilderMaxAltitude);
        gga.m_dGeoidSeparation = Bounded(inputs.geoid, -kBuilderMaxGeoid, kBuilderMaxGeoid);
        // Corrections come with both their age and their station, or
        // there are none: one typed without the other leaves both empty.
        const bool differential = !IsBlank(inputs.age) && !IsBlank(inputs.station);
        // -1 leaves the field empty: age "5" with no station gives -1 for both.
        gga.m_dDifferentialAge = differential ? Bounded(inputs.age, 0.0, kBuilderMaxAge) : -1.0;
        gga.m_nStation = differential ? std::clamp(LeadingInt(inputs.station), 0, kBuilderMaxStation) : -1;
        set.SetGga(gga);
        built.gga = set.BuildSentence(NMEA_OUTPUT_GGA);
    }

    GllValues gll;
    CopyBuilderText(gll.m_szTime, timeText);
    SetBuilderPosition(gll, latitude, longitude);
    gll.m_nStatus = status;
    set.SetGll(gll);
    built.gll = set.BuildSentence(NMEA_OUTPUT_GLL);

    RmcValues rmc;
    CopyBuilderText(rmc.m_szTime, timeText);
    CopyBuilderText(rmc.m_szDate, dateText);
    rmc.m_nStatus = status;
    SetBuilderPosition(rmc, latitude, longitude);
    rmc.m_dSpeed = Bounded(inputs.speed, 0.0, kMaxReportedKnots);
    rmc.m_dTrack = MagneticTrack(LeadingDouble(inputs.course), 0.0);
    const double variation = Bounded(inputs.variation, -180.0, 180.0);
    // The sign becomes the direction: -3.5 is written as 3.5 with direction 2, and 0 counts as 1.
    rmc.m_dVariation = std::fabs(variation);
    rmc.m_nVariationDirection = variation >= 0.0 ? 1 : 2;
    set.SetRmc(rmc);
    built.rmc = set.BuildSentence(NMEA_OUTPUT_RMC);

    WplValues wpl;
    CopyBuilderText(wpl.m_szName, inputs.waypointName);
    SetBuilderPosition(wpl, latitude, longitude);
    set.SetWpl(wpl);
    built.wpl = set.BuildSentence(NMEA_OUTPUT_WPL);
    return built;
}

std::string TakeReceivedSentence(std::string_view text)
{
    // The limit is applied first: with a line feed at 110 the first 100 characters are returned.
    const std::string_view head = text.substr(0, kReceivedSentenceLimit);
    const std::size_t lineFeed = head.find('\n');
    return std::string(lineFeed == std::string_view::npos ? head : head.substr(0, lineFeed + 1));
}

LegacyParsedSentence ParseLegacySentence(std::string_view sentence)
{
    LegacyParsedSentence result;
    // Only the first 100 characters are searched for "$", but everything from the "$" to the end
    // is parsed, with CR LF always added.
    const std::size_t start = sentence.substr(0, kReceivedSentenceLimit).find('$');
    if (start == std::string_view::npos) {
        result.error = "Could not parse.Error: no sentence start\n";
        return result;
    }
    std::string text(sentence.substr(start));
    text += "\r\n";

    CNmeaParser parser;
    parser.SetSentence(text);
    if (!parser.Parse()) {
        result.error = StringFormat("Could not parse.Error: %s\n", parser.GetError().c_str());
        return result;
    }
    const std::string& plain = parser.GetPlainText();
    // A parse with no description leaves parsed false and the default error.
    if (plain.empty())
        return result;
    result.parsed = true;
    result.description = plain + "\r\n";
    result.mnemonic = parser.GetLastMnemonic();
    if (const int field = PositionField(result.mnemonic)) {
        const CNmeaSentence& fields = parser.GetSentence();
        result.hasPosition = true;
        result.latitude = SignedDegrees(fields, field, "S");
        result.longitude = SignedDegrees(fields, field + 2, "W");
    }
    return result;
}

std::vector<std::string> SplitComPieces(std::string_view data)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // Starting at 1 avoids an empty first piece. "AB\r\n$GP" becomes "AB\r", "\n" and "$GP".
    for (std::size_t at = 1; at <= data.size(); ++at) {
        if (at == data.size() || data[at] == '$' || data[at] == '\n' || data[at - 1] == '\n') {
            pieces.emplace_back(data.substr(start, at - start));
            start = at;
        }
    }
    return pieces;
}

CComSentenceAssembler::Outcome CComSentenceAssembler::Feed(const std::string& piece)
{
    if (piece.empty())
        return Outcome::Ignored;
    // A "$" always starts over and drops any unfinished sentence.
    if (piece.front() == '$') {
        m_sBuffer = piece;
        m_bAssembling = true;
        m_nPieces = 1;
        return Outcome::Started;
    }
    if (!m_bAssembling)
        return Outcome::Loose;
    // Tested before appending, so 100 pieces follow the first and the next non-"$" piece is
    // abandoned; the buffer keeps what was built.
    if (m_nPieces > kMaxPieces) {
        m_bAssembling = false;
        return Outcome::Abandoned;
    }
    m_sBuffer += piece;
    ++m_nPieces;
    // Only a piece beginning with a line feed completes the sentence; SplitComPieces makes each
    // line feed its own piece.
    if (piece.front() != '\n')
        return Outcome::Appended;
    m_bAssembling = false;
    return Outcome::Complete;
}
