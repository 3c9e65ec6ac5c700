#include "NmeaTimeSentences.h"

#include "NmeaFieldLayout.h"

using namespace nmea_layout;

template <>
constexpr auto NmeaLayout<CNmeaTimePair>()
{
    using C = CNmeaTimePair;
    return Fields("", Time(1, &C::m_sUtc, &C::m_oUtc), Time(2, &C::m_sSecond, &C::m_oSecond),
                  Text(3, &C::m_sIdentifier));
}
template class CNmeaFieldMessage<CNmeaTimePair>;

template <>
constexpr auto NmeaLayout<CNmeaWaypointTime>()
{
    using C = CNmeaWaypointTime;
    return Fields("", Time(1, &C::m_sUtc, &C::m_oUtc), Text(2, &C::m_sElapsed), Text(3, &C::m_sWaypoint));
}
template class CNmeaFieldMessage<CNmeaWaypointTime>;

template <>
constexpr auto NmeaLayout<CNmeaZLZ>()
{
    using C = CNmeaZLZ;
    return Fields("ZLZ", Time(1, &C::m_sUtc, &C::m_oUtc), Time(2, &C::m_sLocal, &C::m_oLocal), Int(3, &C::m_nZone));
}
template class CNmeaFieldMessage<CNmeaZLZ>;

template <>
constexpr auto NmeaLayout<CNmeaZZU>()
{
    return Fields("ZZU", Time(1, &CNmeaZZU::m_sUtc, &CNmeaZZU::m_oUtc));
}
template class CNmeaFieldMessage<CNmeaZZU>;
