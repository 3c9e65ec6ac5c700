#include "ConnectionEvent.h"

CConnectionEvent::CConnectionEvent(int id, const std::string& caption, const wxString& text, int value)
    : wxCommandEvent(wxEVT_MENU, id), m_sCaption(caption)
{
    SetString(wxString(text.wc_str())); // a copy of its own for the receiving thread
    SetInt(value);
}

std::string EventConnectionCaption(const wxEvent& event)
{
    const auto* connectionEvent = dynamic_cast<const CConnectionEvent*>(&event);
    return connectionEvent ? connectionEvent->GetCaption() : std::string();
}
