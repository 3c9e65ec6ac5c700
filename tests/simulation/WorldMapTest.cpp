// The world map picker without a window: the mapping between pixels and
// positions, the pick texts, the mouse rules with the events they report,
// and the markers and track the map keeps.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GreatCircle.h"
#include "TextFormat.h"
#include "WorldMap.h"

namespace {

using K = MapMouseKind;
// The expected report when a press moves the end marker; its text is empty, and kStart below is
// the same for the start marker.
const MapReport kEnd{MapReport::EndPoint, ""};
const MapReport kStart{MapReport::StartPoint, ""};

// Hands each event to OnMouse in order and joins the reports in that order, so a case compares a
// whole sequence at once; events that report nothing add nothing.
std::vector<MapReport> Feed(CWorldMapState& map, const std::vector<MapMouse>& events)
{
    std::vector<MapReport> all;
    for (const MapMouse& event : events)
        for (const MapReport& report : map.OnMouse(event))
            all.push_back(report);
    return all;
}

} // namespace

// Corners and centre fix the picture's extent: (90,-180) is pixel 0,0, (-90,180) is 483,239, and
// (0,0) is 241,119. A point just short of the equator and antimeridian lands one pixel in from the
// right edge, at 482.
TEST(WorldMap, PositionsToPixels)
{
    const struct {
        double latitude, longitude;
        MapPixel pixel;
    } cases[] = {
        {0.0, 0.0, {241, 119}},      {90.0, -180.0, {0, 0}},     {-90.0, 180.0, {483, 239}},
        {51.5, -0.1, {241, 51}},     {-33.9, 151.2, {444, 164}}, {-0.0001, 179.9999, {482, 119}},
    };
    for (const auto& c : cases) {
        const MapPixel pixel = LatLonToPixel(c.latitude, c.longitude);
        EXPECT_EQ(pixel.x, c.pixel.x) << c.latitude << "," << c.longitude;
        EXPECT_EQ(pixel.y, c.pixel.y) << c.latitude << "," << c.longitude;
    }
}

// Each case starts from a fresh map, so only the motion counts. A motion without a button reports
// a Pick whose text has twelve decimals, and parsing it back must match HoverPixelToLatLon to
// 1e-12. The centre pixel reads 0.3766, not zero, because hovering does not exactly invert
// LatLonToPixel.
TEST(WorldMap, HoverPicksAndTheirTexts)
{
    const struct {
        double x, y;
        const char* text;
    } cases[] = {
        {0, 0, "90.000000000000#-180.000000000000"},
        {241, 119, "0.376569037657#-0.372670807453"},
        {482, 238, "-89.246861924686#179.254658385093"},
    };
    for (const auto& c : cases) {
        CWorldMapState map;
        EXPECT_EQ(Feed(map, {{K::Motion, c.x, c.y, false}}), (std::vector<MapReport>{{MapReport::Pick, c.text}}));
        const MapPosition back = ParseMapPick(c.text);
        const MapPosition exact = HoverPixelToLatLon(c.x, c.y);
        EXPECT_NEAR(back.latitude, exact.latitude, 1e-12);
        EXPECT_NEAR(back.longitude, exact.longitude, 1e-12);
    }
}

// Sign picks the hemisphere: -33.5 becomes 33 degrees 30 minutes S, and a positive longitude
// becomes E.
TEST(WorldMap, APickShowsAsDegreesMinutesAndSeconds)
{
    const MapPosition pick = ParseMapPick("-33.500000000000#151.250000000000");
    const DmsPosition texts = FormatDmsPosition(pick.latitude, pick.longitude);
    EXPECT_EQ(texts.latitude, StringFormat("33%c 30' 0\" S", kDegreeSign));
    EXPECT_EQ(texts.longitude, StringFormat("151%c 15' 0\" E", kDegreeSign));
    // Text that is no pick reads as zeros rather than failing.
    const MapPosition broken = ParseMapPick("north");
    EXPECT_EQ(broken.latitude, 0.0);
    EXPECT_EQ(broken.longitude, 0.0);
}

// Leave reports the end marker's position to four decimals, not the pointer's: at 7,7 before any
// press it reads zeros. Later, at 100,50, it reads the end placed there, rounded from the
// twelve-decimal values.
TEST(WorldMap, ALeftPressPlacesTheEndMarker)
{
    CWorldMapState map;
    EXPECT_EQ(Feed(map, {{K::Leave, 7, 7, false}}), (std::vector<MapReport>{{MapReport::Pick, "0.0000#0.0000"}}));

    EXPECT_EQ(Feed(map, {{K::LeftDown, 100, 50, true}}), std::vector<MapReport>{kEnd});
    EXPECT_EQ(map.EndPixel(), (MapPixel{100, 50}));
    EXPECT_EQ(StringFormat("%4.12lf", map.GetEndLatLon().latitude), "52.343096234310");
    EXPECT_EQ(StringFormat("%4.12lf", map.GetEndLatLon().longitude), "-105.465838509317");
    // A fresh map keeps its start at 241,119, the pixel of 0,0.
    EXPECT_EQ(map.StartPixel(), (MapPixel{241, 119})) << "the start stays";
    EXPECT_EQ(Feed(map, {{K::Leave, 100, 50, false}}),
              (std::vector<MapReport>{{MapReport::Pick, "52.3431#-105.4658"}}));
}

// Each case starts from a fresh map, whose markers are not at 30,40, so equality there shows a
// marker moved. A left press and a left release each report the end. A left double click reports
// end and then start. Right and middle double clicks move only the start, while a single right
// press or release reports nothing. A motion with the button flag set reports nothing, unlike the
// hover pick.
TEST(WorldMap, MouseSequencesAndWhatTheyReport)
{
    const struct {
        const char* name;
        std::vector<MapMouse> events;
        std::vector<MapReport> reports;
        bool startMoved;
        bool endMoved;
    } cases[] = {
        {"left click", {{K::LeftDown, 30, 40, true}, {K::LeftUp, 30, 40, false}}, {kEnd, kEnd}, false, true},
        {"left double click",
         {{K::LeftDown, 30, 40, true},
          {K::LeftUp, 30, 40, false},
          {K::LeftDClick, 30, 40, true},
          {K::LeftUp, 30, 40, false}},
         {kEnd, kEnd, kEnd, kStart, kEnd},
         true,
         true},
        {"right double click",
         {{K::RightDown, 30, 40, true},
          {K::RightUp, 30, 40, false},
          {K::RightDClick, 30, 40, true},
          {K::RightUp, 30, 40, false}},
         {kStart},
         true,
         false},
        {"middle double click", {{K::MiddleDClick, 30, 40, true}}, {kStart}, true, false},
        {"drag, wheel, enter and other buttons",
         {{K::Motion, 30, 40, true},
          {K::Wheel, 30, 40, false},
          {K::Enter, 30, 40, false},
          {K::MiddleDown, 30, 40, true},
          {K::RightUp, 30, 40, false}},
         {},
         false,
         false},
    };
    for (const auto& c : cases) {
        CWorldMapState map;
        EXPECT_EQ(Feed(map, c.events), c.reports) << c.name;
        EXPECT_EQ(map.StartPixel() == (MapPixel{30, 40}), c.startMoved) << c.name;
        EXPECT_EQ(map.EndPixel() == (MapPixel{30, 40}), c.endMoved) << c.name;
    }
}

TEST(WorldMap, TheTrackOfTheMarkersView)
{
    CWorldMapState map;
    map.SetStartPoint(10.0, 20.0, false);
    map.SetEndPoint(-10.0, 40.0, false);
    EXPECT_EQ(map.Points(), std::vector<MapPixel>{LatLonToPixel(10.0, 20.0)});
    EXPECT_TRUE(map.IsCurrentAtStart()) << "the start-to-end line is drawn";

    map.SetCurrentPoint(5.0, 30.0, false);
    EXPECT_FALSE(map.IsCurrentAtStart());
    // A receiver that stays put does not grow the track.
    for (int i = 0; i < 1000; ++i)
        map.SetCurrentPoint(5.0, 30.0, false);
    map.SetCurrentPoint(5.0001, 30.0001, false); // the same pixel
    EXPECT_EQ(map.Points().size(), 2u);
    map.SetCurrentPoint(10.0, 20.0, false);
    EXPECT_TRUE(map.IsCurrentAtStart()) << "back on the start pixel";
    EXPECT_EQ(map.Points().size(), 3u);

    // A new start restarts the track.
    map.SetStartPoint(0.0, 0.0, false);
    EXPECT_EQ(map.Points(), std::vector<MapPixel>{(MapPixel{241, 119})});
    EXPECT_EQ(map.GetCurrentLatLon().latitude, 0.0);
}

// Pairs are taken up to the shorter sequence, so latitude 40 is dropped. The two equal London
// fixes give one pixel, and the current pixel becomes the last pair's.
TEST(WorldMap, TheTrackOfAPlayedLog)
{
    CWorldMapState map;
    map.SetTrack({51.5, 51.5, 48.85, 40.0}, {-0.1, -0.1, 2.35});
    EXPECT_EQ(map.Points(), (std::vector<MapPixel>{LatLonToPixel(51.5, -0.1), LatLonToPixel(48.85, 2.35)}))
        << "positions are taken while both sequences have one";
    EXPECT_EQ(map.CurrentPixel(), LatLonToPixel(48.85, 2.35));

    map.SetTrack({}, {});
    EXPECT_TRUE(map.Points().empty());
    EXPECT_EQ(map.CurrentPixel(), LatLonToPixel(48.85, 2.35)) << "an empty track leaves the current point";
}

// Infinite, NaN or huge coordinates are clamped to a million pixels off the picture. Southward
// infinity goes to +y, and NaN goes to -far on its axis. A position just beyond the earth, like
// -100,200, is extrapolated linearly to 509,252.
TEST(WorldMap, APixelOfAPositionFarOffOrNotANumberIsHeldFarOffThePicture)
{
    // Far off: a million pixels from the picture's corner.
    constexpr int kFarOff = 1000000;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double latitude, longitude;
        MapPixel pixel;
    } cases[] = {
        {-inf, 0.0, {241, kFarOff}},
        {inf, 0.0, {241, -kFarOff}},
        {0.0, inf, {kFarOff, 119}},
        {nan, nan, {-kFarOff, -kFarOff}},
        {1e12, -1e12, {-kFarOff, -kFarOff}},
        {-1e12, 1e12, {kFarOff, kFarOff}},
        {-100.0, 200.0, {509, 252}}, // off the earth but near: as computed
    };
    for (const auto& c : cases)
        EXPECT_EQ(LatLonToPixel(c.latitude, c.longitude), c.pixel) << c.latitude << "," << c.longitude;

    // The track skips what is not a number; the markers stay defined.
    CWorldMapState map;
    // Only (10,5) is finite; the NaN and infinite pairs are skipped. Non-finite current and follow
    // calls leave the track and current pixel unchanged, but the end marker takes the clamped
    // pixel: x from inf, y from NaN.
    map.SetTrack({10.0, nan, inf, 20.0}, {5.0, 5.0, 5.0, nan});
    EXPECT_EQ(map.Points(), std::vector<MapPixel>{LatLonToPixel(10.0, 5.0)});
    EXPECT_EQ(map.CurrentPixel(), LatLonToPixel(10.0, 5.0));
    map.SetCurrentPoint(nan, 1.0, false);
    map.FollowTrack(1.0, -inf);
    EXPECT_EQ(map.Points().size(), 1u);
    EXPECT_EQ(map.CurrentPixel(), LatLonToPixel(10.0, 5.0));
    map.SetEndPoint(nan, inf, false);
    EXPECT_EQ(map.EndPixel(), (MapPixel{kFarOff, -kFarOff}));
}

// The second fix repeats the first, so a load gives six pixels. FollowTrack moves the current
// pixel on every fix but adds nothing already in the loaded track.
TEST(WorldMap, PlayedFixesShowATrackOnceHoweverManyPassesFollowIt)
{
    // A track that goes out and comes back over the same pixels.
    const std::vector<double> latitudes = {10.0, 10.0, 20.0, 30.0, 20.0, 10.0, -5.0};
    const std::vector<double> longitudes = {0.0, 0.0, 15.0, 30.0, 15.0, 0.0, -40.0};
    auto play = [&](CWorldMapState& map, int passes) {
        for (int pass = 0; pass < passes; ++pass)
            for (std::size_t i = 0; i < latitudes.size(); ++i) {
                map.FollowTrack(latitudes[i], longitudes[i]);
                EXPECT_EQ(map.CurrentPixel(), LatLonToPixel(latitudes[i], longitudes[i]));
            }
    };
    // Loaded, then played in a loop: the loaded track, once.
    CWorldMapState loaded;
    loaded.SetTrack(latitudes, longitudes);
    const std::vector<MapPixel> track = loaded.Points();
    ASSERT_EQ(track.size(), 6u);
    play(loaded, 50);
    EXPECT_EQ(loaded.Points(), track);

    // Played without a load: the first pass draws the track's new pixels,
    // the next ones nothing.
    CWorldMapState unloaded;
    // Without a track, one pass adds each pixel the first time it is seen: the outbound pixels and
    // -5,-40. The return over 20,15 and 10,0 adds nothing, and neither do later passes.
    unloaded.ClearPoints();
    play(unloaded, 1);
    const std::vector<MapPixel> first = unloaded.Points();
    EXPECT_EQ(first, (std::vector<MapPixel>{track[0], track[1], track[2], track[5]}));
    play(unloaded, 50);
    EXPECT_EQ(unloaded.Points(), first);

    // A new track forgets the old one's pixels.
    loaded.SetTrack({-5.0}, {-40.0});
    loaded.FollowTrack(10.0, 0.0);
    EXPECT_EQ(loaded.Points(), (std::vector<MapPixel>{track[5], track[0]}));
}
