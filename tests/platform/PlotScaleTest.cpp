// The plot window's arithmetic: fitting a world rectangle into the plot
// area, the mapping both ways, the ticks and their labels, and the drawing
// of a line through few and through very many points.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PlotScale.h"

namespace {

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

TEST(PlotLineDrawing, FewPointsAreDrawnExactlyWithRepeatedPixelsOnce)
{
    const CPlotTransform t = CPlotTransform::Fit(BoundsOf(0, 0, 352, 158), 483, 239, kTrackMargins);
    const std::vector<double> xs{0.0, 0.1, 10.0, 10.2, NAN, 352.0};
    const std::vector<double> ys{0.0, 0.1, 20.0, 20.0, 5.0, 158.0};
    const PlotLineDrawing drawing = MakeLineDrawing(xs.data(), ys.data(), xs.size(), t);
    ASSERT_TRUE(drawing.exact);
    EXPECT_EQ(drawing.pixels, (std::vector<PlotPixel>{{100, 188}, {110, 168}, {452, 30}}));
    EXPECT_TRUE(drawing.columns.empty());
}

TEST(PlotLineDrawing, ManyPointsBecomeOneStrokePerColumnFromTheirHighestToTheirLowest)
{
    const CPlotTransform t = CPlotTransform::Fit(BoundsOf(0, 0, 352, 158), 483, 239, kTrackMargins);
    // A zigzag over columns 0 to 2 of the area, and a point outside it.
    std::vector<double> xs, ys;
    for (int i = 0; i < 30; ++i) {
        xs.push_back(i % 3);
        ys.push_back(i % 3 == 1 ? 10.0 + i : 100.0 - i);
    }
    xs.push_back(1000.0);
    ys.push_back(50.0);
    const PlotLineDrawing drawing = MakeLineDrawing(xs.data(), ys.data(), xs.size(), t, 5);
    ASSERT_FALSE(drawing.exact);
    EXPECT_TRUE(drawing.pixels.empty());
    // Column 0: y 100 (row 88) down to 73 (row 115); column 1: y 38 (row 150)
    // to 11 (row 177); column 2: y 98 (row 90) to 71 (row 117).
    EXPECT_EQ(drawing.columns,
              (std::vector<PlotColumnStroke>{{100, 88, 115}, {101, 150, 177}, {102, 90, 117}}));
}
