// The track plot's units: captions, factors, the metres per degree, the
// local metres of a position, and where a position is plotted in each unit;
// the points and the drawing of a whole track made a chunk at a time.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TrackPlot.h"

// Each unit's captions and factor must match the table; the factors turn metres into the unit, so
// 1000 m times 0.001 gives 1 km, while degrees carry a factor of 0.0.
TEST(TrackPlotUnits, CaptionsAndFactors)
{
    struct Case {
        PlotUnit unit;
        const char* x;
        const char* y;
        double factor;
    };
    const Case cases[] = {
        {PLOT_UNIT_LATLON, "X - Latitude", "Y - Longitude", 0.0},
        {PLOT_UNIT_NM, "X - Latitude (NM)", "Y - Longitude (NM)", 0.000539957},
        {PLOT_UNIT_MILES, "X - Latitude (miles)", "Y - Longitude (miles)", 0.000621371},
        {PLOT_UNIT_KM, "X - Latitude (km)", "Y - Longitude (km)", 0.001},
        {PLOT_UNIT_M, "X - Latitude (m)", "Y - Longitude (m)", 1.0},
    };
    for (const Case& c : cases) {
        const PlotUnitInfo& info = PlotUnitOf(c.unit);
        EXPECT_STREQ(info.xCaption, c.x);
        EXPECT_STREQ(info.yCaption, c.y);
        // EXPECT_EQ compares the doubles bit for bit, so each literal here must be the very value
        // the unit table holds, not a rounding of it.
        EXPECT_EQ(info.factor, c.factor) << c.x;
    }
}

TEST(TrackPlotUnits, MetresPerDegreeAtTheEquatorAndAt45Degrees)
{
    struct Case {
        double latitudeDegrees;
        double longitudeMetres;
        double latitudeMetres;
    };
    // At the equator a degree of longitude is longer than one of latitude (111320.7 m against
    // 110567.238 m); at 45 degrees the longitude degree shrinks to 78849.166043 m while the
    // latitude one grows to 111130.89 m.
    const Case cases[] = {{0.0, 111320.7, 110567.238}, {45.0, 78849.166043, 111130.89}};
    for (const Case& c : cases) {
        // The metres-per-degree functions take the latitude in radians, so each case's degrees are
        // converted first.
        const double phi = c.latitudeDegrees * std::numbers::pi / 180.0;
        EXPECT_NEAR(MetresPerDegreeLongitude(phi), c.longitudeMetres, 1e-6) << c.latitudeDegrees;
        EXPECT_NEAR(MetresPerDegreeLatitude(phi), c.latitudeMetres, 1e-6) << c.latitudeDegrees;
    }
    // Scaled at the reference latitude, east on x and north on y.
    const LocalXY local = LatLonToLocalXY(48.01, 11.02, 48.0, 11.0);
    // The x is the 0.02 degrees of longitude between point and reference times about 74628 m per
    // degree at latitude 48, giving 1492.55 m; the y is the 0.01 degrees of latitude times about
    // 111190 m, giving 1111.90 m.
    EXPECT_NEAR(local.x, 1492.554121, 1e-5);
    EXPECT_NEAR(local.y, 1111.900839, 1e-5);
}

TEST(TrackPlotUnits, WhereAPositionIsPlotted)
{
    struct Case {
        const char* what;
        double latitude, longitude;
        PlotUnit unit;
        double x, y;
    };
    // Distance units multiply the equator's metres per degree by the unit's factor: one degree in
    // km gives x = 111320.7 × 0.001 = 111.3207, and south-east gives x = 151.2 × 111.3207 =
    // 16831.68984 and y = -33.86 × 110.567238 = -3743.806679, not scaled at the fix's own
    // latitude.
    const Case cases[] = {
        // Degrees put the latitude on x; distances put the east on x.
        {"LatLon", 1.0, 1.0, PLOT_UNIT_LATLON, 1.0, 1.0},
        {"LatLon south-east", -33.86, 151.2, PLOT_UNIT_LATLON, -33.86, 151.2},
        {"km", 1.0, 1.0, PLOT_UNIT_KM, 111.3207, 110.567238},
        {"m", 1.0, 1.0, PLOT_UNIT_M, 111320.7, 110567.238},
        {"NM", 1.0, 1.0, PLOT_UNIT_NM, 60.10839121, 59.70155413},
        {"miles", 1.0, 1.0, PLOT_UNIT_MILES, 69.17145468, 68.70327524},
        // Distances are from latitude 0 and longitude 0, scaled there.
        {"km south-east", -33.86, 151.2, PLOT_UNIT_KM, 16831.68984, -3743.806679},
    };
    for (const Case& c : cases) {
        const LocalXY point = TrackPlotPoint(c.latitude, c.longitude, c.unit);
        // The 1e-6 tolerance holds the NM and miles cases to their factors as written, e.g.
        // 111320.7 × 0.000539957 = 60.10839121.
        EXPECT_NEAR(point.x, c.x, 1e-6) << c.what;
        EXPECT_NEAR(point.y, c.y, 1e-6) << c.what;
    }
    // Each brace pair is longitude then latitude, so in degrees the latitudes 2 and 4 go to x and
    // the longitudes 1 and 3 to y.
    const TrackPlotPoints points = MakeTrackPlotPoints({{1.0, 2.0}, {3.0, 4.0}}, PLOT_UNIT_LATLON);
    EXPECT_EQ(points.xs, (std::vector<double>{2.0, 4.0})) << "GeoPoint holds the longitude first";
    EXPECT_EQ(points.ys, (std::vector<double>{1.0, 3.0}));
}

TEST(TrackPlotUnits, TheMarkerFollowsFixesOfFilesWithUpTo100Rmc)
{
    // The limit is inclusive: 100 RMC sentences still let the marker follow the fixes, 101 do not,
    // and a file with none counts as within it.
    for (const auto& [rmc, follows] : {std::pair{0u, true}, {99u, true}, {100u, true}, {101u, false}})
        EXPECT_EQ(MarkerFollowsFixes(rmc), follows) << rmc;
}

TEST(TrackPlotPrepare, GivesThePlotPointsAndTheMapPositionsOfEveryFix)
{
    std::vector<GeoPoint> track;
    // Two full chunks plus 5 fixes leave a last chunk only partly filled, and each fix moves by
    // 1e-6 so the points differ from one another.
    for (std::size_t i = 0; i < 2 * kPrepareChunk + 5; ++i)
        track.push_back({10.0 + static_cast<double>(i) * 1e-6, -33.0 - static_cast<double>(i) * 1e-6});
    for (const PlotUnit unit : {PLOT_UNIT_LATLON, PLOT_UNIT_KM}) {
        PreparedTrack prepared;
        ASSERT_TRUE(PrepareTrack(track, unit, prepared));
        const TrackPlotPoints points = MakeTrackPlotPoints(track, unit);
        EXPECT_EQ(prepared.unit, unit);
        EXPECT_EQ(prepared.points.xs, points.xs);
        EXPECT_EQ(prepared.points.ys, points.ys);
        ASSERT_EQ(prepared.latitudes.size(), track.size());
        ASSERT_EQ(prepared.longitudes.size(), track.size());
        // The first fix, the first fix of the second chunk and the last fix check both ends and a
        // chunk boundary of the map positions.
        for (std::size_t i : {std::size_t{0}, kPrepareChunk, track.size() - 1}) {
            EXPECT_EQ(prepared.latitudes[i], track[i].latitude) << i;
            EXPECT_EQ(prepared.longitudes[i], track[i].longitude) << i;
        }
    }
}

TEST(TrackPlotPrepare, AStopTakesHoldWithinAChunkAndLeavesNothing)
{
    const std::vector<GeoPoint> track(5 * kPrepareChunk, GeoPoint{11.5, 48.1});
    // The stop is asked for while the third chunk is made.
    for (const int stopAt : {1, 3, 5}) {
        int asked = 0;
        PreparedTrack prepared;
        // Three stale latitudes go in first, so the empty checks below show a stop clears what the
        // output already held rather than leaving it untouched.
        prepared.latitudes.assign(3, 1.0);
        // The stop answers true on its stopAt-th call, so with 5 it stops during the last chunk
        // and still returns false with nothing kept.
        EXPECT_FALSE(PrepareTrack(track, PLOT_UNIT_M, prepared, [&] { return ++asked >= stopAt; })) << stopAt;
        EXPECT_EQ(asked, stopAt) << "asked before every chunk, and not again after the stop";
        EXPECT_TRUE(prepared.points.xs.empty());
        EXPECT_TRUE(prepared.points.ys.empty());
        EXPECT_TRUE(prepared.latitudes.empty());
        EXPECT_TRUE(prepared.longitudes.empty());
    }
    int asked = 0;
    PreparedTrack prepared;
    // Never stopping over five chunks, the stop is asked exactly five times, once before each
    // chunk, and every fix gets a point.
    EXPECT_TRUE(PrepareTrack(track, PLOT_UNIT_M, prepared, [&] { return ++asked > 5; }));
    EXPECT_EQ(asked, 5);
    EXPECT_EQ(prepared.points.xs.size(), track.size());
}

TEST(TrackPlotPrepare, PointsStoppedWithinAChunkAreNone)
{
    std::vector<GeoPoint> track(5 * kPrepareChunk);
    // Latitudes keep growing with the index, so every fix differs and a chunk put in the wrong
    // place would change the result.
    for (std::size_t i = 0; i < track.size(); ++i)
        track[i] = {151.2 + static_cast<double>(i % 5000) * 1e-5, -33.86 + static_cast<double>(i) * 1e-7};
    for (const int stopAt : {1, 3, 5}) {
        int asked = 0;
        TrackPlotPoints points;
        points.xs.assign(3, 1.0);
        EXPECT_FALSE(MakeTrackPlotPoints(track, PLOT_UNIT_KM, points, [&] { return ++asked >= stopAt; })) << stopAt;
        EXPECT_EQ(asked, stopAt) << "asked before every chunk, and not again after the stop";
        EXPECT_TRUE(points.xs.empty());
        EXPECT_TRUE(points.ys.empty());
    }
    int asked = 0;
    TrackPlotPoints points;
    EXPECT_TRUE(MakeTrackPlotPoints(track, PLOT_UNIT_KM, points, [&] { return ++asked > 5; }));
    EXPECT_EQ(asked, 5);
    const TrackPlotPoints direct = MakeTrackPlotPoints(track, PLOT_UNIT_KM);
    // Points made a chunk at a time with a stop that never fires must equal those of the one-shot
    // overload exactly.
    EXPECT_EQ(points.xs, direct.xs);
    EXPECT_EQ(points.ys, direct.ys);
}

TEST(TrackPlotPrepare, TheBoundsOfTheFixesGiveTheBoundsOfThePointsInEveryUnit)
{
    // Fixes on both sides of the equator and the zero meridian, digits that
    // round in every unit, a single fix, and none.
    const std::vector<std::vector<GeoPoint>> tracks = {
        {{151.2093, -33.8688}, {151.20931, -33.86881}, {151.2094, -33.8687}},
        {{-0.1276, 51.5072}, {0.0001, 51.49999}, {-11.516666666667, 48.1173}, {179.99999, -89.99999}},
        {{-122.419416, 37.774929}},
        {},
    };
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        PreparedTrack prepared;
        // Even the empty track prepares successfully; its degree box is then empty, as are its
        // points' bounds in every unit.
        ASSERT_TRUE(PrepareTrack(tracks[t], PLOT_UNIT_M, prepared));
        PlotBounds degrees;
        for (const GeoPoint& fix : tracks[t])
            degrees.Include(fix.longitude, fix.latitude);
        EXPECT_EQ(prepared.degrees.empty, degrees.empty) << t;
        EXPECT_EQ(prepared.degrees.xMin, degrees.xMin) << t;
        EXPECT_EQ(prepared.degrees.yMax, degrees.yMax) << t;
        for (const PlotUnit unit : {PLOT_UNIT_LATLON, PLOT_UNIT_NM, PLOT_UNIT_MILES, PLOT_UNIT_KM, PLOT_UNIT_M}) {
            const TrackPlotPoints points = MakeTrackPlotPoints(tracks[t], unit);
            PlotBounds expected;
            for (std::size_t i = 0; i < points.xs.size(); ++i)
                expected.Include(points.xs[i], points.ys[i]);
            // The unit's bounds come from the degree box alone, without the fixes: in degrees the
            // axes swap, since the box has longitude on x while the points put latitude on x, and
            // in distance units each axis is scaled by a positive constant, so the box's corners
            // land on the points' extremes.
            const PlotBounds bounds = TrackPlotBounds(prepared.degrees, unit);
            // Equal to the last bit: the plot's view is the same either way.
            EXPECT_EQ(bounds.empty, expected.empty) << t << " " << unit;
            EXPECT_EQ(bounds.xMin, expected.xMin) << t << " " << unit;
            EXPECT_EQ(bounds.xMax, expected.xMax) << t << " " << unit;
            EXPECT_EQ(bounds.yMin, expected.yMin) << t << " " << unit;
            EXPECT_EQ(bounds.yMax, expected.yMax) << t << " " << unit;
        }
    }
}
