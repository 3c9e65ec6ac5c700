#include "WorldMapCtrl.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/event.h>
#include <wx/image.h>
#include <wx/stattext.h>

#include "CommandIds.h"
#include "GreatCircle.h"
#include "UiParts.h"
#include "ui/DisplayText.h"

namespace {

void Circle(wxDC& dc, const wxPen& pen, const wxPoint& centre, int offset, int size)
{
    dc.SetPen(pen);
    dc.DrawEllipse(centre.x - offset, centre.y - offset, size, size);
}

// Where a pixel of the picture shows in a map shown at this size. Pixels
// far off the picture (kMapPixelLimit) stay far off, without overflowing.
wxPoint ShownAt(const MapPixel& pixel, const wxSize& shown)
{
    if (shown == wxSize(kWorldMapWidth, kWorldMapHeight) || shown.x <= 0 || shown.y <= 0)
        return wxPoint(pixel.x, pixel.y);
    const auto scale = [](int coordinate, int shownExtent, int pictureExtent) {
        return static_cast<int>(static_cast<long long>(coordinate) * shownExtent / pictureExtent);
    };
    return wxPoint(scale(pixel.x, shown.x, kWorldMapWidth), scale(pixel.y, shown.y, kWorldMapHeight));
}

void Polyline(wxDC& dc, const std::vector<MapPixel>& points, const wxSize& shown)
{
    if (points.size() < 2)
        return;
    std::vector<wxPoint> line;
    line.reserve(points.size());
    for (const MapPixel& point : points)
        line.push_back(ShownAt(point, shown));
    dc.SetPen(*wxGREY_PEN);
    dc.DrawLines(static_cast<int>(line.size()), line.data());
}

// The picture's coordinate under a coordinate of the window that shows
// the picture's extent in shownExtent pixels.
double PictureCoordinate(int windowCoordinate, int shownExtent, int pictureExtent)
{
    if (shownExtent <= 0 || shownExtent == pictureExtent)
        return windowCoordinate;
    return windowCoordinate * static_cast<double>(pictureExtent) / shownExtent;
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
    m_oScaledPicture = wxBitmap();
    Refresh();
}

void CWorldMapCtrl::SetShownWidth(int width)
{
    width = std::clamp(width, 1, kWorldMapWidth);
    // Rounded to the nearest pixel, never none.
    const int height = std::max(1, (width * kWorldMapHeight + kWorldMapWidth / 2) / kWorldMapWidth);
    if (GetMinSize() == wxSize(width, height))
        return;
    SetMinSize(wxSize(width, height));
    InvalidateBestSize();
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
    const wxSize shown = GetClientSize();
    mouse.x = PictureCoordinate(event.GetX(), shown.x, kWorldMapWidth);
    mouse.y = PictureCoordinate(event.GetY(), shown.y, kWorldMapHeight);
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
    const wxSize shown = GetClientSize();
    if (m_oPicture.IsOk() && m_oPicture.GetSize() == shown) {
        dc.DrawBitmap(m_oPicture, 0, 0, true);
    } else if (m_oPicture.IsOk() && shown.x > 0 && shown.y > 0) {
        if (!m_oScaledPicture.IsOk() || m_oScaledPicture.GetSize() != shown)
            m_oScaledPicture =
                wxBitmap(m_oPicture.ConvertToImage().Scale(shown.x, shown.y, wxIMAGE_QUALITY_HIGH));
        dc.DrawBitmap(m_oScaledPicture, 0, 0, true);
    }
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
    const wxSize shown = GetClientSize();
    const wxPoint start = ShownAt(m_oState.StartPixel(), shown);
    const wxPoint end = ShownAt(m_oState.EndPixel(), shown);
    Circle(dc, *wxRED_PEN, start, 8, 16);
    Circle(dc, m_oCentrePen, start, 2, 4);
    Circle(dc, m_oCentrePen, end, 4, 8);
    Circle(dc, *wxMEDIUM_GREY_PEN, end, 2, 4);
    const std::vector<MapPixel>& points = m_oState.Points();
    if (!points.empty()) {
        Polyline(dc, points, shown);
        Circle(dc, *wxGREY_PEN, ShownAt(points.back(), shown), 4, 8);
        Circle(dc, m_oCentrePen, ShownAt(points.back(), shown), 2, 4);
    }
    if (m_oState.IsCurrentAtStart()) {
        dc.SetPen(*wxRED_PEN);
        dc.DrawLine(start.x, start.y, end.x, end.y);
    }
}

void CWorldMapCtrl::DrawTrackView(wxDC& dc) const
{
    const wxSize shown = GetClientSize();
    Circle(dc, m_oCentrePen, ShownAt(m_oState.CurrentPixel(), shown), 2, 4);
    const std::vector<MapPixel>& points = m_oState.Points();
    if (!points.empty()) {
        Polyline(dc, points, shown);
        Circle(dc, *wxRED_PEN, ShownAt(points.front(), shown), 2, 4);
        Circle(dc, m_oCentrePen, ShownAt(points.back(), shown), 2, 4);
    }
}
