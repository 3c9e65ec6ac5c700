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

#include "TextCommandEvent.h"

class CConnectionEvent : public CTextCommandEvent {
public:
    // text: bytes, read back with CommandEventBytes; shown as GetString().
    CConnectionEvent(int id, const std::string& caption, const std::string& text, int value);

    const std::string& GetCaption() const { return m_sCaption; }

    wxEvent* Clone() const override { return new CConnectionEvent(*this); }

private:
    std::string m_sCaption;
};

// The caption an event carries; empty for an event that is not a
// CConnectionEvent.
std::string EventConnectionCaption(const wxEvent& event);
