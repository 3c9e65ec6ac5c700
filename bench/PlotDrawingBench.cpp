// The track plot's line with ten million fixes, made by the window's maker
// (CLineDrawingMaker, with held tasks in place of the GUI thread's queue) at
// the sizes of the playback panel's plot (483 x 239), of a large window
// (1900 x 1000) and of a whole 4K screen (3840 x 2160).
//
// BM_PlotLineAppears/width/height/kind: the time from the paint that asks
// for the drawing until a drawing is handed over on the GUI thread (the
// time of the iteration, also appear_ms: the line appears) and until the
// whole drawing is (whole_ms; a long picture is handed over as it is drawn
// so far before), for fixes of a kind: 0 neighbouring (one receiver
// roaming over the plot, each fix less than a pixel from the one before:
// NeighbouringPoints), 1 jumping (three receivers taking turns:
// JumpingPoints' kind 2), 2 the real receiver logs again and again (each
// log a few pixels, the track going from one to the next). first_share is
// the share of the whole picture's pixels that the first one shows.
// extra_MB is the growth of the resident high-water mark while the drawing
// is made (the points made before). Goal: the jumping fixes appear within
// three times the neighbouring ones.
//
// BM_PlotLineSupersede/width/height: ten million jumping fixes (as above).
// At moments spread over the making of a drawing (fractions of its whole
// time, measured first), the window is resized (a new view), given a new
// track (new points) or closed (the maker's end), and the GUI thread's
// part of each is timed: resize_ms, new_track_ms and end_ms are the
// longest, resize_median_ms the median of the resizes. Goal: at most 20 ms.
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include "BriefRun.h"
#include "HeldTasks.h"
#include "drawing/LineDrawingMaker.h"
#include "drawing/PlotScale.h"
#include "TrackFixtures.h"
#include "TrackPlot.h"

namespace {

using Clock = std::chrono::steady_clock;

double DrawingMsSince(Clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

struct LinePoints {
    CLineDrawingMaker::Points xs, ys;
    PlotBounds bounds;
};

LinePoints LinePointsOf(TrackPlotPoints points)
{
    LinePoints line;
    for (std::size_t i = 0; i < points.xs.size(); ++i)
        line.bounds.Include(points.xs[i], points.ys[i]);
    line.xs = std::make_shared<const std::vector<double>>(std::move(points.xs));
    line.ys = std::make_shared<const std::vector<double>>(std::move(points.ys));
    return line;
}

const std::size_t kPlotFixes = FullOrBrief<std::size_t>(10000000, 100000);

LinePoints PlotFixesOfKind(int kind)
{
    if (kind == 0)
        return LinePointsOf(NeighbouringPoints(kPlotFixes));
    if (kind == 1)
        return LinePointsOf(JumpingPoints(kPlotFixes, 2));
    return LinePointsOf(MakeTrackPlotPoints(RealLogTrack(kPlotFixes), PLOT_UNIT_KM));
}

CPlotTransform PlotView(const PlotBounds& bounds, int width, int height)
{
    return CPlotTransform::Fit(bounds, width, height, PlotMargins{30, 30, 50, 100});
}

// Asks the maker for the drawing of the view and waits until one is there,
// and until the whole one is (when whole); the milliseconds that took, or a
// negative number when nothing came within ten minutes.
double MakeAndTake(CLineDrawingMaker& maker, CHeldTasks& tasks, const CPlotTransform& view, bool whole)
{
    const Clock::time_point begin = Clock::now();
    const PlotLineDrawing* drawing = maker.DrawingFor(view, &tasks, {});
    while (!drawing || (whole && maker.IsMaking())) {
        if (!tasks.WaitFor(1, std::chrono::minutes(10)))
            return -1.0;
        tasks.RunAll();
        drawing = maker.DrawingFor(view, &tasks, {});
    }
    return DrawingMsSince(begin);
}

std::size_t CoveredPixels(const PlotLineDrawing& drawing)
{
    return static_cast<std::size_t>(std::count(drawing.picture.covered.begin(), drawing.picture.covered.end(), 1));
}

void BM_PlotLineAppears(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const LinePoints line = PlotFixesOfKind(static_cast<int>(state.range(2)));
    const CPlotTransform view = PlotView(line.bounds, width, height);
    double appearMs = 0.0, wholeMs = 0.0, extra = 0.0, firstShare = 1.0;
    std::size_t pixels = 0, picture = 0;
    for (auto _ : state) {
        ::malloc_trim(0); // what the heap holds free is given back, so that a new use shows
        ResetPeakMemory();
        const double before = PeakMemory();
        CHeldTasks tasks;
        CLineDrawingMaker maker;
        maker.SetPoints(line.xs, line.ys, 2);
        const Clock::time_point begin = Clock::now();
        appearMs = MakeAndTake(maker, tasks, view, false);
        const std::size_t first = appearMs < 0.0 ? 0 : CoveredPixels(*maker.DrawingFor(view, &tasks, {}));
        const double rest = appearMs < 0.0 ? -1.0 : MakeAndTake(maker, tasks, view, true);
        if (rest < 0.0) {
            state.SkipWithError("no drawing was made");
            return;
        }
        wholeMs = DrawingMsSince(begin);
        state.SetIterationTime(appearMs / 1000.0);
        extra = std::max(extra, PeakMemory() - before);
        const PlotLineDrawing* drawing = maker.DrawingFor(view, &tasks, {});
        pixels = drawing->pixels.size();
        picture = drawing->picture.covered.size();
        if (drawing->IsPicture())
            firstShare = static_cast<double>(first) / static_cast<double>(std::max<std::size_t>(1, CoveredPixels(*drawing)));
    }
    state.counters["fixes"] = static_cast<double>(line.xs->size());
    state.counters["appear_ms"] = appearMs;
    state.counters["whole_ms"] = wholeMs;
    state.counters["first_share"] = firstShare;
    state.counters["extra_MB"] = extra / 1e6;
    state.counters["pixels"] = static_cast<double>(pixels);
    state.counters["picture"] = static_cast<double>(picture);
}
BENCHMARK(BM_PlotLineAppears)
    ->ArgsProduct({{483}, {239}, {0, 1, 2}})
    ->Args({1900, 1000, 0})
    ->Args({1900, 1000, 1})
    ->Args({1900, 1000, 2})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1})
    ->Args({3840, 2160, 2})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_PlotLineSupersede(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const LinePoints line = PlotFixesOfKind(1);
    const CPlotTransform view = PlotView(line.bounds, width, height);
    // The window one pixel narrower.
    const CPlotTransform resized = PlotView(line.bounds, width - 1, height);
    double wholeMs = 0.0, resizeMs = 0.0, newTrackMs = 0.0, endMs = 0.0;
    std::vector<double> resizes;
    for (auto _ : state) {
        {
            CHeldTasks tasks;
            CLineDrawingMaker maker;
            maker.SetPoints(line.xs, line.ys, 2);
            wholeMs = MakeAndTake(maker, tasks, view, true);
            if (wholeMs < 0.0) {
                state.SkipWithError("no drawing was made");
                return;
            }
        }
        const Clock::time_point begin = Clock::now();
        // From just after the start to the last few milliseconds, where the
        // drawing becomes what the window paints.
        for (const double fraction :
             FullOrBrief<std::vector<double>>({0.01, 0.2, 0.5, 0.8, 0.95, 0.99, 0.998}, {0.5})) {
            const auto after = std::chrono::duration<double, std::milli>(fraction * wholeMs);
            CHeldTasks tasks;
            {
                CLineDrawingMaker maker;
                maker.SetPoints(line.xs, line.ys, 2);
                maker.DrawingFor(view, &tasks, {});
                std::this_thread::sleep_for(after);
                const Clock::time_point asked = Clock::now();
                maker.DrawingFor(resized, &tasks, {});
                const double ms = DrawingMsSince(asked);
                resizes.push_back(ms);
                resizeMs = std::max(resizeMs, ms);
            }
            {
                CLineDrawingMaker maker;
                maker.SetPoints(line.xs, line.ys, 2);
                maker.DrawingFor(view, &tasks, {});
                std::this_thread::sleep_for(after);
                const Clock::time_point asked = Clock::now();
                maker.SetPoints(line.xs, line.ys, 2);
                newTrackMs = std::max(newTrackMs, DrawingMsSince(asked));
            }
            {
                auto maker = std::make_unique<CLineDrawingMaker>();
                maker->SetPoints(line.xs, line.ys, 2);
                maker->DrawingFor(view, &tasks, {});
                std::this_thread::sleep_for(after);
                const Clock::time_point asked = Clock::now();
                maker.reset();
                endMs = std::max(endMs, DrawingMsSince(asked));
            }
            tasks.RunAll();
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
    }
    std::sort(resizes.begin(), resizes.end());
    state.counters["whole_ms"] = wholeMs;
    state.counters["resize_ms"] = resizeMs;
    state.counters["resize_median_ms"] = resizes.empty() ? 0.0 : resizes[resizes.size() / 2];
    state.counters["new_track_ms"] = newTrackMs;
    state.counters["end_ms"] = endMs;
    state.counters["goal_ms"] = 20.0;
}
BENCHMARK(BM_PlotLineSupersede)
    ->Args({1900, 1000})
    ->Args({3840, 2160})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
