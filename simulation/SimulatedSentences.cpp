#include "SimulatedSentences.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "GreatCircle.h"
#include "MagneticVariation.h"
#include "TextFormat.h"

namespace {

constexpr double kKmhPerKnot = 1.852;

template <std::size_t N>
void CopyText(char (&target)[N], const std::string& text)
{
    const std::size_t length = std::min(text.size(), N - 1);
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

int32_t BoundedPrn(int32_t prn)
{
    return prn == 0 ? 0 : std::clamp<int32_t>(prn, 1, 99);
}

} // namespace

double FiniteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

UtcParts ToUtcParts(std::time_t utc)
{
    std::tm parts{};
    UtcParts result;
    if (gmtime_r(&utc, &parts) == nullptr)
        return result;
    result.year = parts.tm_year + 1900;
    result.month = parts.tm_mon + 1;
    result.day = parts.tm_mday;
    result.hour = parts.tm_hour;
    result.minute = parts.tm_min;
    result.second = parts.tm_sec;
    return result;
}

std::string UtcTimeText(const UtcParts& parts)
{
    return StringFormat("%02d%02d%02d", parts.hour, parts.minute, parts.second);
}

std::string UtcDateTextDdMmYy(const UtcParts& parts)
{
    return StringFormat("%02d%02d%02d", parts.day, parts.month, (parts.year % 100 + 100) % 100);
}

std::string UtcDateText(const UtcParts& parts)
{
    return StringFormat("%02u/%02u/%u", static_cast<unsigned>(parts.month), static_cast<unsigned>(parts.day),
                        static_cast<unsigned>(parts.year));
}

NmeaAngle ToNmeaAngle(double degrees)
{
    NmeaAngle angle;
    angle.value = DegreesToNmeaValue(std::fabs(FiniteOrZero(degrees)));
    angle.hemisphere = degrees >= 0.0 ? 1 : 2;
    return angle;
}

SatelliteDopSettings BoundedSatellites(const SatelliteDopSettings& settings)
{
    SatelliteDopSettings bounded = settings;
    for (SatelliteEntry& entry : bounded.m_aGsvSatellites) {
        entry.m_nPrn = BoundedPrn(entry.m_nPrn);
        entry.m_nElevation = std::clamp<int32_t>(entry.m_nElevation, 0, 90);
        entry.m_nAzimuth = (entry.m_nAzimuth % 360 + 360) % 360;
        if (entry.m_nSnr != -1)
            entry.m_nSnr = std::clamp<int32_t>(entry.m_nSnr, 0, 99);
    }
    for (int32_t& prn : bounded.m_aGsaPrn)
        prn = BoundedPrn(prn);
    return bounded;
}

double MagneticTrack(double course, double variation)
{
    double track = std::fmod(FiniteOrZero(course) - FiniteOrZero(variation), 360.0);
    if (track < 0.0)
        track += 360.0;
    if (track >= 360.0)
        track = 0.0;
    return track + 0.0;
}

std::string BluetoothPositionLine(double latitude, double longitude, double altitude)
{
    return StringFormat("lat=%4.12lf,lon=%4.12lf,alt=%4.12lf", FiniteOrZero(latitude), FiniteOrZero(longitude),
                        FiniteOrZero(altitude));
}

std::string CSimulatedSentences::BuildSentenceByType(int kind, const Context& context)
{
    switch (kind) {
    case NMEA_OUTPUT_GGA:
        return BuildGga(context);
    case NMEA_OUTPUT_HDT:
        return BuildHdt(context);
    case NMEA_OUTPUT_GLL:
        return BuildGll(context);
    case NMEA_OUTPUT_GSA:
        return BuildGsa(context);
    case NMEA_OUTPUT_GSV:
        return BuildGsv(context);
    case NMEA_OUTPUT_RMC:
        return BuildRmc(context);
    case NMEA_OUTPUT_VTG:
        return BuildVtg(context);
    case NMEA_OUTPUT_ZDA:
        return BuildZda(context);
    default:
        return std::string();
    }
}

std::string CSimulatedSentences::BuildRmc(const Context& c)
{
    const UtcParts utc = ToUtcParts(c.utc);
    const NmeaAngle latitude = ToNmeaAngle(c.state.latitude);
    const NmeaAngle longitude = ToNmeaAngle(c.state.longitude);
    const float variation =
        MagneticVariation(static_cast<float>(c.state.latitude), static_cast<float>(c.state.longitude));
    RmcValues v;
    CopyText(v.m_szTime, UtcTimeText(utc));
    CopyText(v.m_szDate, UtcDateTextDdMmYy(utc));
    v.m_nStatus = 1;
    v.m_dLatitude = latitude.value;
    v.m_nLatitudeHemisphere = latitude.hemisphere;
    v.m_dLongitude = longitude.value;
    v.m_nLongitudeHemisphere = longitude.hemisphere;
    v.m_dSpeed = FiniteOrZero(ReportedKnots(c.inputs));
    v.m_dTrack = FiniteOrZero(c.state.course);
    v.m_dVariation = std::fabs(variation);
    v.m_nVariationDirection = variation >= 0.0f ? 1 : 2;
    m_oSet.SetRmc(v);
    return m_oSet.BuildSentence(NMEA_OUTPUT_RMC);
}

std::string CSimulatedSentences::BuildVtg(const Context& c)
{
    const double knots = FiniteOrZero(ReportedKnots(c.inputs));
    const float variation =
        MagneticVariation(static_cast<float>(c.state.latitude), static_cast<float>(c.state.longitude));
    VtgValues v;
    v.m_dTrueTrack = FiniteOrZero(c.state.course);
    v.m_dMagneticTrack = MagneticTrack(c.state.course, variation);
    v.m_dSpeedKnots = knots;
    v.m_dSpeedKmh = FiniteOrZero(knots * kKmhPerKnot);
    m_oSet.SetVtg(v);
    return m_oSet.BuildSentence(NMEA_OUTPUT_VTG);
}

std::string CSimulatedSentences::BuildZda(const Context& c)
{
    const UtcParts utc = ToUtcParts(c.utc);
    ZdaValues v;
    CopyText(v.m_szTime, UtcTimeText(utc));
    v.m_nDay = utc.day;
    v.m_nMonth = utc.month;
    v.m_nYear = utc.year;
    v.m_nZoneHours = 0; // the time is UTC: no local zone
    v.m_nZoneMinutes = 0;
    m_oSet.SetZda(v);
    return m_oSet.BuildSentence(NMEA_OUTPUT_ZDA);
}

std::string CSimulatedSentences::BuildGga(const Context& c)
{
    const UtcParts utc = ToUtcParts(c.utc);
    const NmeaAngle latitude = ToNmeaAngle(c.state.latitude);
    const NmeaAngle longitude = ToNmeaAngle(c.state.longitude);
    GgaValues v;
    CopyText(v.m_szTime, UtcTimeText(utc));
    v.m_dLatitude = latitude.value;
    v.m_nLatitudeHemisphere = latitude.hemisphere;
    v.m_dLongitude = longitude.value;
    v.m_nLongitudeHemisphere = longitude.hemisphere;
    v.m_nQuality = c.inputs.fixQuality;
    v.m_nSatellites = c.inputs.satellitesInUse;
    v.m_dHdop = FiniteOrZero(c.inputs.hdop);
    v.m_dAltitude = FiniteOrZero(c.inputs.altitude);
    v.m_dGeoidSeparation = FiniteOrZero(c.inputs.geoidHeight);
    v.m_dDifferentialAge = 0.0;
    v.m_nStation = 0;
    m_oSet.SetGga(v);
    return m_oSet.BuildSentence(NMEA_OUTPUT_GGA);
}

std::string CSimulatedSentences::BuildGsv(const Context& c)
{
    m_oSet.SetGsv(BoundedSatellites(c.satellites));
    return m_oSet.BuildSentence(NMEA_OUTPUT_GSV);
}

std::string CSimulatedSentences::BuildGll(const Context& c)
{
    const UtcParts utc = ToUtcParts(c.utc);
    const NmeaAngle latitude = ToNmeaAngle(c.state.latitude);
    const NmeaAngle longitude = ToNmeaAngle(c.state.longitude);
    GllValues v;
    v.m_dLatitude = latitude.value;
    v.m_nLatitudeHemisphere = latitude.hemisphere;
    v.m_dLongitude = longitude.value;
    v.m_nLongitudeHemisphere = longitude.hemisphere;
    CopyText(v.m_szTime, UtcTimeText(utc));
    v.m_nStatus = 1;
    m_oSet.SetGll(v);
    return m_oSet.BuildSentence(NMEA_OUTPUT_GLL);
}

std::string CSimulatedSentences::BuildGsa(const Context& c)
{
    SatelliteDopSettings settings = BoundedSatellites(c.satellites);
    settings.m_dPdop = FiniteOrZero(c.inputs.pdop);
    settings.m_dHdop = FiniteOrZero(c.inputs.hdop);
    settings.m_dVdop = FiniteOrZero(c.inputs.vdop);
    if (settings.m_bAutomatic) {
        settings.m_nGsaMode = 2;
        settings.m_nGsaFixType = settings.m_nFixMode == 2 ? 2 : settings.m_nFixMode == 3 ? 3 : 1;
    } else {
        settings.m_nGsaMode = 1;
        settings.m_nGsaFixType = 2;
    }
    m_oSet.SetGsa(settings);
    return m_oSet.BuildSentence(NMEA_OUTPUT_GSA);
}

std::string CSimulatedSentences::BuildHdt(const Context& c)
{
    m_oSet.SetHdt(FiniteOrZero(c.state.heading));
    return m_oSet.BuildSentence(NMEA_OUTPUT_HDT);
}
