#pragma once
// The log playback of one connection: plays an NMEA log file line by line on
// the connection, at the panel's rate, once or in a loop, optionally
// re-stamped with the current time.
//
// A playback plays passes over the file; each pass opens the file that the
// inputs name when it begins (so a file chosen during loop mode plays from
// the next pass on) and reads it with CLogLineReader. For each line, with CR
// LF appended:
//   1. AcceptSentence decides by its kind (the connection's sentence
//      selection, read live, and the panel's "$GPGSA" and "$GPGSV" boxes);
//      a rejected line is skipped at once: no pause, no count, no progress.
//      With "Real Time", a GGA, GLL, RMC or ZDA line of the recorded fix
//      being re-stamped is also skipped so when its kind was not selected
//      as the fix began (step 3): a kind selected while a fix plays is
//      played from the next fix on.
//   2. An RMC line feeds the track (its fix, for the first 99 RMC lines of
//      the pass) and the status text (when it is framed and parses). A
//      playback, and a pass of loop mode that plays another file than the
//      pass before, begins with the status kNoFixInfoText: the pane shows
//      what is played, or nothing, never the fix of a file played before.
//   3. With "Real Time" a GGA, GLL, RMC or ZDA line is re-stamped
//      (Restamp.h) with the one new time of its recorded fix, the clock
//      read once per fix (CRecordedFixStamper, one for the whole playback,
//      so that new times never go back from one pass to the next) and,
//      when that fails, not emitted; the other kinds are played unchanged.
//      The first line of a recorded fix reads the fix's lines ahead (a
//      bounded part of the file, held for the lines to come) for the
//      fraction digits that those the filter passes now have room for, so
//      that every sentence of the fix can write the fix's time; the pass
//      plays on at once. A line whose time the clock has not reached (where
//      the digits fell, the next time they can write) waits until it has, a
//      second at most. Without "Real Time" the line is played as it stands,
//      byte for byte.
//   4. The line is emitted (EmitPlaybackLine): a Bluetooth connection that
//      takes positions gets "lat=..,lon=..,alt=.." of the line's RMC fix (0
//      for all three when it has none) instead; the line is logged on the
//      connection's logs, handed to the panel, and, when "Send to this
//      connection" is on, sent on the connection (SendToConnection: an HTTP
//      connection with the line's HttpRecord or marker, CheckRmcLine) and,
//      on a multiplexer source while multiplexing runs (the routing state,
//      read for every line sent), handed on for the multiplexer.
//   5. The next line is due PlaybackPauseMs(rate) after this one was (the
//      rate read now), so that the lines keep the rate however long each
//      takes to go out; a line that went out later than that is followed
//      at once. After the wait the line counts as played and the progress
//      moves on.
// A pass that reaches the end leaves its count and a full gauge, and when it
// played nothing says kNoPlayableSentenceText. In loop mode passes follow
// each other while the loop box stays checked and each pass played a line.
// A stop sets the count and the gauge back to 0.
//
// The status texts measure distances from the first status text of the
// playback; the HTTP records from the first record this object ever built,
// kept across playbacks and files for the panel's life.
//
// The panel, for its part (it owns one CLogPlaybackThread for its life,
// writes its inputs to a CPlaybackInputs on every change, implements
// IPlaybackSink and attaches the playback to the connection manager):
//   - "Start Playback" pressed: PlaybackStartError first (for either label);
//     while IsRunning Stop; else Start, which is false while a playback runs
//     or when no thread can be made (kPlaybackThreadFailedText). Label "Stop
//     Playback" and the load button disabled while it plays; the playing
//     flag is IsRunning.
//   - PostPlaybackOutput: on the GUI thread, take the outbox and apply it
//     (PlaybackOutput); "finished" ends the playing state.
//   - The loop box is refused while IsRunning (kLoopModeRefusalText); the
//     workspace closing stops the playback (Stop) and the load.
//
// Threads: the playback runs on its own worker thread and never touches a
// window or the program's context: it reads a copy of the panel's inputs for
// every line, the routing state's atomic flags, the connection's atomic flags
// and its thread-safe sends, and reports through IPlaybackSink. Start, Stop
// and the destructor belong to the owner's thread; RequestStop and IsRunning
// to any thread. Stop is a flag, a wake-up of the pause and a join: it
// returns as soon as the line being sent is out. The connection, the inputs,
// the routing state, the sink and the clock must outlive the object, and the
// connection's transports must stay until Stop has returned. As an
// IConnectionSender attached to the connection manager it is stopped before
// the connection's transports are.
//
// This code needs no window toolkit.

#include <cstdint>
#include <memory>
#include <string>

#include "ConnectionManager.h"
#include "NmeaParser.h"
#include "PlaybackInputs.h"
#include "PlaybackOutbox.h"
#include "PlaybackRecords.h"
#include "RoutingState.h"
#include "SimulationClock.h"
#include "WorkerThread.h"

class CLogLineReader;
class CRecordedFixStamper;

class CLogPlaybackThread final : public IConnectionSender {
public:
    CLogPlaybackThread(CConnection& connection, std::shared_ptr<const CPlaybackInputs> inputs,
                       const CRoutingState& routing, IPlaybackSink& sink,
                       ISimulationClock& clock = SystemSimulationClock());
    ~CLogPlaybackThread() override;
    CLogPlaybackThread(const CLogPlaybackThread&) = delete;
    CLogPlaybackThread& operator=(const CLogPlaybackThread&) = delete;

    // Starts a playback on a new thread. False while one runs or when no
    // thread can be made.
    bool Start();
    // Asks the playback to end and wakes it from its pause; returns at once.
    void RequestStop();
    // RequestStop, then waits for the thread's end. Safe at any time.
    void Stop();
    // A playback goes on: the panel is playing.
    bool IsRunning() const { return m_oWorker.IsRunning(); }
    // Stop, for the connection manager.
    void StopSending() override { Stop(); }

    // The playback's outbox; a new one for every playback.
    std::shared_ptr<CPlaybackOutbox> Outbox() const;

private:
    using OutboxPtr = std::shared_ptr<CPlaybackOutbox>;

    void Run(CWorkerThread& worker, const OutboxPtr& outbox);
    // One pass over the file; the lines played, 0 also when it could not be
    // opened or a read failed. playedPath names the file the pass before
    // played (empty before the first), and then this one.
    std::uint64_t PlayLogFile(CWorkerThread& worker, const OutboxPtr& outbox, CRecordedFixStamper& stamper,
                              std::string& playedPath);
    void ShowRmcInfo(const std::string& line, const OutboxPtr& outbox);
    void FeedTrackPoint(const std::string& line, const OutboxPtr& outbox);
    void EmitPlaybackLine(std::string text, const PlaybackInputs& inputs, const OutboxPtr& outbox);
    void SendToConnection(const std::string& text, const OutboxPtr& outbox);
    // Puts into the outbox and tells the panel when it must.
    template <typename Change>
    void Hand(const OutboxPtr& outbox, Change&& change);
    void HandProgress(const OutboxPtr& outbox, std::uint64_t lines, std::uint64_t bytes, std::uint64_t size);

    CConnection& m_rConnection;
    std::shared_ptr<const CPlaybackInputs> m_pInputs;
    const CRoutingState& m_rRouting;
    IPlaybackSink& m_rSink;
    ISimulationClock& m_rClock;
    // The thread's own: the parser of the status texts and HTTP records,
    // the first fix of this playback's status texts, and the first fix of
    // every HTTP record this object builds.
    CNmeaParser m_oParser;
    PlaybackFirstFix m_oStatusFirstFix;
    PlaybackFirstFix m_oHttpFirstFix;
    CCurrentOutbox<CPlaybackOutbox> m_oOutbox;
    CWorkerThread m_oWorker;
};
