// The track plot's points made for a rebuild of the plot: a short track at
// once, a long one on a worker and handed over to the GUI thread, equal to
// the points made directly; a newer request supersedes one being made, and
// a cancel or the maker's end stops it, its points never handed over.
#include <chrono>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "HeldTasks.h"
#include "TrackPointsMaker.h"

using namespace std::chrono_literals;

namespace {

using Track = CTrackPointsMaker::Track;

// A track of count fixes near Sydney, moving a little at each fix.
Track TrackOf(std::size_t count, double start = -33.86)
{
    auto track = std::make_shared<std::vector<GeoPoint>>(count);
    for (std::size_t i = 0; i < count; ++i)
        (*track)[i] = {151.2 + static_cast<double>(i % 5000) * 1e-5, start + static_cast<double>(i) * 1e-7};
    return track;
}

// Far more fixes than are made at once.
constexpr std::size_t kLong = 4 * kPrepareChunk + 3;

void ExpectDirect(const TrackPlotPoints& points, const Track& track, PlotUnit unit)
{
    const TrackPlotPoints direct = MakeTrackPlotPoints(*track, unit);
    EXPECT_EQ(points.xs, direct.xs);
    EXPECT_EQ(points.ys, direct.ys);
}

} // namespace

TEST(TrackPointsMaker, AShortTrackIsMadeAtOnce)
{
    // A chunk's worth with a GUI thread to hand over to; a long track
    // without one.
    const struct {
        const char* what;
        std::size_t fixes;
        bool dispatcher;
    } cases[] = {{"short", kPrepareChunk, true}, {"long, no GUI thread", kLong, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CHeldTasks tasks;
        CTrackPointsMaker maker;
        const Track track = TrackOf(c.fixes);
        int done = 0;
        maker.Make(track, PLOT_UNIT_KM, c.dispatcher ? &tasks : nullptr, [&](TrackPlotPoints points) {
            ++done;
            ExpectDirect(points, track, PLOT_UNIT_KM);
        });
        EXPECT_EQ(done, 1) << "before Make returned";
        EXPECT_FALSE(maker.IsMaking());
        EXPECT_EQ(tasks.Count(), 0u);
    }
}

TEST(TrackPointsMaker, ALongTrackIsMadeOnTheWorkerAndHandedOver)
{
    for (const PlotUnit unit : {PLOT_UNIT_LATLON, PLOT_UNIT_M}) {
        SCOPED_TRACE(unit);
        CHeldTasks tasks;
        CTrackPointsMaker maker;
        const Track track = TrackOf(kLong);
        int done = 0;
        maker.Make(track, unit, &tasks, [&](TrackPlotPoints points) {
            ++done;
            ExpectDirect(points, track, unit);
        });
        EXPECT_TRUE(maker.IsMaking());
        ASSERT_TRUE(tasks.WaitFor(1)) << "the worker handed no points over";
        // Until the GUI thread takes them, they are still being made.
        EXPECT_TRUE(maker.IsMaking());
        EXPECT_EQ(done, 0);
        tasks.RunAll();
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(maker.IsMaking());
    }
}

TEST(TrackPointsMaker, ANewerRequestSupersedesOneBeingMade)
{
    const Track first = TrackOf(kLong);
    const Track other = TrackOf(kLong, 10.0);
    const struct {
        const char* what;
        Track track;
        PlotUnit unit;
    } cases[] = {
        {"another unit", first, PLOT_UNIT_NM},
        {"another track", other, PLOT_UNIT_KM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CHeldTasks tasks;
        CTrackPointsMaker maker;
        int firstDone = 0, newerDone = 0;
        maker.Make(first, PLOT_UNIT_KM, &tasks, [&](TrackPlotPoints) { ++firstDone; });
        // The first points are handed over only after the newer request:
        // they are dropped.
        ASSERT_TRUE(tasks.WaitFor(1));
        maker.Make(c.track, c.unit, &tasks, [&](TrackPlotPoints points) {
            ++newerDone;
            ExpectDirect(points, c.track, c.unit);
        });
        tasks.RunAll();
        EXPECT_EQ(firstDone, 0);
        EXPECT_EQ(newerDone, 0);
        EXPECT_TRUE(maker.IsMaking());
        ASSERT_TRUE(tasks.WaitFor(1));
        tasks.RunAll();
        EXPECT_EQ(firstDone, 0);
        EXPECT_EQ(newerDone, 1);
        EXPECT_FALSE(maker.IsMaking());
    }
}

TEST(TrackPointsMaker, ACancelOrTheMakersEndStopsThePointsBeingMade)
{
    // Cancelled before and after the worker handed its points over.
    for (const bool handedOver : {false, true}) {
        SCOPED_TRACE(handedOver ? "handed over" : "being made");
        CHeldTasks tasks;
        CTrackPointsMaker maker;
        int done = 0;
        maker.Make(TrackOf(kLong), PLOT_UNIT_KM, &tasks, [&](TrackPlotPoints) { ++done; });
        if (handedOver) {
            ASSERT_TRUE(tasks.WaitFor(1));
        }
        maker.Cancel();
        EXPECT_FALSE(maker.IsMaking());
        tasks.RunAll();
        EXPECT_EQ(done, 0);
    }
    // Points handed over after the maker is gone are dropped; a maker
    // destroyed while its worker makes points stops it and waits for it.
    CHeldTasks tasks;
    int done = 0;
    {
        CTrackPointsMaker maker;
        maker.Make(TrackOf(kLong), PLOT_UNIT_KM, &tasks, [&](TrackPlotPoints) { ++done; });
        ASSERT_TRUE(tasks.WaitFor(1));
    }
    tasks.RunAll();
    {
        CTrackPointsMaker maker;
        maker.Make(TrackOf(40 * kPrepareChunk), PLOT_UNIT_KM, &tasks, [&](TrackPlotPoints) { ++done; });
    }
    tasks.RunAll();
    EXPECT_EQ(done, 0);
}

TEST(TrackPointsMaker, AStopTakesHoldWithinAChunkAndLeavesNoPoints)
{
    const Track track = TrackOf(5 * kPrepareChunk);
    for (const int stopAt : {1, 3, 5}) {
        int asked = 0;
        TrackPlotPoints points;
        points.xs.assign(3, 1.0);
        EXPECT_FALSE(MakeTrackPlotPoints(*track, PLOT_UNIT_KM, points, [&] { return ++asked >= stopAt; })) << stopAt;
        EXPECT_EQ(asked, stopAt) << "asked before every chunk, and not again after the stop";
        EXPECT_TRUE(points.xs.empty());
        EXPECT_TRUE(points.ys.empty());
    }
    int asked = 0;
    TrackPlotPoints points;
    EXPECT_TRUE(MakeTrackPlotPoints(*track, PLOT_UNIT_KM, points, [&] { return ++asked > 5; }));
    EXPECT_EQ(asked, 5);
    ExpectDirect(points, track, PLOT_UNIT_KM);
}
