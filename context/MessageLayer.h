#pragma once
// The one road of every message box of the program (errors, notices,
// confirmations). Tests record and answer the boxes with a modal-dialog hook
// on this road.

#include <wx/string.h>

class wxWindow;

// On the GUI thread: shows the toolkit's message dialog (text, caption, the
// wxOK/wxYES_NO/wxCANCEL/wxICON_*/wxCENTRE style bits) modally as a child of
// parent (none: the toolkit picks the active window) and returns the id of
// the button that closed it (wxID_OK, wxID_YES, wxID_NO or wxID_CANCEL).
//
// On any other thread: posts the box to the GUI thread and returns wxID_NONE
// at once, without waiting for it. A posted box has no parent: the worker's
// window may be gone by the time the box shows.
int ShowMessageBox(wxWindow* parent, const wxString& text, const wxString& caption, long style);
