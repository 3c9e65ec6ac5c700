#include "TrackPointsMaker.h"

#include <utility>

void CTrackPointsMaker::Cancel()
{
    m_oWorker.Cancel();
}

void CTrackPointsMaker::Make(Track track, PlotUnit unit, IGuiDispatcher* dispatcher, Done done)
{
    m_oWorker.Cancel();
    if (!track)
        track = std::make_shared<const std::vector<GeoPoint>>();
    if (dispatcher && !TrackPointsAreQuick(track->size())) {
        auto job = [track, unit, done](const CNewestRequestWorker::Request& request) {
            TrackPlotPoints points;
            if (!MakeTrackPlotPoints(*track, unit, points, [&request] { return request.StopRequested(); }))
                return CNewestRequestWorker::HandOver();
            // Runs on the GUI thread, only while this is the newest request
            // of a maker that still exists; done may ask for new points.
            return CNewestRequestWorker::HandOver([done, points = std::move(points)]() mutable {
                if (done)
                    done(std::move(points));
            });
        };
        if (m_oWorker.Start(std::move(job), *dispatcher))
            return;
        // No thread to be had: the points are made here after all.
    }
    if (done)
        done(MakeTrackPlotPoints(*track, unit));
}
