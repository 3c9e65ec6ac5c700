// How the notices of transports fold while the window is busy, alike in the
// program's two inboxes of transports: the connection manager's (a server
// connection's sockets) and the legacy view's (its links' slots). One table
// of notices put and what the window gets, run over both. (The legacy view
// builds on the connections, so this area's tests link both.)
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConnectionManager.h"
#include "LegacyLinkInbox.h"
#include "net/NetSocket.h"
#include "support/ManagerTestSupport.h"

namespace {

// One notice put by a transport: a socket's event, or an error.
struct Notice {
    int slot = 0; // the socket; -1: an error
    int event = 0;
    std::uint64_t life = 0;
    std::string error;
};

Notice Event(int slot, int event, std::uint64_t life)
{
    return Notice{slot, event, life, std::string()};
}
Notice Error(const std::string& text)
{
    return Notice{-1, 0, 0, text};
}

std::string EventText(int slot, int event, std::uint64_t life)
{
    const char* name = event == SOCKET_EVENT_ESTABLISHED ? "established" : event == SOCKET_EVENT_ABANDONED ? "abandoned"
                                                                                                         : "other";
    return "socket " + std::to_string(slot) + " " + name + " in life " + std::to_string(life);
}

// An inbox of transports as its owner fills it and its window empties it.
class Inbox {
public:
    virtual ~Inbox() = default;
    virtual void Put(const Notice& notice) = 0;
    // What the window gets, in order.
    virtual std::vector<std::string> Take() = 0;
};

// The connection manager's, with one server connection.
class ManagerInbox : public Inbox, private IConnectionEvents {
public:
    ManagerInbox() : m_manager(m_gui, this) { m_caption = m_manager.Add(MakeRecord("Hub", CONN_TCP_SERVER))->GetCaption(); }

    void Put(const Notice& notice) override
    {
        if (notice.slot < 0)
            m_manager.PostErrorText(notice.error, "Error");
        else
            m_manager.PostSocketEvent("event", notice.event, m_caption, notice.slot, notice.life);
    }
    std::vector<std::string> Take() override
    {
        m_got.clear();
        m_gui.Pump();
        return m_got;
    }

private:
    void OnSerialReceived(CConnection&, const std::string&) override {}
    void OnSocketReceived(CConnection&, const std::string&, bool) override {}
    void OnSocketEvent(CConnection&, const std::string&, int event, int slot, std::uint64_t life) override
    {
        m_got.push_back(EventText(slot, event, life));
    }
    void OnStatusText(const std::string&) override {}
    void OnErrorText(const std::string& text, const std::string&) override { m_got.push_back("error " + text); }
    void OnHistoryText(const std::string&) override {}

    TestDispatcher m_gui;
    CConnectionManager m_manager;
    std::string m_caption;
    std::vector<std::string> m_got;
};

// The legacy view's.
class LegacyInbox : public Inbox {
public:
    void Put(const Notice& notice) override
    {
        if (notice.slot < 0)
            m_inbox.OnLinkError(notice.error);
        else
            m_inbox.OnLinkSocketEvent("event", notice.event, notice.slot, notice.life);
    }
    std::vector<std::string> Take() override
    {
        std::vector<std::string> got;
        for (const LegacyLinkReport& report : m_inbox.Take())
            got.push_back(report.kind == LegacyLinkReport::Kind::Error
                              ? "error " + report.text
                              : EventText(report.slot, report.event, report.generation));
        return got;
    }

private:
    CLegacyLinkInbox m_inbox{nullptr};
};

} // namespace

TEST(NoticeFolding, BothInboxesFoldTheNoticesThatWaitAlike)
{
    constexpr int kUp = SOCKET_EVENT_ESTABLISHED;
    constexpr int kDown = SOCKET_EVENT_ABANDONED;
    // Ten lives of socket 0 coming up, after one event of socket 1.
    std::vector<Notice> tenLives{Event(1, kDown, 1)};
    for (std::uint64_t life = 1; life <= 10; ++life)
        tenLives.push_back(Event(0, kUp, life));
    std::vector<std::string> lastEight{EventText(1, kDown, 1)};
    for (std::uint64_t life = 3; life <= 10; ++life)
        lastEight.push_back(EventText(0, kUp, life));

    const struct {
        const char* name;
        std::vector<Notice> put;
        std::vector<std::string> got;
    } cases[] = {
        {"an event repeated in one life waits once, at its last place",
         {Event(0, kUp, 1), Event(1, kUp, 1), Event(0, kUp, 1)},
         {EventText(1, kUp, 1), EventText(0, kUp, 1)}},
        {"both events of one life wait",
         {Event(0, kUp, 1), Event(0, kDown, 1)},
         {EventText(0, kUp, 1), EventText(0, kDown, 1)}},
        {"the same event in the socket's next life is another",
         {Event(0, kUp, 1), Event(0, kDown, 1), Event(0, kUp, 2)},
         {EventText(0, kUp, 1), EventText(0, kDown, 1), EventText(0, kUp, 2)}},
        {"each socket's events fold apart",
         {Event(0, kDown, 1), Event(1, kDown, 1)},
         {EventText(0, kDown, 1), EventText(1, kDown, 1)}},
        {"of one socket the newest eight wait", tenLives, lastEight},
        {"the same error waits once, at its last place; another one apart",
         {Error("Error: Port not found!"), Error("Error: -1006."), Event(0, kUp, 1), Error("Error: Port not found!")},
         {"error Error: -1006.", EventText(0, kUp, 1), "error Error: Port not found!"}},
    };
    for (const bool manager : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(manager ? "connection manager: " : "legacy view: ") + c.name);
            std::unique_ptr<Inbox> inbox;
            if (manager)
                inbox = std::make_unique<ManagerInbox>();
            else
                inbox = std::make_unique<LegacyInbox>();
            for (const Notice& notice : c.put)
                inbox->Put(notice);
            EXPECT_EQ(inbox->Take(), c.got);
            // Taken, nothing waits: the same notices arrive again.
            for (const Notice& notice : c.put)
                inbox->Put(notice);
            EXPECT_EQ(inbox->Take(), c.got) << "once taken";
        }
    }
}
