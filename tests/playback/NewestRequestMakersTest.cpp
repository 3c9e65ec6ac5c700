// The two users of the "newest request wins" worker, the plot line's
// drawing and the track's plot points, walked through the same steps: a
// short request is made at once, a long one on the worker and handed over
// to the GUI thread equal to what is made directly; a newer request
// supersedes one being made and a cancel or the maker's end drops it; and
// none of these keeps the GUI thread waiting for the request being made,
// however long its making takes (the old drawing kept it half a second and
// more on a large plot).
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "HeldTasks.h"
#include "drawing/LineDrawingMaker.h"
#include "TrackPointsMaker.h"

using namespace std::chrono_literals;

namespace {

// The longest the GUI thread may be held by a newer request, a cancel or a
// maker's end: five times the 20 ms that the window allows itself. Waiting
// for the drawing of the heavy line below to stop took 0.3 to 0.9 s.
constexpr auto kLongestHold = 100ms;

// The heavy request's size. A sanitizer build makes the same work many
// times slower (ThreadSanitizer: the line 15 times, the points 5 times), and
// the test waits for moments up to three quarters of it fifteen times: there
// the heavy input is smaller, so that its making takes about what it takes in
// a plain build, still well above the hold allowed.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kHeavyWidth = 1280, kHeavyHeight = 720, kHeavyPen = 12;
constexpr std::size_t kHeavyFixes = 250000;
#else
constexpr int kHeavyWidth = 2560, kHeavyHeight = 1440, kHeavyPen = 24;
constexpr std::size_t kHeavyFixes = 1000000;
#endif

enum class Input { Short, Long, OtherLong, Heavy };

// A maker seen through the steps: it is asked for the result of an input,
// and records what it hands over, each compared with what is made of that
// input directly.
class CMakerUse {
public:
    virtual ~CMakerUse() = default;
    virtual void Ask(Input input, IGuiDispatcher* gui) = 0;
    virtual void Cancel() = 0;
    // The maker's end (this stays, to record what a wrong hand-over
    // would bring).
    virtual void End() = 0;
    virtual bool IsMaking() const = 0;
    // The inputs whose results were handed over, in order; and whether each
    // was the result made directly.
    std::vector<Input> taken;
    bool allRight = true;
    // Whether a result is compared with the direct making (which takes as
    // long as the making).
    bool compare = true;
};

// The plot line: scattered points (short), walks that stay runs (long),
// and fixes that jump across a large plot between three receivers, drawn
// with a wide pen (heavy: most of its making is the picture).
class CLineUse final : public CMakerUse {
public:
    CLineUse() : m_pMaker(std::make_unique<CLineDrawingMaker>()) {}

    void Ask(Input input, IGuiDispatcher* gui) override
    {
        const Line& line = LineOf(input);
        m_pMaker->SetPoints(line.xs, line.ys, line.pen);
        // A resized window for a second heavy request.
        const CPlotTransform view = input == Input::Heavy && m_nHeavy++ % 2 == 1 ? Resized(line.view) : line.view;
        const PlotLineDrawing* drawing =
            m_pMaker->DrawingFor(view, gui, [this, input, view] { Take(input, view); });
        if (drawing)
            Take(input, view);
    }
    void Cancel() override
    {
        // New points supersede the drawing being made; none is asked for.
        const Line& line = LineOf(Input::Short);
        m_pMaker->SetPoints(line.xs, line.ys, line.pen);
    }
    void End() override { m_pMaker.reset(); }
    bool IsMaking() const override { return m_pMaker && m_pMaker->IsMaking(); }

private:
    struct Line {
        CLineDrawingMaker::Points xs, ys;
        int pen;
        CPlotTransform view;
    };
    static CPlotTransform Resized(const CPlotTransform& view)
    {
        PlotBounds bounds;
        bounds.Include(view.MinX(), view.MinY());
        bounds.Include(view.MaxX(), view.MaxY());
        return CPlotTransform::Fit(bounds, view.AreaRight() + 29, view.AreaBottom() + 50, {30, 30, 50, 100});
    }
    static Line MakeLine(Input input)
    {
        std::mt19937 random(static_cast<unsigned>(input) + 1);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::size_t count = 300;
        int width = 483, height = 239, pen = 2;
        if (input == Input::Long || input == Input::OtherLong)
            count = 100000;
        if (input == Input::Heavy) {
            count = 20000;
            width = kHeavyWidth;
            height = kHeavyHeight;
            pen = kHeavyPen;
        }
        auto xs = std::make_shared<std::vector<double>>(count);
        auto ys = std::make_shared<std::vector<double>>(count);
        const double corners[3][2] = {{0.1, 0.1}, {0.9, 0.1}, {0.5, 0.9}};
        double x = 0.5, y = 0.5;
        for (std::size_t i = 0; i < count; ++i) {
            if (input == Input::Heavy) {
                x = corners[i % 3][0] + 0.1 * unit(random);
                y = corners[i % 3][1] + 0.1 * unit(random);
            } else if (input == Input::Short) {
                x = unit(random);
                y = unit(random);
            } else {
                // A little way from the fix before.
                x = std::clamp(x + 0.002 * (unit(random) - 0.5), 0.0, 1.0);
                y = std::clamp(y + 0.002 * (unit(random) - 0.5), 0.0, 1.0);
            }
            (*xs)[i] = x;
            (*ys)[i] = y;
        }
        PlotBounds bounds;
        bounds.Include(0.0, 0.0);
        bounds.Include(1.0, 1.0);
        return {xs, ys, pen, CPlotTransform::Fit(bounds, width, height, {30, 30, 50, 100})};
    }
    const Line& LineOf(Input input)
    {
        Line& line = m_aLines[static_cast<int>(input)];
        if (!line.xs)
            line = MakeLine(input);
        return line;
    }
    void Take(Input input, const CPlotTransform& view)
    {
        if (!m_pMaker) {
            taken.push_back(input);
            allRight = false;
            return;
        }
        const PlotLineDrawing* drawing = m_pMaker->DrawingFor(view, nullptr, {});
        if (m_pMaker->IsMaking())
            return; // a picture so far: the whole drawing is still to come
        taken.push_back(input);
        if (!compare)
            return;
        const Line& line = LineOf(input);
        const PlotLineDrawing direct =
            MakeLineDrawing(line.xs->data(), line.ys->data(), line.xs->size(), view, line.pen);
        allRight = allRight && drawing && drawing->pixels == direct.pixels && drawing->runEnds == direct.runEnds &&
                   drawing->picture.covered == direct.picture.covered;
    }

    std::unique_ptr<CLineDrawingMaker> m_pMaker;
    Line m_aLines[4];
    int m_nHeavy = 0;
};

// The track's plot points: a chunk's worth of fixes (short), a few chunks
// (long), a million (heavy; fewer in a sanitizer build).
class CPointsUse final : public CMakerUse {
public:
    CPointsUse() : m_pMaker(std::make_unique<CTrackPointsMaker>()) {}

    void Ask(Input input, IGuiDispatcher* gui) override
    {
        const CTrackPointsMaker::Track& track = TrackOf(input);
        const PlotUnit unit = input == Input::OtherLong ? PLOT_UNIT_NM : PLOT_UNIT_KM;
        m_pMaker->Make(track, unit, gui, [this, input, track, unit](TrackPlotPoints points) {
            taken.push_back(input);
            if (!compare)
                return;
            const TrackPlotPoints direct = MakeTrackPlotPoints(*track, unit);
            allRight = allRight && points.xs == direct.xs && points.ys == direct.ys;
        });
    }
    void Cancel() override { m_pMaker->Cancel(); }
    void End() override { m_pMaker.reset(); }
    bool IsMaking() const override { return m_pMaker && m_pMaker->IsMaking(); }

private:
    const CTrackPointsMaker::Track& TrackOf(Input input)
    {
        CTrackPointsMaker::Track& track = m_aTracks[static_cast<int>(input)];
        if (!track) {
            const std::size_t count = input == Input::Short   ? kPrepareChunk
                                      : input == Input::Heavy ? kHeavyFixes
                                                              : 4 * kPrepareChunk + 3;
            auto fixes = std::make_shared<std::vector<GeoPoint>>(count);
            for (std::size_t i = 0; i < count; ++i)
                (*fixes)[i] = {151.2 + static_cast<double>(i % 5000) * 1e-5, -33.86 + static_cast<double>(i) * 1e-7};
            track = fixes;
        }
        return track;
    }

    std::unique_ptr<CTrackPointsMaker> m_pMaker;
    CTrackPointsMaker::Track m_aTracks[4];
};

struct MakerKind {
    const char* name;
    std::function<std::unique_ptr<CMakerUse>()> make;
};
const MakerKind kMakers[] = {
    {"the plot line's drawing", [] { return std::make_unique<CLineUse>(); }},
    {"the track's plot points", [] { return std::make_unique<CPointsUse>(); }},
};

// Runs the hand-overs until the request is no longer being made; false when
// none came within a minute.
bool TakeAll(CMakerUse& maker, CHeldTasks& tasks)
{
    while (maker.IsMaking()) {
        if (!tasks.WaitFor(1))
            return false;
        tasks.RunAll();
    }
    return true;
}

} // namespace

TEST(NewestRequestMakers, AShortRequestIsMadeAtOnceAndALongOneOnTheWorker)
{
    for (const MakerKind& kind : kMakers) {
        SCOPED_TRACE(kind.name);
        // Short, or long without a GUI thread to hand over to: at once.
        for (const bool withGui : {true, false}) {
            CHeldTasks tasks;
            auto maker = kind.make();
            maker->Ask(withGui ? Input::Short : Input::Long, withGui ? &tasks : nullptr);
            EXPECT_EQ(maker->taken.size(), 1u) << "before the request returned";
            EXPECT_FALSE(maker->IsMaking());
            EXPECT_EQ(tasks.Count(), 0u);
            EXPECT_TRUE(maker->allRight);
        }
        // Long: on the worker, handed over when the GUI thread runs it.
        CHeldTasks tasks;
        auto maker = kind.make();
        maker->Ask(Input::Long, &tasks);
        EXPECT_TRUE(maker->IsMaking());
        ASSERT_TRUE(tasks.WaitFor(1)) << "the worker handed nothing over";
        EXPECT_TRUE(maker->IsMaking()) << "until the GUI thread takes it";
        EXPECT_TRUE(maker->taken.empty());
        tasks.RunAll();
        EXPECT_EQ(maker->taken, std::vector<Input>{Input::Long});
        EXPECT_TRUE(maker->allRight);
        EXPECT_FALSE(maker->IsMaking());
    }
}

TEST(NewestRequestMakers, ANewerRequestSupersedesAndACancelOrTheEndDrops)
{
    for (const MakerKind& kind : kMakers) {
        SCOPED_TRACE(kind.name);
        {
            // The first is handed over only after the newer was asked for:
            // it is dropped.
            CHeldTasks tasks;
            auto maker = kind.make();
            maker->Ask(Input::Long, &tasks);
            ASSERT_TRUE(tasks.WaitFor(1));
            maker->Ask(Input::OtherLong, &tasks);
            // The newer may be handed over by now too: only it is taken.
            tasks.RunAll();
            if (maker->taken.empty()) {
                EXPECT_TRUE(maker->IsMaking());
            }
            ASSERT_TRUE(TakeAll(*maker, tasks));
            EXPECT_EQ(maker->taken, std::vector<Input>{Input::OtherLong});
            EXPECT_TRUE(maker->allRight);
        }
        // Cancelled, or the maker gone, while made and after it was handed
        // over: nothing is taken.
        for (const bool end : {false, true})
            for (const bool handedOver : {false, true}) {
                SCOPED_TRACE(std::string(end ? "ended" : "cancelled") + (handedOver ? " after the hand-over" : ""));
                CHeldTasks tasks;
                auto maker = kind.make();
                maker->Ask(Input::Long, &tasks);
                if (handedOver) {
                    ASSERT_TRUE(tasks.WaitFor(1));
                }
                if (end)
                    maker->End();
                else
                    maker->Cancel();
                EXPECT_FALSE(maker->IsMaking());
                tasks.RunAll();
                EXPECT_TRUE(maker->taken.empty());
            }
    }
}

TEST(NewestRequestMakers, TheGuiThreadNeverWaitsForTheRequestBeingMade)
{
    enum class Ends { Newer, Cancel, End };
    for (const MakerKind& kind : kMakers) {
        SCOPED_TRACE(kind.name);
        // How long the heavy request takes, from the request to its
        // hand-over.
        CHeldTasks tasks;
        std::chrono::steady_clock::duration whole;
        {
            auto maker = kind.make();
            maker->compare = false;
            const auto begin = std::chrono::steady_clock::now();
            maker->Ask(Input::Heavy, &tasks);
            ASSERT_TRUE(TakeAll(*maker, tasks)) << "the heavy request was never handed over";
            whole = std::chrono::steady_clock::now() - begin;
            RecordProperty(std::string(kind.name) + " ms",
                           static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(whole).count()));
        }
        // A newer request, a cancel and the maker's end at moments from
        // its start to three quarters of its making.
        for (const Ends how : {Ends::Newer, Ends::Cancel, Ends::End})
            for (const int eighths : {0, 1, 2, 4, 6}) {
                auto maker = kind.make();
                maker->Ask(Input::Heavy, &tasks);
                std::this_thread::sleep_for(whole * eighths / 8);
                const auto asked = std::chrono::steady_clock::now();
                if (how == Ends::Newer)
                    maker->Ask(Input::Heavy, &tasks);
                else if (how == Ends::Cancel)
                    maker->Cancel();
                else
                    maker->End();
                const auto held = std::chrono::steady_clock::now() - asked;
                EXPECT_LT(held, kLongestHold)
                    << (how == Ends::Newer ? "a newer request" : how == Ends::Cancel ? "a cancel" : "the end") << " at "
                    << eighths << "/8 of the making held the GUI thread "
                    << std::chrono::duration_cast<std::chrono::milliseconds>(held).count() << " ms";
                tasks.RunAll();
            }
    }
}
