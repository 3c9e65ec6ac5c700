#pragma once
// Makes the drawing of a plot's line (MakeLineDrawing, PlotScale.h) for the
// view a window paints, and keeps it while the points and the view stay the
// same. A drawing that LineDrawingIsQuick says is quick is made at once; any
// other is made on a worker, so that a paint never waits for a pass over
// millions of points: meanwhile the window paints no line, and once the
// drawing is ready it is handed to the GUI thread by value and the window
// is told to paint again. New points or another view (a new track, a
// resize) supersede a drawing being made: its worker is asked to stop,
// which it sees within kLineDrawingChunk points, and what it made is never
// used.
//
// Threads: everything belongs to the GUI thread (the thread that runs the
// dispatcher's tasks) but the worker's making of the drawing, which reads
// only the points it was handed (shared, never changed) and the view. The
// destructor stops and joins the worker; tasks the dispatcher still holds
// then do nothing.
//
// This code needs no window toolkit.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "GuiDispatcher.h"
#include "PlotScale.h"
#include "WorkerThread.h"

class CLineDrawingMaker {
public:
    using Points = std::shared_ptr<const std::vector<double>>;

    CLineDrawingMaker() = default;
    ~CLineDrawingMaker();
    CLineDrawingMaker(const CLineDrawingMaker&) = delete;
    CLineDrawingMaker& operator=(const CLineDrawingMaker&) = delete;

    // The line's points (as many xs as ys) and the width of its pen; a
    // drawing of earlier points is dropped.
    void SetPoints(Points xs, Points ys, int penWidth);

    // The drawing for the view, or null while it is being made. When none
    // was made for the view: made now when that is quick or no dispatcher
    // is given; otherwise started on the worker, whose drawing comes
    // through the dispatcher, after which ready() is called. The
    // dispatcher must outlive the maker.
    const PlotLineDrawing* DrawingFor(const CPlotTransform& view, IGuiDispatcher* dispatcher,
                                      std::function<void()> ready);

    // A drawing is being made on the worker.
    bool IsMaking() const { return m_bMaking; }
    // Grows by one with every drawing kept, so that what is made of one
    // (a picture for the screen) can be kept as long as it is.
    std::uint64_t KeptNumber() const { return m_nKept; }

private:
    // Stops the worker; what it made is never used.
    void Supersede();

    Points m_pXs = std::make_shared<std::vector<double>>();
    Points m_pYs = std::make_shared<std::vector<double>>();
    int m_nPenWidth = 1;
    // The kept drawing, its view and its number.
    bool m_bKept = false;
    std::uint64_t m_nKept = 0;
    CPlotTransform m_oKeptView;
    PlotLineDrawing m_oDrawing;
    // The drawing being made: its number and view.
    bool m_bMaking = false;
    std::uint64_t m_nJob = 0;
    CPlotTransform m_oMakingView;
    CWorkerThread m_oWorker;
    // Gone with the maker: tasks the dispatcher still holds, which watch it,
    // then do nothing.
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
