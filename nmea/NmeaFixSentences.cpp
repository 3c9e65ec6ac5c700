#include "NmeaFixSentences.h"

#include <string_view>

#include "NmeaLocalTime.h"
#include "TextFormat.h"

namespace {

// "At <time> UTC, you were at <position>", the opening the fix sentences share.
// "At 12:35.19 PM UTC, you were at " + the position's description.
void AppendTimeAndPosition(std::string& out, const CalendarTime& time, const std::string& received,
                           const CNmeaPosition& position)
{
    out += "At ";
    AppendTimeDescription(out, time, received);
    out += " UTC, you were at ";
    position.AppendDescription(out);
}

} // namespace

// GGA ---------------------------------------------------------------------

CNmeaGGA::CNmeaGGA() : CNmeaMessage("GGA")
{
    Clear();
}

void CNmeaGGA::Clear()
{
    m_sTime.clear();
    m_oPosition.Clear();
    m_nQuality = 0;
    m_nSatellites = 0;
    m_dHdop = 0.0;
    m_dAltitude = 0.0;
    m_dGeoidSeparation = 0.0;
    m_dDifferentialAge = 0.0;
    m_nStation = 0;
}

int CNmeaGGA::Parse(const CNmeaSentence& sentence)
{
    if (!CheckChecksum(sentence))
        return 0;
    const CNmeaDataFields f(sentence);
    m_sTime.assign(f.FieldView(1));
    m_oTime = f.ReadTime(1);
    m_oPosition.Parse(2, 3, 4, 5, f);
    m_nQuality = f.ReadInt(6);
    m_nSatellites = f.ReadInt(7);
    m_dHdop = f.ReadDouble(8);
    m_dAltitude = f.ReadDouble(9);
    m_dGeoidSeparation = f.ReadDouble(11);
    m_dDifferentialAge = f.ReadDouble(13);
    m_nStation = f.ReadInt(14);
    return 1;
}

void CNmeaGGA::AppendDescription(std::string& out) const
{
    const char* quality = m_nQuality == 1   ? "based upon a GPS fix"
                          : m_nQuality == 2 ? "based upon a differential GPS fix"
                                            : "a GPS fix was not available";
    AppendTimeAndPosition(out, m_oTime, m_sTime, m_oPosition);
    out += ", ";
    out += quality;
    out += ", ";
    AppendInt(out, m_nSatellites);
    out += " satellites are in use.";
}

int CNmeaGGA::Compose(CNmeaSentence& sentence) const
{
    CNmeaMessage::Compose(sentence);
    sentence.AppendText(m_sTime);
    sentence.AppendLatLong(m_oPosition);
    sentence.AppendInt(m_nQuality);
    sentence.AppendInt(m_nSatellites);
    // One decimal, as receivers write them: a fix with every field at its
    // widest stays within a sentence's 82 characters.
    const auto tenths = [&sentence](double value) { sentence.AppendText(StringFormat("%.1f", value)); };
    tenths(m_dHdop);
    tenths(m_dAltitude);
    sentence.AppendText("M");
    tenths(m_dGeoidSeparation);
    sentence.AppendText("M");
    if (m_dDifferentialAge < 0.0)
        sentence.AppendText("");
    else
        tenths(m_dDifferentialAge);
    if (m_nStation < 0)
        sentence.AppendText("");
    else
        sentence.AppendInt(m_nStation);
    sentence.AppendChecksum();
    return 1;
}

CNmeaGGA& CNmeaGGA::Assign(const CNmeaGGA& other)
{
    m_sTime = other.m_sTime;
    m_oTime = other.m_oTime;
    m_oPosition.Assign(other.m_oPosition);
    m_nQuality = other.m_nQuality;
    m_nSatellites = other.m_nSatellites;
    m_dHdop = other.m_dHdop;
    m_dAltitude = other.m_dAltitude;
    m_dGeoidSeparation = other.m_dGeoidSeparation;
    m_dDifferentialAge = other.m_dDifferentialAge;
    m_nStation = other.m_nStation;
    return *this;
}

// GLL ---------------------------------------------------------------------

CNmeaGLL::CNmeaGLL() : CNmeaMessage("GLL")
{
    Clear();
}

void CNmeaGLL::Clear()
{
    m_oPosition.Clear();
    m_sTime.clear();
    m_nStatus = 0;
}

int CNmeaGLL::Parse(const CNmeaSentence& sentence)
{
    if (!CheckChecksum(sentence))
        return 0;
    const CNmeaDataFields f(sentence);
    m_oPosition.Parse(1, 2, 3, 4, f);
    m_sTime.assign(f.FieldView(5));
    m_oTime = f.ReadTime(5);
    m_nStatus = f.ReadStatus(6);
    return 1;
}

void CNmeaGLL::AppendDescription(std::string& out) const
{
    AppendTimeAndPosition(out, m_oTime, m_sTime, m_oPosition);
    out += '.';
}

int CNmeaGLL::Compose(CNmeaSentence& sentence) const
{
    CNmeaMessage::Compose(sentence);
    sentence.AppendLatLong(m_oPosition);
    sentence.AppendText(m_sTime);
    sentence.AppendStatus(m_nStatus);
    sentence.AppendChecksum();
    return 1;
}

CNmeaGLL& CNmeaGLL::Assign(const CNmeaGLL& other)
{
    m_oPosition.Assign(other.m_oPosition);
    m_sTime = other.m_sTime;
    m_oTime = other.m_oTime;
    m_nStatus = other.m_nStatus;
    return *this;
}

// RMC ---------------------------------------------------------------------

CNmeaRMC::CNmeaRMC() : CNmeaMessage("RMC")
{
    Clear();
}

void CNmeaRMC::Clear()
{
    m_sTime.clear();
    m_nStatus = 0;
    m_oPosition.Clear();
    m_dSpeed = 0.0;
    m_dTrack = 0.0;
    m_sDate.clear();
    m_dVariation = 0.0;
    m_nVariationDirection = 0;
}

int CNmeaRMC::Parse(const CNmeaSentence& sentence)
{
    if (!CheckChecksum(sentence, true))
        return 0;
    const CNmeaDataFields f(sentence);
    m_sTime.assign(f.FieldView(1));
    m_oTime = f.ReadTime(1);
    m_nStatus = f.ReadStatus(2);
    m_oPosition.Parse(3, 4, 5, 6, f);
    m_dSpeed = f.ReadDouble(7);
    m_dTrack = f.ReadDouble(8);
    m_sDate.assign(f.FieldView(9));
    m_dVariation = f.ReadDouble(10);
    m_nVariationDirection = f.ReadEastWest(11);
    return 1;
}

void CNmeaRMC::AppendDescription(std::string& out) const
{
    AppendTimeAndPosition(out, m_oTime, m_sTime, m_oPosition);
    out += ", making ";
    AppendFixed(out, m_dSpeed, 6);
    out += " knots, track made good ";
    AppendFixed(out, m_dTrack, 6);
    out += " degrees true.";
}

int CNmeaRMC::Compose(CNmeaSentence& sentence) const
{
    CNmeaMessage::Compose(sentence);
    sentence.AppendText(m_sTime);
    sentence.AppendStatus(m_nStatus);
    sentence.AppendLatLong(m_oPosition);
    sentence.AppendDouble(m_dSpeed);
    sentence.AppendDouble(m_dTrack);
    sentence.AppendText(m_sDate);
    sentence.AppendDouble(m_dVariation);
    sentence.AppendEastWest(m_nVariationDirection);
    sentence.AppendChecksum();
    return 1;
}

CNmeaRMC& CNmeaRMC::Assign(const CNmeaRMC& other)
{
    m_sTime = other.m_sTime;
    m_oTime = other.m_oTime;
    m_nStatus = other.m_nStatus;
    m_oPosition.Assign(other.m_oPosition);
    m_dSpeed = other.m_dSpeed;
    m_dTrack = other.m_dTrack;
    m_sDate = other.m_sDate;
    m_dVariation = other.m_dVariation;
    m_nVariationDirection = other.m_nVariationDirection;
    return *this;
}

// ZDA ---------------------------------------------------------------------

std::string ZdaTwoDigitText(int value)
{
    return StringFormat(value < 0 ? "%03d" : "%02d", value);
}

namespace {

// The ZDA fields whose emptiness is kept, from the day on.
constexpr int kZdaFirstDateField = 2;
constexpr int kZdaLastField = 6;

// Whether a field holds nothing (a last field of a sentence without a
// checksum holds the line end).
bool IsEmptyZdaField(std::string_view field)
{
    return field.find_first_not_of("\r\n") == std::string_view::npos;
}

} // namespace

CNmeaZDA::CNmeaZDA() : CNmeaMessage("ZDA")
{
    Clear();
}

void CNmeaZDA::Clear()
{
    m_sTime.clear();
    m_nDay = 0;
    m_nMonth = 0;
    m_nYear = 0;
    m_nZoneHours = 0;
    m_nZoneMinutes = 0;
    m_nEmptyFields = 0;
    m_bZoneHoursNegative = false;
}

int CNmeaZDA::Parse(const CNmeaSentence& sentence)
{
    if (!CheckChecksum(sentence))
        return 0;
    const CNmeaDataFields f(sentence);
    m_nEmptyFields = 0;
    for (int field = kZdaFirstDateField; field <= kZdaLastField; ++field)
        if (IsEmptyZdaField(f.FieldView(field)))
            m_nEmptyFields |= 1u << (field - kZdaFirstDateField);
    const std::string_view time = f.FieldView(1);
    m_sTime.assign(time);
    if (time.empty())
        return 1;
    // hh, mm and ss from the character pairs; a pair beyond the text reads 0.
    const auto pair = [&time](size_t at) { return at < time.size() ? TextToInt(time.substr(at, 2)) : 0; };
    const int hour = pair(0);
    const int minute = pair(2);
    const int second = pair(4);
    m_nDay = f.ReadInt(2);
    m_nMonth = f.ReadInt(3);
    m_nYear = f.ReadInt(4);
    m_nZoneHours = f.ReadInt(5);
    m_bZoneHoursNegative = f.FieldView(5).substr(0, 1) == "-";
    m_nZoneMinutes = f.ReadInt(6);
    m_oTime = NmeaStrictLocalTime(m_nYear, m_nMonth, m_nDay, hour, minute, second);
    return 1;
}

void CNmeaZDA::AppendDescription(std::string& out) const
{
    out += "UTC Date Time and Local Time Zone Offset. Time: ";
    AppendTimeDescription(out, m_oTime, m_sTime);
    out += " UTC Date: Day ";
    AppendInt(out, m_nDay);
    out += " Month ";
    AppendInt(out, m_nMonth);
    out += " Year ";
    AppendInt(out, m_nYear);
    out += " UTC Local hour Deviation: ";
    AppendInt(out, m_nZoneHours);
    out += " Local Minutes Deviation: ";
    AppendInt(out, m_nZoneMinutes);
    out += '\n';
}

int CNmeaZDA::Compose(CNmeaSentence& sentence) const
{
    CNmeaMessage::Compose(sentence);
    sentence.AppendText(m_sTime);
    const std::string zoneHours =
        m_nZoneHours == 0 && m_bZoneHoursNegative ? "-" + ZdaTwoDigitText(0) : ZdaTwoDigitText(m_nZoneHours);
    const std::string texts[] = {ZdaTwoDigitText(m_nDay), ZdaTwoDigitText(m_nMonth), std::to_string(m_nYear),
                                 zoneHours, ZdaTwoDigitText(m_nZoneMinutes)};
    for (int field = kZdaFirstDateField; field <= kZdaLastField; ++field) {
        const int bit = field - kZdaFirstDateField;
        sentence.AppendText((m_nEmptyFields & (1u << bit)) != 0 ? std::string() : texts[bit]);
    }
    sentence.AppendChecksum();
    return 1;
}

CNmeaZDA& CNmeaZDA::Assign(const CNmeaZDA& other)
{
    m_sTime = other.m_sTime;
    m_oTime = other.m_oTime;
    m_nDay = other.m_nDay;
    m_nMonth = other.m_nMonth;
    m_nYear = other.m_nYear;
    m_nZoneHours = other.m_nZoneHours;
    m_nZoneMinutes = other.m_nZoneMinutes;
    m_nEmptyFields = other.m_nEmptyFields;
    m_bZoneHoursNegative = other.m_bZoneHoursNegative;
    return *this;
}
