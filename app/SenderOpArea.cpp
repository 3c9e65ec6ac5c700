#include "SenderOpArea.h"

#include <wx/panel.h>
#include <wx/sizer.h>

CSenderOpAreaScrolledWnd::CSenderOpAreaScrolledWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                                   const wxSize& size)
    : wxScrolledWindow(parent, id, pos, size, wxHSCROLL | wxVSCROLL | wxSUNKEN_BORDER | wxTAB_TRAVERSAL, "panel"),
      m_pPanels(new wxPanel(this, wxID_ANY))
{
    SetScrollRate(10, 10);
    // Until a panel is shown; then as large as the panel.
    SetVirtualSize(1000, 200);
    SetBackgroundColour(*wxWHITE);
    m_pPanels->SetBackgroundColour(*wxWHITE);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pPanels, 0, 0);
    SetSizer(sizer);
}

void CSenderOpAreaScrolledWnd::HoldPanels(std::initializer_list<wxWindow*> panels)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    for (wxWindow* panel : panels) {
        // As large as its content, whatever size it was made at. Its size
        // then stays as it is: laid out by a size event, which comes while
        // the toolkit places its widgets, a panel would stop drawing its
        // controls anew (see LayoutAfterSize.h).
        panel->SetMinSize(wxDefaultSize);
        sizer->Add(panel, 0, 0);
    }
    m_pPanels->SetSizer(sizer);
}

void CSenderOpAreaScrolledWnd::PanelShown(wxWindow& panel)
{
    Scroll(0, 0);
    m_pPanels->Layout();
    FitInside();
    Layout();
    // Laid out now, before the toolkit first places its controls: they were
    // laid out at the size the panel was made at, often too small.
    panel.Layout();
}
