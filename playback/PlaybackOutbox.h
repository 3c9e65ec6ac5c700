#pragma once
// What a running log playback hands to its panel, and the interface through
// which it reports.
//
// The playback thread never touches a window. It puts what the panel must
// show or pass on into its outbox (a CWindowOutbox, WindowOutbox.h) and
// tells the panel once (IPlaybackSink::PostPlaybackOutput) when the outbox
// was empty; the panel takes everything that waits in one piece on the GUI
// thread (Take). Played lines and lines for the multiplexer are kept in
// order and never dropped; of the status text and the progress only the
// latest counts.
//
// Threads: the playback thread puts, the panel's thread takes. The outbox is
// shared (std::shared_ptr) so that a notice still in the GUI queue stays
// valid after the playback is gone.
//
// This code needs no window toolkit.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GreatCircle.h"
#include "WindowOutbox.h"

// The played-lines label and the playback gauge.
struct PlaybackProgress {
    // Lines played in this pass: the label shows the number ("0" after a
    // stop or before a pass).
    std::uint64_t linesPlayed = 0;
    // The gauge: bytes of the file played through, of its length
    // (ProgressPerMille gives thousandths).
    std::uint64_t bytes = 0;
    std::uint64_t fileSize = 0;
};

// Everything taken out of a playback outbox at once.
struct PlaybackOutput {
    // Played lines for the workspace's "NMEA Output" page, in order
    // (ID_NMEA_OUTPUT_LINE): already logged on the connection's logs and,
    // when "Send to this connection" was on, sent; the workspace shows them
    // and passes them to all connections when its "Send to all connections"
    // is on.
    std::vector<std::string> lines;
    // Lines sent on a multiplexer source while multiplexing ran, for the
    // multiplexer's destination, in order (ID_MULTIPLEX_DATA).
    std::vector<std::string> multiplexed;
    // The latest RMC status text for the main window (ID_SIMULATION_INFO
    // with the connection); empty when none came since the last take.
    std::string status;
    // Fixes of the first 99 RMC lines of each pass, in order: each moves the
    // world map's current point (FollowTrack: the map's track grows only by
    // pixels it does not hold yet) and the track plot's marker.
    std::vector<GeoPoint> trackPoints;
    // The latest progress; none when it did not change since the last take.
    std::optional<PlaybackProgress> progress;
    // Error boxes to show (caption "Error"), in order.
    std::vector<std::string> messages;
    // The playback has ended: the play button reads "Start Playback" again,
    // the panel is no longer playing, both buttons are enabled. Nothing
    // follows.
    bool finished = false;
};

using CPlaybackOutbox = CWindowOutbox<PlaybackOutput>;

// Lines that may wait for the panel before the playback waits for it.
inline constexpr std::size_t kPlaybackLineLimit = 10000;

// Where a playback reports; implemented by the panel (and by tests). The
// call comes from the playback thread and must return at once.
class IPlaybackSink {
public:
    virtual ~IPlaybackSink() = default;

    // The outbox holds something new: take it (CPlaybackOutbox::Take) on the
    // GUI thread. Called once until the next take.
    virtual void PostPlaybackOutput(std::shared_ptr<CPlaybackOutbox> outbox) = 0;
};
