#pragma once
// Changing a control in a GUI test as a user's click does: the value
// changes and the control's event is sent, so the window's handlers run.

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>

// Sets a check box, with its event.
inline void Click(wxCheckBox* box, bool value)
{
    box->SetValue(value);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetInt(value ? 1 : 0);
    event.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(event);
}

// Selects a radio button, with its event.
inline void Click(wxRadioButton* radio)
{
    radio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
    event.SetInt(1);
    event.SetEventObject(radio);
    radio->GetEventHandler()->ProcessEvent(event);
}

// Selects an entry of a choice, with its event.
inline void Choose(wxChoice* choice, const wxString& entry)
{
    choice->SetStringSelection(entry);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetInt(choice->GetSelection());
    event.SetString(entry);
    event.SetEventObject(choice);
    choice->GetEventHandler()->ProcessEvent(event);
}
