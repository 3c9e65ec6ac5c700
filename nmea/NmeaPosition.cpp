#include "NmeaPosition.h"

#include <climits>
#include <cmath>

#include "NmeaSentence.h"
#include "TextFormat.h"

namespace {

// fmod(whole, 100) of a whole number, the common case in integers: the same
// value and sign, without the cost of the general remainder.
double WholeMod100(double whole)
{
    if (!(std::fabs(whole) < 9e18))
        return std::fmod(whole, 100.0);
    return std::copysign(static_cast<double>(static_cast<long long>(whole) % 100), whole);
}

} // namespace

double CNmeaCoordinate::Minutes() const
{
    const double whole = std::floor(m_dValue);
    return WholeMod100(whole) + (m_dValue - whole);
}

double CNmeaCoordinate::DecimalDegrees() const
{
    const double whole = std::floor(m_dValue);
    return (whole - WholeMod100(whole)) / 100.0 + Minutes() * 0.016666666666666666;
}

double CNmeaCoordinate::Seconds() const
{
    const double minutes = Minutes();
    return (minutes - std::floor(minutes)) * 60.0;
}

int CNmeaCoordinate::WholeDegrees() const
{
    // A value read from a hostile field may be huge or not a number; the
    // conversion to int must stay defined.
    const double degrees = std::floor(DecimalDegrees());
    if (std::isnan(degrees))
        return 0;
    if (degrees >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (degrees <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(degrees);
}

namespace {

int HemisphereCode(const std::string& text, char first, char second)
{
    if (text.empty())
        return 0;
    if (text[0] == first)
        return 1;
    if (text[0] == second)
        return 2;
    return 0;
}

const char* HemisphereText(int code, const char* first, const char* second)
{
    return code == 1 ? first : code == 2 ? second : "";
}

} // namespace

void CNmeaLatitude::Clear()
{
    m_dValue = 0.0;
    m_nHemisphere = 0;
}

int CNmeaLatitude::IsValid() const
{
    return m_nHemisphere == 1 || m_nHemisphere == 2 ? 1 : 0;
}

void CNmeaLatitude::Parse(int valueField, int hemisphereField, const CNmeaSentence& sentence)
{
    Set(sentence.ReadDouble(valueField), sentence.FieldText(hemisphereField));
}

void CNmeaLatitude::Parse(int valueField, int hemisphereField, const CNmeaDataFields& fields)
{
    Set(fields.ReadDouble(valueField), fields.FieldText(hemisphereField));
}

void CNmeaLatitude::Set(double value, const std::string& hemisphere)
{
    m_dValue = value;
    m_nHemisphere = HemisphereCode(hemisphere, 'N', 'S');
}

void CNmeaLatitude::Compose(CNmeaSentence& sentence) const
{
    sentence.AppendText(StringFormat("%09.4f", m_dValue.Value()));
    sentence.AppendText(HemisphereText(m_nHemisphere, "N", "S"));
}

CNmeaLatitude& CNmeaLatitude::Assign(const CNmeaLatitude& other)
{
    m_dValue = other.m_dValue;
    m_nHemisphere = other.m_nHemisphere;
    return *this;
}

void CNmeaLongitude::Clear()
{
    m_dValue = 0.0;
    m_nHemisphere = 0;
}

int CNmeaLongitude::IsValid() const
{
    return m_nHemisphere == 1 || m_nHemisphere == 2 ? 1 : 0;
}

void CNmeaLongitude::Parse(int valueField, int hemisphereField, const CNmeaSentence& sentence)
{
    Set(sentence.ReadDouble(valueField), sentence.FieldText(hemisphereField));
}

void CNmeaLongitude::Parse(int valueField, int hemisphereField, const CNmeaDataFields& fields)
{
    Set(fields.ReadDouble(valueField), fields.FieldText(hemisphereField));
}

void CNmeaLongitude::Set(double value, const std::string& hemisphere)
{
    m_dValue = value;
    m_nHemisphere = HemisphereCode(hemisphere, 'E', 'W');
}

void CNmeaLongitude::Compose(CNmeaSentence& sentence) const
{
    sentence.AppendText(StringFormat("%010.4f", m_dValue.Value()));
    sentence.AppendText(HemisphereText(m_nHemisphere, "E", "W"));
}

CNmeaLongitude& CNmeaLongitude::Assign(const CNmeaLongitude& other)
{
    m_dValue = other.m_dValue;
    m_nHemisphere = other.m_nHemisphere;
    return *this;
}

void CNmeaPosition::Clear()
{
    m_oLatitude.Clear();
    m_oLongitude.Clear();
}

int CNmeaPosition::Parse(int latitudeField, int northSouthField, int longitudeField, int eastWestField,
                         const CNmeaSentence& sentence)
{
    m_oLatitude.Parse(latitudeField, northSouthField, sentence);
    m_oLongitude.Parse(longitudeField, eastWestField, sentence);
    return m_oLatitude.IsValid() && m_oLongitude.IsValid() ? 1 : 0;
}

int CNmeaPosition::Parse(int latitudeField, int northSouthField, int longitudeField, int eastWestField,
                         const CNmeaDataFields& fields)
{
    m_oLatitude.Parse(latitudeField, northSouthField, fields);
    m_oLongitude.Parse(longitudeField, eastWestField, fields);
    return m_oLatitude.IsValid() && m_oLongitude.IsValid() ? 1 : 0;
}

std::string CNmeaPosition::Describe() const
{
    std::string text;
    AppendDescription(text);
    return text;
}

void CNmeaPosition::AppendDescription(std::string& out) const
{
    // "Latitude %d %8.5lf North, Longitude %d %8.5lf East"
    out += "Latitude ";
    AppendInt(out, m_oLatitude.m_dValue.WholeDegrees());
    out += ' ';
    AppendFixed(out, m_oLatitude.m_dValue.Minutes(), 5, 8);
    out += m_oLatitude.m_nHemisphere == 1 ? " North, Longitude " : " South, Longitude ";
    AppendInt(out, m_oLongitude.m_dValue.WholeDegrees());
    out += ' ';
    AppendFixed(out, m_oLongitude.m_dValue.Minutes(), 5, 8);
    out += m_oLongitude.m_nHemisphere == 1 ? " East" : " West";
}

void CNmeaPosition::Compose(CNmeaSentence& sentence) const
{
    m_oLatitude.Compose(sentence);
    m_oLongitude.Compose(sentence);
}

CNmeaPosition& CNmeaPosition::Assign(const CNmeaPosition& other)
{
    m_oLatitude.Assign(other.m_oLatitude);
    m_oLongitude.Assign(other.m_oLongitude);
    return *this;
}
