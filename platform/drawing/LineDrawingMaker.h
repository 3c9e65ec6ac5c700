#pragma once
// Makes the drawing of a plot's line (MakeLineDrawing, PlotScale.h) for the
// view a window paints, and keeps it while the points and the view stay the
// same. A drawing that LineDrawingIsQuick says is quick is made at once; any
// other is made on a worker (CNewestRequestWorker), so that a paint never
// waits for a pass over millions of points: meanwhile the window paints no
// line, and once the drawing is ready it is handed to the GUI thread by
// value and the window is told to paint again. A long line that becomes a
// picture is handed over as it is drawn so far, now and then, and kept for
// its view until the whole drawing comes. New points or another view
// (a new track, a resize) supersede a drawing being made, and so does the
// maker's end: nothing waits for it, it stops at its next check (the
// drawing asks by the work it has done), and what it made is never used.
//
// Threads: everything belongs to the GUI thread (the thread that runs the
// dispatcher's tasks) but the worker's making of the drawing, which reads
// only the points it was handed (shared, never changed) and the view.
//
// This code needs no window toolkit.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "GuiDispatcher.h"
#include "NewestRequestWorker.h"
#include "PlotScale.h"

class CLineDrawingMaker {
public:
    using Points = std::shared_ptr<const std::vector<double>>;

    CLineDrawingMaker() = default;
    CLineDrawingMaker(const CLineDrawingMaker&) = delete;
    CLineDrawingMaker& operator=(const CLineDrawingMaker&) = delete;

    // The line's points (as many xs as ys) and the width of its pen; a
    // drawing of earlier points is dropped.
    void SetPoints(Points xs, Points ys, int penWidth);

    // The drawing for the view, or null while it is being made (or the
    // picture so far). When none was made for the view: made now when that
    // is quick or no dispatcher is given; otherwise started on the worker,
    // whose drawing comes through the dispatcher, after which ready() is
    // called (also for each picture so far). The dispatcher must outlive
    // the maker.
    const PlotLineDrawing* DrawingFor(const CPlotTransform& view, IGuiDispatcher* dispatcher,
                                      std::function<void()> ready);

    // A drawing is being made on the worker (the whole of it: a picture so
    // far may be kept meanwhile).
    bool IsMaking() const { return m_oWorker.IsMaking(); }
    // Grows by one with every drawing kept (a picture so far included).
    std::uint64_t KeptNumber() const { return m_nKept; }

private:
    Points m_pXs = std::make_shared<std::vector<double>>();
    Points m_pYs = std::make_shared<std::vector<double>>();
    int m_nPenWidth = 1;
    // The kept drawing, its view and its number.
    bool m_bKept = false;
    std::uint64_t m_nKept = 0;
    CPlotTransform m_oKeptView;
    PlotLineDrawing m_oDrawing;
    // The view of the drawing being made.
    CPlotTransform m_oMakingView;
    CNewestRequestWorker m_oWorker{"plot line"};
};
