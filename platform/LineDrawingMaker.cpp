#include "LineDrawingMaker.h"

#include <algorithm>
#include <utility>

CLineDrawingMaker::~CLineDrawingMaker()
{
    m_oWorker.Stop();
}

void CLineDrawingMaker::Supersede()
{
    ++m_nJob;
    m_bMaking = false;
    m_oWorker.Stop();
}

void CLineDrawingMaker::SetPoints(Points xs, Points ys, int penWidth)
{
    Supersede();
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
    if (m_bMaking && m_oMakingView == view)
        return nullptr;
    Supersede();
    m_bKept = false;
    m_oDrawing = PlotLineDrawing();
    const std::size_t count = std::min(m_pXs->size(), m_pYs->size());
    if (dispatcher && !LineDrawingIsQuick(count, view)) {
        const std::uint64_t job = m_nJob;
        auto work = [xs = m_pXs, ys = m_pYs, count, view, penWidth = m_nPenWidth, job, dispatcher,
                     alive = std::weak_ptr<bool>(m_pAlive), self = this,
                     ready = std::move(ready)](CWorkerThread& worker) {
            auto drawing = std::make_shared<PlotLineDrawing>();
            if (!MakeLineDrawing(xs->data(), ys->data(), count, view, penWidth, *drawing,
                                 [&worker] { return worker.StopRequested(); }))
                return;
            // The maker is used on the GUI thread only, and alive tells
            // there whether it still is.
            dispatcher->Post([alive, self, job, drawing, ready] {
                if (alive.expired() || job != self->m_nJob || !self->m_bMaking)
                    return;
                self->m_oDrawing = std::move(*drawing);
                self->m_oKeptView = self->m_oMakingView;
                self->m_bKept = true;
                ++self->m_nKept;
                self->m_bMaking = false;
                if (ready)
                    ready();
            });
        };
        m_oMakingView = view;
        m_bMaking = m_oWorker.Start(std::move(work), "plot line");
        if (m_bMaking)
            return nullptr;
        // No thread to be had: the drawing is made here after all.
    }
    m_oDrawing = MakeLineDrawing(m_pXs->data(), m_pYs->data(), count, view, m_nPenWidth);
    m_oKeptView = view;
    m_bKept = true;
    ++m_nKept;
    return &m_oDrawing;
}
