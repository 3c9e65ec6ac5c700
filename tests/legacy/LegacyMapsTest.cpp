// The legacy world-map canvas and track map without a display: pixels,
// picks, markers, the route angle and course, and the relative track.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <numbers>

#include "TrackMapState.h"
#include "WorldMapCanvasState.h"

namespace {

// Route angles are in radians, so 1e-9 is far below any difference these cases mean to catch.
constexpr double kAngleTolerance = 1e-9;

// The course comes out between 0 and 180 degrees. East and west both give 90, as the first two
// cases show, and any course with a northward part is 0 here.
TEST(LegacyCanvasRoute, AngleAndCourseBetweenPositions)
{
    struct Case {
        MapPosition start;
        MapPosition end;
        double angle;
        double courseDegrees;
    };
    const double quarter = std::numbers::pi / 2;
    const Case cases[] = {
        {{0, 0}, {0, 90}, quarter, 90.0},
        {{0, 0}, {0, -90}, quarter, 90.0},
        {{0, 0}, {45, 0}, std::numbers::pi / 4, 0.0},
        {{10, 20}, {10, 20}, 0.0, 0.0},
        {{10, 20}, {10.5, 20}, 0.5 * std::numbers::pi / 180, 0.0},
        // From a pole every way leads due south or due north.
        {{90, 0}, {0, 0}, quarter, 180.0},
        {{-90, 0}, {0, 45}, quarter, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.latitude << "," << c.start.longitude << " -> " << c.end.latitude
                                        << "," << c.end.longitude);
        const CanvasRoute route = CanvasRouteBetween(c.start, c.end);
        EXPECT_NEAR(route.angle, c.angle, kAngleTolerance);
        EXPECT_NEAR(route.courseDegrees, c.courseDegrees, 1e-6);
        EXPECT_NEAR(route.course, c.courseDegrees * std::numbers::pi / 180, 1e-9);
        EXPECT_FALSE(std::isnan(route.course));
    }
    // With the last argument true, the angle is given in minutes of arc: a quarter circle of 90
    // degrees gives 90*60 = 5400.
    EXPECT_NEAR(GreatCircleAngle(0, 0, 0, quarter, true), 5400.0, 1e-6);
    // Opposite points: every course is a great circle; it stays a course.
    const CanvasRoute opposite = CanvasRouteBetween({0, 0}, {0, 180});
    EXPECT_NEAR(opposite.angle, std::numbers::pi, kAngleTolerance);
    EXPECT_GE(opposite.courseDegrees, 0.0);
    EXPECT_LE(opposite.courseDegrees, 180.0);
}

TEST(LegacyCanvasRoute, AcosArgumentIsClampedWhereRoundingOvershoots)
{
    // Two positions a hair apart: the cosine sum can round above 1.
    for (double latitude : {0.1, 33.3, 45.0, 89.9}) {
        // 0.017453292519943295 is pi/180, the degree-to-radian factor. Longitudes 1e-12 apart make
        // the cosine sum round just above 1.
        const double angle = GreatCircleAngle(latitude * 0.017453292519943295, 0.3,
                                              latitude * 0.017453292519943295, 0.3 + 1e-12, false);
        EXPECT_FALSE(std::isnan(angle)) << latitude;
        EXPECT_GE(angle, 0.0);
    }
    // An angle of 1e-300 is close enough to zero that the course must still come out as a number,
    // not NaN.
    EXPECT_FALSE(std::isnan(GreatCircleCourse(0.5, 0.5 + 1e-15, 1e-300, true)));
}

// A pixel is x = (lon+180)*width/360 and y = (90-lat)*height/180, cut toward zero. On 483 by 239,
// position 0,0 gives 241.5 and 119.5, which become 241,119.
TEST(LegacyCanvas, PixelsAndPositionsOnMapsOfAnySize)
{
    struct Case {
        double latitude, longitude;
        int width, height;
        MapPixel pixel;
    };
    const Case cases[] = {
        {0, 0, 360, 180, {180, 90}},     {45, 90, 360, 180, {270, 45}},  {0, 0, 483, 239, {241, 119}},
        {90, -180, 483, 239, {0, 0}},    {-90, 180, 720, 360, {720, 360}}, {0, 0, 0, 0, {0, 0}},
        {1e300, -1e300, 360, 180, {INT_MIN, INT_MIN}},
        {std::numeric_limits<double>::quiet_NaN(), 0, 360, 180, {180, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latitude << "," << c.longitude << " on " << c.width << "x" << c.height);
        EXPECT_EQ(CanvasLatLonToPixel(c.latitude, c.longitude, c.width, c.height), c.pixel);
    }
}

// The held flag tells a motion that a button is down; such a motion reports no pick.
MapMouse Mouse(MapMouseKind kind, double x, double y, bool held = false)
{
    return {kind, x, y, held};
}

TEST(LegacyCanvas, MouseMovesMarkersPicksAndRecomputesTheRoute)
{
    CWorldMapCanvasState canvas;
    canvas.SetMapSize(360, 180);
    EXPECT_TRUE(canvas.OnMouse(Mouse(MapMouseKind::LeftDown, 270, 45)).empty());
    EXPECT_DOUBLE_EQ(canvas.End().latitude, 45.0);
    EXPECT_DOUBLE_EQ(canvas.End().longitude, 90.0);
    EXPECT_EQ(canvas.EndPixel(), (MapPixel{270, 45}));
    // Start still at 0, 0: the route follows the end marker.
    EXPECT_NEAR(canvas.Route().angle, std::acos(std::cos(std::numbers::pi / 2) * std::cos(std::numbers::pi / 4)),
                kAngleTolerance);
    // Leaving reports the end marker's position to four decimals.
    EXPECT_EQ(canvas.OnMouse(Mouse(MapMouseKind::Leave, 0, 0)),
              (std::vector<CanvasReport>{{CanvasReport::Pick, "45.0000#90.0000"}}));
    EXPECT_TRUE(canvas.OnMouse(Mouse(MapMouseKind::Enter, 10, 10)).empty());

    CWorldMapCanvasState picker;
    picker.SetMapSize(483, 239);
    EXPECT_EQ(picker.OnMouse(Mouse(MapMouseKind::Motion, 0, 0)),
              (std::vector<CanvasReport>{{CanvasReport::Pick, "90.000000000000#-180.000000000000"}}));
    // The same corner motion, made with a button held, reports nothing.
    EXPECT_TRUE(picker.OnMouse(Mouse(MapMouseKind::Motion, 5, 5, true)).empty());

    // A left double click moves both markers to its pixel and reports the
    // start once; the route between them is then empty.
    EXPECT_EQ(canvas.OnMouse(Mouse(MapMouseKind::LeftDClick, 90, 120)),
              (std::vector<CanvasReport>{{CanvasReport::StartPoint, ""}}));
    EXPECT_EQ(canvas.StartPixel(), (MapPixel{90, 120}));
    EXPECT_EQ(canvas.EndPixel(), (MapPixel{90, 120}));
    EXPECT_EQ(canvas.CurrentPixel(), (MapPixel{90, 120}));
    EXPECT_DOUBLE_EQ(canvas.Start().latitude, -30.0);
    EXPECT_DOUBLE_EQ(canvas.Start().longitude, -90.0);
    EXPECT_EQ(canvas.Route().angle, 0.0);
    EXPECT_EQ(canvas.Route().courseDegrees, 0.0);
    // A right double click places only the start.
    EXPECT_EQ(canvas.OnMouse(Mouse(MapMouseKind::RightDClick, 180, 90)),
              (std::vector<CanvasReport>{{CanvasReport::StartPoint, ""}}));
    EXPECT_EQ(canvas.EndPixel(), (MapPixel{90, 120}));
    // A single right press changes nothing and reports nothing.
    EXPECT_TRUE(canvas.OnMouse(Mouse(MapMouseKind::RightDown, 1, 1)).empty());
}

TEST(LegacyCanvas, MapOfZeroSizePicksNothingAndKeepsPositions)
{
    CWorldMapCanvasState canvas;
    canvas.SetStartPoint(10, 20, false);
    canvas.SetEndPoint(30, 40, false);
    // On a map of zero size, mouse events still move the marker pixels but leave the positions as
    // they were set, and no pixel maps to a position.
    EXPECT_TRUE(canvas.OnMouse(Mouse(MapMouseKind::Motion, 50, 50)).empty());
    canvas.OnMouse(Mouse(MapMouseKind::LeftDClick, 50, 60));
    EXPECT_EQ(canvas.StartPixel(), (MapPixel{50, 60}));
    EXPECT_DOUBLE_EQ(canvas.Start().latitude, 10.0);
    EXPECT_DOUBLE_EQ(canvas.End().longitude, 40.0);
    EXPECT_FALSE(std::isnan(canvas.Route().angle));
    EXPECT_FALSE(canvas.PixelPosition(1, 1).has_value());
}

TEST(LegacyTrackMap, ReceivedPositionsBecomePixelsOfWholeDegrees)
{
    struct Case {
        const char* latitude;
        const char* longitude;
        MapPixel pixel;
    };
    // Unparsable text counts as 0, which gives the centre pixel 360,180. Overflowing values end at
    // INT_MAX for x and INT_MIN for y.
    const Case cases[] = {
        {"0", "0", {360, 180}},
        {"45.9", "-10.2", {340, 90}},
        {"0.000000", "0.000000", {360, 180}},
        {"90", "-180", {0, 0}},
        {"-90", "180", {720, 360}},
        {"abc", "", {360, 180}},
        {"99999999999999", "99999999999999", {INT_MAX, INT_MIN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latitude << "," << c.longitude);
        CTrackMapState track;
        EXPECT_EQ(track.AddPoint(c.longitude, c.latitude), c.pixel);
        EXPECT_EQ(track.Points().back(), c.pixel);
    }
}

// Points are drawn at their offset from the first point, added to the centre. A point is marked by
// the box from 2 pixels up and left of it to 2 pixels down and right of it.
TEST(LegacyTrackMap, TrackIsDrawnRelativeToItsFirstPoint)
{
    CTrackMapState track;
    track.SetCentre({100, 50});
    EXPECT_FALSE(track.Draw().last.has_value());

    track.AddPoint("0", "0"); // (360, 180) drawn at the centre
    TrackDrawing one = track.Draw();
    EXPECT_TRUE(one.segments.empty());
    ASSERT_TRUE(one.last.has_value());
    EXPECT_EQ(one.last->first, (MapPixel{98, 48}));
    EXPECT_EQ(one.last->second, (MapPixel{102, 52}));

    track.AddPoint("1", "1");  // (362, 178)
    track.AddPoint("3", "-1"); // (366, 182)
    const TrackDrawing three = track.Draw();
    ASSERT_EQ(three.segments.size(), 2u);
    // Pixel 362,178 is offset +2,-2 from 360,180, so it is drawn at 102,48. Each segment runs from
    // the newer point back to the one before it, and carries that earlier point's box and dot.
    EXPECT_EQ(three.segments[0].from, (MapPixel{102, 48}));
    EXPECT_EQ(three.segments[0].to, (MapPixel{100, 50}));
    EXPECT_EQ(three.segments[0].circleBox, (MapPixel{98, 48}));
    EXPECT_EQ(three.segments[0].dot, (MapPixel{102, 52}));
    // Pixel 366,182 is offset +6,+2, so it is drawn at 106,52. Its box starts at 104,50.
    EXPECT_EQ(three.segments[1].from, (MapPixel{106, 52}));
    EXPECT_EQ(three.segments[1].to, (MapPixel{102, 48}));
    ASSERT_TRUE(three.last.has_value());
    EXPECT_EQ(three.last->first, (MapPixel{104, 50}));
    // Every drawing draws the whole track again.
    EXPECT_EQ(track.Draw().segments.size(), 2u);

    track.Reset();
    EXPECT_TRUE(track.Points().empty());
    EXPECT_FALSE(track.Draw().last.has_value());
}

} // namespace
