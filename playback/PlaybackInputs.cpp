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

std::string PlaybackLinesPerSecond(int rate)
{
    std::string text = StringFormat("%.1f", 1000.0 / PlaybackPauseMs(rate));
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
        text.resize(text.size() - 2);
    return text;
}

std::string PlaybackRateLabel(int rate, ConnectionType type)
{
    if (type == CONN_ANDROID && rate == 6)
        return "Maximum NMEA per second (" + PlaybackLinesPerSecond(rate) + ")";
    if (type != CONN_ANDROID && rate == 11)
        return "Maximum NMEA per second";
    return PlaybackLinesPerSecond(rate) + " NMEA per second";
}

std::string PlaybackStartError(const CConnection& connection, bool forwardRunning, bool muxRunning)
{
    if (connection.m_bForwardDestination && forwardRunning)
        return kForwardRefusalText;
    if (connection.m_bMuxDestination && muxRunning)
        return kMuxRefusalText;
    return std::string();
}
