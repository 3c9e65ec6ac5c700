// The plot window's GUI thread with ten million fixes that jump across the
// plot (JumpingPoints' kind 2), at the size of a large window (1900 x 1000)
// and of a whole 4K screen (3840 x 2160). Needs a display: run the
// benchmarks under tests/common/with-virtual-display.sh; without one this
// one is skipped.
//
// BM_PlotWindowResize/width/height: a shown plot window of the size (on a
// screen at least as large) shows the line; then it is resized by a pixel,
// and everything its GUI thread does until the line is shown again is
// timed, one piece at a time, as the thread runs it: the resize with the
// paint it asks for, the tasks the line's worker hands over, and the
// paints after them, one every 10 ms, for a second after the whole line
// was handed over. gui_longest_ms is the longest piece, paint_ms the
// longest paint, handover_ms the longest run of handed-over tasks,
// shown_ms the time from the resize to the whole line's hand-over,
// draw_ms the longest the window's own drawing took in a paint (the rest
// of a paint is the toolkit's and the display's), and empty_paint_ms and
// empty_paint_median_ms the longest and the median paint of the same
// window without layers (what any paint of a window that size costs
// here). Goal: gui_longest_ms at most 20 beside what an empty paint costs.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "BriefRun.h"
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
    TrackPlotPoints points = JumpingPoints(FullOrBrief<std::size_t>(10000000, 100000), 2);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "plot", wxPoint(0, 0), wxDefaultSize, wxBORDER_NONE);
    auto* plot = new CPlotWindow(frame, wxID_ANY, wxDefaultPosition, size, 0);
    frame->SetClientSize(size);
    frame->Show();
    plot->SetMargins(30, 30, 50, 100);
    // The window's paint, with the time the window's own drawing takes in
    // it (the rest is the toolkit's and the display's).
    double drawLongest = 0.0;
    bool timingDraws = false;
    const auto paintHandler = [&](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(plot);
        const Clock::time_point begin = Clock::now();
        plot->DrawAll(dc, plot->GetClientSize());
        if (timingDraws)
            drawLongest = std::max(drawLongest, WindowMsSince(begin));
    };
    plot->Bind(wxEVT_PAINT, paintHandler);
    // Until the window is on the screen.
    for (int i = 0; i < 50; ++i) {
        wxTheApp->Yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    double longest = 0.0, paintLongest = 0.0, handoverLongest = 0.0, shownMs = 0.0, emptyLongest = 0.0;
    // A paint of the window, as the event loop has it made, timed.
    auto paint = [&](bool timed, double& longestOfKind) {
        const Clock::time_point begin = Clock::now();
        plot->Refresh(false);
        plot->Update();
        if (timed) {
            const double ms = WindowMsSince(begin);
            longestOfKind = std::max(longestOfKind, ms);
            longest = std::max(longest, ms);
        }
    };
    std::vector<double> empty;
    for (int i = 0; i < 40; ++i) {
        wxTheApp->ProcessPendingEvents();
        double ms = 0.0;
        paint(true, ms);
        if (i >= 20)
            empty.push_back(ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::sort(empty.begin(), empty.end());
    emptyLongest = empty.back();
    const double emptyMedian = empty[empty.size() / 2];
    longest = 0.0;
    auto* line = static_cast<CPlotLineLayer*>(
        plot->AddLayer(std::make_unique<CPlotLineLayer>(wxPen(*wxBLUE, 2, wxPENSTYLE_SOLID))));
    line->SetData(std::move(points.xs), std::move(points.ys));
    plot->Fit();
    // Paints and runs handed-over tasks every 10 ms until the whole line
    // was handed over and a second has passed since.
    auto follow = [&](bool timed) {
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
            paint(timed, paintLongest);
            if (!handed && !line->IsMakingDrawing()) {
                handed = true;
                handedOver = Clock::now();
                if (timed)
                    shownMs = std::chrono::duration<double, std::milli>(handedOver - begin).count();
            }
        }
        return true;
    };
    // Until the window paints the line (it starts the drawing).
    for (int i = 0; i < 1000 && !line->IsMakingDrawing(); ++i) {
        wxTheApp->Yield();
        paint(false, paintLongest);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!line->IsMakingDrawing()) {
        plot->Unbind(wxEVT_PAINT, paintHandler);
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        state.SkipWithError("the window did not paint");
        return;
    }
    bool followed = follow(false);
    timingDraws = true;
    for (auto _ : state) {
        if (!followed)
            break;
        const Clock::time_point begin = Clock::now();
        frame->SetClientSize(resized);
        plot->SetSize(resized);
        paint(true, paintLongest);
        longest = std::max(longest, WindowMsSince(begin));
        if (!line->IsMakingDrawing()) {
            state.SkipWithError("the window did not paint after its resize");
            break;
        }
        followed = follow(true);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
    }
    plot->Unbind(wxEVT_PAINT, paintHandler);
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle(); // the window is deleted
    if (!followed) {
        state.SkipWithError("the line was never handed over");
        return;
    }
    state.counters["gui_longest_ms"] = longest;
    state.counters["paint_ms"] = paintLongest;
    state.counters["handover_ms"] = handoverLongest;
    state.counters["shown_ms"] = shownMs;
    state.counters["empty_paint_ms"] = emptyLongest;
    state.counters["empty_paint_median_ms"] = emptyMedian;
    state.counters["draw_ms"] = drawLongest;
    state.counters["goal_ms"] = 20.0;
}
BENCHMARK(BM_PlotWindowResize)
    ->Args({1900, 1000})
    ->Args({3840, 2160})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
