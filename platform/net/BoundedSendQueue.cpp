#include "BoundedSendQueue.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/socket.h>
#include <utility>

namespace {

// The text ends each buffer keeps room for from the start: one for every
// 64 bytes it holds. Shorter texts make them grow (once: the room is kept).
std::size_t EndsRoom(std::size_t byteBound)
{
    return byteBound / 64 + 1;
}

} // namespace

CBoundedSendQueue::CBoundedSendQueue(std::size_t byteBound, std::chrono::milliseconds stallBound, Now now)
    : m_nBound(byteBound), m_tStallBound(stallBound), m_fnNow(now ? std::move(now) : Now(&Clock::now))
{
}

bool CBoundedSendQueue::OpenWake()
{
    return m_oWake.Open();
}

std::uint64_t CBoundedSendQueue::UnwrittenTextsHeld() const
{
    // The texts taken for writing that are not written to their end, and
    // every text queued behind them.
    const auto written =
        std::upper_bound(m_aSendingEnds.begin(), m_aSendingEnds.end(), m_nSent,
                         [](std::size_t sent, std::size_t end) { return sent < (end & kEndOffset); });
    return static_cast<std::uint64_t>(m_aSendingEnds.end() - written) + m_aPendingEnds.size();
}

std::uint64_t CBoundedSendQueue::UnwrittenLinesHeld() const
{
    // The same texts, from the first byte not written: the line it is in is
    // lost whole.
    CLineRun run;
    std::size_t start = 0;
    for (std::size_t i = 0; i < m_aSendingEnds.size(); ++i) {
        const std::size_t end = m_aSendingEnds[i] & kEndOffset;
        if (end > m_nSent) {
            const std::size_t from = std::max(start, m_nSent);
            // A first line that the peer got a part of is still the text's
            // first line, unless a line feed went out before the cut.
            const bool first = (m_aSendingEnds[i] & kFirstLineCounted) != 0 &&
                               std::memchr(m_sSending.data() + start, '\n', from - start) == nullptr;
            const bool last = (m_aSendingEnds[i] & kLastLineCounted) != 0 ||
                              (i + 1 == m_aSendingEnds.size() && m_bSendingLastCounted);
            run.Piece(std::string_view(m_sSending).substr(from, end - from), first, last);
        }
        start = end;
    }
    start = 0;
    for (const std::size_t marked : m_aPendingEnds) {
        const std::size_t end = marked & kEndOffset;
        run.Piece(std::string_view(m_sPending).substr(start, end - start), (marked & kFirstLineCounted) != 0,
                  (marked & kLastLineCounted) != 0);
        start = end;
    }
    return run.Lines();
}

void CBoundedSendQueue::MarkLastTakenLocked()
{
    if (!m_aPendingEnds.empty())
        m_aPendingEnds.back() |= kLastLineCounted;
    else if (m_nWriting > 0)
        m_bSendingLastCounted = true;
}

std::string CBoundedSendQueue::EnterLocked(State state, int reason, LineLoss loss, std::string pending)
{
    // What the peer being let go has not got whole is dropped for it.
    if (m_nState == State::Open) {
        m_nDropped += UnwrittenTextsHeld();
        m_oLostLines[loss] += UnwrittenLinesHeld();
    }
    m_aPendingEnds.clear();
    m_aSendingEnds.clear();
    m_nState = state;
    m_nClosedBy = reason;
    m_nWriting = 0;
    m_tStallSince.reset();
    m_oTally.Reset();
    m_bSendingLastCounted = false;
    m_sPending.swap(pending);
    return pending;
}

void CBoundedSendQueue::LeaveHeld(State state, int reason, LineLoss loss)
{
    std::string dropped;
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        dropped = EnterLocked(state, reason, loss, std::string());
    }
    // What was taken for the peer goes with it.
    std::string().swap(m_sSending);
    m_nSent = 0;
}

void CBoundedSendQueue::Open()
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
    std::lock_guard<std::mutex> lock(m_oLock);
    pending = EnterLocked(State::Open, 0, LineLoss::ConnectionClosed, std::move(pending));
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
            // No room: the text is dropped whole. From the first refusal on
            // the peer is watched until it takes something.
            ++m_nDropped;
            if (!text.empty()) {
                if (m_oTally.EndsInTakenPiece())
                    MarkLastTakenLocked();
                m_oLostLines[LineLoss::QueueFull] += m_oTally.Refused(text);
            }
            if (!m_tStallSince) {
                m_tStallSince = m_fnNow();
                lock.unlock();
                m_oWake.Signal();
            }
            return {PushResult::Full};
        }
        if (text.empty())
            return {PushResult::Queued};
        m_sPending.append(text);
        m_aPendingEnds.push_back(m_sPending.size() | (m_oTally.Took(text) ? kFirstLineCounted : 0));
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
    std::string dropped;
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        if (m_nState != State::Open)
            return {};
        if (!m_tStallSince)
            return *WaitLocked(Clock::time_point());
        if (const std::optional<WriterWait> wait = WaitLocked(m_fnNow()))
            return *wait;
        // The peer took nothing for the stall bound.
        dropped = EnterLocked(State::Closed, stallReason, LineLoss::ReaderDropped, std::string());
    }
    std::string().swap(m_sSending);
    m_nSent = 0;
    return {true, stallReason, false, -1};
}

bool CBoundedSendQueue::WriteOut(const Writer& write)
{
    std::lock_guard<std::mutex> role(m_oRole);
    return WriteOutHeld(write);
}

bool CBoundedSendQueue::WriteOutHeld(const Writer& write)
{
    for (;;) {
        if (m_nSent == m_sSending.size()) {
            // All taken was written. A buffer that grew for one long text
            // gives its room back, outside the lock.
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
            m_bSendingLastCounted = false;
            m_nWriting = m_sSending.size();
            if (m_sSending.empty())
                return true;
        }
        const ssize_t count = write(m_sSending.data() + m_nSent, m_sSending.size() - m_nSent);
        if (count > 0) {
            m_nSent += static_cast<std::size_t>(count);
            std::lock_guard<std::mutex> lock(m_oLock);
            m_nWriting = m_sSending.size() - m_nSent;
            // The peer takes bytes: it is not stalled, however full its
            // queue stays.
            m_tStallSince.reset();
            continue;
        }
        if (count == 0)
            return true;
        const int error = errno;
        LeaveHeld(State::Closed, error, LineLoss::PeerLeft);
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
