#include "LegacyLinkInbox.h"

#include <utility>

#include "ConnSocket.h"

namespace {

// The links of one view count as one key of the inbox.
const std::string kLegacyLinksKey = "links";

} // namespace

CLegacyLinkInbox::CLegacyLinkInbox(std::function<void()> notify) : m_fNotify(std::move(notify)) {}

void CLegacyLinkInbox::OnLinkSocketEvent(const std::string& text, int event, int slot, std::uint64_t generation)
{
    // A datagram of no length tells the view nothing new: it may be dropped.
    Put({LegacyLinkReport::Kind::SocketEvent, text, event, slot, generation}, event == SOCKET_EVENT_ZERO_LENGTH);
}

void CLegacyLinkInbox::OnLinkTcpText(const std::string& text)
{
    Put({LegacyLinkReport::Kind::TcpText, text}, true);
}

void CLegacyLinkInbox::OnLinkComData(const std::string& data)
{
    // Each read stays a read of its own: the view cuts the COM text into
    // pieces by the reads.
    Put({LegacyLinkReport::Kind::ComData, data}, true);
}

void CLegacyLinkInbox::OnLinkError(const std::string& text)
{
    Put({LegacyLinkReport::Kind::Error, text}, true);
}

void CLegacyLinkInbox::Put(LegacyLinkReport report, bool droppable)
{
    const bool data = report.kind == LegacyLinkReport::Kind::TcpText || report.kind == LegacyLinkReport::Kind::ComData;
    const std::size_t bytes = data ? report.text.size() : 0;
    if (m_oInbox.Put(kLegacyLinksKey, std::move(report), bytes, droppable) && m_fNotify)
        m_fNotify();
}
