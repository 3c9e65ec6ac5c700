// The plot window's arithmetic: fitting a world rectangle into the plot
// area, the mapping both ways, the ticks and their labels, and the drawing
// of a line through few and through very many points.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "drawing/PlotScale.h"

namespace {

// A run of a line drawing holds at most 1024 pixels.
constexpr std::size_t kRunPixels = 1024;

// The track plot's window: 483 x 239 with margins 30, 30, 50, 100.
constexpr PlotMargins kTrackMargins{30, 30, 50, 100};

PlotBounds BoundsOf(double x0, double y0, double x1, double y1)
{
    PlotBounds bounds;
    bounds.Include(x0, y0);
    bounds.Include(x1, y1);
    return bounds;
}

} // namespace

TEST(PlotTransform, WorldCornersLandOnThePlotAreaCorners)
{
    struct Case {
        const char* what;
        PlotBounds bounds;
        double minX, maxX, minY, maxY;
    };
    const Case cases[] = {
        {"a track", BoundsOf(48.1, 11.5, 48.3, 11.9), 48.1, 48.3, 11.5, 11.9},
        {"negative values", BoundsOf(-33.9, 151.1, -33.8, 151.3), -33.9, -33.8, 151.1, 151.3},
        {"one point widens by 1 each way", BoundsOf(5.0, 7.0, 5.0, 7.0), 4.0, 6.0, 6.0, 8.0},
        {"nothing shows -1 to 1", PlotBounds(), -1.0, 1.0, -1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CPlotTransform t = CPlotTransform::Fit(c.bounds, 483, 239, kTrackMargins);
        EXPECT_EQ(t.AreaLeft(), 100);
        EXPECT_EQ(t.AreaTop(), 30);
        EXPECT_EQ(t.AreaRight(), 453);
        EXPECT_EQ(t.AreaBottom(), 189);
        EXPECT_DOUBLE_EQ(t.MinX(), c.minX);
        EXPECT_DOUBLE_EQ(t.MaxY(), c.maxY);
        // Left and right edge columns, top and bottom rows of the area.
        EXPECT_NEAR(t.ToPixelX(c.minX), 100.0, 1e-9);
        EXPECT_NEAR(t.ToPixelX(c.maxX), 452.0, 1e-9);
        EXPECT_NEAR(t.ToPixelY(c.maxY), 30.0, 1e-9);
        EXPECT_NEAR(t.ToPixelY(c.minY), 188.0, 1e-9);
        // And back.
        EXPECT_NEAR(t.ToWorldX(t.ToPixelX(c.maxX)), c.maxX, 1e-9);
        EXPECT_NEAR(t.ToWorldY(t.ToPixelY(c.minY)), c.minY, 1e-9);
        const PlotPixel middle = ToPlotPixel(t, (c.minX + c.maxX) / 2, (c.minY + c.maxY) / 2);
        EXPECT_EQ(middle, (PlotPixel{276, 109}));
    }
}

TEST(PlotTransform, BoundsSkipNumbersThatAreNotFiniteAndWindowsSmallerThanTheMargins)
{
    PlotBounds bounds;
    bounds.Include(NAN, 1.0);
    bounds.Include(2.0, INFINITY);
    EXPECT_TRUE(bounds.empty);
    bounds.Include(2.0, 3.0);
    EXPECT_FALSE(bounds.empty);
    EXPECT_EQ(bounds.xMin, 2.0);

    const CPlotTransform tiny = CPlotTransform::Fit(bounds, 50, 40, kTrackMargins);
    EXPECT_TRUE(std::isfinite(tiny.ToPixelX(2.0)));
    EXPECT_TRUE(std::isfinite(tiny.ToWorldY(0.0)));
    EXPECT_EQ(ToPlotPixel(tiny, 1e300, -1e300), (PlotPixel{1000000, 1000000}));
}

TEST(PlotTicks, StepsOfOneTwoOrFiveKeepTheirSpacing)
{
    struct Case {
        double min, max;
        int pixels;
        double step;
        std::vector<double> ticks;
    };
    const Case cases[] = {
        {0.0, 10.0, 353, 2.0, {0, 2, 4, 6, 8, 10}},
        {48.1, 48.3, 353, 0.05, {48.1, 48.15, 48.2, 48.25, 48.3}},
        {-3.0, 3.0, 600, 1.0, {-3, -2, -1, 0, 1, 2, 3}},
        {110.0, 125.0, 159, 10.0, {110, 120}},
        {-0.7, 0.7, 120, 1.0, {0}},
        {0.0, 1000000.0, 353, 200000.0, {0, 200000, 400000, 600000, 800000, 1000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " to " << c.max << " on " << c.pixels);
        EXPECT_DOUBLE_EQ(PlotTickStep(c.min, c.max, c.pixels), c.step);
        const std::vector<double> ticks = PlotTicks(c.min, c.max, c.pixels);
        ASSERT_EQ(ticks.size(), c.ticks.size());
        for (std::size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9);
    }
    for (const auto& [min, max] : {std::pair{1.0, 1.0}, {2.0, 1.0}, {0.0, double(NAN)}})
        EXPECT_TRUE(PlotTicks(min, max, 300).empty()) << min << " to " << max;
}

TEST(PlotTicks, LabelsShowTheDecimalsOfTheirStep)
{
    struct Case {
        double value, step;
        const char* label;
    };
    const Case cases[] = {
        {48.15, 0.05, "48.15"}, {48.2, 0.05, "48.20"}, {120.0, 5.0, "120"}, {-2.0, 1.0, "-2"},
        {-1e-12, 0.1, "0.0"},   {0.0, 0.001, "0.000"}, {2e5, 2e5, "200000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlotTickLabel(c.value, c.step), c.label) << c.value << " step " << c.step;
}

TEST(PlotLineDrawing, ALineGoesThroughItsPixelsAndDrawsEachPieceOnce)
{
    // World units are pixels here: x 0 to 352 and y 0 to 158 fill the area
    // from column 100 and row 188 (y upwards).
    const CPlotTransform t = CPlotTransform::Fit(BoundsOf(0, 0, 352, 158), 483, 239, kTrackMargins);
    struct Case {
        const char* what;
        std::vector<double> xs, ys;
        std::vector<PlotPixel> pixels;
        std::vector<std::size_t> runEnds;
    };
    const Case cases[] = {
        {"repeated pixels once, no numbers left out, far off held far off",
         {0.0, 0.1, 10.0, 10.2, NAN, 352.0, INFINITY, 1e300},
         {0.0, 0.1, 20.0, 20.0, 5.0, 158.0, 1.0, -1e300},
         {{100, 188}, {110, 168}, {452, 30}, {1000000, 1000000}},
         {4}},
        {"every point on one pixel", {5.0, 5.2, 4.9}, {5.0, 5.1, 5.0}, {{105, 183}}, {1}},
        {"out and back, then on: the way back is drawn already",
         {0.0, 10.0, 20.0, 10.0, 0.0, 0.0},
         {0.0, 0.0, 0.0, 0.0, 0.0, 30.0},
         {{100, 188}, {110, 188}, {120, 188}, {100, 188}, {100, 158}},
         {3, 5}},
        {"a loop gone round three times", {0, 10, 10, 0, 10, 10, 0, 10, 10, 0}, {0, 0, 10, 0, 0, 10, 0, 0, 10, 0},
         {{100, 188}, {110, 188}, {110, 178}, {100, 188}},
         {4}},
        {"nothing", {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const PlotLineDrawing drawing = MakeLineDrawing(c.xs.data(), c.ys.data(), c.xs.size(), t);
        EXPECT_EQ(drawing.pixels, c.pixels) << c.what;
        EXPECT_EQ(drawing.runEnds, c.runEnds) << c.what;
    }
}

TEST(PlotLineDrawing, ALongLineComesInRunsThatTogetherCrossEveryPixelInOrder)
{
    // Up and down every column of the area, two points per pixel: far more
    // pixels than the area has columns, no piece twice.
    const CPlotTransform t = CPlotTransform::Fit(BoundsOf(0, 0, 352, 158), 483, 239, kTrackMargins);
    std::vector<double> xs, ys;
    std::vector<PlotPixel> crossed;
    for (int x = 0; x <= 352; ++x)
        for (int row = 0; row <= 158; ++row) {
            const int y = x % 2 == 0 ? row : 158 - row;
            for (const double nudge : {0.0, 0.2}) {
                xs.push_back(x + nudge);
                ys.push_back(y - nudge);
            }
            crossed.push_back({100 + x, 188 - y});
        }
    const PlotLineDrawing drawing = MakeLineDrawing(xs.data(), ys.data(), xs.size(), t);
    ASSERT_GT(crossed.size(), 50000u);
    ASSERT_FALSE(drawing.runEnds.empty());
    EXPECT_EQ(drawing.runEnds.back(), drawing.pixels.size());
    // Each run goes on from the last pixel of the one before it.
    std::vector<PlotPixel> joined;
    std::size_t begin = 0;
    for (const std::size_t end : drawing.runEnds) {
        EXPECT_GE(end - begin, 2u);
        EXPECT_LE(end - begin, kRunPixels);
        if (begin > 0) {
            EXPECT_EQ(drawing.pixels[begin], drawing.pixels[begin - 1]);
        }
        joined.insert(joined.end(), drawing.pixels.begin() + static_cast<std::ptrdiff_t>(begin + (begin > 0 ? 1 : 0)),
                      drawing.pixels.begin() + static_cast<std::ptrdiff_t>(end));
        begin = end;
    }
    EXPECT_EQ(joined, crossed);
}

TEST(PlotLineDrawing, ARunThatFillsUpAndThenTurnsBackLeavesNoRunOfOnePixel)
{
    // Up and down the columns until a run is full, then back over the last
    // piece: the next run would begin at the full run's last pixel, and the
    // way back is drawn already.
    const CPlotTransform t = CPlotTransform::Fit(BoundsOf(0, 0, 352, 158), 483, 239, kTrackMargins);
    std::vector<double> xs, ys;
    for (int x = 0; xs.size() < kRunPixels; ++x)
        for (int row = 0; row <= 158 && xs.size() < kRunPixels; ++row) {
            xs.push_back(x);
            ys.push_back(x % 2 == 0 ? row : 158 - row);
        }
    xs.push_back(xs[xs.size() - 2]);
    ys.push_back(ys[ys.size() - 2]);
    const PlotLineDrawing drawing = MakeLineDrawing(xs.data(), ys.data(), xs.size(), t);
    ASSERT_FALSE(drawing.runEnds.empty());
    EXPECT_EQ(drawing.runEnds.back(), drawing.pixels.size());
    std::size_t begin = 0;
    for (const std::size_t end : drawing.runEnds) {
        EXPECT_GE(end - begin, 2u) << "a run of one pixel draws a stray point";
        begin = end;
    }
    EXPECT_EQ(drawing.pixels.size(), kRunPixels);
}

TEST(PlotLineDrawing, PiecesAsLongAsFourPlotAreasStayRunsAndLongerOnesMakeAPicture)
{
    // The area of 353 x 159 pixels holds 56 127: four times that is 224 508
    // pixels of line. Pieces of 352 pixels across the area, each between
    // other heights on the left and the right: 637 of them stay within
    // that, 638 do not.
    const CPlotTransform t = CPlotTransform::Fit(BoundsOf(0, 0, 352, 158), 483, 239, kTrackMargins);
    auto across = [](int pieces) {
        std::vector<double> xs, ys;
        for (int i = 0; i <= pieces; ++i) {
            const int k = i / 2;
            xs.push_back(i % 2 == 0 ? 0.0 : 352.0);
            ys.push_back(i % 2 == 0 ? k % 159 : (k + 1 + 3 * (k / 159)) % 159);
        }
        return std::pair{xs, ys};
    };
    const struct {
        const char* what;
        int pieces;
        bool picture;
    } cases[] = {{"637 pieces", 637, false}, {"638 pieces", 638, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [xs, ys] = across(c.pieces);
        const PlotLineDrawing drawing = MakeLineDrawing(xs.data(), ys.data(), xs.size(), t);
        EXPECT_EQ(drawing.IsPicture(), c.picture);
        if (c.picture) {
            EXPECT_TRUE(drawing.pixels.empty());
            EXPECT_TRUE(drawing.runEnds.empty());
        } else {
            EXPECT_EQ(drawing.pixels.size(), static_cast<std::size_t>(c.pieces) + 1);
        }
    }

    // Pieces drawn again count once: back and forth across the area a
    // hundred thousand times is one piece.
    std::vector<double> xs, ys;
    for (int i = 0; i < 100000; ++i) {
        xs.push_back(i % 2 == 0 ? 0.0 : 352.0);
        ys.push_back(i % 2 == 0 ? 0.0 : 158.0);
    }
    const PlotLineDrawing again = MakeLineDrawing(xs.data(), ys.data(), xs.size(), t);
    EXPECT_FALSE(again.IsPicture());
    EXPECT_EQ(again.pixels, (std::vector<PlotPixel>{{100, 188}, {452, 30}}));
}

TEST(PlotLineDrawing, APictureShowsWhereTheJumpingLineGoesWithThePensWidth)
{
    // Fixes that jump between the left and the right edge of the area, each
    // at a random height in the upper half (world y 100 to 158, rows 30 to
    // 88): far more line than four areas, all of it in that band.
    const CPlotTransform t = CPlotTransform::Fit(BoundsOf(0, 0, 352, 158), 483, 239, kTrackMargins);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> height(100, 158);
    std::vector<double> xs, ys;
    for (int i = 0; i < 5000; ++i) {
        xs.push_back(i % 2 == 0 ? 0.0 : 352.0);
        ys.push_back(height(random));
    }
    for (const int pen : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "a pen of " << pen);
        const PlotLineDrawing drawing = MakeLineDrawing(xs.data(), ys.data(), xs.size(), t, pen);
        ASSERT_TRUE(drawing.IsPicture());
        const PlotLinePicture& picture = drawing.picture;
        EXPECT_EQ(picture.left, 100);
        EXPECT_EQ(picture.top, 30);
        EXPECT_EQ(picture.width, 353);
        EXPECT_EQ(picture.height, 159);
        ASSERT_EQ(picture.covered.size(), 353u * 159u);
        // Every fix, and the middle of every piece, is covered; a pen of
        // width w reaches w / 2 rows above the line and (w - 1) / 2 below.
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const PlotPixel fix = ToPlotPixel(t, xs[i], ys[i]);
            ASSERT_TRUE(picture.Covered(fix.x, fix.y)) << "fix " << i;
            if (i == 0)
                continue;
            const PlotPixel middle = ToPlotPixel(t, (xs[i - 1] + xs[i]) / 2, (ys[i - 1] + ys[i]) / 2);
            ASSERT_TRUE(picture.Covered(middle.x, middle.y) || picture.Covered(middle.x, middle.y - 1) ||
                        picture.Covered(middle.x, middle.y + 1))
                << "piece " << i;
        }
        int top = 1000, bottom = -1, covered = 0;
        for (int y = 30; y <= 188; ++y)
            for (int x = 100; x <= 452; ++x)
                if (picture.Covered(x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    ++covered;
                }
        EXPECT_EQ(top, std::max(30, 30 - pen / 2));
        EXPECT_EQ(bottom, 88 + (pen - 1) / 2);
        EXPECT_GT(covered, 353 * 50) << "the band is covered";
    }
}

TEST(PlotLineDrawing, AStopAtAnyMomentLeavesTheDrawingAlone)
{
    // Fixes that jump across the area: runs first, then a picture, then
    // the picture as the pen draws it.
    const CPlotTransform t = CPlotTransform::Fit(BoundsOf(0, 0, 352, 158), 483, 239, kTrackMargins);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> x(0.0, 352.0), y(0.0, 158.0);
    std::vector<double> xs, ys;
    for (int i = 0; i < 20000; ++i) {
        xs.push_back(x(random));
        ys.push_back(y(random));
    }
    int asks = 0;
    PlotLineDrawing whole;
    ASSERT_TRUE(MakeLineDrawing(xs.data(), ys.data(), xs.size(), t, 3, whole, [&] { return ++asks < 0; }));
    ASSERT_TRUE(whole.IsPicture());
    EXPECT_TRUE(whole.picture.covered == MakeLineDrawing(xs.data(), ys.data(), xs.size(), t, 3).picture.covered);
    // Stopped at the first of the stop's questions, at the last, and
    // between.
    for (const int stopAt : {1, asks / 4, asks / 2, 3 * asks / 4, asks}) {
        int asked = 0;
        PlotLineDrawing stopped;
        stopped.pixels = {{1, 2}};
        EXPECT_FALSE(MakeLineDrawing(xs.data(), ys.data(), xs.size(), t, 3, stopped,
                                     [&] { return ++asked >= stopAt; }))
            << stopAt << " of " << asks;
        EXPECT_EQ(stopped.pixels, (std::vector<PlotPixel>{{1, 2}}));
        EXPECT_TRUE(stopped.picture.covered.empty());
    }
}

TEST(PlotLineDrawing, APictureOfAPlotLargerThanTheCacheIsWhatAWalkOfEveryPixelGives)
{
    // On a plot this large the pieces skip pixels passed through already:
    // what they leave out must be covered. First fixes that jump about a
    // square in the middle until every pixel of it is passed through, then
    // fixes that go from its middle to a circle around it and back: where
    // they leave the square, the pixels right beyond a skip must be
    // inked. The oracle walks each piece from one pixel to the next (the
    // longer axis a pixel a step, the shorter one when past half a pixel)
    // and inks around each with the pen.
    const CPlotTransform t = CPlotTransform::Fit(BoundsOf(0, 0, 1, 1), 1800, 1000, kTrackMargins);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> inside(0.3, 0.7);
    std::vector<double> xs, ys;
    for (int i = 0; i < 40000; ++i) {
        xs.push_back(inside(random));
        ys.push_back(inside(random));
    }
    // (No piece goes back the way it came: a piece drawn lately is not
    // drawn again, and the other way round its pixels may differ by one.)
    for (int i = 0; i < 2000; ++i) {
        const double angle = 0.022 * i + (i % 2 == 0 ? 1.0 : 0.0);
        const double radius = i % 2 == 0 ? 0.05 : 0.48;
        xs.push_back(0.5 + radius * std::cos(angle));
        ys.push_back(0.5 + radius * std::sin(angle));
    }
    const int left = t.AreaLeft(), top = t.AreaTop();
    const int width = t.AreaRight() - left, height = t.AreaBottom() - top;
    std::vector<std::uint8_t> passed(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 1; i < xs.size(); ++i) {
        const PlotPixel a = ToPlotPixel(t, xs[i - 1], ys[i - 1]), b = ToPlotPixel(t, xs[i], ys[i]);
        const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
        const int sx = b.x < a.x ? -1 : 1, sy = b.y < a.y ? -1 : 1;
        const bool alongX = dx >= dy;
        const int major = alongX ? dx : dy, minor = alongX ? dy : dx;
        int px = a.x, py = a.y, error = 2 * minor - major;
        for (int step = 0; step <= major; ++step) {
            passed[static_cast<std::size_t>(py - top) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(px - left)] = 1;
            if (error > 0) {
                (alongX ? py : px) += alongX ? sy : sx;
                error -= 2 * major;
            }
            error += 2 * minor;
            (alongX ? px : py) += alongX ? sx : sy;
        }
    }
    for (const int pen : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "a pen of " << pen);
        const PlotLineDrawing drawing = MakeLineDrawing(xs.data(), ys.data(), xs.size(), t, pen);
        ASSERT_TRUE(drawing.IsPicture());
        int differ = 0, inked = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // A pen of width w inks from w / 2 before the line to
                // (w - 1) / 2 after it.
                bool ink = false;
                for (int ny = y - (pen - 1) / 2; ny <= y + pen / 2; ++ny)
                    for (int nx = x - (pen - 1) / 2; nx <= x + pen / 2; ++nx)
                        ink = ink || (nx >= 0 && ny >= 0 && nx < width && ny < height &&
                                      passed[static_cast<std::size_t>(ny) * static_cast<std::size_t>(width) +
                                             static_cast<std::size_t>(nx)]);
                inked += ink;
                differ += ink != drawing.picture.Covered(left + x, top + y);
            }
        EXPECT_GT(inked, width * height / 8);
        EXPECT_EQ(differ, 0) << "of " << inked << " inked pixels";
        // The spans of each row are its covered pixels.
        std::vector<std::uint8_t> spanned(drawing.picture.covered.size());
        ASSERT_EQ(drawing.picture.rowSpans.size(), static_cast<std::size_t>(height) + 1);
        for (int y = 0; y < height; ++y)
            for (std::size_t i = drawing.picture.rowSpans[static_cast<std::size_t>(y)];
                 i < drawing.picture.rowSpans[static_cast<std::size_t>(y) + 1]; ++i)
                for (int x = drawing.picture.spans[i].left; x < drawing.picture.spans[i].right; ++x)
                    spanned[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x - left)] = 1;
        EXPECT_TRUE(spanned == drawing.picture.covered);
    }
}

TEST(PlotLineDrawing, OnlyShortLinesOnSmallPlotsAreQuick)
{
    const struct {
        int width, height;
        std::size_t points;
        bool quick;
    } cases[] = {
        {483, 239, 0, true},          {483, 239, 20000, true},     {483, 239, 100000, false},
        {483, 239, 10000000, false},  {1920, 1080, 5000, true},    {1920, 1080, 20000, false},
    };
    for (const auto& c : cases) {
        const CPlotTransform t = CPlotTransform::Fit(BoundsOf(0, 0, 1, 1), c.width, c.height, kTrackMargins);
        EXPECT_EQ(LineDrawingIsQuick(c.points, t), c.quick) << c.points << " on " << c.width << " x " << c.height;
    }
}
