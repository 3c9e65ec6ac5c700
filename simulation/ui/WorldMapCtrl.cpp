#include "WorldMapCtrl.h"

#include <wx/dcbuffer.h>
#include <wx/event.h>
#include <wx/stattext.h>

#include "CommandIds.h"
#include "GreatCircle.h"
#include "UiParts.h"
#include "ui/DisplayText.h"

namespace {

void Circle(wxDC& dc, const wxPen& pen, const MapPixel& centre, int offset, int size)
{
    dc.SetPen(pen);
    dc.DrawEllipse(centre.x - offset, centre.y - offset, size, size);
}

void Polyline(wxDC& dc, const std::vector<MapPixel>& points)
{
    if (points.size() < 2)
        return;
    std::vector<wxPoint> line;
    line.reserve(points.size());
    for (const MapPixel& point : points)
        line.emplace_back(point.x, point.y);
    dc.SetPen(*wxGREY_PEN);
    dc.DrawLines(static_cast<int>(line.size()), line.data());
}

} // namespace

void ShowMapPick(const wxString& pick, wxStaticText* latitude, wxStaticText* longitude)
{
    const MapPosition position = ParseMapPick(Utf8Bytes(pick));
    const DmsPosition texts = FormatDmsPosition(position.latitude, position.longitude);
    latitude->SetLabel(ToDisplayText(texts.latitude));
    longitude->SetLabel(ToDisplayText(texts.longitude));
}

MapMouseKind MapMouseKindOf(const wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_ENTER_WINDOW)
        return MapMouseKind::Enter;
    if (type == wxEVT_LEAVE_WINDOW)
        return MapMouseKind::Leave;
    if (type == wxEVT_LEFT_DOWN)
        return MapMouseKind::LeftDown;
    if (type == wxEVT_LEFT_UP)
        return MapMouseKind::LeftUp;
    if (type == wxEVT_LEFT_DCLICK)
        return MapMouseKind::LeftDClick;
    if (type == wxEVT_MIDDLE_DOWN)
        return MapMouseKind::MiddleDown;
    if (type == wxEVT_MIDDLE_UP)
        return MapMouseKind::MiddleUp;
    if (type == wxEVT_MIDDLE_DCLICK)
        return MapMouseKind::MiddleDClick;
    if (type == wxEVT_RIGHT_DOWN)
        return MapMouseKind::RightDown;
    if (type == wxEVT_RIGHT_UP)
        return MapMouseKind::RightUp;
    if (type == wxEVT_RIGHT_DCLICK)
        return MapMouseKind::RightDClick;
    if (type == wxEVT_MOUSEWHEEL)
        return MapMouseKind::Wheel;
    return MapMouseKind::Motion;
}

CWorldMapCtrl::CWorldMapCtrl(wxWindow* parent, wxWindowID id, const wxBitmap& picture, WorldMapView view)
    : m_oPicture(picture), m_nView(view), m_oCentrePen(*wxBLUE, 1)
{
    // The whole map is drawn by OnPaint into a buffer: no background erase.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, wxDefaultPosition, wxSize(kWorldMapWidth, kWorldMapHeight), wxBORDER_NONE, "staticBitmap");
    SetMinSize(wxSize(kWorldMapWidth, kWorldMapHeight));
    Bind(wxEVT_PAINT, &CWorldMapCtrl::OnPaint, this);
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK,
          wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW,
          wxEVT_MOUSEWHEEL})
        Bind(type, &CWorldMapCtrl::OnMouse, this);
}

void CWorldMapCtrl::SetStartPoint(double a, double b, bool pixels)
{
    m_oState.SetStartPoint(a, b, pixels);
    m_bOwnerTrack = true;
    Refresh();
}

void CWorldMapCtrl::SetEndPoint(double a, double b, bool pixels)
{
    m_oState.SetEndPoint(a, b, pixels);
    Refresh();
}

void CWorldMapCtrl::SetCurrentPoint(double a, double b, bool pixels)
{
    m_oState.SetCurrentPoint(a, b, pixels);
    m_bOwnerTrack = true;
    Refresh();
}

void CWorldMapCtrl::FollowTrack(double latitude, double longitude)
{
    m_oState.FollowTrack(latitude, longitude);
    m_bOwnerTrack = true;
    Refresh();
}

void CWorldMapCtrl::SetTrack(const std::vector<double>& latitudes, const std::vector<double>& longitudes)
{
    ResetTrack();
    m_oState.SetTrack(latitudes, longitudes);
    m_bOwnerTrack = true;
    Refresh();
}

void CWorldMapCtrl::ClearPoints()
{
    m_oState.ClearPoints();
    m_bOwnerTrack = true;
    Refresh();
}

void CWorldMapCtrl::ResetTrack()
{
    m_oState.ClearPoints();
    PostPick(kZeroPickText);
}

void CWorldMapCtrl::SetMapBitmap(const wxBitmap& picture)
{
    m_oPicture = picture;
    Refresh();
}

void CWorldMapCtrl::PostPick(const std::string& text)
{
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    wxCommandEvent pick(wxEVT_MENU, ID_MAP_PICK);
    pick.SetString(wxString::FromUTF8(text.c_str()));
    pick.SetInt(ID_WORLD_MAP);
    wxPostEvent(parent, pick);
}

void CWorldMapCtrl::PostMarker(int id)
{
    wxWindow* parent = GetParent();
    wxWindow* grandparent = parent ? parent->GetParent() : nullptr;
    if (!grandparent)
        return;
    wxCommandEvent marker(wxEVT_MENU, id);
    marker.SetInt(-1);
    wxPostEvent(grandparent, marker);
}

void CWorldMapCtrl::OnMouse(wxMouseEvent& event)
{
    MapMouse mouse;
    mouse.kind = MapMouseKindOf(event);
    mouse.x = event.GetX();
    mouse.y = event.GetY();
    mouse.buttonHeld = event.LeftIsDown() || event.MiddleIsDown() || event.RightIsDown();
    const std::vector<MapReport> reports = m_oState.OnMouse(mouse);
    bool moved = false;
    for (const MapReport& report : reports) {
        switch (report.kind) {
        case MapReport::Pick:
            PostPick(report.text);
            break;
        case MapReport::EndPoint:
            moved = true;
            PostMarker(ID_MAP_END_POINT);
            break;
        case MapReport::StartPoint:
            moved = true;
            PostMarker(ID_MAP_START_POINT);
            break;
        }
    }
    if (moved)
        Refresh();
}

void CWorldMapCtrl::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (m_oPicture.IsOk())
        dc.DrawBitmap(m_oPicture, 0, 0, true);
    // Every circle is filled white.
    dc.SetBrush(*wxWHITE_BRUSH);
    if (m_nView == WorldMapView::Markers)
        DrawMarkersView(dc);
    else
        DrawTrackView(dc);

    if (!m_bPainted) {
        // The first paint restarts the track of a new map, but keeps what an
        // owner set before the map was first shown.
        m_bPainted = true;
        if (!m_bOwnerTrack)
            m_oState.ClearPoints();
        PostPick(kZeroPickText);
    }
}

void CWorldMapCtrl::DrawMarkersView(wxDC& dc) const
{
    const MapPixel start = m_oState.StartPixel();
    const MapPixel end = m_oState.EndPixel();
    Circle(dc, *wxRED_PEN, start, 8, 16);
    Circle(dc, m_oCentrePen, start, 2, 4);
    Circle(dc, m_oCentrePen, end, 4, 8);
    Circle(dc, *wxMEDIUM_GREY_PEN, end, 2, 4);
    const std::vector<MapPixel>& points = m_oState.Points();
    if (!points.empty()) {
        Polyline(dc, points);
        Circle(dc, *wxGREY_PEN, points.back(), 4, 8);
        Circle(dc, m_oCentrePen, points.back(), 2, 4);
    }
    if (m_oState.IsCurrentAtStart()) {
        dc.SetPen(*wxRED_PEN);
        dc.DrawLine(start.x, start.y, end.x, end.y);
    }
}

void CWorldMapCtrl::DrawTrackView(wxDC& dc) const
{
    Circle(dc, m_oCentrePen, m_oState.CurrentPixel(), 2, 4);
    const std::vector<MapPixel>& points = m_oState.Points();
    if (!points.empty()) {
        Polyline(dc, points);
        Circle(dc, *wxRED_PEN, points.front(), 2, 4);
        Circle(dc, m_oCentrePen, points.back(), 2, 4);
    }
}
