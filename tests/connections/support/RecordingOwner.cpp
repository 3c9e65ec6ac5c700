#include "RecordingOwner.h"

void RecordingOwner::OnSocketData(const std::string& text, bool server, const std::string& socketName)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_texts.push_back({text, server, socketName});
    m_changed.notify_all();
}

void RecordingOwner::PostSocketEvent(const std::string& text, int event, const std::string& socketName, int slot,
                                     std::uint64_t generation)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_events.push_back({text, event, socketName, slot, generation});
    m_pending.push_back({text, event, socketName, slot, generation});
    m_changed.notify_all();
}

void RecordingOwner::PostStatusText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_status.push_back(text);
    m_changed.notify_all();
}

std::vector<ReceivedText> RecordingOwner::Texts() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_texts;
}

std::vector<PostedEvent> RecordingOwner::Events() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_events;
}

std::vector<std::string> RecordingOwner::StatusTexts() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_status;
}

std::string RecordingOwner::JoinedText() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::string all;
    for (const ReceivedText& t : m_texts)
        all += t.text;
    return all;
}

int RecordingOwner::CountEvents(int event) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    int count = 0;
    for (const PostedEvent& e : m_events)
        count += e.event == event ? 1 : 0;
    return count;
}

bool RecordingOwner::WaitUntil(const std::function<bool()>& check, int timeoutMs) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (check())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait_for(lock, std::chrono::milliseconds(20));
    }
}

std::optional<PostedEvent> RecordingOwner::TakeEvent(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !m_pending.empty(); }))
        return std::nullopt;
    PostedEvent event = m_pending.front();
    m_pending.pop_front();
    return event;
}

bool ServerDriver::PumpUntil(const std::function<bool()>& check, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        while (std::optional<PostedEvent> event = m_owner.TakeEvent(0))
            Handle(*event);
        if (check())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        if (std::optional<PostedEvent> event = m_owner.TakeEvent(20))
            Handle(*event);
    }
}

int ServerDriver::Handled(int event) const
{
    int count = 0;
    for (const PostedEvent& e : m_handled)
        count += e.event == event ? 1 : 0;
    return count;
}

void ServerDriver::Handle(const PostedEvent& event)
{
    m_handled.push_back(event);
    if (event.slot < 0 || event.slot >= CConnection::kServerSockets || event.name != m_connection.GetCaption())
        return;
    CConnSocket& socket = m_connection.m_aServerSockets[event.slot];
    switch (event.event) {
    case SOCKET_EVENT_ESTABLISHED:
        if (!m_connection.StartServer(true))
            ++m_limitMessages;
        break;
    case SOCKET_EVENT_FAILED:
    case SOCKET_EVENT_ABANDONED:
        // An event of the socket's earlier life (it serves another client
        // since) stops nothing.
        socket.StopLife(event.generation);
        if (!m_connection.m_pListenSocket)
            m_connection.StartServer(true);
        break;
    default:
        break;
    }
}
