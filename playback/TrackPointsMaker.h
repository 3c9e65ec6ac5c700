#pragma once
// Makes the track plot's points of a loaded track in a unit, for the
// playback panel's rebuild of its plot (a change of unit, or a load whose
// points were made in another unit). A track that TrackPointsAreQuick says
// is short is made at once; any other is made on a worker
// (CNewestRequestWorker), so that no window event waits for a pass over
// millions of fixes, and its points are handed to the GUI thread by value.
// A newer request (another unit, another track) supersedes the one being
// made, and so do Cancel (an unload, a load) and the maker's end (the
// panel closing): nothing waits for it, it stops within kPrepareChunk
// fixes, and what it made is never handed over.
//
// Threads: everything belongs to the GUI thread (the thread that runs the
// dispatcher's tasks) but the worker's making of the points, which reads
// only the track it was handed (shared, never changed).
//
// This code needs no window toolkit.

#include <functional>
#include <memory>
#include <vector>

#include "GreatCircle.h"
#include "GuiDispatcher.h"
#include "NewestRequestWorker.h"
#include "TrackPlot.h"

// Whether the plot points of a track of this many fixes are made in well
// under a window's 250 ms on any machine: a chunk's worth.
inline bool TrackPointsAreQuick(std::size_t fixes)
{
    return fixes <= kPrepareChunk;
}

class CTrackPointsMaker {
public:
    using Track = std::shared_ptr<const std::vector<GeoPoint>>;
    // Takes the points of the latest request, on the GUI thread.
    using Done = std::function<void(TrackPlotPoints points)>;

    CTrackPointsMaker() = default;
    CTrackPointsMaker(const CTrackPointsMaker&) = delete;
    CTrackPointsMaker& operator=(const CTrackPointsMaker&) = delete;

    // Makes the plot points of the track in the unit, superseding a request
    // being made. When the track is short or no dispatcher is given, they
    // are made now and given to done before Make returns; otherwise the
    // worker makes them and they come to done through the dispatcher, which
    // must outlive the maker.
    void Make(Track track, PlotUnit unit, IGuiDispatcher* dispatcher, Done done);
    // Stops a request being made; its points never come. Nothing when none
    // is made.
    void Cancel();
    // Points are being made on the worker (until they are handed over).
    bool IsMaking() const { return m_oWorker.IsMaking(); }

private:
    CNewestRequestWorker m_oWorker{"plot points"};
};
