#include "TrackPlot.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

const PlotUnitInfo& PlotUnitOf(PlotUnit unit)
{
    static const PlotUnitInfo units[] = {
        {"X - Latitude", "Y - Longitude", 0.0},
        {"X - Latitude (NM)", "Y - Longitude (NM)", 0.000539957},
        {"X - Latitude (miles)", "Y - Longitude (miles)", 0.000621371},
        {"X - Latitude (km)", "Y - Longitude (km)", 0.001},
        {"X - Latitude (m)", "Y - Longitude (m)", 1.0},
    };
    const int index = unit >= PLOT_UNIT_LATLON && unit <= PLOT_UNIT_M ? unit : PLOT_UNIT_M;
    return units[index];
}

double MetresPerDegreeLongitude(double phi)
{
    return 111415.13 * std::cos(phi) - 94.55 * std::cos(3.0 * phi) + 0.12 * std::cos(5.0 * phi);
}

double MetresPerDegreeLatitude(double phi)
{
    return 111132.09 - 566.05 * std::cos(2.0 * phi) + 1.2 * std::cos(4.0 * phi) - 0.002 * std::cos(6.0 * phi);
}

LocalXY LatLonToLocalXY(double latitude, double longitude, double referenceLatitude, double referenceLongitude)
{
    const double phi = referenceLatitude * std::numbers::pi / 180.0;
    return {MetresPerDegreeLongitude(phi) * (longitude - referenceLongitude),
            MetresPerDegreeLatitude(phi) * (latitude - referenceLatitude)};
}

LocalXY TrackPlotPoint(double latitude, double longitude, PlotUnit unit)
{
    if (unit == PLOT_UNIT_LATLON)
        return {latitude, longitude};
    const double factor = PlotUnitOf(unit).factor;
    const LocalXY metres = LatLonToLocalXY(latitude, longitude, 0.0, 0.0);
    return {metres.x * factor, metres.y * factor};
}

namespace {

// The scale of a degree on the plot's two axes in a unit, and whether the
// latitude is on x. The reference is always latitude 0, longitude 0: the
// scale is the same for every fix (as TrackPlotPoint computes it).
struct PlotScaleOfUnit {
    double east = 1.0, north = 1.0;
    bool latitudeOnX = true;
};

PlotScaleOfUnit ScaleOf(PlotUnit unit)
{
    PlotScaleOfUnit scale;
    scale.latitudeOnX = unit == PLOT_UNIT_LATLON;
    if (!scale.latitudeOnX) {
        const LocalXY degree = TrackPlotPoint(1.0, 1.0, unit);
        scale.east = degree.x;
        scale.north = degree.y;
    }
    return scale;
}

void PlotPointsOf(const GeoPoint* fixes, std::size_t count, const PlotScaleOfUnit& scale, double* xs, double* ys)
{
    for (std::size_t i = 0; i < count; ++i) {
        const GeoPoint& fix = fixes[i];
        xs[i] = scale.latitudeOnX ? fix.latitude : fix.longitude * scale.east;
        ys[i] = scale.latitudeOnX ? fix.longitude : fix.latitude * scale.north;
    }
}

// Runs step(begin, end) over the fixes of a track of count fixes, a chunk
// at a time, asking stopRequested before each; false when a stop was asked
// for.
template <typename Step>
bool InChunks(std::size_t count, const std::function<bool()>& stopRequested, Step step)
{
    for (std::size_t begin = 0; begin < count; begin += kPrepareChunk) {
        if (stopRequested && stopRequested())
            return false;
        step(begin, std::min(count, begin + kPrepareChunk));
    }
    return true;
}

// Appends the plot points of the fixes from begin to end. Each array is
// grown a chunk at a time, so that no single step (the first touch of
// hundreds of megabytes included) outlasts a chunk.
void AppendPlotPoints(const std::vector<GeoPoint>& track, std::size_t begin, std::size_t end,
                      const PlotScaleOfUnit& scale, TrackPlotPoints& points)
{
    if (begin == 0) {
        points.xs.reserve(track.size());
        points.ys.reserve(track.size());
    }
    points.xs.resize(end);
    points.ys.resize(end);
    PlotPointsOf(track.data() + begin, end - begin, scale, points.xs.data() + begin, points.ys.data() + begin);
}

} // namespace

TrackPlotPoints MakeTrackPlotPoints(const std::vector<GeoPoint>& track, PlotUnit unit)
{
    TrackPlotPoints points;
    points.xs.resize(track.size());
    points.ys.resize(track.size());
    PlotPointsOf(track.data(), track.size(), ScaleOf(unit), points.xs.data(), points.ys.data());
    return points;
}

bool MakeTrackPlotPoints(const std::vector<GeoPoint>& track, PlotUnit unit, TrackPlotPoints& points,
                         const std::function<bool()>& stopRequested)
{
    points = TrackPlotPoints();
    const PlotScaleOfUnit scale = ScaleOf(unit);
    if (InChunks(track.size(), stopRequested,
                 [&](std::size_t begin, std::size_t end) { AppendPlotPoints(track, begin, end, scale, points); }))
        return true;
    points = TrackPlotPoints();
    return false;
}

PlotBounds TrackPlotBounds(const PlotBounds& degrees, PlotUnit unit)
{
    PlotBounds bounds;
    if (degrees.empty)
        return bounds;
    // The corners go through the arithmetic of every point.
    const PlotScaleOfUnit scale = ScaleOf(unit);
    for (const auto& [longitude, latitude] : {std::pair{degrees.xMin, degrees.yMin}, {degrees.xMax, degrees.yMax}}) {
        const GeoPoint corner{longitude, latitude};
        double x = 0.0, y = 0.0;
        PlotPointsOf(&corner, 1, scale, &x, &y);
        bounds.Include(x, y);
    }
    return bounds;
}

bool PrepareTrack(const std::vector<GeoPoint>& track, PlotUnit unit, PreparedTrack& prepared,
                  const std::function<bool()>& stopRequested)
{
    prepared = PreparedTrack();
    prepared.unit = unit;
    const PlotScaleOfUnit scale = ScaleOf(unit);
    const bool made = InChunks(track.size(), stopRequested, [&](std::size_t begin, std::size_t end) {
        AppendPlotPoints(track, begin, end, scale, prepared.points);
        if (begin == 0) {
            prepared.latitudes.reserve(track.size());
            prepared.longitudes.reserve(track.size());
        }
        for (std::size_t i = begin; i < end; ++i) {
            prepared.latitudes.push_back(track[i].latitude);
            prepared.longitudes.push_back(track[i].longitude);
            prepared.degrees.Include(track[i].longitude, track[i].latitude);
        }
    });
    if (!made)
        prepared = PreparedTrack();
    return made;
}
