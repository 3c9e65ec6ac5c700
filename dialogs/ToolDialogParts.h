#pragma once
// Pieces the dialogs share: their 8-point Swiss fonts, the header row
// (a 32 x 32 picture of the image set beside bold title texts, a line under
// it) and the bytes of a control's text.
//
// Threads: GUI thread only.

#include <initializer_list>
#include <string>

#include <wx/font.h>
#include <wx/string.h>

class wxButton;
class wxSizer;
class wxWindow;

// The 8-point Swiss (sans-serif) font of dialog labels, normal or bold.
wxFont DialogLabelFont(bool bold = false);

// Adds to sizer the header row of dialog: the picture (window id pictureId)
// and the titles side by side, each title a label in the bold label font
// (shown as it stands, "&" included);
// then a horizontal line of the given width.
void AddDialogHeader(wxWindow* dialog, wxSizer* sizer, int pictureId, const char* imageName,
                     std::initializer_list<wxString> titles, int lineWidth);

// A horizontal line of the given width, added to sizer.
void AddDialogLine(wxWindow* dialog, wxSizer* sizer, int width);

// The closing row of a dialog, added to sizer: a horizontal line of the
// given width, then at the right the OK button (wxID_OK, the default button,
// labelled okLabel) and "Cancel" (wxID_CANCEL).
struct DialogButtons {
    wxButton* ok = nullptr;
    wxButton* cancel = nullptr;
};
DialogButtons AddOkCancelRow(wxWindow* dialog, wxSizer* sizer, const wxString& okLabel, int lineWidth);

// The UTF-8 bytes of a control's text.
std::string ControlTextBytes(const wxString& text);
