/*
 * Implements the byte-carrying command event: the bytes stay unchanged in m_sBytes while the
 * toolkit string holds their display form, and CommandEventBytes falls back to UTF-8 for plain
 * command events.
 */
#include "TextCommandEvent.h"

#include <wx/window.h>

#include "GPSSimContext.h"
#include "ui/DisplayText.h"

CTextCommandEvent::CTextCommandEvent(int id, const std::string& bytes, int value)
    : wxCommandEvent(wxEVT_MENU, id), m_sBytes(bytes)
{
    SetString(ToDisplayText(bytes));
    SetInt(value);
}

CTextCommandEvent::CTextCommandEvent(const CTextCommandEvent& other)
    : wxCommandEvent(other), m_sBytes(other.m_sBytes)
{
    // A copy of its own: the copy may go to another thread.
    SetString(wxString(other.GetString().wc_str()));
}

std::string CommandEventBytes(const wxCommandEvent& event)
{
    if (const auto* text = dynamic_cast<const CTextCommandEvent*>(&event))
        return text->GetBytes();
    // A plain command event: its string as UTF-8, with the length taken from the buffer so
    // embedded zero bytes are kept.
    const wxScopedCharBuffer utf8 = event.GetString().utf8_str();
    return std::string(utf8.data(), utf8.length());
}

bool PostBytesToMainFrame(int id, const std::string& bytes, int value)
{
    wxWindow* frame = TheContext().GetMainFrame();
    if (!frame)
        return false;
    // The queue takes ownership of the event allocated here.
    wxQueueEvent(frame, new CTextCommandEvent(id, bytes, value));
    return true;
}
