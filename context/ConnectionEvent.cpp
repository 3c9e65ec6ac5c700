#include "ConnectionEvent.h"

#include "CommandIds.h"

CConnectionEvent::CConnectionEvent(int id, const std::string& caption, const std::string& text, int value)
    : CTextCommandEvent(id, text, value), m_sCaption(caption)
{
}

std::string EventConnectionCaption(const wxEvent& event)
{
    const auto* connectionEvent = dynamic_cast<const CConnectionEvent*>(&event);
    return connectionEvent ? connectionEvent->GetCaption() : std::string();
}

CSocketStateEvent::CSocketStateEvent(const std::string& caption, const std::string& text, int event, int slot,
                                     std::uint64_t generation)
    : CConnectionEvent(ID_SOCKET_EVENT, caption, text, event), m_nGeneration(generation)
{
    SetExtraLong(slot);
}

std::optional<std::uint64_t> EventSocketGeneration(const wxEvent& event)
{
    const auto* socketEvent = dynamic_cast<const CSocketStateEvent*>(&event);
    if (!socketEvent)
        return std::nullopt;
    return socketEvent->GetGeneration();
}
