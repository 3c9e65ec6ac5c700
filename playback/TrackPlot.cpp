#include "TrackPlot.h"

#include <cmath>
#include <numbers>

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

TrackPlotPoints MakeTrackPlotPoints(const std::vector<GeoPoint>& track, PlotUnit unit)
{
    // The reference is always latitude 0, longitude 0: the scale of a
    // degree is the same for every fix (as TrackPlotPoint computes it).
    double east = 1.0, north = 1.0;
    if (unit != PLOT_UNIT_LATLON) {
        const LocalXY degree = TrackPlotPoint(1.0, 1.0, unit);
        east = degree.x;
        north = degree.y;
    }
    const bool latitudeOnX = unit == PLOT_UNIT_LATLON;
    TrackPlotPoints points;
    points.xs.resize(track.size());
    points.ys.resize(track.size());
    double* xs = points.xs.data();
    double* ys = points.ys.data();
    for (std::size_t i = 0; i < track.size(); ++i) {
        const GeoPoint& fix = track[i];
        xs[i] = latitudeOnX ? fix.latitude : fix.longitude * east;
        ys[i] = latitudeOnX ? fix.longitude : fix.latitude * north;
    }
    return points;
}
