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

void CNmeaWaypointFix::AppendDescription(std::string& out) const
{
    out += "At ";
    AppendTimeDescription(out, m_oTime, m_sTime);
    out += ", you were at waypoint ";
    out += m_sWaypoint;
    out += " located at ";
    m_oPosition.AppendDescription(out);
    out += '.';
}
