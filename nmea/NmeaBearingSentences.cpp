#include "NmeaBearingSentences.h"

#include "NmeaFieldLayout.h"
#include "TextFormat.h"

using namespace nmea_layout;

// AAM ---------------------------------------------------------------------

template <>
constexpr auto NmeaLayout<CNmeaAAM>()
{
    using C = CNmeaAAM;
    return Fields("AAM", Status(1, &C::m_nArrivalCircleEntered), Status(2, &C::m_nPerpendicularPassed),
                  Real(3, &C::m_dArrivalRadius, "N"), Text(5, &C::m_sWaypoint));
}
template class CNmeaFieldMessage<CNmeaAAM>;

void CNmeaAAM::AppendDescription(std::string& out) const
{
    const auto answer = [](int code) { return code == 1 ? "Yes" : code == 2 ? "No" : code == 0 ? "Unknown" : ""; };
    out += "Way point arrival alarm: \nIs entered in Arrival Circle: ";
    out += answer(m_nArrivalCircleEntered);
    out += " \nIs perpendicular: ";
    out += answer(m_nPerpendicularPassed);
    out += " \nCircle radius: ";
    AppendFixed(out, m_dArrivalRadius, 6);
    out += " and Waypoind ID is ";
    out += m_sWaypoint;
}

// APB ---------------------------------------------------------------------

template <>
constexpr auto NmeaLayout<CNmeaAPB>()
{
    using C = CNmeaAPB;
    return Fields("APB", Kept(Status(1, &C::m_nSignalStatus)), Kept(Status(2, &C::m_nCycleLockStatus)),
                  Real(3, &C::m_dCrossTrackError), LeftRight(4, &C::m_nDirectionToSteer),
                  Text(5, &C::m_sCrossTrackUnits), Status(6, &C::m_nArrivalCircleEntered),
                  Status(7, &C::m_nPerpendicularPassed), Kept(Real(8, &C::m_dBearingOriginToDestination)),
                  Kept(Text(9, &C::m_sBearingOriginReference)), Text(10, &C::m_sDestination),
                  Kept(Real(11, &C::m_dBearingToDestination)), Kept(Text(12, &C::m_sBearingToDestinationReference)),
                  Kept(Real(13, &C::m_dHeadingToSteer)), Kept(Text(14, &C::m_sHeadingToSteerReference)));
}
template class CNmeaFieldMessage<CNmeaAPB>;

// BEC, BWC, BWR -----------------------------------------------------------

template <>
constexpr auto NmeaLayout<CNmeaWaypointBearing>()
{
    using C = CNmeaWaypointBearing;
    return Fields("", Time(1, &C::m_sTime, &C::m_oTime), Kept(Position(2, &C::m_oPosition)),
                  Real(6, &C::m_dBearingTrue, "T"), Real(8, &C::m_dBearingMagnetic, "M"),
                  Real(10, &C::m_dDistance, "N"), Text(12, &C::m_sWaypoint));
}
template class CNmeaFieldMessage<CNmeaWaypointBearing>;

// BOD, BWW ----------------------------------------------------------------

template <>
constexpr auto NmeaLayout<CNmeaWaypointPairBearing>()
{
    using C = CNmeaWaypointPairBearing;
    return Fields("", Real(1, &C::m_dBearingTrue, "T"), Real(3, &C::m_dBearingMagnetic, "M"),
                  Text(5, &C::m_sDestination), Text(6, &C::m_sOrigin));
}
template class CNmeaFieldMessage<CNmeaWaypointPairBearing>;

void CNmeaBOD::AppendDescription(std::string& out) const
{
    out += "You are bearing ";
    AppendFixed(out, m_dBearingTrue, 2, 5);
    out += " degrees true (";
    AppendFixed(out, m_dBearingMagnetic, 2, 5);
    out += " degrees magnetic).";
}
