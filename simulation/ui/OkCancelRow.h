#pragma once
// The button row of the simulation's dialogs: "Ok" (wxID_OK, the default
// button) and "Cancel" (wxID_CANCEL), 5 pixels around each. The caller adds
// the row to its sizer, right-aligned.
//
// Threads: GUI thread only.

#include <wx/button.h>
#include <wx/sizer.h>

inline wxSizer* MakeOkCancelRow(wxWindow* dialog)
{
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(dialog, wxID_OK, "Ok");
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 5);
    buttons->Add(new wxButton(dialog, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
    return buttons;
}
