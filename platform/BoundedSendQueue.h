#pragma once
// The outgoing queue of one stream peer (a TCP client, a phone on RFCOMM):
// senders hand it whole texts and never wait for the peer; one writer thread
// writes it out as the peer takes it.
//
// The queue holds at most its byte bound. A text that does not fit is
// dropped whole and counted; a text of any length is taken whole into an
// empty queue. Bytes the writer has taken and not yet written count against
// the bound until they are written.
//
// Senders append to a pending buffer; the writer swaps that buffer for its
// own emptied one and writes from it without the lock. Both buffers hold the
// bound from Open on, so a send costs the same whatever is queued: it never
// copies the queue, and a text that fits never makes it grow.
//
// A peer that takes nothing is watched from the first text the queue
// refuses. The queue stays full until the peer has worked it down to half;
// once it has stayed full for the stall bound, the writer is told to drop
// the peer (NextWait) and the queue is closed. The queue reads its clock only
// then (never for a text that fits); tests give it one they step.
//
// A queue is idle (no peer: Open was never called, or Reset since), open,
// or closed (its peer was dropped or its write failed, with the reason).
// Only an open queue takes texts; Close and Reset forget what it held.
//
// Threads: Push, HasPeer, the drop counters and WakeFd from any thread, also
// from several at once. NextWait, WriteOut, WriteTo and ClearWake belong to
// the writer's thread; Open, Close, Reset and OpenWake to the writer's thread
// or to the owner while no writer runs.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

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
        // The peer took nothing for the stall bound: the queue is closed now
        // and the writer drops the peer.
        bool dropPeer = false;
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
    // first text of an empty queue, the first refusal of a full one.
    int WakeFd() const { return m_oWake.Fd(); }
    void ClearWake() { m_oWake.Reset(); }

    // Begins serving a peer: the queue is empty and open. The drop counter
    // is kept.
    void Open();
    // The peer is lost or dropped: texts are refused with the reason.
    void Close(int reason);
    // No peer is served any more.
    void Reset();

    // Queues the whole text, or drops it whole when it does not fit (the
    // first refusal starts the watch of a stalled peer). An empty text is
    // queued as nothing.
    Pushed Push(std::string_view text);
    bool HasPeer() const;

    // Texts dropped for want of room since the counter was reset, and drops
    // the owner counts into the same counter (a datagram that found no room).
    std::uint64_t Dropped() const;
    void CountDrop();
    void ResetDropped();

    // Drops a peer whose queue has stayed full for the stall bound (closing
    // the queue with `stallReason`), or says what to wait for.
    WriterWait NextWait(int stallReason);
    // Writes what the peer takes now; false when the write failed (the queue
    // is closed then, with errno as its reason).
    bool WriteOut(const Writer& write);
    // WriteOut to a stream socket, without waiting and without SIGPIPE.
    bool WriteTo(int fd);

private:
    enum class State { Idle, Open, Closed };

    // Under the lock: bytes queued and not yet written.
    std::size_t PendingLocked() const { return m_sPending.size() + m_nWriting; }
    // Under the lock: enters the state with nothing queued. What was pending
    // is handed back, to be freed once the lock is let go.
    [[nodiscard]] std::string EnterLocked(State state, int reason, std::string pending);
    // The writer's: leaves the state, freeing what was queued.
    void Leave(State state, int reason);

    const std::size_t m_nBound;
    const std::chrono::milliseconds m_tStallBound;
    const Now m_fnNow;

    mutable std::mutex m_oLock;
    State m_nState = State::Idle;
    int m_nClosedBy = 0;
    // Senders append here.
    std::string m_sPending;
    // Bytes the writer has taken and not yet written.
    std::size_t m_nWriting = 0;
    // Since when texts have found no room; none while there is room.
    std::optional<Clock::time_point> m_tFullSince;
    std::uint64_t m_nDropped = 0;

    // The writer's own: what it took from the pending buffer, written up to
    // m_nSent.
    std::string m_sSending;
    std::size_t m_nSent = 0;

    WakeEvent m_oWake{WakeEvent::Deferred{}};
};
