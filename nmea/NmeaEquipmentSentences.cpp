#include "NmeaEquipmentSentences.h"

#include "NmeaFieldLayout.h"

using namespace nmea_layout;

// ALM ---------------------------------------------------------------------

template <>
constexpr auto NmeaLayout<CNmeaALM>()
{
    using C = CNmeaALM;
    return Fields("ALM", Int(1, &C::m_nTotalSentences), Int(2, &C::m_nSentenceNumber), Int(3, &C::m_nPrn),
                  Int(4, &C::m_nWeek), Hex(5, &C::m_nHealth), Hex(6, &C::m_nEccentricity),
                  Hex(7, &C::m_nReferenceTime), Hex(8, &C::m_nInclination), Hex(9, &C::m_nRightAscensionRate),
                  Hex(10, &C::m_nSemiMajorAxisRoot), Hex(11, &C::m_nPerigee), Hex(12, &C::m_nAscensionNodeLongitude),
                  Hex(13, &C::m_nMeanAnomaly), Hex(14, &C::m_nClockF0), Hex(15, &C::m_nClockF1));
}
template class CNmeaFieldMessage<CNmeaALM>;

// ASD ---------------------------------------------------------------------

template <>
constexpr auto NmeaLayout<CNmeaASD>()
{
    return Fields("ASD", ChecksumRule::NotTested);
}
template class CNmeaFieldMessage<CNmeaASD>;

// FSI ---------------------------------------------------------------------

template <>
constexpr auto NmeaLayout<CNmeaFSI>()
{
    using C = CNmeaFSI;
    return Fields("FSI", Real(1, &C::m_dTransmitFrequency), Real(2, &C::m_dReceiveFrequency), Mode(3, &C::m_nMode),
                  Int(4, &C::m_nPowerLevel));
}
template class CNmeaFieldMessage<CNmeaFSI>;

// IMA ---------------------------------------------------------------------

template <>
constexpr auto NmeaLayout<CNmeaIMA>()
{
    using C = CNmeaIMA;
    return Fields("IMA", Text(1, &C::m_sVesselName), Text(2, &C::m_sCallSign), Kept(Position(3, &C::m_oPosition)),
                  Real(7, &C::m_dHeadingTrue, "T"), Real(9, &C::m_dHeadingMagnetic, "M"), Real(11, &C::m_dSpeed, "N"));
}
template class CNmeaFieldMessage<CNmeaIMA>;

// RSD ---------------------------------------------------------------------

template <>
constexpr auto NmeaLayout<CNmeaRsdData>()
{
    using C = CNmeaRsdData;
    return Group(Real(0, &C::m_dOriginRange), Real(1, &C::m_dOriginBearing), Real(2, &C::m_dVariableRangeMarker),
                 Real(3, &C::m_dBearingLine));
}
template class CNmeaFieldGroup<CNmeaRsdData>;

template <>
constexpr auto NmeaLayout<CNmeaRSD>()
{
    using C = CNmeaRSD;
    return Fields("RSD", Embedded(1, &C::m_oOrigin1), Embedded(5, &C::m_oOrigin2), Real(9, &C::m_dCursorRange),
                  Real(10, &C::m_dCursorBearing), Real(11, &C::m_dRangeScale), Text(12, &C::m_sRangeUnits),
                  Letters(13, &C::m_nDisplayRotation, "CHN"));
}
template class CNmeaFieldMessage<CNmeaRSD>;

// SFI ---------------------------------------------------------------------

template <>
constexpr auto NmeaLayout<CNmeaFrequencyMode>()
{
    using C = CNmeaFrequencyMode;
    return Group(Real(0, &C::m_dFrequency), Mode(1, &C::m_nMode));
}
template class CNmeaFieldGroup<CNmeaFrequencyMode>;

template <>
constexpr auto NmeaLayout<CNmeaSFI>()
{
    using C = CNmeaSFI;
    return Fields("SFI", Real(1, &C::m_dTotalSentences), Real(2, &C::m_dSentenceNumber), Embedded(3, &C::m_aEntries, 2));
}
template class CNmeaFieldMessage<CNmeaSFI>;

int CNmeaSFI::Parse(const CNmeaSentence& sentence)
{
    if (!CheckChecksum(sentence))
        return 0;
    const CNmeaDataFields f(sentence);
    m_dTotalSentences = f.ReadDouble(1);
    m_dSentenceNumber = f.ReadDouble(2);
    for (int i = 0; i < kEntries; ++i) {
        CNmeaFrequencyMode& entry = m_aEntries[static_cast<size_t>(i)];
        const int first = 3 + 2 * i;
        if (f.Has(first + 1))
            entry.Parse(first, f);
        else
            entry.Clear();
    }
    return 1;
}

// STN ---------------------------------------------------------------------

template <>
constexpr auto NmeaLayout<CNmeaSTN>()
{
    return Fields("STN", Int(1, &CNmeaSTN::m_nTalkerNumber));
}
template class CNmeaFieldMessage<CNmeaSTN>;

// TTM ---------------------------------------------------------------------

template <>
constexpr auto NmeaLayout<CNmeaTTM>()
{
    using C = CNmeaTTM;
    return Fields("TTM", Int(1, &C::m_nTarget), Real(2, &C::m_dDistance), Real(3, &C::m_dBearing),
                  Text(4, &C::m_sBearingReference), Real(5, &C::m_dSpeed), Real(6, &C::m_dCourse),
                  Text(7, &C::m_sCourseReference), Real(8, &C::m_dCpaDistance), Real(9, &C::m_dCpaTime),
                  Text(10, &C::m_sUnits), Text(11, &C::m_sName), Letters(12, &C::m_nStatus, "LQT"),
                  Kept(Text(13, &C::m_sReferenceTarget)));
}
template class CNmeaFieldMessage<CNmeaTTM>;
