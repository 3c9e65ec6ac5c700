#include "DataRouter.h"

namespace {

class CSystemRouterClock : public IRouterClock {
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    void WaitUntil(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                   TimePoint deadline) override
    {
        changed.wait_until(lock, deadline);
    }
};

} // namespace

IRouterClock& SystemRouterClock()
{
    static CSystemRouterClock clock;
    return clock;
}

void CDataRouter::SendGathered(std::deque<GatheredText>& texts)
{
    for (const GatheredText& gathered : texts)
        if (gathered.route && !gathered.text.empty())
            ForwardTexts(*gathered.route, {gathered.text}, Destinations::DatagramsOnly);
    // The destinations' handles go as soon as their texts are sent.
    texts.clear();
}

void CDataRouter::GatherLoop()
{
    for (;;) {
        bool stop = false;
        {
            std::unique_lock<std::mutex> lock(m_oSourceLock);
            for (;;) {
                stop = m_bGatherStop;
                if (stop || !m_aGathered.empty())
                    break;
                if (!m_oGatherer.HasPending()) {
                    m_oGatherChanged.wait(lock);
                    continue;
                }
                // More bytes may put the deadline off (never beyond the
                // longest wait of the first of them): it is read again
                // after each wait.
                IRouterClock& clock = *m_pClock.load();
                const IRouterClock::TimePoint deadline = m_oGatherer.Deadline();
                if (clock.Now() >= deadline)
                    break;
                clock.WaitUntil(m_oGatherChanged, lock, deadline);
            }
        }
        std::deque<GatheredText> ready;
        std::lock_guard<std::mutex> send(m_oGatherSendLock);
        {
            std::lock_guard<std::mutex> lock(m_oSourceLock);
            // Bytes without their line end go once their wait is over (a
            // read since may have put it off), and as the router ends.
            if (m_oGatherer.HasPending() && (stop || m_pClock.load()->Now() >= m_oGatherer.Deadline()))
                m_aGathered.push_back({std::exchange(m_pGatherRoute, nullptr), m_oGatherer.Take()});
            ready.swap(m_aGathered);
        }
        SendGathered(ready);
        if (stop)
            return;
    }
}
