#include "WorldMap.h"

#include <algorithm>
#include <cmath>

#include "TextFormat.h"

namespace {

constexpr double kPerDegreeOfLongitude = 0.002777777777777778; // 1 / 360
constexpr double kPerDegreeOfLatitude = 0.005555555555555556;  // 1 / 180
constexpr double kPerRow = 0.0041841004184100415;               // 1 / 239
constexpr double kPerColumn = 0.002070393374741201;             // 1 / 483

// A pixel coordinate truncated toward zero, held within kMapPixelLimit.
int TruncatedPixel(double value)
{
    if (!(value > -kMapPixelLimit))
        return -kMapPixelLimit; // not a number, too
    if (!(value < kMapPixelLimit))
        return kMapPixelLimit;
    return static_cast<int>(value);
}

bool IsFinitePosition(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude);
}

} // namespace

MapPixel LatLonToPixel(double latitude, double longitude, int width, int height)
{
    return {TruncatedPixel((longitude + 180.0) * width * kPerDegreeOfLongitude),
            TruncatedPixel((90.0 - latitude) * height * kPerDegreeOfLatitude)};
}

MapPosition MarkerPixelToLatLon(double x, double y)
{
    return {-((y * kPerRow) * 180.0 - 90.0), (x * kPerColumn) * 360.0 - 180.0};
}

MapPosition HoverPixelToLatLon(double x, double y, double width, double height)
{
    return {-(y / height * 180.0 - 90.0), x / width * 360.0 - 180.0};
}

std::string MapPickText(const std::string& latitude, const std::string& longitude)
{
    return latitude + "#" + longitude;
}

std::string HoverPickText(double x, double y)
{
    const MapPosition at = HoverPixelToLatLon(x, y);
    return MapPickText(StringFormat("%4.12lf", at.latitude), StringFormat("%4.12lf", at.longitude));
}

std::string LeavePickText(const MapPosition& end)
{
    return MapPickText(StringFormat("%4.4lf", end.latitude), StringFormat("%4.4lf", end.longitude));
}

MapPosition ParseMapPick(const std::string& text)
{
    const std::size_t hash = text.find('#');
    if (hash == std::string::npos)
        return {TextToDouble(text.c_str()), 0.0};
    return {TextToDouble(text.substr(0, hash).c_str()), TextToDouble(text.substr(hash + 1).c_str())};
}

CWorldMapState::CWorldMapState() : m_aOnTrack(static_cast<std::size_t>(kWorldMapWidth + 1) * (kWorldMapHeight + 1))
{
    SetStartPoint(0.0, 0.0, false);
    SetEndPoint(0.0, 0.0, false);
    SetCurrentPoint(0.0, 0.0, false);
}

void CWorldMapState::Place(double a, double b, bool pixels, MapPixel& pixel, MapPosition& position)
{
    if (pixels) {
        pixel = {TruncatedPixel(a), TruncatedPixel(b)};
        position = MarkerPixelToLatLon(a, b);
    } else {
        pixel = LatLonToPixel(a, b);
        position = {a, b};
    }
}

std::size_t CWorldMapState::TrackIndex(const MapPixel& pixel)
{
    const auto x = static_cast<std::size_t>(std::clamp(pixel.x, 0, kWorldMapWidth));
    const auto y = static_cast<std::size_t>(std::clamp(pixel.y, 0, kWorldMapHeight));
    return y * (kWorldMapWidth + 1) + x;
}

void CWorldMapState::Append(const MapPixel& pixel)
{
    if (m_aPoints.empty() || !(m_aPoints.back() == pixel)) {
        m_aPoints.push_back(pixel);
        m_aOnTrack[TrackIndex(pixel)] = true;
    }
}

void CWorldMapState::ClearPoints()
{
    m_aPoints.clear();
    std::fill(m_aOnTrack.begin(), m_aOnTrack.end(), false);
}

void CWorldMapState::SetStartPoint(double a, double b, bool pixels)
{
    Place(a, b, pixels, m_oStartPixel, m_oStart);
    m_oCurrentPixel = m_oStartPixel;
    m_oCurrent = m_oStart;
    ClearPoints();
    Append(m_oStartPixel);
}

void CWorldMapState::SetEndPoint(double a, double b, bool pixels)
{
    Place(a, b, pixels, m_oEndPixel, m_oEnd);
}

void CWorldMapState::SetCurrentPoint(double a, double b, bool pixels)
{
    if (!IsFinitePosition(a, b))
        return;
    Place(a, b, pixels, m_oCurrentPixel, m_oCurrent);
    Append(m_oCurrentPixel);
}

void CWorldMapState::FollowTrack(double latitude, double longitude)
{
    if (!IsFinitePosition(latitude, longitude))
        return;
    Place(latitude, longitude, false, m_oCurrentPixel, m_oCurrent);
    if (!m_aOnTrack[TrackIndex(m_oCurrentPixel)])
        Append(m_oCurrentPixel);
}

void CWorldMapState::SetTrack(const std::vector<double>& latitudes, const std::vector<double>& longitudes)
{
    ClearPoints();
    for (std::size_t i = 0; i < latitudes.size() && i < longitudes.size(); ++i) {
        if (!IsFinitePosition(latitudes[i], longitudes[i]))
            continue;
        m_oCurrentPixel = LatLonToPixel(latitudes[i], longitudes[i]);
        m_oCurrent = {latitudes[i], longitudes[i]};
        Append(m_oCurrentPixel);
    }
}

std::vector<MapReport> CWorldMapState::OnMouse(const MapMouse& mouse)
{
    std::vector<MapReport> reports;
    using K = MapMouseKind;
    switch (mouse.kind) {
    case K::Enter:
        return reports;
    case K::Leave:
        reports.push_back({MapReport::Pick, LeavePickText(m_oEnd)});
        return reports;
    default:
        break;
    }
    if (mouse.kind == K::Motion && !mouse.buttonHeld)
        reports.push_back({MapReport::Pick, HoverPickText(mouse.x, mouse.y)});
    if (mouse.kind == K::LeftDown || mouse.kind == K::LeftUp || mouse.kind == K::LeftDClick) {
        SetEndPoint(mouse.x, mouse.y, true);
        reports.push_back({MapReport::EndPoint, std::string()});
    }
    if (mouse.kind == K::LeftDClick || mouse.kind == K::MiddleDClick || mouse.kind == K::RightDClick) {
        SetStartPoint(mouse.x, mouse.y, true);
        reports.push_back({MapReport::StartPoint, std::string()});
    }
    return reports;
}
