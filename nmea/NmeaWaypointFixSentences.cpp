#include "NmeaWaypointFixSentences.h"

#include "NmeaFieldLayout.h"

using namespace nmea_layout;

template <>
constexpr auto NmeaLayout<CNmeaWaypointFix>()
{
    using C = CNmeaWaypointFix;
    return Fields("", Time(1, &C::m_sTime, &C::m_oTime), Position(2, &C::m_oPosition), Text(6, &C::m_sWaypoint));
}
template class CNmeaFieldMessage<CNmeaWaypointFix>;

std::string CNmeaWaypointFix::Describe() const
{
    return "At " + NmeaTimeDescription(m_oTime, m_sTime) + ", you were at waypoint " + m_sWaypoint + " located at " +
           m_oPosition.Describe() + ".";
}
