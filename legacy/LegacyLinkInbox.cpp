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
    // The view's sockets are its links' slots.
    Notify(PutSocketEventNotice(m_oInbox, std::to_string(slot),
                                LegacyLinkReport{LegacyLinkReport::Kind::SocketEvent, text, event, slot, generation}));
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
    Notify(PutErrorNotice(m_oInbox, text, LegacyLinkReport{LegacyLinkReport::Kind::Error, text}));
}

void CLegacyLinkInbox::Notify(bool first)
{
    if (first && m_fNotify)
        m_fNotify();
}
