/*
 * Holds the world-map canvas's state without a window. It converts between pixels and positions
 * for a map of settable size, keeps the start, end and current markers, and computes the
 * great-circle angle and initial course between start and end. OnMouse turns each mouse event into
 * marker moves, route updates and the reports the window posts. Every marker move goes through
 * Place, which fills a pixel and a position together, and UpdateRoute recomputes the route from
 * the stored positions.
 */
#include "WorldMapCanvasState.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "TextFormat.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kPerDegreeOfLongitude = 0.002777777777777778; // 1 / 360
constexpr double kPerDegreeOfLatitude = 0.005555555555555556;  // 1 / 180

// Truncates towards zero; held inside the int range, and 0 for NaN.
int TruncatedPixel(double value)
{
    // std::clamp passes NaN through unchanged, since NaN compares false with both bounds, so it is
    // caught before the cast.
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// acos of a value that rounding may have put just outside [-1, 1].
double ClampedAcos(double value)
{
    return std::acos(std::clamp(value, -1.0, 1.0));
}

} // namespace

double GreatCircleAngle(double latitude1, double longitude1, double latitude2, double longitude2,
                        bool nauticalMiles)
{
    // Two equator points at longitudes 0 and pi/2 give cos(pi/2) x 1 x 1 + 0 = 0, so the angle is
    // pi/2, about 5400 nautical miles.
    const double angle = ClampedAcos(std::cos(longitude1 - longitude2) * std::cos(latitude1) * std::cos(latitude2) +
                                     std::sin(latitude1) * std::sin(latitude2));
    return nauticalMiles ? angle * kNauticalMilesPerRadian : angle;
}

double GreatCircleCourse(double latitude1, double latitude2, double angle, bool degrees)
{
    // For that same pair the numerator is 0 - 0 and the denominator 1 x 1, so the course is acos 0
    // = pi/2, which is 90 degrees.
    const double denominator = std::cos(latitude1) * std::sin(angle);
    const double numerator = std::sin(latitude2) - std::sin(latitude1) * std::cos(angle);
    const double ratio = numerator / denominator;
    // A start at a pole, or an angle of 0 or pi, has no course.
    if (denominator == 0.0 || !std::isfinite(ratio))
        return 0.0;
    const double course = ClampedAcos(ratio);
    return degrees ? course * kDegreesPerRadian : course;
}

MapPixel CanvasLatLonToPixel(double latitude, double longitude, int width, int height)
{
    // On a 720 x 360 map, latitude 0 and longitude 0 give (180 x 720 / 360, 90 x 360 / 180) =
    // (360, 180); latitude 90 and longitude -180 give (0, 0).
    return {TruncatedPixel((longitude + 180.0) * width * kPerDegreeOfLongitude),
            TruncatedPixel((90.0 - latitude) * height * kPerDegreeOfLatitude)};
}

CanvasRoute CanvasRouteBetween(const MapPosition& start, const MapPosition& end)
{
    const double lat1 = start.latitude * kRadiansPerDegree;
    const double lon1 = start.longitude * kRadiansPerDegree;
    const double lat2 = end.latitude * kRadiansPerDegree;
    const double lon2 = end.longitude * kRadiansPerDegree;
    CanvasRoute route;
    // The law of cosines loses the last bits of a cosine near 1: one
    // position to itself is no route at all, not a hair's breadth.
    if (start.latitude == end.latitude && start.longitude == end.longitude)
        return route;
    route.angle = GreatCircleAngle(lat1, lon1, lat2, lon2, false);
    // An angle of exactly 0 leaves both courses at their default of 0 instead of dividing by sin
    // 0.
    if (route.angle != 0.0) {
        route.course = GreatCircleCourse(lat1, lat2, route.angle, false);
        route.courseDegrees = GreatCircleCourse(lat1, lat2, route.angle, true);
    }
    return route;
}

void CWorldMapCanvasState::SetMapSize(int width, int height)
{
    // Negative sizes become 0, so PixelPosition's zero-size check also covers them.
    m_nMapWidth = std::max(width, 0);
    m_nMapHeight = std::max(height, 0);
}

std::optional<MapPosition> CWorldMapCanvasState::PixelPosition(double x, double y) const
{
    if (m_nMapWidth <= 0 || m_nMapHeight <= 0)
        return std::nullopt;
    return HoverPixelToLatLon(x, y, m_nMapWidth, m_nMapHeight);
}

std::optional<std::string> CWorldMapCanvasState::PixelPickText(double x, double y) const
{
    const std::optional<MapPosition> at = PixelPosition(x, y);
    if (!at)
        return std::nullopt;
    return MapPickText(StringFormat("%4.12lf", at->latitude), StringFormat("%4.12lf", at->longitude));
}

MapPixel CWorldMapCanvasState::LatLonToPixel(double latitude, double longitude, int width, int height)
{
    m_oConverted = CanvasLatLonToPixel(latitude, longitude, width, height);
    return m_oConverted;
}

void CWorldMapCanvasState::Place(double a, double b, bool pixels, MapPixel& pixel, MapPosition& position)
{
    // In pixel mode the position changes only on a map with size; on a zero-size map the marker
    // still moves but keeps its old position.
    if (pixels) {
        pixel = {TruncatedPixel(a), TruncatedPixel(b)};
        if (const std::optional<MapPosition> at = PixelPosition(a, b))
            position = *at;
    } else {
        position = {a, b};
        // In degree mode the width and height multiply the offsets, so a zero-size map puts the
        // marker at pixel 0 on that axis.
        pixel = LatLonToPixel(a, b, m_nMapWidth, m_nMapHeight);
    }
}

void CWorldMapCanvasState::SetStartPoint(double a, double b, bool pixels)
{
    Place(a, b, pixels, m_oStartPixel, m_oStart);
    // The current point always restarts at the start marker.
    m_oCurrentPixel = m_oStartPixel;
    m_oCurrent = m_oStart;
}

void CWorldMapCanvasState::SetEndPoint(double a, double b, bool pixels)
{
    Place(a, b, pixels, m_oEndPixel, m_oEnd);
}

void CWorldMapCanvasState::UpdateRoute()
{
    m_oRoute = CanvasRouteBetween(m_oStart, m_oEnd);
}

std::vector<CanvasReport> CWorldMapCanvasState::OnMouse(const MapMouse& mouse)
{
    // Recorded for every event, including enter and leave.
    m_oMouse = {TruncatedPixel(mouse.x), TruncatedPixel(mouse.y)};
    std::vector<CanvasReport> reports;
    using K = MapMouseKind;
    switch (mouse.kind) {
    case K::Enter:
        return reports;
    case K::Leave:
        reports.push_back({CanvasReport::Pick, LeavePickText(m_oEnd)});
        return reports;
    default:
        break;
    }
    // A motion with a button held picks nothing.
    if (mouse.kind == K::Motion && !mouse.buttonHeld)
        if (std::optional<std::string> pick = PixelPickText(mouse.x, mouse.y))
            reports.push_back({CanvasReport::Pick, std::move(*pick)});
    if (mouse.kind == K::LeftDown || mouse.kind == K::LeftUp || mouse.kind == K::LeftDClick) {
        SetEndPoint(mouse.x, mouse.y, true);
        UpdateRoute();
    }
    // A left double click matches both blocks: the end and then the start are placed at the same
    // pixel. On a map with size both positions are then equal, so the route drops to zero before
    // the StartPoint report.
    if (mouse.kind == K::LeftDClick || mouse.kind == K::MiddleDClick || mouse.kind == K::RightDClick) {
        SetStartPoint(mouse.x, mouse.y, true);
        UpdateRoute();
        reports.push_back({CanvasReport::StartPoint, std::string()});
    }
    return reports;
}
