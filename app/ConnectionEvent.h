#pragma once
// A command event (wxEVT_MENU) about one connection. It names the
// connection by its caption, never by a pointer: the receiver looks the
// connection up and ignores an event whose connection is gone.
//
// Post it by value from any thread (wxQueueEvent, or
// CGPSSimContext::PostConnectionEvent for the main window); a handler bound
// to the command id receives it as a wxCommandEvent and reads the caption
// with EventConnectionCaption.

#include <string>

#include <wx/event.h>

class CConnectionEvent : public wxCommandEvent {
public:
    CConnectionEvent(int id, const std::string& caption, const wxString& text, int value);

    const std::string& GetCaption() const { return m_sCaption; }

    wxEvent* Clone() const override { return new CConnectionEvent(*this); }

private:
    std::string m_sCaption;
};

// The caption an event carries; empty for an event that is not a
// CConnectionEvent.
std::string EventConnectionCaption(const wxEvent& event);
