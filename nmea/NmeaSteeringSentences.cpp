#include "NmeaSteeringSentences.h"

#include "NmeaFieldLayout.h"

using namespace nmea_layout;

template <>
constexpr auto NmeaLayout<CNmeaHSC>()
{
    using C = CNmeaHSC;
    return Fields("HSC", Real(1, &C::m_dHeadingTrue, "T"), Real(3, &C::m_dHeadingMagnetic, "M"));
}
template class CNmeaFieldMessage<CNmeaHSC>;

template <>
constexpr auto NmeaLayout<CNmeaRMB>()
{
    using C = CNmeaRMB;
    return Fields("RMB", ChecksumRule::Required, Status(1, &C::m_nStatus), Real(2, &C::m_dCrossTrackError),
                  LeftRight(3, &C::m_nDirectionToSteer), Text(4, &C::m_sOrigin), Text(5, &C::m_sDestination),
                  Kept(Position(6, &C::m_oDestinationPosition)), Real(10, &C::m_dRange), Real(11, &C::m_dBearing),
                  Real(12, &C::m_dClosingVelocity), Status(13, &C::m_nArrivalStatus));
}
template class CNmeaFieldMessage<CNmeaRMB>;

template <>
constexpr auto NmeaLayout<CNmeaWaypointValue>()
{
    using C = CNmeaWaypointValue;
    return Fields("", Real(1, &C::m_dValue, "N"), Text(3, &C::m_sWaypoint));
}
template class CNmeaFieldMessage<CNmeaWaypointValue>;

template <>
constexpr auto NmeaLayout<CNmeaWNC>()
{
    using C = CNmeaWNC;
    return Fields("WNC", Real(1, &C::m_dDistanceNauticalMiles, "N"), Real(3, &C::m_dDistanceKilometres, "K"),
                  Text(5, &C::m_sDestination), Text(6, &C::m_sOrigin));
}
template class CNmeaFieldMessage<CNmeaWNC>;

template <>
constexpr auto NmeaLayout<CNmeaXTE>()
{
    using C = CNmeaXTE;
    return Fields("XTE", Kept(Status(1, &C::m_nSignalStatus)), Kept(Status(2, &C::m_nCycleLockStatus)),
                  Real(3, &C::m_dCrossTrackError), LeftRight(4, &C::m_nDirectionToSteer),
                  Text(5, &C::m_sCrossTrackUnits));
}
template class CNmeaFieldMessage<CNmeaXTE>;

template <>
constexpr auto NmeaLayout<CNmeaXTR>()
{
    using C = CNmeaXTR;
    return Fields("XTR", Real(1, &C::m_dCrossTrackError), LeftRight(2, &C::m_nDirectionToSteer, "N"));
}
template class CNmeaFieldMessage<CNmeaXTR>;
