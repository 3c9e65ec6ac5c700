#pragma once
// How the legacy view's files read and set its controls: each helper takes
// a control that may be missing (null) and then reads as empty or changes
// nothing. Also the view's display of bytes, and the bytes that the links
// hand to the view's commands inside an event's text.
//
// Threads: GUI thread only.

#include <initializer_list>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "TextFormat.h"
#include "ui/DisplayText.h"

inline bool ViewChecked(const wxCheckBox* box)
{
    return box && box->IsChecked();
}

inline void ViewSetChecked(wxCheckBox* box, bool checked)
{
    if (box)
        box->SetValue(checked);
}

inline void ViewEnable(wxWindow* window, bool enable)
{
    if (window)
        window->Enable(enable);
}

inline void ViewEnable(std::initializer_list<wxWindow*> windows, bool enable)
{
    for (wxWindow* window : windows)
        ViewEnable(window, enable);
}

inline void ViewSetLabel(wxButton* button, const wxString& label)
{
    if (button)
        button->SetLabel(label);
}

inline wxString ViewLabel(const wxButton* button)
{
    return button ? button->GetLabel() : wxString();
}

inline std::string ViewText(const wxTextCtrl* text)
{
    return text ? text->GetValue().ToStdString(wxConvUTF8) : std::string();
}

inline std::string ViewSelection(const wxChoice* choice)
{
    return choice ? choice->GetStringSelection().ToStdString(wxConvUTF8) : std::string();
}

// The number at the start of a choice's selected entry; 0 without one.
inline int ViewChoiceNumber(const wxChoice* choice)
{
    return TextToInt(ViewSelection(choice).c_str());
}

// Appends in a colour and goes back to black.
inline void ViewAppendColoured(wxTextCtrl* view, const wxString& text, const wxColour& colour)
{
    if (!view)
        return;
    view->SetDefaultStyle(wxTextAttr(colour));
    view->AppendText(text);
    view->SetDefaultStyle(wxTextAttr(*wxBLACK));
}

inline wxString ViewDisplay(const std::string& bytes)
{
    return ToDisplayText(bytes);
}

// Received bytes travel to the GUI thread in a command event's text, one
// character per byte, and come back out unchanged.
inline wxString ViewBytesAsEventText(const std::string& bytes)
{
    wxString text;
    text.reserve(bytes.size());
    for (char byte : bytes)
        text += wxUniChar(static_cast<unsigned char>(byte));
    return text;
}

inline std::string ViewEventTextBytes(const wxString& text)
{
    std::string bytes;
    bytes.reserve(text.length());
    for (wxUniChar c : text)
        bytes += static_cast<char>(c.GetValue() & 0xFF);
    return bytes;
}
