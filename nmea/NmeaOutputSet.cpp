#include "NmeaOutputSet.h"

#include <algorithm>
#include <cstring>

#include "TextFormat.h"

namespace {

// A record's text member: up to its first NUL, never past the array.
template <size_t N>
std::string_view RecordText(const char (&text)[N])
{
    const void* nul = std::memchr(text, '\0', N);
    return std::string_view(text, nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - text) : N);
}

void SetPosition(CNmeaPosition& position, double latitude, int latitudeHemisphere, double longitude,
                 int longitudeHemisphere)
{
    position.m_oLatitude.m_dValue = latitude;
    position.m_oLatitude.m_nHemisphere = latitudeHemisphere;
    position.m_oLongitude.m_dValue = longitude;
    position.m_oLongitude.m_nHemisphere = longitudeHemisphere;
}

} // namespace

void CNmeaOutputSet::SetGga(const GgaValues& v)
{
    m_oGga.m_sTime.assign(RecordText(v.m_szTime));
    SetPosition(m_oGga.m_oPosition, v.m_dLatitude, v.m_nLatitudeHemisphere, v.m_dLongitude,
                v.m_nLongitudeHemisphere);
    m_oGga.m_nQuality = v.m_nQuality;
    m_oGga.m_nSatellites = v.m_nSatellites;
    m_oGga.m_dHdop = v.m_dHdop;
    m_oGga.m_dAltitude = v.m_dAltitude;
    m_oGga.m_dGeoidSeparation = v.m_dGeoidSeparation;
    m_oGga.m_dDifferentialAge = v.m_dDifferentialAge;
    m_oGga.m_nStation = v.m_nStation;
}

void CNmeaOutputSet::SetHdt(double heading)
{
    m_oHdt.m_dHeading = heading;
}

void CNmeaOutputSet::SetGll(const GllValues& v)
{
    m_oGll.m_sTime.assign(RecordText(v.m_szTime));
    SetPosition(m_oGll.m_oPosition, v.m_dLatitude, v.m_nLatitudeHemisphere, v.m_dLongitude,
                v.m_nLongitudeHemisphere);
    m_oGll.m_nStatus = v.m_nStatus;
}

void CNmeaOutputSet::SetGsa(const GsaValues& v)
{
    m_oGsa.m_nMode = v.m_nMode;
    m_oGsa.m_nFix = v.m_nFix;
    for (size_t i = 0; i < 12; ++i)
        m_oGsa.m_anPrn[i] = v.m_anPrn[i];
    m_oGsa.m_dPdop = v.m_dPdop;
    m_oGsa.m_dHdop = v.m_dHdop;
    m_oGsa.m_dVdop = v.m_dVdop;
}

void CNmeaOutputSet::SetGsa(const SatelliteDopSettings& s)
{
    GsaValues v;
    v.m_nMode = s.m_nGsaMode;
    v.m_nFix = s.m_nGsaFixType;
    for (size_t i = 0; i < 12; ++i)
        v.m_anPrn[i] = s.m_aGsaPrn[i];
    v.m_dPdop = s.m_dPdop;
    v.m_dHdop = s.m_dHdop;
    v.m_dVdop = s.m_dVdop;
    SetGsa(v);
}

void CNmeaOutputSet::SetGsv(const SatelliteDopSettings& s)
{
    const ListedSatellites listed = s.GsvSatellites();
    const int total = s.GsvMessageCount();
    m_oGsv.m_nSatellitesInView = listed.m_nCount;
    m_oGsv.m_nTotalMessages = total;
    m_oGsv.m_nMessageNumber = std::clamp(s.m_nGsvMessageNumber, 1, total);
    for (size_t i = 0; i < m_oGsv.m_aSatellites.size(); ++i) {
        CNmeaSatelliteData& slot = m_oGsv.m_aSatellites[i];
        slot.Clear();
        if (static_cast<int>(i) < listed.m_nCount) {
            const SatelliteEntry& entry = listed.m_aEntries[i];
            slot.m_nPrn = entry.m_nPrn;
            slot.m_nElevation = entry.m_nElevation;
            slot.m_nAzimuth = entry.m_nAzimuth;
            slot.m_nSnr = entry.m_nSnr;
        }
    }
}

void CNmeaOutputSet::SetRmc(const RmcValues& v)
{
    m_oRmc.m_sTime.assign(RecordText(v.m_szTime));
    m_oRmc.m_sDate.assign(RecordText(v.m_szDate));
    m_oRmc.m_nStatus = v.m_nStatus;
    SetPosition(m_oRmc.m_oPosition, v.m_dLatitude, v.m_nLatitudeHemisphere, v.m_dLongitude,
                v.m_nLongitudeHemisphere);
    m_oRmc.m_dSpeed = v.m_dSpeed;
    m_oRmc.m_dTrack = v.m_dTrack;
    m_oRmc.m_dVariation = v.m_dVariation;
    m_oRmc.m_nVariationDirection = v.m_nVariationDirection;
}

void CNmeaOutputSet::SetVtg(const VtgValues& v)
{
    m_oVtg.m_dTrueTrack = v.m_dTrueTrack;
    m_oVtg.m_dMagneticTrack = v.m_dMagneticTrack;
    m_oVtg.m_dSpeedKnots = v.m_dSpeedKnots;
    m_oVtg.m_dSpeedKmh = v.m_dSpeedKmh;
}

void CNmeaOutputSet::SetWpl(const WplValues& v)
{
    SetPosition(m_oWpl.m_oPosition, v.m_dLatitude, v.m_nLatitudeHemisphere, v.m_dLongitude,
                v.m_nLongitudeHemisphere);
    m_oWpl.m_sName.assign(RecordText(v.m_szName));
}

void CNmeaOutputSet::SetZda(const ZdaValues& v)
{
    m_oZda.m_sTime.assign(RecordText(v.m_szTime));
    m_oZda.m_nDay = v.m_nDay;
    m_oZda.m_nMonth = v.m_nMonth;
    m_oZda.m_nYear = v.m_nYear;
    m_oZda.m_nZoneHours = v.m_nZoneHours;
    m_oZda.m_nZoneMinutes = v.m_nZoneMinutes;
}

std::string CNmeaOutputSet::BuildSentence(int kind)
{
    CNmeaMessage* const messages[] = {&m_oGga, &m_oHdt, &m_oGll, &m_oGsa, &m_oGsv,
                                      &m_oRmc, &m_oRte, &m_oVtg, &m_oWpl, &m_oZda};
    if (kind < 0 || kind >= static_cast<int>(std::size(messages)))
        return std::string();
    CNmeaMessage& message = *messages[kind];
    message.SetTalker("GP");
    message.Compose(m_oSentence);
    return m_oSentence.Text();
}

std::string NmeaTimeText(const CalendarTime& time)
{
    return StringFormat("%02d%02d%02d", time.GetHour(), time.GetMinute(), time.GetSecond());
}

std::string NmeaDateText(const CalendarTime& time)
{
    return StringFormat("%02d%02d%02d", time.GetDay(), time.GetMonth(), (time.GetYear() % 100 + 100) % 100);
}
