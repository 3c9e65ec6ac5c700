// The drawing of a plot's line for a window's view: made at once when it is
// quick, otherwise on a worker and handed over to the GUI thread; kept while
// the points and the view stay; superseded by new points or another view.
#include <chrono>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "HeldTasks.h"
#include "LineDrawingMaker.h"

using namespace std::chrono_literals;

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

// Far more fixes than a paint may reduce.
constexpr std::size_t kLong = 100000;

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

TEST(LineDrawingMaker, ALongLineIsDrawnOnTheWorkerAndHandedOver)
{
    CHeldTasks tasks;
    CLineDrawingMaker maker;
    const auto [xs, ys] = Scattered(kLong, 2);
    maker.SetPoints(xs, ys, 2);
    int ready = 0;
    const auto number = maker.KeptNumber();
    EXPECT_EQ(maker.DrawingFor(View(), &tasks, [&] { ++ready; }), nullptr);
    EXPECT_TRUE(maker.IsMaking());
    ASSERT_TRUE(tasks.WaitFor(1)) << "the worker handed no drawing over";
    // Until the GUI thread takes it, paints find none and start no other.
    EXPECT_EQ(maker.DrawingFor(View(), &tasks, [&] { ++ready; }), nullptr);
    tasks.RunAll();
    EXPECT_EQ(ready, 1);
    EXPECT_FALSE(maker.IsMaking());
    EXPECT_GT(maker.KeptNumber(), number);
    const PlotLineDrawing* drawing = maker.DrawingFor(View(), &tasks, [&] { ++ready; });
    ASSERT_NE(drawing, nullptr);
    EXPECT_TRUE(drawing->IsPicture());
    EXPECT_TRUE(SameDrawing(*drawing, MakeLineDrawing(xs->data(), ys->data(), xs->size(), View(), 2)));
    EXPECT_EQ(tasks.Count(), 0u);

    // Without a GUI thread to hand over to, it is drawn at once.
    CLineDrawingMaker alone;
    alone.SetPoints(xs, ys, 2);
    const PlotLineDrawing* direct = alone.DrawingFor(View(), nullptr, {});
    ASSERT_NE(direct, nullptr);
    EXPECT_TRUE(SameDrawing(*direct, *drawing));
}

TEST(LineDrawingMaker, NewPointsOrAnotherViewSupersedeADrawingBeingMade)
{
    const auto [first, firstYs] = Scattered(kLong, 3);
    const auto [second, secondYs] = Scattered(kLong, 4);
    const struct {
        const char* what;
        bool newPoints;
        CPlotTransform view;
    } cases[] = {
        {"new points", true, View()},
        {"a resized window", false, View(600, 300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CHeldTasks tasks;
        CLineDrawingMaker maker;
        maker.SetPoints(first, firstYs, 2);
        int ready = 0;
        EXPECT_EQ(maker.DrawingFor(View(), &tasks, [&] { ++ready; }), nullptr);
        // The first drawing is handed over only after the second was asked
        // for: it is dropped.
        ASSERT_TRUE(tasks.WaitFor(1));
        if (c.newPoints)
            maker.SetPoints(second, secondYs, 2);
        EXPECT_EQ(maker.DrawingFor(c.view, &tasks, [&] { ++ready; }), nullptr);
        tasks.RunAll();
        EXPECT_EQ(ready, 0);
        EXPECT_TRUE(maker.IsMaking());
        ASSERT_TRUE(tasks.WaitFor(1));
        tasks.RunAll();
        EXPECT_EQ(ready, 1);
        const PlotLineDrawing* drawing = maker.DrawingFor(c.view, &tasks, {});
        ASSERT_NE(drawing, nullptr);
        const Points& xs = c.newPoints ? second : first;
        const Points& ys = c.newPoints ? secondYs : firstYs;
        EXPECT_TRUE(SameDrawing(*drawing, MakeLineDrawing(xs->data(), ys->data(), xs->size(), c.view, 2)));
    }
}

TEST(LineDrawingMaker, ADrawingHandedOverAfterTheMakerIsGoneIsDropped)
{
    CHeldTasks tasks;
    int ready = 0;
    {
        CLineDrawingMaker maker;
        const auto [xs, ys] = Scattered(kLong, 5);
        maker.SetPoints(xs, ys, 2);
        EXPECT_EQ(maker.DrawingFor(View(), &tasks, [&] { ++ready; }), nullptr);
        ASSERT_TRUE(tasks.WaitFor(1));
    }
    tasks.RunAll();
    EXPECT_EQ(ready, 0);

    // A maker destroyed while its worker draws stops it and waits for it.
    const auto [xs, ys] = Scattered(1000000, 6);
    const auto before = std::chrono::steady_clock::now();
    {
        CLineDrawingMaker maker;
        maker.SetPoints(xs, ys, 2);
        EXPECT_EQ(maker.DrawingFor(View(), &tasks, [&] { ++ready; }), nullptr);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - before, 30s);
    tasks.RunAll();
    EXPECT_EQ(ready, 0);
}
