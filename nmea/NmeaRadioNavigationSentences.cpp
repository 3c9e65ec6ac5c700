#include "NmeaRadioNavigationSentences.h"

#include "NmeaFieldLayout.h"
#include "TextFormat.h"

using namespace nmea_layout;

// Field groups ---------------------------------------------------------------

template <>
constexpr auto NmeaLayout<CNmeaLineOfPosition>()
{
    using C = CNmeaLineOfPosition;
    return Group(Text(0, &C::m_sZone), Real(1, &C::m_dLine), Status(2, &C::m_nMasterLineStatus));
}
template class CNmeaFieldGroup<CNmeaLineOfPosition>;

template <>
constexpr auto NmeaLayout<CNmeaTimeDifference>()
{
    using C = CNmeaTimeDifference;
    return Group(Real(0, &C::m_dTimeDifference), Letters(1, &C::m_nSignalStatus, "ABCS"));
}
template class CNmeaFieldGroup<CNmeaTimeDifference>;

template <>
constexpr auto NmeaLayout<CNmeaSignalPair>()
{
    using C = CNmeaSignalPair;
    return Group(Int(0, &C::m_nSignalToNoise), Int(1, &C::m_nEnvelopeToCycle));
}
template class CNmeaFieldGroup<CNmeaSignalPair>;

template <>
constexpr auto NmeaLayout<CNmeaLanePair>()
{
    using C = CNmeaLanePair;
    return Group(Text(0, &C::m_sPair), Int(1, &C::m_nLane1), Int(2, &C::m_nLane2));
}
template class CNmeaFieldGroup<CNmeaLanePair>;

// Sentences ----------------------------------------------------------------

template <>
constexpr auto NmeaLayout<CNmeaDCN>()
{
    using C = CNmeaDCN;
    return Fields("DCN", Int(1, &C::m_nChain), Embedded(2, &C::m_oRed), Embedded(5, &C::m_oGreen),
                  Embedded(8, &C::m_oPurple), Status(11, &C::m_nRedUse), Status(12, &C::m_nGreenUse),
                  Status(13, &C::m_nPurpleUse), Real(14, &C::m_dUncertainty, "N"), Range(16, &C::m_nFixBasis, 1, 3));
}
template class CNmeaFieldMessage<CNmeaDCN>;

template <>
constexpr auto NmeaLayout<CNmeaGLC>()
{
    using C = CNmeaGLC;
    return Fields("GLC", Int(1, &C::m_nInterval), Embedded(2, &C::m_oMaster), Embedded(4, &C::m_aDifferences, 2));
}
template class CNmeaFieldMessage<CNmeaGLC>;

template <>
constexpr auto NmeaLayout<CNmeaLCD>()
{
    using C = CNmeaLCD;
    return Fields("LCD", Int(1, &C::m_nInterval), Embedded(2, &C::m_oMaster), Embedded(4, &C::m_aSignals, 2));
}
template class CNmeaFieldMessage<CNmeaLCD>;

template <>
constexpr auto NmeaLayout<CNmeaGTD>()
{
    using C = CNmeaGTD;
    return Fields("GTD", Text(1, &C::m_sDifference1), Text(2, &C::m_sDifference2), Text(3, &C::m_sDifference3),
                  Text(4, &C::m_sDifference4), Text(5, &C::m_sDifference5));
}
template class CNmeaFieldMessage<CNmeaGTD>;

template <>
constexpr auto NmeaLayout<CNmeaGXA>()
{
    using C = CNmeaGXA;
    return Fields("GXA", Time(1, &C::m_sTime, &C::m_oTime), Position(2, &C::m_oPosition), Text(6, &C::m_sWaypoint),
                  Int(7, &C::m_nSatellite));
}
template class CNmeaFieldMessage<CNmeaGXA>;

template <>
constexpr auto NmeaLayout<CNmeaOLN>()
{
    return Fields("OLN", Embedded(1, &CNmeaOLN::m_aPairs, 3));
}
template class CNmeaFieldMessage<CNmeaOLN>;

template <>
constexpr auto NmeaLayout<CNmeaRMA>()
{
    using C = CNmeaRMA;
    return Fields("RMA", ChecksumRule::Required, Status(1, &C::m_nStatus), Position(2, &C::m_oPosition),
                  Real(6, &C::m_dTimeDifferenceA), Real(7, &C::m_dTimeDifferenceB), Real(8, &C::m_dSpeed),
                  Real(9, &C::m_dTrack), Real(10, &C::m_dVariation), EastWest(11, &C::m_nVariationDirection));
}
template class CNmeaFieldMessage<CNmeaRMA>;

template <>
constexpr auto NmeaLayout<CNmeaTEP>()
{
    return Fields("TEP", Real(1, &CNmeaTEP::m_dElevation, "D"));
}
template class CNmeaFieldMessage<CNmeaTEP>;

void CNmeaTEP::AppendDescription(std::string& out) const
{
    out += "TRANSIT satellite predicted elevation is ";
    AppendFixed(out, m_dElevation, 2, 6);
    out += " degrees.";
}

template <>
constexpr auto NmeaLayout<CNmeaTRF>()
{
    using C = CNmeaTRF;
    return Fields("TRF", Time(1, &C::m_sTime, &C::m_oTime), Text(2, &C::m_sDate), Position(3, &C::m_oPosition),
                  Real(7, &C::m_dElevation), Real(8, &C::m_dIterations), Real(9, &C::m_dDopplerIntervals),
                  Real(10, &C::m_dUpdateDistance), IntAsReal(11, &C::m_dSatellite), Status(12, &C::m_nValidity));
}
template class CNmeaFieldMessage<CNmeaTRF>;
