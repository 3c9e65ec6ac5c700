#pragma once
// The hand-over from transports (COM ports, sockets) to the window that
// shows what they report: bounded, and never a wait for the window.
//
// A transport's thread puts each report in the inbox by value and tells the
// window once, when nothing was waiting for it before; the window takes
// everything that waits in one piece on its own thread (Take), and the next
// report tells it again. So the window's event queue holds at most one
// notice per inbox, however fast a peer sends.
//
// Reports are of two sorts:
//  - Received data (Put), counted by key (the connection it came from):
//    each key may have at most its byte limit of data and its report limit
//    of data reports waiting. What a peer sends beyond that while the window
//    is busy is dropped and counted, from the first report that does not fit
//    until the window has taken what waits, so memory stays flat whatever
//    the peer sends and what arrives has at most one gap. Data is the only
//    thing ever dropped; the reports dropped are also counted by key until
//    the owner takes the counts (TakeDroppedReports).
//  - Notices (PutNotice): a change of state, an error, a status line. A
//    notice is never dropped for want of room. Instead the notices of one
//    fold key (one socket, one text) are folded: a notice that the new one
//    makes needless (the caller says which) goes, the new one takes its
//    place at the end, and at most the fold limit of them wait (beyond it
//    the oldest of that key goes). What waits stays bounded by the fold
//    keys, the last notice of each key always arrives, and the notices of
//    one key keep their order. The program's notices fold by the rules
//    below the class (PutSocketEventNotice, PutErrorNotice,
//    PutStatusNotice), whoever owns the inbox.
//
// Unlike CWindowOutbox (WindowOutbox.h), whose worker waits for the window
// rather than lose a line, a transport never waits here: a peer is not
// paced by the window.
//
// Threads: Put and PutNotice from any thread, also from several at once;
// Take on the window's thread; the counters from any thread.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

// What one key's received data may hold while it waits for the window: the
// bytes and the reports.
inline constexpr std::size_t kTransportInboxBytes = 1024 * 1024;
inline constexpr std::size_t kTransportInboxReports = 4096;
// The events of one socket that may wait for the window.
inline constexpr std::size_t kTransportInboxSocketEvents = 8;

template <typename Report>
class CTransportInbox {
public:
    explicit CTransportInbox(std::size_t byteLimit = kTransportInboxBytes,
                             std::size_t reportLimit = kTransportInboxReports)
        : m_nByteLimit(byteLimit), m_nReportLimit(reportLimit)
    {
    }

    // Queues received data under its key, unless the key's data is at a
    // limit (then it is dropped and its bytes counted). merge(Report& last,
    // Report& report) may join the report to the last report waiting, when
    // that is data too, instead (true when it did); the joined report then
    // adds its bytes but no report. True when the window must be told:
    // nothing was waiting for it before.
    template <typename Merge>
    bool Put(const std::string& key, Report report, std::size_t bytes, Merge&& merge)
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        Count& count = m_aCounts[key];
        // Once something was dropped, all data is until the window has
        // taken what waits: what it gets is whole up to one gap.
        if (count.full || count.bytes + bytes > m_nByteLimit || count.reports >= m_nReportLimit) {
            count.full = true;
            count.dropped += bytes;
            m_nDroppedTotal += bytes;
            ++m_aDroppedReports[key];
            return false;
        }
        count.bytes += bytes;
        Waiting* last = m_aWaiting.empty() ? nullptr : &m_aWaiting.back();
        if (!last || !last->report || last->notice || !merge(*last->report, report)) {
            ++count.reports;
            m_aWaiting.push_back(Waiting{std::move(report), false, std::string()});
        }
        return NotifyLocked();
    }

    bool Put(const std::string& key, Report report, std::size_t bytes)
    {
        return Put(key, std::move(report), bytes, [](Report&, Report&) { return false; });
    }

    // Queues a notice at the end, after folding the notices of its fold key
    // that wait: each one for which needless(const Report& waiting, const
    // Report& report) is true goes, and then the oldest ones while foldLimit
    // (at least 1) of them wait. True when the window must be told.
    template <typename Needless>
    bool PutNotice(const std::string& foldKey, Report report, std::size_t foldLimit, Needless&& needless)
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        std::deque<std::uint64_t>& sameKey = m_aNotices[foldKey];
        for (auto it = sameKey.begin(); it != sameKey.end();) {
            Waiting& waiting = At(*it);
            if (needless(static_cast<const Report&>(*waiting.report), static_cast<const Report&>(report))) {
                FoldLocked(waiting);
                it = sameKey.erase(it);
            } else {
                ++it;
            }
        }
        while (!sameKey.empty() && sameKey.size() >= (foldLimit == 0 ? 1 : foldLimit)) {
            FoldLocked(At(sameKey.front()));
            sameKey.pop_front();
        }
        m_aWaiting.push_back(Waiting{std::move(report), true, foldKey});
        sameKey.push_back(m_nFirst + m_aWaiting.size() - 1);
        CompactLocked();
        return NotifyLocked();
    }

    // The window's thread: takes everything that waits, in the order it was
    // put; every key has room again.
    std::deque<Report> Take()
    {
        std::deque<Waiting> waiting;
        std::deque<Report> taken;
        {
            std::lock_guard<std::mutex> lock(m_oLock);
            waiting.swap(m_aWaiting);
            m_aNotices.clear();
            m_nFirst += waiting.size();
            m_nFolded = 0;
            for (auto it = m_aCounts.begin(); it != m_aCounts.end();) {
                it->second.bytes = 0;
                it->second.reports = 0;
                it->second.full = false;
                it = it->second.dropped == 0 ? m_aCounts.erase(it) : std::next(it);
            }
            m_bNotified = false;
        }
        for (Waiting& entry : waiting) {
            if (entry.report)
                taken.push_back(std::move(*entry.report));
        }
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
    // Received-data reports dropped since the counts were last taken, by
    // key; the counts start again from 0. Any thread.
    std::map<std::string, std::uint64_t> TakeDroppedReports()
    {
        std::map<std::string, std::uint64_t> taken;
        std::lock_guard<std::mutex> lock(m_oLock);
        taken.swap(m_aDroppedReports);
        return taken;
    }
    // Notices folded away so far. Any thread.
    std::uint64_t FoldedNotices() const
    {
        std::lock_guard<std::mutex> lock(m_oLock);
        return m_nFoldedTotal;
    }

    // Received bytes and reports (data and notices) waiting now, of every
    // key. Any thread.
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
        return m_aWaiting.size() - m_nFolded;
    }

private:
    struct Count {
        std::size_t bytes = 0;
        std::size_t reports = 0;
        bool full = false; // dropping until the window takes what waits
        std::uint64_t dropped = 0;
    };
    // A report in the order it was put; a folded notice leaves an empty
    // place until the next compaction.
    struct Waiting {
        std::optional<Report> report;
        bool notice = false;
        std::string foldKey;
    };

    // Under the lock: the entry with this sequence number.
    Waiting& At(std::uint64_t sequence) { return m_aWaiting[static_cast<std::size_t>(sequence - m_nFirst)]; }

    void FoldLocked(Waiting& entry)
    {
        entry.report.reset();
        ++m_nFolded;
        ++m_nFoldedTotal;
    }

    // Under the lock: drops the places of folded notices once they are as
    // many as the reports that wait (so a fold costs amortised constant
    // time and the places stay bounded by what waits).
    void CompactLocked()
    {
        if (m_nFolded < 64 || m_nFolded * 2 < m_aWaiting.size())
            return;
        std::deque<Waiting> kept;
        m_aNotices.clear();
        for (Waiting& entry : m_aWaiting) {
            if (!entry.report)
                continue;
            if (entry.notice)
                m_aNotices[entry.foldKey].push_back(m_nFirst + kept.size());
            kept.push_back(std::move(entry));
        }
        m_aWaiting.swap(kept);
        m_nFolded = 0;
    }

    // Under the lock: true once until the next Take.
    bool NotifyLocked()
    {
        if (m_bNotified)
            return false;
        m_bNotified = true;
        return true;
    }

    const std::size_t m_nByteLimit;
    const std::size_t m_nReportLimit;
    mutable std::mutex m_oLock;
    std::deque<Waiting> m_aWaiting;
    // The sequence number of m_aWaiting's first entry.
    std::uint64_t m_nFirst = 0;
    // Entries of m_aWaiting whose notice was folded away.
    std::size_t m_nFolded = 0;
    // The sequence numbers of the notices waiting, by fold key, oldest first.
    std::map<std::string, std::deque<std::uint64_t>> m_aNotices;
    std::map<std::string, Count> m_aCounts;
    std::map<std::string, std::uint64_t> m_aDroppedReports;
    bool m_bNotified = false;
    std::uint64_t m_nDroppedTotal = 0;
    std::uint64_t m_nFoldedTotal = 0;
};

// The rules by which the notices of transports fold, one for each sort of
// notice. Each names what its notice is of (a socket, an error) as its
// owner knows it; notices of other owners' inboxes never meet.

// A socket's change of state (Report has the members event and generation:
// the socket's event code and its life). Every change arrives; what waits of
// one socket is folded: an event repeated in the same life of the socket
// goes to the end, and only the newest kTransportInboxSocketEvents events of
// the socket wait. True when the window must be told.
template <typename Report>
bool PutSocketEventNotice(CTransportInbox<Report>& inbox, const std::string& socket, Report report)
{
    return inbox.PutNotice("socket\n" + socket, std::move(report), kTransportInboxSocketEvents,
                           [](const Report& waiting, const Report& next) {
                               return waiting.generation == next.generation && waiting.event == next.event;
                           });
}

// An error, named by what tells it apart (its text, and whatever else its
// owner shows with it). Every error arrives; the same error, still waiting,
// is shown once, at its last place. True when the window must be told.
template <typename Report>
bool PutErrorNotice(CTransportInbox<Report>& inbox, const std::string& error, Report report)
{
    return inbox.PutNotice("error\n" + error, std::move(report), 1, [](const Report&, const Report&) { return true; });
}

// A status line: only the last one waits. True when the window must be told.
template <typename Report>
bool PutStatusNotice(CTransportInbox<Report>& inbox, Report report)
{
    return inbox.PutNotice("status", std::move(report), 1, [](const Report&, const Report&) { return true; });
}
