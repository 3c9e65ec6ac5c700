#pragma once
// Small pieces the simulation's windows share: their 8-point Swiss font,
// the UTF-8 bytes of a text a control holds, and the button row of their
// dialogs.
//
// Threads: GUI thread only.

#include <string>

#include <wx/button.h>
#include <wx/font.h>
#include <wx/sizer.h>
#include <wx/string.h>

inline wxFont SimulationFont(wxFontWeight weight = wxFONTWEIGHT_NORMAL)
{
    return wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, weight);
}

inline std::string Utf8Bytes(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

// "Ok" (wxID_OK, the default button) and "Cancel" (wxID_CANCEL), 5 pixels
// around each. The caller adds the row to its sizer, right-aligned.
inline wxSizer* MakeOkCancelRow(wxWindow* dialog)
{
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(dialog, wxID_OK, "Ok");
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 5);
    buttons->Add(new wxButton(dialog, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
    return buttons;
}
