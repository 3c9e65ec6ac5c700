#pragma once
// The hand-over from transports (COM ports, sockets) to the window that
// shows what they report: bounded, and never a wait for the window.
//
// A transport's thread puts each report in the inbox by value (Put) and
// tells the window once, when nothing was waiting for it before; the window
// takes everything that waits in one piece on its own thread (Take), and the
// next report tells it again. So the window's event queue holds at most one
// notice per inbox, however fast a peer sends.
//
// Reports are counted by key (the connection they concern): each key may
// have at most its byte limit of received data and its report limit of
// reports waiting. What a peer sends beyond that while the window is busy is
// dropped and counted, from the first report that does not fit until the
// window has taken what waits, so memory stays flat whatever the peer sends
// and what arrives has at most one gap. A report put as not droppable (a
// change of state the window must see) is queued whatever waits.
//
// Unlike CWindowOutbox (WindowOutbox.h), whose worker waits for the window
// rather than lose a line, a transport never waits here: a peer is not
// paced by the window.
//
// Threads: Put from any thread, also from several at once; Take on the
// window's thread; the counters from any thread.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>

// What one key's reports may hold while they wait for the window: the
// received bytes and the reports.
inline constexpr std::size_t kTransportInboxBytes = 1024 * 1024;
inline constexpr std::size_t kTransportInboxReports = 4096;

template <typename Report>
class CTransportInbox {
public:
    explicit CTransportInbox(std::size_t byteLimit = kTransportInboxBytes,
                             std::size_t reportLimit = kTransportInboxReports)
        : m_nByteLimit(byteLimit), m_nReportLimit(reportLimit)
    {
    }

    // Queues the report under its key, counting bytes of received data,
    // unless it is droppable and the key's reports are at a limit (then it is
    // dropped and its bytes counted). merge(Report& last, Report& report) may
    // join the report to the last one waiting instead (true when it did);
    // the joined report then adds its bytes but no report. True when the
    // window must be told: nothing was waiting for it before.
    template <typename Merge>
    bool Put(const std::string& key, Report report, std::size_t bytes, bool droppable, Merge&& merge)
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        Count& count = m_aCounts[key];
        // Once something was dropped, everything droppable is until the
        // window has taken what waits: what it gets is whole up to one gap.
        if (droppable &&
            (count.full || count.bytes + bytes > m_nByteLimit || count.reports >= m_nReportLimit)) {
            count.full = true;
            count.dropped += bytes;
            m_nDroppedTotal += bytes;
            return false;
        }
        count.bytes += bytes;
        if (m_aWaiting.empty() || !merge(m_aWaiting.back(), report)) {
            ++count.reports;
            m_aWaiting.push_back(std::move(report));
        }
        if (m_bNotified)
            return false;
        m_bNotified = true;
        return true;
    }

    bool Put(const std::string& key, Report report, std::size_t bytes, bool droppable)
    {
        return Put(key, std::move(report), bytes, droppable, [](Report&, Report&) { return false; });
    }

    // The window's thread: takes everything that waits, in the order it was
    // put; every key has room again.
    std::deque<Report> Take()
    {
        std::deque<Report> taken;
        std::lock_guard<std::mutex> lock(m_oLock);
        taken.swap(m_aWaiting);
        for (auto it = m_aCounts.begin(); it != m_aCounts.end();) {
            it->second.bytes = 0;
            it->second.reports = 0;
            it->second.full = false;
            it = it->second.dropped == 0 ? m_aCounts.erase(it) : std::next(it);
        }
        m_bNotified = false;
        return taken;
    }

    // Received bytes dropped, for one key and in all. Any thread.
    std::uint64_t DroppedBytes(const std::string& key) const
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        const auto it = m_aCounts.find(key);
        return it == m_aCounts.end() ? 0 : it->second.dropped;
    }
    std::uint64_t DroppedBytes() const
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        return m_nDroppedTotal;
    }

    // Received bytes and reports waiting now, of every key. Any thread.
    std::size_t WaitingBytes() const
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        std::size_t bytes = 0;
        for (const auto& [key, count] : m_aCounts)
            bytes += count.bytes;
        return bytes;
    }
    std::size_t WaitingReports() const
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        return m_aWaiting.size();
    }

private:
    struct Count {
        std::size_t bytes = 0;
        std::size_t reports = 0;
        bool full = false; // dropping until the window takes what waits
        std::uint64_t dropped = 0;
    };

    const std::size_t m_nByteLimit;
    const std::size_t m_nReportLimit;
    mutable std::mutex m_oLock;
    std::deque<Report> m_aWaiting;
    std::map<std::string, Count> m_aCounts;
    bool m_bNotified = false;
    std::uint64_t m_nDroppedTotal = 0;
};
