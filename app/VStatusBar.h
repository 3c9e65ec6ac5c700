#pragma once
// The main window's status bar: a picture in field 0 and two text fields.
//
// Plain variant (the one the main window uses): field 0 is 18 pixels wide
// and holds the picture "status_info_16x16", field 1 (the main text) takes
// the rest, field 2 (the secondary text) is 300 pixels wide. The gauge
// variant has four fields (0, the rest, 200 and 150 pixels) and a progress
// gauge; nothing creates it yet.

#include <wx/statusbr.h>

class wxFrame;
class wxGauge;
class wxStaticBitmap;

class CVStatusBar : public wxStatusBar {
public:
    CVStatusBar(wxFrame* frame, bool withGauge);

    wxStaticBitmap* GetStatusBitmap() const { return m_pStatusBitmap; }
    wxGauge* GetGauge() const { return m_pGauge; }

private:
    // Keeps the picture inside field 0, 2 pixels from each of its edges.
    void OnSize(wxSizeEvent& event);

    wxGauge* m_pGauge = nullptr;
    wxStaticBitmap* m_pStatusBitmap = nullptr;
};
