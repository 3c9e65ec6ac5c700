// The plot window's GUI thread with ten million fixes that jump across the
// plot (JumpingPoints' kind 2), at the size of a large window (1900 x 1000)
// and of a whole 4K screen (3840 x 2160). Needs a display: run the
// benchmarks under tests/common/with-virtual-display.sh; without one this
// one is skipped.
//
// BM_PlotWindowResize/width/height: the window shows the line; then it is
// resized by a pixel, and everything its GUI thread does until the line is
// shown again is timed, one piece at a time, as the thread runs it: the
// paint the resize asks for, the tasks the line's worker hands over, and
// the paints after them, one every 10 ms for a second after the hand-over
// (a paint draws the window into a picture of its size, as its paint
// handler does). gui_longest_ms is the longest piece, paint_ms the longest
// paint, handover_ms the longest run of handed-over tasks, shown_ms the
// time from the resize to the hand-over. Goal: gui_longest_ms at most 20.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "TrackFixtures.h"
#include "ui/PlotWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

double WindowMsSince(Clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

bool ToolkitStarted()
{
    static const bool started = [] {
        if (!std::getenv("DISPLAY"))
            return false;
        wxApp::SetInstance(new wxApp);
        static char name[] = "quarn_bench";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    }();
    return started;
}

void BM_PlotWindowResize(benchmark::State& state)
{
    if (!ToolkitStarted()) {
        state.SkipWithError("no display");
        return;
    }
    const wxSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const wxSize resized(size.GetWidth() - 1, size.GetHeight());
    TrackPlotPoints points = JumpingPoints(10000000, 2);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "plot");
    auto* plot = new CPlotWindow(frame, wxID_ANY, wxDefaultPosition, size, 0);
    plot->SetMargins(30, 30, 50, 100);
    auto* line = static_cast<CPlotLineLayer*>(
        plot->AddLayer(std::make_unique<CPlotLineLayer>(wxPen(*wxBLUE, 2, wxPENSTYLE_SOLID))));
    line->SetData(std::move(points.xs), std::move(points.ys));
    plot->Fit();
    wxBitmap screen(size);
    double longest = 0.0, paintLongest = 0.0, handoverLongest = 0.0, shownMs = 0.0;
    // A paint of the window at a size, timed.
    auto paint = [&](const wxSize& at, bool timed) {
        const Clock::time_point begin = Clock::now();
        {
            wxMemoryDC dc(screen);
            plot->DrawAll(dc, at);
        }
        if (timed) {
            const double ms = WindowMsSince(begin);
            paintLongest = std::max(paintLongest, ms);
            longest = std::max(longest, ms);
        }
    };
    // Paints and runs handed-over tasks every 10 ms until the line was
    // handed over and a second has passed since.
    auto follow = [&](const wxSize& at, bool timed) {
        bool handed = false;
        Clock::time_point handedOver;
        const Clock::time_point begin = Clock::now();
        while (!handed || Clock::now() < handedOver + std::chrono::seconds(1)) {
            if (Clock::now() - begin > std::chrono::minutes(10))
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const Clock::time_point tasks = Clock::now();
            wxTheApp->ProcessPendingEvents();
            if (timed) {
                const double ms = WindowMsSince(tasks);
                handoverLongest = std::max(handoverLongest, ms);
                longest = std::max(longest, ms);
            }
            paint(at, timed);
            if (!handed && !line->IsMakingDrawing()) {
                handed = true;
                handedOver = Clock::now();
                if (timed)
                    shownMs = std::chrono::duration<double, std::milli>(handedOver - begin).count();
            }
        }
        return true;
    };
    paint(size, false);
    bool followed = follow(size, false);
    for (auto _ : state) {
        if (!followed)
            break;
        const Clock::time_point begin = Clock::now();
        paint(resized, true);
        followed = follow(resized, true);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
    }
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    if (!followed) {
        state.SkipWithError("the line was never handed over");
        return;
    }
    state.counters["gui_longest_ms"] = longest;
    state.counters["paint_ms"] = paintLongest;
    state.counters["handover_ms"] = handoverLongest;
    state.counters["shown_ms"] = shownMs;
    state.counters["goal_ms"] = 20.0;
}
BENCHMARK(BM_PlotWindowResize)
    ->Args({1900, 1000})
    ->Args({3840, 2160})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
