/*
 * Keeps one line drawing for the current points and view. DrawingFor returns the kept drawing when
 * its view matches, or null while the worker makes one for that view. Otherwise it cancels any job
 * and makes the drawing, either here or as a worker job whose result is handed to the GUI thread,
 * stored there, and then announced through ready.
 */
#include "LineDrawingMaker.h"

#include <algorithm>
#include <utility>

void CLineDrawingMaker::SetPoints(Points xs, Points ys, int penWidth)
{
    // Cancel first, so that a job for the old points can no longer hand its drawing over.
    m_oWorker.Cancel();
    // Null points become empty vectors, so DrawingFor can dereference them without a check.
    m_pXs = xs ? std::move(xs) : std::make_shared<std::vector<double>>();
    m_pYs = ys ? std::move(ys) : std::make_shared<std::vector<double>>();
    m_nPenWidth = penWidth;
    m_bKept = false;
    m_oDrawing = PlotLineDrawing();
}

const PlotLineDrawing* CLineDrawingMaker::DrawingFor(const CPlotTransform& view, IGuiDispatcher* dispatcher,
                                                     std::function<void()> ready)
{
    if (m_bKept && m_oKeptView == view)
        return &m_oDrawing;
    // A repeated paint for the view being made waits rather than restarting the job.
    if (m_oWorker.IsMaking() && m_oMakingView == view)
        return nullptr;
    m_oWorker.Cancel();
    m_bKept = false;
    m_oDrawing = PlotLineDrawing();
    // Only the shorter vector's length is read, so unequal sizes stay in range.
    const std::size_t count = std::min(m_pXs->size(), m_pYs->size());
    if (dispatcher && !LineDrawingIsQuick(count, view)) {
        // The job holds its own references to the points, so SetPoints can replace the members
        // while it runs.
        auto job = [this, xs = m_pXs, ys = m_pYs, count, view, penWidth = m_nPenWidth,
                    ready = std::move(ready)](const CNewestRequestWorker::Request& request) {
            // Runs on the GUI thread, only while this is the newest request
            // of a maker that still exists.
            auto keep = [this, ready](PlotLineDrawing drawing) {
                return CNewestRequestWorker::HandOver([this, drawing = std::move(drawing), ready]() mutable {
                    m_oDrawing = std::move(drawing);
                    m_oKeptView = m_oMakingView;
                    m_bKept = true;
                    ++m_nKept;
                    if (ready)
                        ready();
                });
            };
            PlotLineDrawing drawing;
            if (!MakeLineDrawing(
                    xs->data(), ys->data(), count, view, penWidth, drawing, [&request] { return request.StopRequested(); },
                    [&](PlotLineDrawing sofar) { request.HandOverMeanwhile(keep(std::move(sofar))); }))
                return CNewestRequestWorker::HandOver();
            return keep(std::move(drawing));
        };
        m_oMakingView = view;
        // When Start fails, control falls through to making the drawing here.
        if (m_oWorker.Start(std::move(job), *dispatcher))
            return nullptr;
        // No thread to be had: the drawing is made here after all.
    }
    m_oDrawing = MakeLineDrawing(m_pXs->data(), m_pYs->data(), count, view, m_nPenWidth);
    m_oKeptView = view;
    m_bKept = true;
    ++m_nKept;
    return &m_oDrawing;
}
