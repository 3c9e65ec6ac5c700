#pragma once
// Recording stand-ins for what the legacy view's links and send side report
// to: the view's sink (a queue the test thread works off as the GUI thread
// would), its output, a link that records every send with the stepped time,
// and a clock that steps instead of waiting.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "LegacyLinks.h"
#include "LegacySender.h"
#include "WaitUntil.h"

// Queues what the links report; Pump hands socket events back to the links
// as the view's GUI thread does.
class LegacyQueueSink : public ILegacyLinkSink {
public:
    struct Event {
        std::string text;
        int event;
        int slot;
        std::uint64_t generation;
    };

    void OnLinkSocketEvent(const std::string& text, int event, int slot, std::uint64_t generation) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.push_back({text, event, slot, generation});
    }
    void OnLinkTcpText(const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_tcp += text;
    }
    void OnLinkComData(const std::string& data) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_com.push_back(data);
    }
    void OnLinkError(const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_errors.push_back(text);
    }

    // Handles the queued socket events on the calling thread; the outcomes
    // in order.
    std::vector<CLegacyLinks::EventOutcome> Pump(CLegacyLinks& links)
    {
        std::deque<Event> events;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            events.swap(m_events);
        }
        std::vector<CLegacyLinks::EventOutcome> outcomes;
        for (const Event& e : events)
            outcomes.push_back(links.HandleSocketEvent(e.event, e.slot, e.generation));
        return outcomes;
    }
    // Pumps until an event gives the outcome; false after the time-out.
    bool PumpUntil(CLegacyLinks& links, CLegacyLinks::EventOutcome wanted,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        bool seen = false;
        return WaitUntil(
            [&] {
                for (auto outcome : Pump(links))
                    seen = seen || outcome == wanted;
                return seen;
            },
            timeout);
    }
    std::string Tcp()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_tcp;
    }
    // Socket events waiting to be pumped.
    std::size_t WaitingEvents()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_events.size();
    }
    std::vector<std::string> TakeCom()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<std::string> pieces;
        pieces.swap(m_com);
        return pieces;
    }

private:
    std::mutex m_lock;
    std::deque<Event> m_events;
    std::string m_tcp;
    std::vector<std::string> m_com;
    std::vector<std::string> m_errors;
};

// A clock whose sleeps only step a counter, so a test sees when each
// thing happened without waiting.
class SteppedLegacyClock : public ILegacySendClock {
public:
    bool Sleep(int milliseconds, CWorkerThread* worker) override
    {
        if (worker && worker->StopRequested())
            return false;
        std::lock_guard<std::mutex> lock(m_lock);
        m_nowMs += milliseconds;
        m_sleeps.push_back(milliseconds);
        return true;
    }
    long NowMs()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_nowMs;
    }
    std::vector<int> Sleeps()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_sleeps;
    }

private:
    std::mutex m_lock;
    long m_nowMs = 0;
    std::vector<int> m_sleeps;
};

// A link that records what is sent on it, with the stepped time of each.
class RecordingLegacyLink : public ILegacyLinkSend {
public:
    struct Sent {
        char where; // 'C' clients, 'S' server, 'P' COM port
        std::string text;
        long atMs;
    };

    explicit RecordingLegacyLink(SteppedLegacyClock& clock) : m_clock(clock) {}

    void SendToClients(std::string_view data) override { Record('C', data); }
    void SendToServer(std::string_view data) override { Record('S', data); }
    bool QueueToCom(const std::string& text) override
    {
        Record('P', text);
        return true;
    }
    bool IsServerStarted() const override { return server; }
    bool IsClientConnected() const override { return client; }
    bool IsComConnected() const override { return com; }

    std::vector<Sent> Taken()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_sent;
    }
    std::size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_sent.size();
    }

    bool server = false;
    bool client = false;
    bool com = false;

private:
    void Record(char where, std::string_view data)
    {
        const long at = m_clock.NowMs();
        std::lock_guard<std::mutex> lock(m_lock);
        m_sent.push_back({where, std::string(data), at});
    }

    SteppedLegacyClock& m_clock;
    std::mutex m_lock;
    std::vector<Sent> m_sent;
};

// Records what the send side shows and says.
class RecordingLegacyOutput : public ILegacySendOutput {
public:
    struct Shown {
        int target;
        int kind;
        std::string text;
    };

    void Show(int target, int kind, const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        shown.push_back({target, kind, text});
    }
    void ShowMessage(const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        messages.push_back(text);
    }
    void SetSendLabel(const std::string& label) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        labels.push_back(label);
    }
    void SetCounterText(const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        counters.push_back(text);
    }
    void EnableLoadButton(bool enable) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        loadEnabled.push_back(enable);
    }
    void UncheckServerRepeat() override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++serverRepeatUnchecked;
    }

    template <typename F>
    void Read(F f)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        f(*this);
    }

    std::vector<Shown> shown;
    std::vector<std::string> messages;
    std::vector<std::string> labels;
    std::vector<std::string> counters;
    std::vector<bool> loadEnabled;
    int serverRepeatUnchecked = 0;

private:
    std::mutex m_lock;
};
