#pragma once
// The outgoing queue of one stream peer (a TCP client, a phone on RFCOMM):
// senders hand it whole texts and never wait for the peer; what the peer
// does not take at once waits here until it can.
//
// The queue holds at most its byte bound. A text that does not fit is
// dropped whole and counted; a text of any length is taken whole into an
// empty queue. Bytes taken for writing and not yet written count against
// the bound until they are written. When the peer goes (dropped, lost, let
// go, or another served in its place), every text it has not got whole is
// counted as dropped too: those still queued, and the one being written
// when it went (once). The queue keeps where each text ends for that.
//
// It counts the same losses in lines too, as the peer's reader counts them
// (LineLoss.h), each with its reason: the lines of a refused text (a full
// queue), and those the peer had not got whole when it went: a reader
// dropped for taking nothing, a peer that left or whose link failed, or one
// the owner let go (the connection closed). A line of which the peer got a
// part is lost; a line cut into several texts counts once. A text that
// fits costs a look at its last byte for this, nothing more.
//
// Senders append to a pending buffer; whoever writes out swaps that buffer
// for an emptied one of its own and writes from it without the lock. Both
// buffers hold the bound from Open on, so a send costs the same whatever is
// queued: it never copies the queue, and a text that fits never makes it
// grow. (Only the list of text ends may grow, once, when the texts are
// shorter than 64 bytes on the whole.)
//
// Writing out is one role, held by one thread at a time: the writer's thread
// when the peer can take more (WriteOut), or a sender whose Push comes with
// a Writer and finds the role free. Such a sender writes out at once, on its
// own thread and without waiting (what the peer takes now), so a peer that
// keeps up gets each text as it is sent, however late the writer's thread
// gets to run; the writer's thread is woken only for what is left.
//
// A peer is dropped only when it takes nothing. It is watched from the
// first text the queue refuses until it takes a byte; one that takes bytes,
// however slowly, loses whole texts, counted, and stays. Once the watch has
// lasted the stall bound, NextWait tries the peer once more and, when it
// still takes nothing, tells the writer to drop it and closes the queue.
// The queue reads its clock only on a refusal and while a peer is watched
// (never for a text that fits); tests give it one they step.
//
// A queue is idle (no peer: Open was never called, or Reset since), open,
// or closed (its peer was dropped or its write failed, with the reason).
// Only an open queue takes texts; Open, Close and Reset forget what it held,
// and count it.
//
// Threads: Push, HasPeer, the drop counters and WakeFd from any thread, also
// from several at once; a Writer given to Push is called on the sender's
// thread while the queue is open, so it must reach the peer being served.
// NextWait, WriteOut, WriteTo and ClearWake belong to the writer's thread;
// Open, Close, Reset and OpenWake to the writer's thread or to the owner
// while no writer thread runs. Whatever writes out waits for a sender that
// is writing (a write that does not wait), never for a peer.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "LineLoss.h"
#include "WakeEvent.h"

class CBoundedSendQueue {
public:
    using Clock = std::chrono::steady_clock;

    enum class PushResult {
        Queued,
        // No room: the text was dropped whole and counted.
        Full,
        // The peer was dropped or its write failed; the reason is closedBy.
        Closed,
        // No peer is served (idle).
        NoPeer,
    };
    struct Pushed {
        PushResult result;
        // For Closed: the reason given to Close.
        int closedBy = 0;
    };

    // What the writer does before its next wait.
    struct WriterWait {
        // The peer took nothing for the stall bound, or its write failed:
        // the queue is closed now, with `reason`, and the writer drops the
        // peer.
        bool dropPeer = false;
        int reason = 0;
        // Bytes wait for the peer: the writer waits for room to write too.
        bool unsent = false;
        // How long the wait may last before NextWait is due again, for
        // poll(); -1 for as long as nothing wakes it.
        int timeoutMs = -1;
    };

    // Writes bytes to the peer: the bytes it took (0 for none now), or -1
    // with errno set when the peer is lost.
    using Writer = std::function<ssize_t(const char* data, std::size_t length)>;
    // The time a stall is measured in; the steady clock when none is given.
    using Now = std::function<Clock::time_point()>;

    CBoundedSendQueue(std::size_t byteBound, std::chrono::milliseconds stallBound, Now now = Now());
    CBoundedSendQueue(const CBoundedSendQueue&) = delete;
    CBoundedSendQueue& operator=(const CBoundedSendQueue&) = delete;

    // Makes the wake-up descriptor unless it exists; false (errno set) when
    // it cannot be made. Until then the writer is never woken.
    bool OpenWake();
    // Readable (POLLIN) when the writer has something new to look at: the
    // first text of an empty queue (unless its sender wrote it all), what a
    // sender's write-out left, the first refusal of a full queue.
    int WakeFd() const { return m_oWake.Fd(); }
    void ClearWake() { m_oWake.Reset(); }

    // Begins serving a peer: the queue is empty and open. The drop counters
    // are kept.
    void Open();
    // The peer is lost or dropped: texts are refused with the reason, and
    // what it had not got is lost for `loss`.
    void Close(int reason, LineLoss loss);
    // No peer is served any more (the connection closed).
    void Reset();

    // Queues the whole text, or drops it whole when it does not fit (the
    // first refusal starts the watch of a stalled peer). An empty text is
    // queued as nothing. With write, and nobody else writing out, the
    // sender then writes out what the peer takes now; Closed when that write
    // failed (the queue is closed with its errno).
    Pushed Push(std::string_view text, const Writer* write = nullptr);
    bool HasPeer() const;

    // Texts dropped since the queue was made (or the counter reset): for
    // want of room, and those a peer had not got whole when it went; and
    // drops the owner counts into the same counter (a datagram that found no
    // room).
    std::uint64_t Dropped() const;
    // The same losses in lines, by reason.
    LineLosses DroppedLines() const;
    // A text the owner dropped for want of room (a datagram), counted with
    // the rest.
    void CountDrop(std::string_view text);
    void ResetDropped();

    // Says what to wait for, or drops a peer that has taken nothing for the
    // stall bound since a text was refused: it is tried once more with
    // `probe` first, and kept when it takes anything. A dropped peer's queue
    // is closed with `stallReason` (or with the probe's errno when that
    // write failed), and what it held is lost as LineLoss::ReaderDropped.
    WriterWait NextWait(int stallReason, const Writer& probe);
    // Writes what the peer takes now; false when the write failed (the queue
    // is closed then, with errno as its reason, and what it held is lost as
    // LineLoss::PeerLeft).
    bool WriteOut(const Writer& write);
    // WriteOut to a stream socket, without waiting and without SIGPIPE.
    bool WriteTo(int fd);
    // The writer WriteTo uses.
    static Writer StreamWriter(int fd);

private:
    enum class State { Idle, Open, Closed };

    // Under the lock: bytes queued and not yet written.
    std::size_t PendingLocked() const { return m_sPending.size() + m_nWriting; }
    // Holding the role, under the lock: the texts not yet written whole,
    // and their lines not counted yet.
    std::uint64_t UnwrittenTextsHeld() const;
    std::uint64_t UnwrittenLinesHeld() const;
    // Under the lock: marks the last text taken as having its last line
    // counted, unless it is written.
    void MarkLastTakenLocked();
    // Holding the role, under the lock: enters the state with nothing
    // queued; what an open queue held is counted as dropped, its lines for
    // `loss`. What was pending is handed back, to be freed once the lock is
    // let go.
    [[nodiscard]] std::string EnterLocked(State state, int reason, LineLoss loss, std::string pending);
    // Holding the role: leaves the state, freeing what was queued.
    void LeaveHeld(State state, int reason, LineLoss loss);
    // Holding the role: WriteOut.
    bool WriteOutHeld(const Writer& write);
    // Under the lock: the wait of NextWait at `now`, unless the watched peer
    // is due to be dropped (none then).
    std::optional<WriterWait> WaitLocked(Clock::time_point now) const;

    const std::size_t m_nBound;
    const std::chrono::milliseconds m_tStallBound;
    const Now m_fnNow;

    // Held by whoever writes out; taken before m_oLock.
    std::mutex m_oRole;

    mutable std::mutex m_oLock;
    State m_nState = State::Idle;
    int m_nClosedBy = 0;
    // Senders append here, and where each text ends in it (with the marks
    // below).
    std::string m_sPending;
    std::vector<std::size_t> m_aPendingEnds;
    // The marks of a text's end: a refusal counted its first line, or its
    // last one.
    static constexpr std::size_t kFirstLineCounted = std::size_t{1} << (sizeof(std::size_t) * 8 - 1);
    static constexpr std::size_t kLastLineCounted = kFirstLineCounted >> 1;
    static constexpr std::size_t kEndOffset = kLastLineCounted - 1;
    // Bytes the writer has taken and not yet written.
    std::size_t m_nWriting = 0;
    // Since when a peer that had a text refused has taken nothing; none
    // while it is not watched.
    std::optional<Clock::time_point> m_tStallSince;
    std::uint64_t m_nDropped = 0;
    LineLosses m_oLostLines;
    // The texts handed to the open queue so far, and whether the last text
    // of the role's buffer had its last line counted by a refusal (it
    // cannot be marked there: that buffer is the role's).
    CLineTally m_oTally;
    bool m_bSendingLastCounted = false;

    // The role's: what was taken from the pending buffer (and where its
    // texts end), written up to m_nSent.
    std::string m_sSending;
    std::vector<std::size_t> m_aSendingEnds;
    std::size_t m_nSent = 0;

    WakeEvent m_oWake{WakeEvent::Deferred{}};
};
