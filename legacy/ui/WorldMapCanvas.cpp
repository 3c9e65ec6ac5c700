#include "WorldMapCanvas.h"

#include <wx/dcclient.h>
#include <wx/pen.h>

#include "CommandIds.h"
#include "DialogHandlers.h"
#include "GPSSimContext.h"
#include "ui/WorldMapCtrl.h"

// clang-format off
wxBEGIN_EVENT_TABLE(CWorldMapCanvasBase, wxScrolledWindow)
    EVT_PAINT(CWorldMapCanvasBase::OnPaint)
    EVT_ERASE_BACKGROUND(CWorldMapCanvasBase::OnEraseBackground)
wxEND_EVENT_TABLE()

// The first entry that matches handles an event; the right button and the
// wheel reach OnMouse only when their operation passes them on.
wxBEGIN_EVENT_TABLE(CWorldMapCanvas, CWorldMapCanvasBase)
    EVT_SIZE(CWorldMapCanvas::OnCanvasSize)
    EVT_RIGHT_DOWN(CWorldMapCanvas::OnRightButton)
    EVT_RIGHT_UP(CWorldMapCanvas::OnRightButton)
    EVT_MOUSEWHEEL(CWorldMapCanvas::OnWheel)
    EVT_MOUSE_EVENTS(CWorldMapCanvas::OnMouse)
wxEND_EVENT_TABLE()
// clang-format on

CWorldMapCanvasBase::CWorldMapCanvasBase(wxWindow* parent, wxWindowID id)
    : wxScrolledWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

void CWorldMapCanvasBase::DrawCanvas(wxDC&) {}

void CWorldMapCanvasBase::OnCanvasSize(wxSizeEvent& event)
{
    event.Skip();
}

void CWorldMapCanvasBase::OnRightButton(wxMouseEvent& event)
{
    event.Skip();
}

void CWorldMapCanvasBase::OnWheel(wxMouseEvent& event)
{
    event.Skip();
}

void CWorldMapCanvasBase::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    DoPrepareDC(dc);
    DrawCanvas(dc);
}

void CWorldMapCanvasBase::OnEraseBackground(wxEraseEvent& event)
{
    OnIgnoreEvent(event);
}

CWorldMapCanvas::CWorldMapCanvas(wxWindow* parent, wxWindowID id) : CWorldMapCanvasBase(parent, id)
{
    SetScrollRate(10, 10);
}

void CWorldMapCanvas::SetMapBitmap(const wxBitmap& picture)
{
    m_oPicture = picture;
    const wxSize size = picture.IsOk() ? picture.GetSize() : wxSize(0, 0);
    m_oState.SetMapSize(size.x, size.y);
    SetVirtualSize(size);
    Refresh(true);
}

void CWorldMapCanvas::SetStartPoint(double a, double b, bool pixels)
{
    m_oState.SetStartPoint(a, b, pixels);
    Refresh(true);
}

void CWorldMapCanvas::SetEndPoint(double a, double b, bool pixels)
{
    m_oState.SetEndPoint(a, b, pixels);
    Refresh(true);
}

void CWorldMapCanvas::PostPixelPick(double x, double y)
{
    if (std::optional<std::string> pick = m_oState.PixelPickText(x, y))
        PostReports({{CanvasReport::Pick, *pick}});
}

void CWorldMapCanvas::PostPick(const std::string& latitude, const std::string& longitude)
{
    PostReports({{CanvasReport::Pick, MapPickText(latitude, longitude)}});
}

void CWorldMapCanvas::PostReports(const std::vector<CanvasReport>& reports)
{
    for (const CanvasReport& report : reports) {
        if (report.kind == CanvasReport::StartPoint) {
            TheContext().PostToMainFrame(ID_MAP_START_POINT, wxEmptyString, -1);
            continue;
        }
        wxWindow* parent = GetParent();
        if (parent == nullptr)
            continue;
        auto* event = new wxCommandEvent(wxEVT_MENU, ID_MAP_PICK);
        event->SetString(wxString::FromUTF8(report.text));
        event->SetInt(ID_WORLD_MAP);
        wxQueueEvent(parent, event);
    }
}

void CWorldMapCanvas::OnMouse(wxMouseEvent& event)
{
    const wxPoint at = CalcUnscrolledPosition(event.GetPosition());
    MapMouse mouse;
    mouse.kind = MapMouseKindOf(event);
    mouse.x = at.x;
    mouse.y = at.y;
    mouse.buttonHeld = event.LeftIsDown() || event.MiddleIsDown() || event.RightIsDown();
    const MapPixel startBefore = m_oState.StartPixel();
    const MapPixel endBefore = m_oState.EndPixel();
    PostReports(m_oState.OnMouse(mouse));
    if (!(m_oState.StartPixel() == startBefore) || !(m_oState.EndPixel() == endBefore))
        Refresh(true);
    event.Skip();
}

void CWorldMapCanvas::DrawCanvas(wxDC& dc)
{
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (m_oPicture.IsOk())
        dc.DrawBitmap(m_oPicture, 0, 0, true);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const MapPixel start = m_oState.StartPixel();
    const MapPixel end = m_oState.EndPixel();
    const MapPixel current = m_oState.CurrentPixel();
    dc.SetPen(wxPen(*wxLIGHT_GREY, 1, wxPENSTYLE_DOT));
    dc.DrawLine(start.x, start.y, end.x, end.y);
    dc.SetPen(wxPen(wxColour(0, 160, 0), 2));
    dc.DrawCircle(start.x, start.y, 4);
    dc.SetPen(wxPen(*wxRED, 2));
    dc.DrawCircle(end.x, end.y, 4);
    dc.SetPen(wxPen(*wxBLUE, 1));
    dc.DrawCircle(current.x, current.y, 2);
}
