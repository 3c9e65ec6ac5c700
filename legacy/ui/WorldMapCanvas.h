#pragma once
// The legacy world-map canvas: a scrollable window showing an
// equirectangular world picture of any size, on which the mouse picks a
// start and an end position; it reports the position under the mouse and
// keeps the great-circle angle and the initial course between start and end
// (WorldMapCanvasState.h holds the rules). Nothing in the program creates
// it.
//
// The canvas posts command events (wxEVT_MENU): picks go to its parent as
// ID_MAP_PICK ("latitude#longitude", integer ID_WORLD_MAP), a start marker
// the mouse placed goes to the main window as ID_MAP_START_POINT (integer
// -1).
//
// Threads: GUI thread only.

#include <wx/bitmap.h>
#include <wx/scrolwin.h>

#include "WorldMapCanvasState.h"

class wxDC;

// Paints through DrawCanvas; never erases its background separately.
class CWorldMapCanvasBase : public wxScrolledWindow {
public:
    CWorldMapCanvasBase(wxWindow* parent, wxWindowID id = wxID_ANY);

    virtual void DrawCanvas(wxDC& dc);
    virtual void OnCanvasSize(wxSizeEvent& event);
    // Right-button presses and releases and the wheel; passed on to the
    // mouse rules unless an override handles them.
    virtual void OnRightButton(wxMouseEvent& event);
    virtual void OnWheel(wxMouseEvent& event);

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    wxDECLARE_EVENT_TABLE();
};

class CWorldMapCanvas : public CWorldMapCanvasBase {
public:
    CWorldMapCanvas(wxWindow* parent, wxWindowID id = wxID_ANY);

    // The picture; the map size becomes the picture's size, and the canvas
    // scrolls over it.
    void SetMapBitmap(const wxBitmap& picture);

    // See CWorldMapCanvasState; each repaints with the background erased.
    void SetStartPoint(double a, double b, bool pixels);
    void SetEndPoint(double a, double b, bool pixels);
    void UpdateRoute() { m_oState.UpdateRoute(); }
    void PostPixelPick(double x, double y);
    // Posts ID_MAP_PICK with "latitude#longitude" to the parent, if any.
    void PostPick(const std::string& latitude, const std::string& longitude);

    const CWorldMapCanvasState& State() const { return m_oState; }
    CWorldMapCanvasState& State() { return m_oState; }

    void DrawCanvas(wxDC& dc) override;

private:
    void OnMouse(wxMouseEvent& event);
    void PostReports(const std::vector<CanvasReport>& reports);

    CWorldMapCanvasState m_oState;
    wxBitmap m_oPicture;
    wxDECLARE_EVENT_TABLE();
};
