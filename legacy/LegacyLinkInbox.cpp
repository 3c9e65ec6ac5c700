#include "LegacyLinkInbox.h"

#include <string>
#include <utility>

namespace {

// The links of one view count as one key of the inbox.
const std::string kLegacyLinksKey = "links";

} // namespace

CLegacyLinkInbox::CLegacyLinkInbox(std::function<void()> notify) : m_fNotify(std::move(notify)) {}

void CLegacyLinkInbox::OnLinkSocketEvent(const std::string& text, int event, int slot, std::uint64_t generation)
{
    // Every state change arrives; what waits of one socket is folded: an
    // event repeated in the same life of the socket goes to the end, and only
    // the newest events of the socket wait.
    Notify(m_oInbox.PutNotice("socket\n" + std::to_string(slot),
                              {LegacyLinkReport::Kind::SocketEvent, text, event, slot, generation}, kSocketEventsKept,
                              [](const LegacyLinkReport& waiting, const LegacyLinkReport& next) {
                                  return waiting.generation == next.generation && waiting.event == next.event;
                              }));
}

void CLegacyLinkInbox::OnLinkTcpText(const std::string& text)
{
    Notify(m_oInbox.Put(kLegacyLinksKey, {LegacyLinkReport::Kind::TcpText, text}, text.size()));
}

void CLegacyLinkInbox::OnLinkComData(const std::string& data)
{
    // Each read stays a read of its own: the view cuts the COM text into
    // pieces by the reads.
    Notify(m_oInbox.Put(kLegacyLinksKey, {LegacyLinkReport::Kind::ComData, data}, data.size()));
}

void CLegacyLinkInbox::OnLinkError(const std::string& text)
{
    // Every error arrives; the same error, still waiting, is shown once.
    Notify(m_oInbox.PutNotice("error\n" + text, {LegacyLinkReport::Kind::Error, text}, 1,
                              [](const LegacyLinkReport&, const LegacyLinkReport&) { return true; }));
}

void CLegacyLinkInbox::Notify(bool first)
{
    if (first && m_fNotify)
        m_fNotify();
}
