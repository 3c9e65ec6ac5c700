#pragma once
// The sender area: the scrolled window in the centre of a workspace window
// that holds its three source panels. Commands that the panels post to it
// (ID_SEND_TEXT, ID_NMEA_OUTPUT_LINE) rise from it to the workspace window.
//
// The panels lie on top of each other and one is shown. Each is at least as
// large as its content needs, and where that is more room than the area has
// (a small screen), the area scrolls both ways, so every control of the
// panel can be reached. A panel that can narrow (its largest width, its
// window's max size, is more than its content needs) takes the area's
// width within those two, so that it needs no scrolling sideways where its
// content fits; it hears that width first (InformFirstDirection), so that
// a panel that arranges its content by its width (the simulation panel)
// has the height it needs for it. The panels stand on a window of their
// own inside the area (PanelParent()): the toolkit cannot scroll a window
// whose own children include hidden ones without complaint.
//
// Threads: GUI thread only.

#include <initializer_list>

#include <wx/scrolwin.h>

class CSenderOpAreaScrolledWnd : public wxScrolledWindow {
public:
    CSenderOpAreaScrolledWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    // The parent the source panels are made with.
    wxWindow* PanelParent() const { return m_pPanels; }
    // Takes the panels (made with PanelParent()) into the area.
    void HoldPanels(std::initializer_list<wxWindow*> panels);
    // Lays the area out again for the panel shown now, from its top left.
    void PanelShown(wxWindow& panel);

private:
    // Makes the panels' window as wide as the area shows (or as its widest
    // panel needs) and lays the area out again when that changes, so that
    // a panel that can narrow takes the area's width (see above).
    void FitShownPanel();

    wxWindow* m_pPanels;
    // The panel shown now; null before the first is.
    wxWindow* m_pShown = nullptr;
};
