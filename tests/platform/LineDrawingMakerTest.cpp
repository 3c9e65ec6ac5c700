// The drawing of a plot's line for a window's view, beside the steps every
// user of the worker takes (NewestRequestMakersTest.cpp): kept while the
// points and the view stay, and a long picture shown as it is drawn so far.
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "HeldTasks.h"
#include "drawing/LineDrawingMaker.h"

namespace {

using Points = CLineDrawingMaker::Points;

// count fixes scattered over the view's world, 0 to 352 by 0 to 158.
std::pair<Points, Points> Scattered(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> x(0.0, 352.0), y(0.0, 158.0);
    auto xs = std::make_shared<std::vector<double>>(count);
    auto ys = std::make_shared<std::vector<double>>(count);
    for (std::size_t i = 0; i < count; ++i) {
        (*xs)[i] = x(random);
        (*ys)[i] = y(random);
    }
    return {xs, ys};
}

CPlotTransform View(int width = 483, int height = 239)
{
    PlotBounds bounds;
    bounds.Include(0.0, 0.0);
    bounds.Include(352.0, 158.0);
    return CPlotTransform::Fit(bounds, width, height, PlotMargins{30, 30, 50, 100});
}

bool SameDrawing(const PlotLineDrawing& a, const PlotLineDrawing& b)
{
    return a.pixels == b.pixels && a.runEnds == b.runEnds && a.picture.covered == b.picture.covered;
}

} // namespace

TEST(LineDrawingMaker, AShortLineIsDrawnAtOnceAndKeptForItsView)
{
    CHeldTasks tasks;
    CLineDrawingMaker maker;
    const auto [xs, ys] = Scattered(300, 1);
    maker.SetPoints(xs, ys, 2);
    int ready = 0;
    const PlotLineDrawing* drawing = maker.DrawingFor(View(), &tasks, [&] { ++ready; });
    ASSERT_NE(drawing, nullptr);
    EXPECT_TRUE(SameDrawing(*drawing, MakeLineDrawing(xs->data(), ys->data(), xs->size(), View(), 2)));
    const auto number = maker.KeptNumber();
    EXPECT_EQ(maker.DrawingFor(View(), &tasks, [&] { ++ready; }), drawing);
    EXPECT_EQ(maker.KeptNumber(), number) << "kept, not made again";
    // Another view is drawn anew.
    const PlotLineDrawing* wider = maker.DrawingFor(View(800, 400), &tasks, [&] { ++ready; });
    ASSERT_NE(wider, nullptr);
    EXPECT_TRUE(SameDrawing(*wider, MakeLineDrawing(xs->data(), ys->data(), xs->size(), View(800, 400), 2)));
    EXPECT_GT(maker.KeptNumber(), number);
    EXPECT_EQ(tasks.Count(), 0u);
    EXPECT_EQ(ready, 0);
    EXPECT_FALSE(maker.IsMaking());
}

TEST(LineDrawingMaker, ALongPictureIsShownAsItIsDrawnSoFar)
{
    // Fixes that jump between three receivers: a picture, and far more work
    // than two passes over the points.
    std::mt19937 random(8);
    std::uniform_real_distribution<double> offset(-20.0, 20.0);
    const double corners[3][2] = {{40.0, 30.0}, {310.0, 30.0}, {176.0, 130.0}};
    auto xs = std::make_shared<std::vector<double>>(300000);
    auto ys = std::make_shared<std::vector<double>>(xs->size());
    for (std::size_t i = 0; i < xs->size(); ++i) {
        (*xs)[i] = corners[i % 3][0] + offset(random);
        (*ys)[i] = corners[i % 3][1] + offset(random);
    }
    CHeldTasks tasks;
    CLineDrawingMaker maker;
    maker.SetPoints(xs, ys, 2);
    std::vector<PlotLineDrawing> shown;
    bool madeWhenShown = true;
    auto ready = [&] {
        const PlotLineDrawing* drawing = maker.DrawingFor(View(), &tasks, {});
        ASSERT_NE(drawing, nullptr);
        shown.push_back(*drawing);
        madeWhenShown = maker.IsMaking();
    };
    EXPECT_EQ(maker.DrawingFor(View(), &tasks, ready), nullptr);
    while (maker.IsMaking()) {
        ASSERT_TRUE(tasks.WaitFor(1)) << "the worker handed nothing over";
        tasks.RunAll();
        // A picture so far is kept for the view while the rest is made.
        if (maker.IsMaking() && !shown.empty()) {
            EXPECT_NE(maker.DrawingFor(View(), &tasks, ready), nullptr);
        }
    }
    EXPECT_FALSE(madeWhenShown) << "the last drawing shown is the whole one";
    ASSERT_GE(shown.size(), 2u) << "no picture was shown before the whole drawing";
    const PlotLineDrawing whole = MakeLineDrawing(xs->data(), ys->data(), xs->size(), View(), 2);
    EXPECT_TRUE(SameDrawing(shown.back(), whole));
    // Each picture shows part of the next: nothing appears that goes away.
    for (std::size_t k = 0; k + 1 < shown.size(); ++k) {
        ASSERT_TRUE(shown[k].IsPicture()) << k;
        std::size_t covered = 0, kept = 0;
        for (std::size_t i = 0; i < shown[k].picture.covered.size(); ++i) {
            covered += shown[k].picture.covered[i];
            kept += shown[k].picture.covered[i] && shown[k + 1].picture.covered[i];
        }
        EXPECT_GT(covered, 0u) << k;
        EXPECT_EQ(kept, covered) << k;
    }
}
