#include "BoundedSendQueue.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstddef>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <utility>

namespace {

// The text ends each buffer keeps room for from the start: one for every
// 64 bytes it holds. Shorter texts make them grow (once: the room is kept).
std::size_t EndsRoom(std::size_t byteBound)
{
    return byteBound / 64 + 1;
}

// The refusals a queue keeps track of: one for every 256 bytes that it and
// the system's part hold, and a few more. A refusal leaves a mark only
// where a text cut a line, so this many are far more than a stream ever
// has at once; beyond them the oldest are forgotten.
std::size_t GapsRoom(std::size_t bytes)
{
    return bytes / 256 + 16;
}

} // namespace

CBoundedSendQueue::CBoundedSendQueue(std::size_t byteBound, std::chrono::milliseconds stallBound, Now now,
                                     std::size_t heldBound)
    : CBoundedSendQueue(byteBound, stallBound, std::move(now), heldBound, ReaderPatience())
{
}

CBoundedSendQueue::CBoundedSendQueue(std::size_t byteBound, std::chrono::milliseconds stallBound, Now now,
                                     std::size_t heldBound, ReaderPatience patience)
    : m_nBound(byteBound), m_tStallBound(stallBound), m_fnNow(now ? std::move(now) : Now(&Clock::now)),
      m_nHeldBound(heldBound), m_oPatience(patience)
{
}

bool CBoundedSendQueue::BoundKernelBuffer(int fd)
{
    // A TCP peer's bytes in flight are left to the system, which sizes its
    // buffer to the link (a round trip that grows, a fast reader); only
    // what it has not sent yet is bounded. Another stream (RFCOMM) has no
    // such bound: its whole send buffer is kept small.
    int protocol = 0;
    socklen_t length = sizeof protocol;
    if (::getsockopt(fd, SOL_SOCKET, SO_PROTOCOL, &protocol, &length) == 0 && protocol == IPPROTO_TCP) {
        const int unsent = kKernelUnsentBound;
        return ::setsockopt(fd, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &unsent, sizeof unsent) == 0;
    }
    const int size = kKernelSendBuffer;
    return ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size) == 0;
}

std::optional<std::size_t> CBoundedSendQueue::TcpUnsentBytes(int fd)
{
    // Of what the system holds for the peer, only what it never sent is
    // sure not to reach it: what was sent and not acknowledged yet the
    // peer may have read, its acknowledgment delayed or lost with the
    // connection.
    int bytes = 0;
    if (fd >= 0 && ::ioctl(fd, SIOCOUTQNSD, &bytes) == 0 && bytes >= 0)
        return static_cast<std::size_t>(bytes);
    return std::nullopt;
}

void CBoundedSendQueue::ResetTcp(int fd)
{
    sockaddr none{};
    none.sa_family = AF_UNSPEC;
    if (fd >= 0)
        ::connect(fd, &none, sizeof none);
}

std::optional<CBoundedSendQueue::PeerLink> CBoundedSendQueue::TcpPeerLink(int fd)
{
    // A system that does not tell the window, or what was acknowledged,
    // tells nothing here. The system backs off between probes of a window
    // that stays shut, answered or not: only those not answered yet, and
    // data sent again, count as sent again.
    tcp_info info{};
    socklen_t length = sizeof info;
    if (fd < 0 || ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
        length < offsetof(tcp_info, tcpi_snd_wnd) + sizeof info.tcpi_snd_wnd ||
        length < offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked)
        return std::nullopt;
    PeerLink link;
    link.room = info.tcpi_snd_wnd;
    link.segment = info.tcpi_snd_mss;
    link.sentAgain = info.tcpi_retransmits > 0 || info.tcpi_probes > 0;
    link.acknowledged = info.tcpi_bytes_acked;
    return link;
}

bool CBoundedSendQueue::OpenWake()
{
    return m_oWake.Open();
}

std::uint64_t CBoundedSendQueue::TextsLostLocked(std::uint64_t cut) const
{
    // The texts that end after the cut: those the system held a part of,
    // the one being written, and every text queued behind them.
    std::uint64_t texts = 0;
    for (std::size_t i = m_aWrittenEnds.Size(); i > 0 && m_aWrittenEnds[i - 1] > cut; --i)
        ++texts;
    const std::uint64_t base = m_nWritten - m_nSent;
    const auto got = std::upper_bound(m_aSendingEnds.begin(), m_aSendingEnds.end(), cut,
                                      [base](std::uint64_t at, std::size_t end) { return at < base + end; });
    return texts + static_cast<std::uint64_t>(m_aSendingEnds.end() - got) + m_aPendingEnds.size();
}

std::uint64_t CBoundedSendQueue::KeptFromLocked() const
{
    const std::uint64_t ring = std::min<std::uint64_t>(m_nWritten, m_sWritten.size());
    return m_nWritten - std::max<std::uint64_t>(ring, m_nSent);
}

template <typename Piece>
void CBoundedSendQueue::EachPieceLocked(std::uint64_t from, std::uint64_t to, Piece&& piece) const
{
    // The stream from the first byte kept to its end lies in three places:
    // the last bytes written before the buffer being written (in the ring),
    // that buffer (written and not), and the bytes queued.
    std::array<std::string_view, 4> views;
    std::size_t count = 0;
    const auto add = [&](std::string_view view) {
        if (!view.empty())
            views[count++] = view;
    };
    const std::uint64_t sendingFrom = m_nWritten - m_nSent;
    const std::uint64_t pendingFrom = sendingFrom + m_sSending.size();
    if (from < sendingFrom) {
        const std::size_t ring = m_sWritten.size();
        const std::uint64_t end = std::min(to, sendingFrom);
        const std::size_t at = static_cast<std::size_t>(from % ring);
        const std::size_t length = static_cast<std::size_t>(end - from);
        const std::size_t first = std::min(length, ring - at);
        add(std::string_view(m_sWritten).substr(at, first));
        add(std::string_view(m_sWritten).substr(0, length - first));
    }
    if (to > sendingFrom && from < pendingFrom) {
        const std::uint64_t begin = std::max(from, sendingFrom);
        const std::uint64_t end = std::min(to, pendingFrom);
        add(std::string_view(m_sSending).substr(static_cast<std::size_t>(begin - sendingFrom),
                                                static_cast<std::size_t>(end - begin)));
    }
    if (to > pendingFrom) {
        const std::uint64_t begin = std::max(from, pendingFrom);
        add(std::string_view(m_sPending).substr(static_cast<std::size_t>(begin - pendingFrom),
                                                static_cast<std::size_t>(to - begin)));
    }
    for (std::size_t i = 0; i < count; ++i)
        piece(views[i], i == 0, i + 1 == count);
}

std::uint64_t CBoundedSendQueue::LinesLostLocked(std::uint64_t cut) const
{
    if (cut >= m_nTaken)
        return 0;
    // The line that holds the cut is lost whole, once: counted here unless
    // it is the line a refusal counted and the texts after it went on
    // with (no line feed between them and the cut).
    bool first = false;
    for (std::size_t i = m_aGaps.Size(); i > 0; --i) {
        const Gap& gap = m_aGaps[i - 1];
        if (gap.at <= cut) {
            first = gap.lineAfter && gap.feedAfter >= cut;
            break;
        }
    }
    // From there on, piece by piece between the refusals, each with what
    // the refusals counted of its lines.
    CLineRun run;
    const auto feed = [&](std::uint64_t begin, std::uint64_t end, bool firstCounted, bool lastCounted) {
        EachPieceLocked(begin, end, [&](std::string_view view, bool isFirst, bool isLast) {
            run.Piece(view, isFirst && firstCounted, isLast && lastCounted);
        });
    };
    std::uint64_t at = cut;
    for (std::size_t i = 0; i < m_aGaps.Size(); ++i) {
        const Gap& next = m_aGaps[i];
        if (next.at <= cut)
            continue;
        feed(at, next.at, first, next.lineBefore);
        at = next.at;
        first = next.lineAfter;
    }
    feed(at, m_nTaken, first, false);
    return run.Lines();
}

void CBoundedSendQueue::AddGapLocked(bool lineBefore, bool lineAfter)
{
    if (m_aGaps.Size() > 0 && m_aGaps[m_aGaps.Size() - 1].at == m_nTaken) {
        Gap& last = m_aGaps[m_aGaps.Size() - 1];
        last.lineBefore = last.lineBefore || lineBefore;
        last.lineAfter = last.lineAfter || lineAfter;
        return;
    }
    m_aGaps.Append(Gap{m_nTaken, lineBefore, lineAfter, kNoFeedYet});
}

void CBoundedSendQueue::TakeFeedsLocked(std::string_view text)
{
    // The refusals that no line feed has followed yet are the last ones:
    // the first feed of this text (at the end of what was taken) follows
    // them all.
    if (m_aGaps.Size() == 0 || m_aGaps[m_aGaps.Size() - 1].feedAfter != kNoFeedYet)
        return;
    const void* feed = std::memchr(text.data(), '\n', text.size());
    if (!feed)
        return;
    const std::uint64_t at = m_nTaken + static_cast<std::uint64_t>(static_cast<const char*>(feed) - text.data());
    for (std::size_t i = m_aGaps.Size(); i > 0 && m_aGaps[i - 1].feedAfter == kNoFeedYet; --i)
        m_aGaps[i - 1].feedAfter = at;
}

std::size_t CBoundedSendQueue::LetGoFor(LineLoss loss) const
{
    // What the owner lets go the system still delivers.
    if (loss == LineLoss::ConnectionClosed || !m_fnLetGo)
        return 0;
    return m_fnLetGo().value_or(0);
}

std::string CBoundedSendQueue::EnterLocked(State state, int reason, LineLoss loss, std::size_t held,
                                           std::string pending)
{
    // What the peer being let go has not got whole is dropped for it: what
    // the queue held, and the last bytes written that the system still
    // held (as far as they were kept).
    if (m_nState == State::Open) {
        const std::uint64_t cut = std::max<std::uint64_t>(m_nWritten - std::min<std::uint64_t>(held, m_nWritten),
                                                          KeptFromLocked());
        m_nDropped += TextsLostLocked(cut);
        m_oLostLines[loss] += LinesLostLocked(cut);
    }
    m_aPendingEnds.clear();
    m_aSendingEnds.clear();
    m_aWrittenEnds.Clear();
    m_aGaps.Clear();
    m_nState = state;
    m_nClosedBy = reason;
    m_nWriting = 0;
    m_nTaken = 0;
    m_nWritten = 0;
    m_tStallSince.reset();
    m_tReaderSince.reset();
    m_bNoRoomSeen = false;
    m_bReadsWithoutRoom = false;
    m_nSegment = 0;
    m_oTally.Reset();
    m_sPending.swap(pending);
    return pending;
}

void CBoundedSendQueue::LeaveHeld(State state, int reason, LineLoss loss)
{
    // Only a peer still served is let go. (The state changes only with the
    // role, held here.)
    bool open = false;
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        open = m_nState == State::Open;
    }
    const std::size_t held = open ? LetGoFor(loss) : 0;
    std::string dropped;
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        dropped = EnterLocked(state, reason, loss, held, std::string());
    }
    // What was taken for the peer goes with it.
    std::string().swap(m_sSending);
    m_nSent = 0;
}

void CBoundedSendQueue::Open(LetGo letGo, LinkState linkState)
{
    // Both buffers hold the bound from the start: no text that fits makes a
    // sender wait while the queue grows elsewhere.
    std::string pending;
    pending.reserve(m_nBound);
    std::string sending;
    sending.reserve(m_nBound);
    std::vector<std::size_t> pendingEnds;
    pendingEnds.reserve(EndsRoom(m_nBound));
    std::vector<std::size_t> sendingEnds;
    sendingEnds.reserve(EndsRoom(m_nBound));
    std::lock_guard<std::mutex> role(m_oRole);
    // Cleared before senders can queue: a signal they send is kept.
    m_oWake.Reset();
    if (m_sWritten.size() < m_nHeldBound)
        m_sWritten.resize(m_nHeldBound);
    m_aWrittenEnds.Reserve(m_nHeldBound > 0 ? EndsRoom(m_nHeldBound) : 0);
    std::lock_guard<std::mutex> lock(m_oLock);
    // A peer still served is let go: the owner serves the next in its place.
    pending = EnterLocked(State::Open, 0, LineLoss::ConnectionClosed, 0, std::move(pending));
    m_aGaps.Reserve(GapsRoom(m_nBound + m_nHeldBound));
    m_fnLetGo = std::move(letGo);
    m_fnLinkState = std::move(linkState);
    m_sSending.swap(sending);
    m_nSent = 0;
    if (m_aPendingEnds.capacity() < pendingEnds.capacity())
        m_aPendingEnds.swap(pendingEnds);
    if (m_aSendingEnds.capacity() < sendingEnds.capacity())
        m_aSendingEnds.swap(sendingEnds);
}

void CBoundedSendQueue::Close(int reason, LineLoss loss)
{
    std::lock_guard<std::mutex> role(m_oRole);
    {
        // A queue closed already keeps the reason its peer went for: the
        // owner that sees the end of a peer dropped for taking nothing
        // closes it again, and senders are still told why it was dropped.
        std::lock_guard<std::mutex> lock(m_oLock);
        if (m_nState == State::Closed)
            return;
    }
    LeaveHeld(State::Closed, reason, loss);
}

void CBoundedSendQueue::Reset()
{
    std::lock_guard<std::mutex> role(m_oRole);
    LeaveHeld(State::Idle, 0, LineLoss::ConnectionClosed);
}

CBoundedSendQueue::Pushed CBoundedSendQueue::Push(std::string_view text, const Writer* write)
{
    std::size_t before = 0;
    {
        std::unique_lock<std::mutex> lock(m_oLock);
        if (m_nState == State::Idle)
            return {PushResult::NoPeer};
        if (m_nState == State::Closed)
            return {PushResult::Closed, m_nClosedBy};
        before = PendingLocked();
        if (before > 0 && (before > m_nBound || text.size() > m_nBound - before)) {
            // No room: the text is dropped whole. (The peer is watched once
            // a write finds it without room.)
            ++m_nDropped;
            if (!text.empty()) {
                if (m_oTally.EndsInTakenPiece())
                    AddGapLocked(true, false);
                m_oLostLines[LineLoss::QueueFull] += m_oTally.Refused(text);
            }
            return {PushResult::Full};
        }
        if (text.empty())
            return {PushResult::Queued};
        if (m_oTally.Took(text))
            AddGapLocked(false, true);
        TakeFeedsLocked(text);
        m_sPending.append(text);
        m_aPendingEnds.push_back(m_sPending.size());
        m_nTaken += text.size();
    }
    if (write) {
        std::unique_lock<std::mutex> role(m_oRole, std::try_to_lock);
        if (role.owns_lock()) {
            // Nobody else writes out: the sender does, at once.
            if (!WriteOutHeld(*write)) {
                const int error = errno;
                role.unlock();
                m_oWake.Signal();
                return {PushResult::Closed, error};
            }
            bool left = false;
            {
                std::lock_guard<std::mutex> lock(m_oLock);
                left = PendingLocked() > 0;
            }
            role.unlock();
            // What the peer did not take now is the writer's.
            if (left)
                m_oWake.Signal();
            return {PushResult::Queued};
        }
    }
    // A queue that held something is being written out already; so is the
    // text of a sender that finds another writing out, unless that one
    // had found the queue empty before this text came (before == 0).
    if (before == 0)
        m_oWake.Signal();
    return {PushResult::Queued};
}

bool CBoundedSendQueue::HasPeer() const
{
    std::lock_guard<std::mutex> lock(m_oLock);
    return m_nState != State::Idle;
}

std::uint64_t CBoundedSendQueue::Dropped() const
{
    std::lock_guard<std::mutex> lock(m_oLock);
    return m_nDropped;
}

LineLosses CBoundedSendQueue::DroppedLines() const
{
    std::lock_guard<std::mutex> lock(m_oLock);
    return m_oLostLines;
}

void CBoundedSendQueue::CountDrop(std::string_view text)
{
    const std::uint64_t lines = LinesIn(text);
    std::lock_guard<std::mutex> lock(m_oLock);
    ++m_nDropped;
    m_oLostLines[LineLoss::QueueFull] += lines;
}

void CBoundedSendQueue::ResetDropped()
{
    std::lock_guard<std::mutex> lock(m_oLock);
    m_nDropped = 0;
    m_oLostLines = LineLosses();
}

std::optional<CBoundedSendQueue::WriterWait> CBoundedSendQueue::WaitLocked(Clock::time_point now) const
{
    WriterWait wait;
    wait.unsent = PendingLocked() > 0;
    if (!m_tStallSince)
        return wait;
    const Clock::time_point dropAt = *m_tStallSince + m_tStallBound;
    if (now >= dropAt)
        return std::nullopt;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(dropAt - now).count();
    wait.timeoutMs = static_cast<int>(std::min<long long>(left, INT_MAX));
    return wait;
}

CBoundedSendQueue::WriterWait CBoundedSendQueue::NextWait(int stallReason, const Writer& probe)
{
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        if (!m_tStallSince)
            return *WaitLocked(Clock::time_point());
        if (const std::optional<WriterWait> wait = WaitLocked(m_fnNow()))
            return *wait;
    }
    // The watch has lasted the stall bound. The peer is tried once more (it
    // may have taken bytes that nobody has tried to follow since): any
    // byte it takes keeps it.
    std::lock_guard<std::mutex> role(m_oRole);
    if (!WriteOutHeld(probe))
        return {true, errno, false, -1};
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        if (m_nState != State::Open)
            return {};
        if (!m_tStallSince)
            return *WaitLocked(Clock::time_point());
        if (const std::optional<WriterWait> wait = WaitLocked(m_fnNow()))
            return *wait;
    }
    // The peer took nothing for the stall bound. Where the system says the
    // bytes wait for the link, or for a reader that has had less than its
    // patience, the watch starts over.
    const std::optional<PeerLink> link = m_fnLinkState ? m_fnLinkState() : std::nullopt;
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        const Clock::time_point now = m_fnNow();
        if (KeepsLocked(link, now))
            return *WaitLocked(now);
    }
    // Else it is let go. (Nothing changes that meanwhile: only a write,
    // which needs the role, ends the watch.)
    const std::size_t held = LetGoFor(LineLoss::ReaderDropped);
    std::string dropped;
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        dropped = EnterLocked(State::Closed, stallReason, LineLoss::ReaderDropped, held, std::string());
    }
    std::string().swap(m_sSending);
    m_nSent = 0;
    return {true, stallReason, false, -1};
}

bool CBoundedSendQueue::KeepsLocked(const std::optional<PeerLink>& link, Clock::time_point now)
{
    if (!link)
        return false;
    if (link->segment > 0 && link->room >= link->segment && !link->sentAgain) {
        // The bytes wait for the link: its reader has room.
        m_tReaderSince.reset();
        m_bNoRoomSeen = false;
        m_tStallSince = now;
        return true;
    }
    // Its system has no room, or what is sent to it goes unanswered (a link
    // that fails acknowledges nothing either; a probe of a shut window that
    // has not been answered yet is no failure). The reader's patience runs
    // from the start of the watch, and afresh whenever its system
    // acknowledges more or opens a window that a look found shut. After a
    // look that found it shut, either shows a reader that reads. (Only a
    // shut window shows a reader that has to read before its system takes
    // more: a window that is merely small fills without it.)
    const bool shut = link->room == 0;
    if (!m_tReaderSince) {
        m_tReaderSince = m_tStallSince;
        m_nReaderAcknowledged = link->acknowledged;
    } else if (link->acknowledged != m_nReaderAcknowledged || (m_bNoRoomSeen && !shut)) {
        m_bReadsWithoutRoom = m_bReadsWithoutRoom || m_bNoRoomSeen;
        m_tReaderSince = now;
        m_nReaderAcknowledged = link->acknowledged;
    }
    m_bNoRoomSeen = shut;
    m_nSegment = std::max(m_nSegment, link->segment);
    auto patience = std::chrono::duration_cast<Clock::duration>(m_oPatience.least);
    if (m_bReadsWithoutRoom && m_oPatience.bytesPerSecond > 0)
        patience += std::chrono::duration_cast<Clock::duration>(
            std::chrono::milliseconds(std::uint64_t{m_nSegment} * 1000 / m_oPatience.bytesPerSecond));
    if (now - *m_tReaderSince >= patience)
        return false;
    m_tStallSince = now;
    return true;
}

void CBoundedSendQueue::TookLocked()
{
    // Bytes taken after a look that found the window shut: its reader freed
    // room.
    m_bReadsWithoutRoom = m_bReadsWithoutRoom || m_bNoRoomSeen;
    m_bNoRoomSeen = false;
    m_tReaderSince.reset();
    m_tStallSince.reset();
}

bool CBoundedSendQueue::WriteOut(const Writer& write)
{
    std::lock_guard<std::mutex> role(m_oRole);
    return WriteOutHeld(write);
}

void CBoundedSendQueue::KeepWritten(const char* data, std::size_t length)
{
    const std::size_t ring = m_sWritten.size();
    if (ring == 0)
        return;
    // Only the last bytes are kept; each at its place in the stream modulo
    // the ring's size. (m_nWritten is the role's to change: read here
    // without the lock.)
    const std::size_t kept = std::min(length, ring);
    const std::uint64_t from = m_nWritten + (length - kept);
    const std::size_t at = static_cast<std::size_t>(from % ring);
    const std::size_t first = std::min(kept, ring - at);
    const char* source = data + (length - kept);
    std::memcpy(m_sWritten.data() + at, source, first);
    std::memcpy(m_sWritten.data(), source + first, kept - first);
}

bool CBoundedSendQueue::WriteOutHeld(const Writer& write)
{
    for (;;) {
        if (m_nSent == m_sSending.size()) {
            // All taken was written: where its texts ended is kept for the
            // count of what the system may still hold.
            if (m_nHeldBound > 0) {
                const std::uint64_t base = m_nWritten - m_nSent;
                for (const std::size_t end : m_aSendingEnds)
                    m_aWrittenEnds.Append(base + end);
            }
            // A buffer that grew for one long text gives its room back,
            // outside the lock.
            if (m_sSending.capacity() > m_nBound) {
                std::string fresh;
                fresh.reserve(m_nBound);
                m_sSending.swap(fresh);
            }
            m_sSending.clear();
            m_aSendingEnds.clear();
            m_nSent = 0;
            // Take over what senders queued meanwhile; they get the emptied
            // buffer.
            std::lock_guard<std::mutex> lock(m_oLock);
            if (m_nState != State::Open)
                return true;
            m_sSending.swap(m_sPending);
            m_aSendingEnds.swap(m_aPendingEnds);
            m_nWriting = m_sSending.size();
            if (m_sSending.empty())
                return true;
        }
        const ssize_t count = write(m_sSending.data() + m_nSent, m_sSending.size() - m_nSent);
        if (count > 0) {
            KeepWritten(m_sSending.data() + m_nSent, static_cast<std::size_t>(count));
            m_nSent += static_cast<std::size_t>(count);
            std::lock_guard<std::mutex> lock(m_oLock);
            m_nWriting = m_sSending.size() - m_nSent;
            m_nWritten += static_cast<std::uint64_t>(count);
            // The peer takes bytes: it is not stalled, however full its
            // queue stays.
            TookLocked();
            continue;
        }
        if (count == 0) {
            // Bytes wait and the peer takes none now: it is watched from
            // now on, until it takes a byte.
            std::lock_guard<std::mutex> lock(m_oLock);
            if (!m_tStallSince)
                m_tStallSince = m_fnNow();
            return true;
        }
        // The link failed, unless it was the owner closing the connection.
        const int error = errno;
        LeaveHeld(State::Closed, error, error == ECANCELED ? LineLoss::ConnectionClosed : LineLoss::PeerLeft);
        errno = error;
        return false;
    }
}

CBoundedSendQueue::Writer CBoundedSendQueue::StreamWriter(int fd)
{
    return [fd](const char* data, std::size_t length) -> ssize_t {
        for (;;) {
            const ssize_t count = ::send(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (count >= 0)
                return count;
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
        }
    };
}

bool CBoundedSendQueue::WriteTo(int fd)
{
    return WriteOut(StreamWriter(fd));
}
