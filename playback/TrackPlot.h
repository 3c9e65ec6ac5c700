#pragma once
// The track plot of a loaded log without its window: the five units of the
// plot, their axis captions and factors, the local metres of a position, the
// plot point of a position in a unit, and the "Current Position" marker's
// shape and rule.
//
// In "LatLon" a position is plotted at x = latitude, y = longitude, in
// degrees. In the other units it is plotted at its east (x) and north (y)
// distance in metres from latitude 0, longitude 0 (LatLonToLocalXY with the
// reference 0, 0), times the unit's factor. The captions name latitude on x
// and longitude on y in every unit, as users of the plot know them.
//
// Threads: plain values and functions.
//
// This code needs no window toolkit.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "GreatCircle.h"
#include "drawing/PlotScale.h"

enum PlotUnit : int {
    PLOT_UNIT_LATLON,
    PLOT_UNIT_NM,
    PLOT_UNIT_MILES,
    PLOT_UNIT_KM,
    PLOT_UNIT_M,
};

struct PlotUnitInfo {
    const char* xCaption;
    const char* yCaption;
    // Applied to metres; 0 for "LatLon" (degrees, no factor).
    double factor;
};

// "X - Latitude"/"Y - Longitude" with the unit in brackets, and 0.000539957
// (NM), 0.000621371 (miles), 0.001 (km), 1 (m).
const PlotUnitInfo& PlotUnitOf(PlotUnit unit);

// The metres per degree of longitude and of latitude at a latitude given in
// radians (the series of the usual ellipsoid).
double MetresPerDegreeLongitude(double latitudeRadians);
double MetresPerDegreeLatitude(double latitudeRadians);

struct LocalXY {
    double x = 0.0; // east, metres
    double y = 0.0; // north, metres
};

// The east and north metres of a position from a reference position (all in
// degrees), both scaled at the reference latitude.
LocalXY LatLonToLocalXY(double latitude, double longitude, double referenceLatitude, double referenceLongitude);

// Where a position is plotted in a unit.
LocalXY TrackPlotPoint(double latitude, double longitude, PlotUnit unit);

// The plot points of a track, in order, as two sequences.
struct TrackPlotPoints {
    std::vector<double> xs;
    std::vector<double> ys;
};
TrackPlotPoints MakeTrackPlotPoints(const std::vector<GeoPoint>& track, PlotUnit unit);

// Work over a whole track is done kPrepareChunk fixes at a time, with
// stopRequested (when given) asked before every chunk, so that a stop takes
// hold within a chunk's work however long the track is.
inline constexpr std::size_t kPrepareChunk = 1 << 16;

// The same a chunk at a time; false, with no points, when a stop was asked
// for.
bool MakeTrackPlotPoints(const std::vector<GeoPoint>& track, PlotUnit unit, TrackPlotPoints& points,
                         const std::function<bool()>& stopRequested);

// The bounds of a track's plot points in a unit, from the bounds of its
// fixes in degrees (x the longitude, y the latitude): equal to the bounds
// of the points MakeTrackPlotPoints makes, without a pass over them (each
// axis is a fix's degrees times a positive factor, so the smallest and
// largest fixes give the smallest and largest points).
PlotBounds TrackPlotBounds(const PlotBounds& degrees, PlotUnit unit);

// What the playback panel draws a loaded track from, made on the loading
// thread: the plot points in the unit selected when the load began, the
// bounds of the fixes in degrees (x the longitude, y the latitude), and the
// latitudes and longitudes the world map takes.
struct PreparedTrack {
    PlotUnit unit = PLOT_UNIT_M;
    TrackPlotPoints points;
    PlotBounds degrees;
    std::vector<double> latitudes;
    std::vector<double> longitudes;
};

// Makes the prepared drawing of a track a chunk at a time. False, with
// nothing prepared, when a stop was asked for.
bool PrepareTrack(const std::vector<GeoPoint>& track, PlotUnit unit, PreparedTrack& prepared,
                  const std::function<bool()>& stopRequested = {});

// The marker's closed shape around the played fix, in pixels whatever the
// unit and the scale: a square standing on the fix, open in its middle so
// that the track shows through. The marker never changes the plot's scale,
// which the track sets.
struct MarkerCorner {
    int dx; // pixels to the right
    int dy; // pixels down
};
inline constexpr std::array<MarkerCorner, 4> kPositionMarkerShape{{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}};
inline constexpr char kPositionMarkerName[] = "Current Position";
inline constexpr char kNoPlotDataText[] = "No position data loaded to plot.";
// Shown instead of the track when a loaded file holds no fix (its positions,
// if any, are in sentences of other heads such as "$GNRMC").
inline constexpr char kNoTrackText[] = "No $GPRMC position was found in this file: there is no track to draw.";
inline constexpr char kPlotCoordinatesFormat[] = "x = %f y = %f";

// The marker follows the played fixes only for a file of at most 100 RMC
// sentences.
inline bool MarkerFollowsFixes(std::uint64_t rmcCount)
{
    return rmcCount <= 100;
}
