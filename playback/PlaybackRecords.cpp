#include "PlaybackRecords.h"

#include <climits>
#include <cmath>

#include "Connection.h"
#include "GreatCircle.h"
#include "NmeaFixSentences.h"
#include "NmeaParser.h"
#include "SimulatedSentences.h"
#include "SimulationRecords.h"
#include "TextFormat.h"

namespace {

constexpr double kMphPerKnot = 1.150779;
constexpr long kDayMs = 86400L * 1000L;

// Characters at, at + 1 of the text, as many as there are.
std::string Pair(const std::string& text, std::size_t at)
{
    return at < text.size() ? text.substr(at, 2) : std::string();
}

std::string Pair2s(const std::string& text, std::size_t at)
{
    return StringFormat("%2s", Pair(text, at).c_str());
}

// "DD/MM/YY hh:mm:ss" of the RMC's date and time characters.
std::string DateTimeText(const CNmeaRMC& rmc)
{
    return Pair2s(rmc.m_sDate, 0) + "/" + Pair2s(rmc.m_sDate, 2) + "/" + Pair2s(rmc.m_sDate, 4) + " " +
           Pair2s(rmc.m_sTime, 0) + ":" + Pair2s(rmc.m_sTime, 2) + ":" + Pair2s(rmc.m_sTime, 4);
}

long TimeOfDayMs(const std::string& time)
{
    const long hours = TextToInt(Pair2s(time, 0).c_str());
    const long minutes = TextToInt(Pair2s(time, 2).c_str());
    const long seconds = TextToInt(Pair2s(time, 4).c_str());
    return ((hours * 60 + minutes) * 60 + seconds) * 1000;
}

// The whole part of a value toward zero, kept inside int; 0 for NaN.
int Whole(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

std::string DmsText(const CNmeaCoordinate& value, char letter)
{
    return StringFormat("%d%c %d%c %d%c %c", value.WholeDegrees(), kDegreeSign, Whole(value.Minutes()), '\'',
                        Whole(value.Seconds()), '"', letter);
}

std::string Signed(const CNmeaCoordinate& value, bool positive)
{
    const double degrees = FiniteOrZero(value.DecimalDegrees());
    return StringFormat("%4.12lf", positive ? degrees : -degrees);
}

std::string Number(double value)
{
    return StringFormat("%f", FiniteOrZero(value));
}

// The distance since the first fix; the first call sets the first fix.
double Travelled(const CNmeaRMC& rmc, PlaybackFirstFix& first, const std::string& latitude,
                 const std::string& longitude)
{
    const long now = TimeOfDayMs(rmc.m_sTime);
    if (!first.seen) {
        first.seen = true;
        first.latitude = latitude;
        first.longitude = longitude;
        first.timeOfDayMs = now;
    }
    long elapsed = now - first.timeOfDayMs;
    while (elapsed < 0)
        elapsed += kDayMs;
    first.distanceMiles = TravelledMiles(FiniteOrZero(rmc.m_dSpeed) * kMphPerKnot, static_cast<double>(elapsed / 1000));
    return first.distanceMiles;
}

} // namespace

std::string BuildRmcInfoText(const CNmeaRMC& rmc, PlaybackFirstFix& first)
{
    const CNmeaLatitude& lat = rmc.m_oPosition.m_oLatitude;
    const CNmeaLongitude& lon = rmc.m_oPosition.m_oLongitude;
    const std::string latitude = DmsText(lat.m_dValue, lat.m_nHemisphere == 1 ? 'N' : 'S');
    const std::string longitude = DmsText(lon.m_dValue, lon.m_nHemisphere == 1 ? 'E' : 'W');
    const double miles = Travelled(rmc, first, latitude, longitude);
    return JoinRecordFields({DateTimeText(rmc), latitude, longitude, Number(rmc.m_dSpeed), Number(miles) + " miles",
                   Number(rmc.m_dTrack),
                   Number(rmc.m_dVariation) + " " + (rmc.m_nVariationDirection == 1 ? "E" : "W"), "Not Applicable",
                   "Not Applicable", first.latitude, first.longitude, "Not Applicable", "Not Applicable",
                   "Not Applicable", "Not Available"});
}

std::string BuildHttpRecordFromRmc(const CNmeaRMC& rmc, PlaybackFirstFix& first)
{
    const CNmeaLatitude& lat = rmc.m_oPosition.m_oLatitude;
    const CNmeaLongitude& lon = rmc.m_oPosition.m_oLongitude;
    const std::string latitude = Signed(lat.m_dValue, lat.m_nHemisphere == 1);
    const std::string longitude = Signed(lon.m_dValue, lon.m_nHemisphere == 1);
    const double miles = Travelled(rmc, first, latitude, longitude);
    return JoinRecordFields({DateTimeText(rmc), latitude, longitude, Number(rmc.m_dSpeed), Number(miles), Number(rmc.m_dTrack),
                   Number(rmc.m_dVariation), "NA", "NA", first.latitude, first.longitude, "NA", "Not Applicable", "NA",
                   "NA"});
}

std::string CheckRmcLine(const std::string& line, CNmeaParser& parser, PlaybackFirstFix& first)
{
    if (line.compare(0, 6, "$GPRMC") != 0)
        return HttpRecordMarker::kNotRmcNmea;
    parser.SetSentence(line);
    if (!parser.IsFramed())
        return HttpRecordMarker::kInvalidNmea;
    if (!parser.Parse() || parser.GetLastMnemonic() != "RMC")
        return HttpRecordMarker::kUnparsedNmea;
    return BuildHttpRecordFromRmc(*parser.Find<CNmeaRMC>("RMC"), first);
}

bool AcceptSentence(LogSentenceKind kind, const SentenceSelection& selection, bool gsa, bool gsv)
{
    switch (kind) {
    case LOG_KIND_RMC:
        return selection.m_bRmc;
    case LOG_KIND_HDT:
        return selection.m_bHdt;
    case LOG_KIND_GLL:
        return selection.m_bGll;
    case LOG_KIND_GGA:
        return selection.m_bGga;
    case LOG_KIND_VTG:
        return selection.m_bVtg;
    case LOG_KIND_ZDA:
        return selection.m_bZda;
    case LOG_KIND_GSA:
        return gsa;
    case LOG_KIND_GSV:
        return gsv;
    case LOG_KIND_NONE:
        break;
    }
    return false;
}
