#include "PlaybackInputs.h"

#include <algorithm>

#include "ConnectionSend.h"
#include "TextFormat.h"

int PlaybackPauseMs(int rate)
{
    return 1000 - 90 * std::clamp(rate, 1, 11);
}

int PlaybackRateMaximum(ConnectionType type)
{
    return type == CONN_ANDROID ? 6 : 11;
}

std::string PlaybackRateLabel(int rate, ConnectionType type)
{
    if (type == CONN_ANDROID && rate == 6)
        return StringFormat("Maximum NMEA per second (%d)", rate);
    if (type != CONN_ANDROID && rate == 11)
        return "Maximum NMEA per second";
    return StringFormat("%d NMEA per second", rate);
}

std::string PlaybackStartError(const CConnection& connection, bool forwardRunning, bool muxRunning)
{
    if (connection.m_bForwardDestination && forwardRunning)
        return kForwardRefusalText;
    if (connection.m_bMuxDestination && muxRunning)
        return kMuxRefusalText;
    return std::string();
}
