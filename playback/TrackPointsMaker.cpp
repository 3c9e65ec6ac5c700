#include "TrackPointsMaker.h"

#include <utility>

CTrackPointsMaker::~CTrackPointsMaker()
{
    m_oWorker.Stop();
}

void CTrackPointsMaker::Cancel()
{
    ++m_nJob;
    m_bMaking = false;
    m_fDone = nullptr;
    m_oWorker.Stop();
}

void CTrackPointsMaker::Make(Track track, PlotUnit unit, IGuiDispatcher* dispatcher, Done done)
{
    Cancel();
    if (!track)
        track = std::make_shared<const std::vector<GeoPoint>>();
    if (dispatcher && !TrackPointsAreQuick(track->size())) {
        const std::uint64_t job = m_nJob;
        auto work = [track, unit, job, dispatcher, alive = std::weak_ptr<bool>(m_pAlive),
                     self = this](CWorkerThread& worker) {
            auto points = std::make_shared<TrackPlotPoints>();
            if (!MakeTrackPlotPoints(*track, unit, *points, [&worker] { return worker.StopRequested(); }))
                return;
            // The maker is used on the GUI thread only, and alive tells
            // there whether it still is.
            dispatcher->Post([alive, self, job, points] {
                if (!alive.expired())
                    self->HandOver(job, *points);
            });
        };
        m_fDone = std::move(done);
        m_bMaking = m_oWorker.Start(std::move(work), "plot points");
        if (m_bMaking)
            return;
        // No thread to be had: the points are made here after all.
        done = std::move(m_fDone);
        m_fDone = nullptr;
    }
    if (done)
        done(MakeTrackPlotPoints(*track, unit));
}

void CTrackPointsMaker::HandOver(std::uint64_t job, TrackPlotPoints& points)
{
    if (job != m_nJob || !m_bMaking)
        return;
    m_bMaking = false;
    // done may ask for new points at once.
    Done done = std::move(m_fDone);
    m_fDone = nullptr;
    if (done)
        done(std::move(points));
}
