#pragma once
// The outgoing queue of one stream peer (a TCP client, a phone on RFCOMM):
// senders hand it whole texts and never wait for the peer; what the peer
// does not take at once waits here until it can.
//
// The queue holds at most its byte bound. A text that does not fit is
// dropped whole and counted; a text of any length is taken whole into an
// empty queue. Bytes taken for writing and not yet written count against
// the bound until they are written. When the peer goes (dropped, lost, let
// go), every text it has not got whole is counted as dropped too: those
// still queued, the one being written when it went (once), and those the
// system still held for it that will not reach it (see below). The queue
// keeps where each text ends for that.
//
// It counts the same losses in lines too, as the peer's reader counts them
// (LineLoss.h), each with its reason: the lines of a refused text (a full
// queue), and those the peer had not got whole when it went: a reader
// dropped for taking nothing, a peer that left or whose link failed, or one
// the owner let go (the connection closed here). A line of which the peer
// got a part is lost; a line cut into several texts counts once, and so
// does one that the system held a part of and the queue the rest. A text
// that fits costs a look at its last byte for this (and, after a refusal
// that cut a line, a look for the line feed that ends that line), nothing
// more.
//
// What waits for a peer waits here, where it is counted: the system holds
// little for a stream peer that it has not sent yet (BoundKernelBuffer),
// and what it never sent when the peer leaves or is dropped is counted as
// the peer's loss, where the system says how many bytes those are (LetGo,
// given to Open, which also ends the connection at once, so that they never
// reach the peer; TcpUnsentBytes and ResetTcp for a TCP peer): the queue
// keeps the last bytes it wrote (heldBound of them) to count their lines.
// Where the system cannot say (LetGo gives none, or no LetGo was given),
// nothing more is counted: the lines the system held are then lost untold,
// as are those a peer's own system took and its reader never read, and
// those sent and not acknowledged (the peer may have read them). What the
// system held when the owner lets the peer go (the connection closed here)
// is not counted: the system still delivers it.
//
// Senders append to a pending buffer; whoever writes out swaps that buffer
// for an emptied one of its own and writes from it without the lock. Both
// buffers hold the bound from Open on, so a send costs the same whatever is
// queued: it never copies the queue, and a text that fits never makes it
// grow. (Only the list of text ends may grow, once, when the texts are
// shorter than 64 bytes on the whole.) What was written is copied once
// more, into the tail kept for counting.
//
// Writing out is one role, held by one thread at a time: the writer's thread
// when the peer can take more (WriteOut), or a sender whose Push comes with
// a Writer and finds the role free. Such a sender writes out at once, on its
// own thread and without waiting (what the peer takes now), so a peer that
// keeps up gets each text as it is sent, however late the writer's thread
// gets to run; the writer's thread is woken only for what is left.
//
// A peer is dropped only when it takes nothing. It is watched from the
// moment a write to it takes nothing while bytes wait for it (the system
// has no room for them) until it takes a byte; one that takes bytes loses
// whole texts, counted, and stays. Once the watch has lasted the stall
// bound, NextWait tries the peer once more and, when it still takes
// nothing, asks what the system tells of the peer's link (LinkState, given
// to Open; TcpPeerLink for a TCP peer):
// - nothing (no LinkState, or the system cannot tell): the peer is dropped;
// - its system offers room (a segment or more) and nothing sent to it is
//   being sent again: the bytes wait for the link (a long round trip), not
//   for the peer, and the watch starts over;
// - else its system has no room (or the link fails, and its system
//   acknowledges nothing either): its reader has not read enough yet for
//   its system to take more. A reader that reads slowly frees room in
//   steps, and its system takes nothing between them, for as long as the
//   reader needs to read what its system holds: up to a segment or more
//   (on one computer, where a segment is up to 64 KiB, minutes at 1 kB a
//   second). So the peer is kept until its system has acknowledged nothing
//   new for the reader's patience (ReaderPatience, given to the queue): at
//   least `least`, counted from the start of the watch; and, for a peer
//   seen to read while its system had no room (its system took bytes again
//   after a look found its window shut), as long more as reading the
//   largest segment seen at `bytesPerSecond` takes. (The queue emptying
//   shows nothing: the system takes what it sends later.) A reader that
//   stops reading has never freed room after a look found its window shut,
//   unless it read slowly before it stopped.
// The queue reads its clock only when a write takes nothing and while a
// peer is watched (never for a text the peer takes at once); tests give it
// one they step.
//
// A queue is idle (no peer: Open was never called, or Reset since), open,
// or closed (its peer was dropped or its write failed, with the reason).
// Only an open queue takes texts; Open, Close and Reset forget what it held,
// and count it with the reason it was lost (see each).
//
// Threads: Push, HasPeer, the drop counters and WakeFd from any thread, also
// from several at once; a Writer given to Push is called on the sender's
// thread while the queue is open, so it must reach the peer being served.
// NextWait, WriteOut, WriteTo and ClearWake belong to the writer's thread;
// Open, Close, Reset and OpenWake to the writer's thread or to the owner
// while no writer thread runs. The LetGo given to Open is called by
// whoever holds the role when the peer goes (the writer's thread, a sender
// whose write failed, Close), the LinkState by NextWait. Whatever writes out
// waits for a sender that is writing (a write that does not wait), never
// for a peer.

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

    // What the system may hold for a TCP peer that it has not sent yet
    // (TCP_NOTSENT_LOWAT): small, so that what waits for a peer waits in the
    // queue, where it is counted, and a peer that stops reading is seen
    // soon. What is in flight is left to the system, which sizes it to the
    // link, so that a reader that keeps up gets every line at any rate and
    // across a long round trip.
    static constexpr int kKernelUnsentBound = 16 * 1024;
    // The send buffer of a stream socket without that bound (RFCOMM;
    // SO_SNDBUF, which Linux doubles).
    static constexpr int kKernelSendBuffer = 16 * 1024;
    // The most bytes the system holds unsent for a TCP peer: it takes a
    // write while less than kKernelUnsentBound waits, and the write fills
    // the segment it was appending to, of at most 64 KiB; with room to
    // spare. The tail a socket's queue keeps to count them. (Of more, only
    // the line that this tail begins in is counted.)
    static constexpr std::size_t kKernelHeldBound = 128 * 1024;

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
    // with errno set when the peer is lost; errno ECANCELED when the write
    // failed because the owner is closing the connection here.
    using Writer = std::function<ssize_t(const char* data, std::size_t length)>;
    // Asked when the peer leaves or is dropped: ends the connection to it at
    // once, so that what the system still holds for it never reaches it,
    // and says how many of the last bytes written that was; none when the
    // system cannot tell.
    using LetGo = std::function<std::optional<std::size_t>()>;
    // What the system tells of a stream peer's link.
    struct PeerLink {
        // The room its system offers now (its window), and the size of the
        // pieces the system sends it in (a segment), in bytes.
        std::uint32_t room = 0;
        std::uint32_t segment = 0;
        // Bytes sent to it are being sent again, or a probe of its shut
        // window is still unanswered: a link that offers room and sends
        // again is no slow link.
        bool sentAgain = false;
        // The bytes its system has acknowledged since it connected.
        std::uint64_t acknowledged = 0;
    };
    // Asked while a peer takes nothing, once the watch has lasted the stall
    // bound: what the system tells of its link; none when it cannot tell.
    using LinkState = std::function<std::optional<PeerLink>()>;
    // How long a peer whose system answers, but has no room, is kept while
    // its system acknowledges nothing new (see above).
    struct ReaderPatience {
        // Any such peer, from the start of the watch.
        std::chrono::milliseconds least{0};
        // A peer seen to read while its system had no room gets as long more
        // as reading the largest segment seen at this pace takes; 0: none.
        std::uint32_t bytesPerSecond = 0;
    };
    // The time a stall is measured in; the steady clock when none is given.
    using Now = std::function<Clock::time_point()>;

    // heldBound: the last bytes written that the queue keeps, to count the
    // lines of what the system still holds when the peer goes (of those
    // before the texts being written, at most that many are counted); 0
    // keeps none but the texts being written. patience: how long a peer
    // whose system has no room is kept (without it, it is dropped at the
    // stall bound).
    CBoundedSendQueue(std::size_t byteBound, std::chrono::milliseconds stallBound, Now now = Now(),
                      std::size_t heldBound = 0);
    CBoundedSendQueue(std::size_t byteBound, std::chrono::milliseconds stallBound, Now now, std::size_t heldBound,
                      ReaderPatience patience);
    CBoundedSendQueue(const CBoundedSendQueue&) = delete;
    CBoundedSendQueue& operator=(const CBoundedSendQueue&) = delete;

    // Bounds what the system holds for a stream socket's peer: what it
    // has not sent yet for a TCP socket (kKernelUnsentBound), its whole
    // send buffer for another (kKernelSendBuffer); false (errno set) when
    // the system refuses.
    static bool BoundKernelBuffer(int fd);
    // What the system holds for a TCP peer and has never sent
    // (SIOCOUTQNSD, which Linux still tells once the peer has reset the
    // connection); none when it cannot tell.
    static std::optional<std::size_t> TcpUnsentBytes(int fd);
    // Resets a TCP connection at once (the socket stays open), so that
    // nothing the system holds for the peer reaches it. A TCP socket's
    // LetGo: TcpUnsentBytes, then ResetTcp, so that nothing it is sent
    // between the two goes uncounted.
    static void ResetTcp(int fd);
    // The LinkState of a TCP socket (TCP_INFO).
    static std::optional<PeerLink> TcpPeerLink(int fd);

    // Makes the wake-up descriptor unless it exists; false (errno set) when
    // it cannot be made. Until then the writer is never woken.
    bool OpenWake();
    // Readable (POLLIN) when the writer has something new to look at: the
    // first text of an empty queue (unless its sender wrote it all), what a
    // sender's write-out left.
    int WakeFd() const { return m_oWake.Fd(); }
    void ClearWake() { m_oWake.Reset(); }

    // Begins serving a peer: the queue is empty and open. `letGo` ends the
    // connection to this peer when it leaves or is dropped, and says what
    // the system held for it (none: nothing is counted for the system, and
    // the owner ends the connection); `linkState` tells a slow link or a
    // slow reader from a stalled peer (none: a peer that takes nothing for
    // the stall bound is stalled). The drop
    // counters are kept. A queue still open lets its peer go for the new
    // one: what it held is lost as LineLoss::ConnectionClosed.
    void Open(LetGo letGo = nullptr, LinkState linkState = nullptr);
    // The peer is lost or dropped: texts are refused with the reason, and
    // what it had not got is lost for `loss` (with what the system held for
    // it, unless the loss is LineLoss::ConnectionClosed). A queue closed
    // already keeps its first reason.
    void Close(int reason, LineLoss loss);
    // No peer is served any more: the owner closed the connection, and
    // what an open queue held is lost as LineLoss::ConnectionClosed.
    void Reset();

    // Queues the whole text, or drops it whole when it does not fit. An
    // empty text is queued as nothing. With write, and nobody else writing
    // out, the sender then writes out what the peer takes now; Closed when
    // that write failed (the queue is closed with its errno).
    Pushed Push(std::string_view text, const Writer* write = nullptr);
    bool HasPeer() const;

    // Texts dropped since the queue was made (or the counter reset): for
    // want of room, and those a peer had not got whole when it went; and
    // drops the owner counts into the same counter (a datagram that found no
    // room). A text counts once, whether the queue or the system held it;
    // of those the system held, the ends of the last heldBound / 64 are
    // known, so that texts shorter than 64 bytes on the whole may count
    // fewer.
    std::uint64_t Dropped() const;
    // The same losses in lines, by reason.
    LineLosses DroppedLines() const;
    // A text the owner dropped for want of room (a datagram), counted with
    // the rest.
    void CountDrop(std::string_view text);
    void ResetDropped();

    // Says what to wait for, or drops a peer that has taken nothing for the
    // stall bound while bytes waited for it: it is tried once more with
    // `probe` first, and kept when it takes anything, or watched afresh when
    // the link is only slow or its reader has had less than its patience
    // (LinkState; see above). A dropped peer's queue is closed with
    // `stallReason` (or with the probe's errno when that write failed), and
    // what it held is lost as LineLoss::ReaderDropped.
    WriterWait NextWait(int stallReason, const Writer& probe);
    // Writes what the peer takes now; false when the write failed (the queue
    // is closed then, with errno as its reason, and what it held is lost as
    // LineLoss::PeerLeft, or as LineLoss::ConnectionClosed when the owner
    // was closing the connection).
    bool WriteOut(const Writer& write);
    // WriteOut to a stream socket, without waiting and without SIGPIPE.
    bool WriteTo(int fd);
    // The writer WriteTo uses.
    static Writer StreamWriter(int fd);

private:
    enum class State { Idle, Open, Closed };

    // Where the taken stream goes on past a refused text: whether its line
    // there (the last of the texts taken before) was counted with the
    // refusal, and whether the line the texts taken after begin with was
    // (they go on with a refused line). At a position of the stream of
    // bytes the queue took for this peer.
    static constexpr std::uint64_t kNoFeedYet = UINT64_MAX;
    struct Gap {
        std::uint64_t at = 0;
        bool lineBefore = false;
        bool lineAfter = false;
        // Where the first line feed taken after it is (kNoFeedYet: none
        // yet).
        std::uint64_t feedAfter = kNoFeedYet;
    };

    // The last `capacity` entries appended, oldest first; appending to a
    // full ring forgets the oldest. Its room is taken once (Reserve), so
    // appending never asks the heap.
    template <typename T>
    class CRing {
    public:
        void Reserve(std::size_t capacity)
        {
            if (m_aItems.size() < capacity)
                m_aItems.resize(capacity);
        }
        void Clear() { m_nFirst = m_nCount = 0; }
        void Append(const T& item)
        {
            if (m_aItems.empty())
                return;
            if (m_nCount == m_aItems.size()) {
                m_aItems[m_nFirst] = item;
                m_nFirst = (m_nFirst + 1) % m_aItems.size();
                return;
            }
            m_aItems[(m_nFirst + m_nCount++) % m_aItems.size()] = item;
        }
        std::size_t Size() const { return m_nCount; }
        T& operator[](std::size_t i) { return m_aItems[(m_nFirst + i) % m_aItems.size()]; }
        const T& operator[](std::size_t i) const { return m_aItems[(m_nFirst + i) % m_aItems.size()]; }

    private:
        std::vector<T> m_aItems;
        std::size_t m_nFirst = 0;
        std::size_t m_nCount = 0;
    };

    // Under the lock: bytes queued and not yet written.
    std::size_t PendingLocked() const { return m_sPending.size() + m_nWriting; }
    // Holding the role, under the lock: the texts, and the lines, that the
    // peer has not got whole when the system holds the last `held` bytes
    // written.
    std::uint64_t TextsLostLocked(std::uint64_t cut) const;
    std::uint64_t LinesLostLocked(std::uint64_t cut) const;
    // Holding the role, under the lock: where the bytes of the stream that
    // the queue still has begin.
    std::uint64_t KeptFromLocked() const;
    // Under the lock: notes where the first line feed after the last
    // refusals is, when the text about to be taken holds it.
    void TakeFeedsLocked(std::string_view text);
    // Holding the role, under the lock: hands the bytes of the stream from
    // `from` to `to` (kept, being written or queued) to `piece`, in order.
    template <typename Piece>
    void EachPieceLocked(std::uint64_t from, std::uint64_t to, Piece&& piece) const;
    // Under the lock: a refusal at the end of what was taken.
    void AddGapLocked(bool lineBefore, bool lineAfter);
    // Holding the role: the peer goes for `loss`: what the system held for
    // it, the connection ended (LetGo); 0 when the system is not asked (the
    // owner closes the connection, and the system still delivers what it
    // holds) or cannot tell.
    std::size_t LetGoFor(LineLoss loss) const;
    // Holding the role, under the lock: enters the state with nothing
    // queued; what an open queue held is counted as dropped, its lines for
    // `loss`, with the last `held` bytes written. What was pending is
    // handed back, to be freed once the lock is let go.
    [[nodiscard]] std::string EnterLocked(State state, int reason, LineLoss loss, std::size_t held,
                                          std::string pending);
    // Holding the role: leaves the state, freeing what was queued.
    void LeaveHeld(State state, int reason, LineLoss loss);
    // Holding the role: WriteOut.
    bool WriteOutHeld(const Writer& write);
    // Holding the role: keeps the bytes just written in the tail.
    void KeepWritten(const char* data, std::size_t length);
    // Under the lock: the wait of NextWait at `now`, unless the watched peer
    // is due to be dropped (none then).
    std::optional<WriterWait> WaitLocked(Clock::time_point now) const;
    // Holding the role, under the lock: whether a peer that took nothing
    // for the stall bound is kept, after what the system tells of its link;
    // it is then watched afresh from `now`.
    bool KeepsLocked(const std::optional<PeerLink>& link, Clock::time_point now);
    // Under the lock: the peer took bytes: the watches end.
    void TookLocked();

    const std::size_t m_nBound;
    const std::chrono::milliseconds m_tStallBound;
    const Now m_fnNow;
    const std::size_t m_nHeldBound;
    const ReaderPatience m_oPatience;

    // Held by whoever writes out; taken before m_oLock.
    std::mutex m_oRole;

    mutable std::mutex m_oLock;
    State m_nState = State::Idle;
    int m_nClosedBy = 0;
    // Senders append here, and where each text ends in it.
    std::string m_sPending;
    std::vector<std::size_t> m_aPendingEnds;
    // Bytes the writer has taken and not yet written.
    std::size_t m_nWriting = 0;
    // The bytes of this peer's stream taken so far, and written so far.
    std::uint64_t m_nTaken = 0;
    std::uint64_t m_nWritten = 0;
    // The refusals among the texts taken, where the line counts of the
    // queue and the system's part need them.
    CRing<Gap> m_aGaps;
    // Since when a peer that a write found without room has taken nothing
    // (or was last looked at through LinkState); none while it is not
    // watched.
    std::optional<Clock::time_point> m_tStallSince;
    // The reader's watch, while its system has no room: since when its
    // system has acknowledged nothing new, and how much it had then; whether
    // a look found its window shut since it last took bytes; whether it was
    // ever seen to read while its window was shut; the largest segment its
    // system was sent in.
    std::optional<Clock::time_point> m_tReaderSince;
    std::uint64_t m_nReaderAcknowledged = 0;
    bool m_bNoRoomSeen = false;
    bool m_bReadsWithoutRoom = false;
    std::uint32_t m_nSegment = 0;
    std::uint64_t m_nDropped = 0;
    LineLosses m_oLostLines;
    // The texts handed to the open queue so far.
    CLineTally m_oTally;

    // The role's: what was taken from the pending buffer (and where its
    // texts end), written up to m_nSent; the last bytes written (a ring of
    // m_nHeldBound bytes, at the stream's positions modulo its size) and
    // where the texts in them ended; what ends the connection and tells the
    // system's part, and what tells the state of the peer's link.
    std::string m_sSending;
    std::vector<std::size_t> m_aSendingEnds;
    std::size_t m_nSent = 0;
    std::string m_sWritten;
    CRing<std::uint64_t> m_aWrittenEnds;
    LetGo m_fnLetGo;
    LinkState m_fnLinkState;

    WakeEvent m_oWake{WakeEvent::Deferred{}};
};
