#pragma once
// A command event (wxEVT_MENU) that carries a text as bytes. The bytes of
// sent lines, typed texts and file pieces travel in it unchanged; its
// toolkit string holds the same text for display (ToDisplayText), so a
// handler that only reads GetString() still sees a readable text.
//
// Post it by value from any thread (wxQueueEvent); it owns copies of its
// texts.

#include <string>

#include <wx/event.h>

class CTextCommandEvent : public wxCommandEvent {
public:
    CTextCommandEvent(int id, const std::string& bytes, int value);
    CTextCommandEvent(const CTextCommandEvent& other);

    const std::string& GetBytes() const { return m_sBytes; }
    wxEvent* Clone() const override { return new CTextCommandEvent(*this); }

private:
    std::string m_sBytes;
};

// The bytes of a command event: those of a CTextCommandEvent, else the
// event's string as UTF-8.
std::string CommandEventBytes(const wxCommandEvent& event);

// Posts a CTextCommandEvent (id, bytes, value) into the main window's queue
// (the context's main frame); GUI thread, as every use of the context. False
// when no main window is set.
bool PostBytesToMainFrame(int id, const std::string& bytes, int value);
