#include "SenderOpArea.h"

CSenderOpAreaScrolledWnd::CSenderOpAreaScrolledWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                                   const wxSize& size)
    : wxScrolledWindow(parent, id, pos, size, wxHSCROLL | wxSUNKEN_BORDER | wxTAB_TRAVERSAL, "panel")
{
    SetScrollRate(10, 10);
    SetVirtualSize(1000, 200);
    SetBackgroundColour(*wxWHITE);
}
