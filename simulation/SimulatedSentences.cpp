#include "SimulatedSentences.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "GreatCircle.h"
#include "MagneticVariation.h"
#include "SatelliteDopEntry.h"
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

// A value within its field's range; 0 when it is not finite.
double Bounded(double value, double low, double high)
{
    return std::clamp(FiniteOrZero(value), low, high);
}

// The fix of the toolbar's quality: every quality but "Fix not available".
bool HasFix(int quality)
{
    return quality != GPS_FIX_NOT_AVAILABLE;
}

// The qualities of a fix made with corrections from a reference station.
bool IsDifferential(int quality)
{
    return quality == GPS_FIX_DIFFERENTIAL || quality == GPS_FIX_RTK || quality == GPS_FIX_FLOAT_RTK;
}

// An angle taken round the circle into [0, 360).
double Circular(double degrees)
{
    return MagneticTrack(degrees, 0.0);
}

// The PRN fields of the satellites in use, as GSA sends them: those GSV
// lists, none without a fix.
std::array<int32_t, 12> PrnsInUse(const SatelliteDopSettings& bounded, int quality)
{
    return HasFix(quality) ? bounded.GsaPrnsInUse() : std::array<int32_t, 12>{};
}

double ReportedSpeed(const SimulationInputs& inputs)
{
    return Bounded(ReportedKnots(inputs), 0.0, kMaxReportedKnots);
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

NmeaAngle ToNmeaLatitude(double degrees)
{
    return ToNmeaAngle(std::clamp(FiniteOrZero(degrees), -90.0, 90.0));
}

NmeaAngle ToNmeaLongitude(double degrees)
{
    return ToNmeaAngle(NormalizeLongitude(FiniteOrZero(degrees)));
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
    // Sentences write a track with three decimals: one that they would
    // round up to 360.000 is north.
    if (track >= 359.9995)
        track = 0.0;
    return track + 0.0;
}

std::vector<std::string> SplitSentences(const std::string& text)
{
    std::vector<std::string> sentences;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
        sentences.push_back(text.substr(start, end - start));
        start = end;
    }
    return sentences;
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
    const NmeaAngle latitude = ToNmeaLatitude(c.state.latitude);
    const NmeaAngle longitude = ToNmeaLongitude(c.state.longitude);
    const float variation =
        MagneticVariation(static_cast<float>(c.state.latitude), static_cast<float>(c.state.longitude));
    RmcValues v;
    CopyText(v.m_szTime, UtcTimeText(utc));
    CopyText(v.m_szDate, UtcDateTextDdMmYy(utc));
    v.m_nStatus = HasFix(c.inputs.fixQuality) ? 1 : 2;
    v.m_dLatitude = latitude.value;
    v.m_nLatitudeHemisphere = latitude.hemisphere;
    v.m_dLongitude = longitude.value;
    v.m_nLongitudeHemisphere = longitude.hemisphere;
    v.m_dSpeed = ReportedSpeed(c.inputs);
    v.m_dTrack = Circular(c.state.course);
    v.m_dVariation = Bounded(std::fabs(variation), 0.0, 180.0);
    v.m_nVariationDirection = variation >= 0.0f ? 1 : 2;
    m_oSet.SetRmc(v);
    return m_oSet.BuildSentence(NMEA_OUTPUT_RMC);
}

std::string CSimulatedSentences::BuildVtg(const Context& c)
{
    const double knots = ReportedSpeed(c.inputs);
    const float variation =
        MagneticVariation(static_cast<float>(c.state.latitude), static_cast<float>(c.state.longitude));
    VtgValues v;
    v.m_dTrueTrack = Circular(c.state.course);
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
    const NmeaAngle latitude = ToNmeaLatitude(c.state.latitude);
    const NmeaAngle longitude = ToNmeaLongitude(c.state.longitude);
    GgaValues v;
    CopyText(v.m_szTime, UtcTimeText(utc));
    v.m_dLatitude = latitude.value;
    v.m_nLatitudeHemisphere = latitude.hemisphere;
    v.m_dLongitude = longitude.value;
    v.m_nLongitudeHemisphere = longitude.hemisphere;
    v.m_nQuality = std::clamp(c.inputs.fixQuality, 0, 8);
    // The satellites GSA reports in use at this cycle (another panel's
    // satellites dialog may have changed them since this panel's), none
    // without a fix.
    if (HasFix(c.inputs.fixQuality) && !c.satellites.SetInDialog()) {
        v.m_nSatellites = kSatellitesInUseBeforeDialog;
    } else {
        const std::array<int32_t, 12> inUse = PrnsInUse(BoundedSatellites(c.satellites), c.inputs.fixQuality);
        v.m_nSatellites = static_cast<int>(std::count_if(inUse.begin(), inUse.end(), [](int32_t prn) { return prn != 0; }));
    }
    v.m_dHdop = Bounded(c.inputs.hdop, 0.0, kMaxDop);
    v.m_dAltitude = Bounded(c.inputs.altitude, kMinAltitude, kMaxAltitude);
    v.m_dGeoidSeparation = Bounded(c.inputs.geoidHeight, kMinGeoidHeight, kMaxGeoidHeight);
    // Corrections that just arrived from station 0 with a differential fix;
    // without one a receiver leaves both fields empty.
    const bool differential = IsDifferential(v.m_nQuality);
    v.m_dDifferentialAge = differential ? 0.0 : -1.0;
    v.m_nStation = differential ? 0 : -1;
    m_oSet.SetGga(v);
    return m_oSet.BuildSentence(NMEA_OUTPUT_GGA);
}

std::string CSimulatedSentences::BuildGsv(const Context& c)
{
    SatelliteDopSettings settings = BoundedSatellites(c.satellites);
    std::string group;
    const int total = settings.GsvMessageCount();
    for (int message = 1; message <= total; ++message) {
        settings.m_nGsvMessageNumber = message;
        m_oSet.SetGsv(settings);
        group += m_oSet.BuildSentence(NMEA_OUTPUT_GSV);
    }
    return group;
}

std::string CSimulatedSentences::BuildGll(const Context& c)
{
    const UtcParts utc = ToUtcParts(c.utc);
    const NmeaAngle latitude = ToNmeaLatitude(c.state.latitude);
    const NmeaAngle longitude = ToNmeaLongitude(c.state.longitude);
    GllValues v;
    v.m_dLatitude = latitude.value;
    v.m_nLatitudeHemisphere = latitude.hemisphere;
    v.m_dLongitude = longitude.value;
    v.m_nLongitudeHemisphere = longitude.hemisphere;
    CopyText(v.m_szTime, UtcTimeText(utc));
    v.m_nStatus = HasFix(c.inputs.fixQuality) ? 1 : 2;
    m_oSet.SetGll(v);
    return m_oSet.BuildSentence(NMEA_OUTPUT_GLL);
}

std::string CSimulatedSentences::BuildGsa(const Context& c)
{
    SatelliteDopSettings settings = BoundedSatellites(c.satellites);
    settings.m_dPdop = Bounded(c.inputs.pdop, 0.0, kMaxDop);
    settings.m_dHdop = Bounded(c.inputs.hdop, 0.0, kMaxDop);
    settings.m_dVdop = Bounded(c.inputs.vdop, 0.0, kMaxDop);
    // The mode is the "Automatic" box's alone. The fix is the dialog's
    // choice (settings it did not write: 3 for fix mode 3, else 2), so it is
    // "no fix" only while RMC says so too.
    settings.m_nGsaMode = settings.m_bAutomatic ? 2 : 1;
    if (!HasFix(c.inputs.fixQuality))
        settings.m_nGsaFixType = 1;
    else if (settings.m_nGsaFixType != 2 && settings.m_nGsaFixType != 3)
        settings.m_nGsaFixType = settings.m_nFixMode == 3 ? 3 : 2;
    // In use: the satellites the GSV lists, none without a fix.
    settings.m_aGsaPrn = PrnsInUse(settings, c.inputs.fixQuality);
    m_oSet.SetGsa(settings);
    return m_oSet.BuildSentence(NMEA_OUTPUT_GSA);
}

std::string CSimulatedSentences::BuildHdt(const Context& c)
{
    m_oSet.SetHdt(Circular(c.state.heading));
    return m_oSet.BuildSentence(NMEA_OUTPUT_HDT);
}
