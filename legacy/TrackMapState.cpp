/*
 * Turns received position texts into pixels of the fixed-size track map and keeps them in arrival
 * order. Draw rebuilds the whole track on each call, shifting every point by one offset so that
 * the first lands on the centre. Reset empties the track. Products are computed in long long and
 * held back inside the int range.
 */
#include "TrackMapState.h"

#include <algorithm>
#include <climits>

#include "TextFormat.h"

namespace {

int HeldInIntRange(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The box of the 8 x 8 circle at a point, and the dot beside it.
std::pair<MapPixel, MapPixel> Marker(const MapPixel& at)
{
    // The box corner is 2 pixels up and left of the point, and the dot is 2 pixels down and right
    // of it.
    return {{at.x - 2, at.y - 2}, {at.x + 2, at.y + 2}};
}

} // namespace

MapPixel TrackLatLonToPixel(int latitude, int longitude, int width, int height)
{
    // Both steps are integer divisions: 915 / 360 = 2 and 375 / 180 = 2. So latitude 10, longitude
    // 20 gives x = 200 x 2 = 400 and y = 2 x 80 = 160.
    const long long perLongitude = width / 360;
    const long long perLatitude = height / 180;
    return {HeldInIntRange((static_cast<long long>(longitude) + 180) * perLongitude),
            HeldInIntRange(perLatitude * (90 - static_cast<long long>(latitude)))};
}

int LeadingDegrees(std::string_view text)
{
    return TextToInt(text);
}

MapPixel CTrackMapState::AddPoint(std::string_view longitudeText, std::string_view latitudeText)
{
    const MapPixel pixel = TrackLatLonToPixel(LeadingDegrees(latitudeText), LeadingDegrees(longitudeText));
    m_aPoints.push_back(pixel);
    return pixel;
}

TrackDrawing CTrackMapState::Draw()
{
    TrackDrawing drawing;
    if (m_aPoints.empty())
        return drawing;
    const MapPixel first = m_aPoints.front();
    auto shifted = [&](std::size_t i) {
        return MapPixel{m_aPoints[i].x - first.x + m_oCentre.x, m_aPoints[i].y - first.y + m_oCentre.y};
    };
    // With two or more points the start returns to 1, so every call emits the full track; three
    // points give the segments 1→0 and 2→1.
    if (m_aPoints.size() > 1)
        m_nSegmentStart = 1;
    // A segment always joins a point to the one before it: the first point
    // has none.
    for (std::size_t i = std::max<std::size_t>(m_nSegmentStart, 1); i < m_aPoints.size(); ++i) {
        const MapPixel to = shifted(i - 1);
        const auto [box, dot] = Marker(to);
        drawing.segments.push_back({shifted(i), to, box, dot});
    }
    drawing.last = Marker(shifted(m_aPoints.size() - 1));
    ++m_nSegmentStart;
    return drawing;
}

void CTrackMapState::Reset()
{
    m_aPoints.clear();
    // shrink_to_fit releases the vector's storage as well as its elements.
    m_aPoints.shrink_to_fit();
    m_nSegmentStart = 0;
}
