/*
 * Builds the status bar's fields and keeps its picture fitted to field 0: the constructor picks
 * one of two width tables, creates the picture (and the gauge when asked), and binds OnSize, which
 * resizes the picture each time the bar changes size.
 */
#include "VStatusBar.h"

#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/statbmp.h>

#include "GPSSimContext.h"

namespace {

// The width -1 makes field 1 stretch over whatever space the fixed-width fields leave.
constexpr int kPlainWidths[] = {18, -1, 300};
constexpr int kGaugeWidths[] = {0, -1, 200, 150};
constexpr int kMinimumHeight = 16;

} // namespace

CVStatusBar::CVStatusBar(wxFrame* frame, bool withGauge)
    : wxStatusBar(frame, wxID_ANY, wxSTB_SIZEGRIP, "CVStatusBar")
{
    m_pStatusBitmap = new wxStaticBitmap(this, wxID_ANY, TheContext().GetBitmap("status_info_16x16"),
                                         wxDefaultPosition, wxDefaultSize, 0, "staticBitmap");
    if (withGauge) {
        SetFieldsCount(4, kGaugeWidths);
        m_pGauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(100, 14), wxGA_SMOOTH,
                               wxDefaultValidator, "gauge");
        SetMinHeight(m_pGauge->GetSize().GetHeight());
    } else {
        SetFieldsCount(3, kPlainWidths);
    }
    SetMinHeight(kMinimumHeight);
    Bind(wxEVT_SIZE, &CVStatusBar::OnSize, this);
}

void CVStatusBar::OnSize(wxSizeEvent& event)
{
    wxRect field;
    if (m_pStatusBitmap && GetFieldRect(0, field)) {
        // The rect loses 2 pixels on every side, so an 18-pixel-wide field gives a 14-pixel-wide
        // picture.
        field.Deflate(2);
        m_pStatusBitmap->SetSize(field);
    }
    // Skip passes the event on, so the base status bar still handles the resize itself.
    event.Skip();
}
