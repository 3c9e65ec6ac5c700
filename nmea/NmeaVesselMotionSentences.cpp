#include "NmeaVesselMotionSentences.h"

#include "NmeaFieldLayout.h"
#include "TextFormat.h"

using namespace nmea_layout;

template <>
constexpr auto NmeaLayout<CNmeaHCC>()
{
    return Fields("HCC", Real(1, &CNmeaHCC::m_dHeading));
}
template class CNmeaFieldMessage<CNmeaHCC>;

void CNmeaHCC::AppendDescription(std::string& out) const
{
    out += "The compass heading is ";
    AppendFixed(out, m_dHeading, 2, 6);
    out += " degrees.";
}

template <>
constexpr auto NmeaLayout<CNmeaOSD>()
{
    using C = CNmeaOSD;
    return Fields("OSD", Real(1, &C::m_dHeading), Status(2, &C::m_nHeadingStatus), Real(3, &C::m_dCourse),
                  Reference(4, &C::m_nCourseReference), Real(5, &C::m_dSpeed), Reference(6, &C::m_nSpeedReference),
                  Real(7, &C::m_dSet), Real(8, &C::m_dDrift), Text(9, &C::m_sSpeedUnits));
}
template class CNmeaFieldMessage<CNmeaOSD>;

template <>
constexpr auto NmeaLayout<CNmeaROT>()
{
    return Fields("ROT", Real(1, &CNmeaROT::m_dRate), Status(2, &CNmeaROT::m_nStatus));
}
template class CNmeaFieldMessage<CNmeaROT>;

void CNmeaROT::AppendDescription(std::string& out) const
{
    out += "The bow is turning to ";
    // A rate that is not below 0 (0 and NaN included) turns to starboard.
    if (!(m_dRate < 0.0)) {
        out += "Starboard at a rate of ";
        AppendFixed(out, m_dRate, 1, 4);
    } else {
        out += "Port at a rate of ";
        AppendFixed(out, -m_dRate, 1, 4);
    }
    out += " degrees per minute.";
    if (m_nStatus == 2)
        out += " However, this data is not valid.";
    else if (m_nStatus != 1)
        out += " However, this data cannot be confirmed.";
}

template <>
constexpr auto NmeaLayout<CNmeaRPM>()
{
    using C = CNmeaRPM;
    return Fields("RPM", Text(1, &C::m_sSource), Int(2, &C::m_nNumber), Real(3, &C::m_dSpeed), Real(4, &C::m_dPitch),
                  Status(5, &C::m_nStatus));
}
template class CNmeaFieldMessage<CNmeaRPM>;

template <>
constexpr auto NmeaLayout<CNmeaRSA>()
{
    using C = CNmeaRSA;
    return Fields("RSA", Real(1, &C::m_dStarboard), Status(2, &C::m_nStarboardStatus), Real(3, &C::m_dPort),
                  Status(4, &C::m_nPortStatus));
}
template class CNmeaFieldMessage<CNmeaRSA>;

template <>
constexpr auto NmeaLayout<CNmeaVBW>()
{
    using C = CNmeaVBW;
    return Fields("VBW", Real(1, &C::m_dWaterLongitudinal), Real(2, &C::m_dWaterTransverse),
                  Status(3, &C::m_nWaterStatus), Real(4, &C::m_dGroundLongitudinal), Real(5, &C::m_dGroundTransverse),
                  Status(6, &C::m_nGroundStatus));
}
template class CNmeaFieldMessage<CNmeaVBW>;

template <>
constexpr auto NmeaLayout<CNmeaVDR>()
{
    using C = CNmeaVDR;
    return Fields("VDR", Real(1, &C::m_dDirectionTrue, "T"), Real(3, &C::m_dDirectionMagnetic, "M"),
                  Real(5, &C::m_dSpeed, "N"));
}
template class CNmeaFieldMessage<CNmeaVDR>;

template <>
constexpr auto NmeaLayout<CNmeaVHW>()
{
    using C = CNmeaVHW;
    return Fields("VHW", Real(1, &C::m_dHeadingTrue, "T"), Real(3, &C::m_dHeadingMagnetic, "M"),
                  Real(5, &C::m_dSpeedKnots, "N"), Real(7, &C::m_dSpeedKmh, "K"));
}
template class CNmeaFieldMessage<CNmeaVHW>;

template <>
constexpr auto NmeaLayout<CNmeaVLW>()
{
    return Fields("VLW", Real(1, &CNmeaVLW::m_dTotal, "N"), Real(3, &CNmeaVLW::m_dSinceReset, "N"));
}
template class CNmeaFieldMessage<CNmeaVLW>;

template <>
constexpr auto NmeaLayout<CNmeaVPW>()
{
    return Fields("VPW", Real(1, &CNmeaVPW::m_dSpeedKnots, "N"), Real(3, &CNmeaVPW::m_dSpeedMetresPerSecond, "M"));
}
template class CNmeaFieldMessage<CNmeaVPW>;
