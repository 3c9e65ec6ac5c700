/*
 * Builds connection events over text command events and reads a caption back from any event.
 */
#include "ConnectionEvent.h"

CConnectionEvent::CConnectionEvent(int id, const std::string& caption, const std::string& text, int value)
    : CTextCommandEvent(id, text, value), m_sCaption(caption)
{
}

std::string EventConnectionCaption(const wxEvent& event)
{
    // Any other event type fails the cast and yields an empty caption.
    const auto* connectionEvent = dynamic_cast<const CConnectionEvent*>(&event);
    return connectionEvent ? connectionEvent->GetCaption() : std::string();
}
