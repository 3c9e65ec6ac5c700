#pragma once
// The sender area: the scrolled window in the centre of a workspace window
// that holds its three source panels. Commands that the panels post to it
// (ID_SEND_TEXT, ID_NMEA_OUTPUT_LINE) rise from it to the workspace window.

#include <wx/scrolwin.h>

class CSenderOpAreaScrolledWnd : public wxScrolledWindow {
public:
    CSenderOpAreaScrolledWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
};
