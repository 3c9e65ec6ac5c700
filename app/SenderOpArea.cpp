#include "SenderOpArea.h"

#include <algorithm>
#include <memory>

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
    // The area's own handling of a size event runs as usual (its scroll
    // bars); the shown panel's width follows from the event loop, not
    // while the toolkit places its widgets (see LayoutAfterSize.h).
    auto pending = std::make_shared<bool>(false);
    Bind(wxEVT_SIZE, [this, pending](wxSizeEvent& event) {
        event.Skip();
        if (*pending)
            return;
        *pending = true;
        CallAfter([this, pending] {
            *pending = false;
            FitShownPanel();
        });
    });
}

void CSenderOpAreaScrolledWnd::HoldPanels(std::initializer_list<wxWindow*> panels)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    for (wxWindow* panel : panels) {
        if (panel->GetMaxSize().GetWidth() > 0) {
            // A panel that can narrow: its min size is the least its
            // content needs, its max size its full width; the area's width
            // chooses between the two (FitShownPanel).
            sizer->Add(panel, 0, wxEXPAND);
            continue;
        }
        // As large as its content, whatever size it was made at. Its size
        // then stays as it is: laid out by a size event, which comes while
        // the toolkit places its widgets, a panel would stop drawing its
        // controls anew (see LayoutAfterSize.h).
        panel->SetMinSize(wxDefaultSize);
        sizer->Add(panel, 0, 0);
    }
    m_pPanels->SetSizer(sizer);
}

void CSenderOpAreaScrolledWnd::FitShownPanel()
{
    // The panels' window is as wide as the area shows, or as its widest
    // shown panel needs where that is more (the area then scrolls).
    const int width = std::max(GetClientSize().GetWidth(), m_pPanels->GetSizer()->GetMinSize().GetWidth());
    bool rearranged = false;
    if (m_pShown) {
        const int largest = m_pShown->GetMaxSize().GetWidth();
        rearranged = m_pShown->InformFirstDirection(wxHORIZONTAL, largest > 0 ? std::min(width, largest) : width, -1);
    }
    if (m_pPanels->GetMinSize().GetWidth() == width && !rearranged)
        return;
    m_pPanels->SetMinSize(wxSize(width, -1));
    m_pPanels->Layout();
    FitInside();
    Layout();
}

void CSenderOpAreaScrolledWnd::PanelShown(wxWindow& panel)
{
    Scroll(0, 0);
    m_pShown = &panel;
    FitShownPanel();
    m_pPanels->Layout();
    FitInside();
    Layout();
    // Laid out now, before the toolkit first places its controls: they were
    // laid out at the size the panel was made at, often too small.
    panel.Layout();
}
