#pragma once
// The world map picker: the 483 x 239 world picture with the markers the
// simulation panel places (markers view: start, end, the track followed so
// far and, before the receiver moves, a line from start to end) or the
// track of a played log (track view: the track with its first and last
// point and the current position).
//
// The map never calls its owners. It posts command events (wxEVT_MENU):
// the position under the mouse goes to its parent as ID_MAP_PICK (text
// "latitude#longitude", integer ID_WORLD_MAP); a marker the mouse placed is
// announced to its parent's parent as ID_MAP_END_POINT or
// ID_MAP_START_POINT (empty text, integer -1), from where it rises to the
// workspace window; the receivers then read the markers from the map. The
// mouse rules and the mapping are CWorldMapState's (WorldMap.h).
//
// The picture and the overlay are drawn into one buffer and shown at once,
// so a map redrawn ten times a second does not flicker.
//
// The map may be shown smaller than its picture (SetShownWidth, for a
// narrow window): the picture is scaled down whole, the markers and the
// track are drawn where their pixels of the picture show, at their usual
// size, and the mouse reads the picture's pixel under it, so a point means
// the same position at any size.
//
// Threads: GUI thread only.

#include <vector>

#include <wx/bitmap.h>
#include <wx/pen.h>
#include <wx/window.h>

#include "WorldMap.h"

class wxDC;
class wxMouseEvent;
class wxPaintEvent;
class wxStaticText;

// The map's kind of a mouse event of the toolkit.
MapMouseKind MapMouseKindOf(const wxMouseEvent& event);

// Shows the position of a map pick (ID_MAP_PICK's text "latitude#longitude")
// in the two read-outs of the panel that holds the map, in degrees, minutes
// and seconds.
void ShowMapPick(const wxString& pick, wxStaticText* latitude, wxStaticText* longitude);

enum class WorldMapView {
    Markers, // the simulation panel's
    Track,   // the playback panel's
};

class CWorldMapCtrl : public wxWindow {
public:
    // A map of kWorldMapWidth x kWorldMapHeight pixels showing the picture
    // (which the caller keeps; the map holds a shared copy).
    CWorldMapCtrl(wxWindow* parent, wxWindowID id, const wxBitmap& picture, WorldMapView view);

    // The markers and the track (see CWorldMapState); each redraws the map.
    void SetStartPoint(double a, double b, bool pixels);
    void SetEndPoint(double a, double b, bool pixels);
    void SetCurrentPoint(double a, double b, bool pixels);
    // A played fix in the track view (see CWorldMapState::FollowTrack).
    void FollowTrack(double latitude, double longitude);
    // The track becomes the positions (for a loaded log); the zero pick is
    // posted as when the track restarts.
    void SetTrack(const std::vector<double>& latitudes, const std::vector<double>& longitudes);
    void ClearPoints();
    // Empties the track and posts the zero pick (kZeroPickText).
    void ResetTrack();
    // The picture shown from now on.
    void SetMapBitmap(const wxBitmap& picture);
    // Shows the map this many pixels wide (at most the picture's width, at
    // least one), its height in the picture's proportion; the window's
    // min size becomes that size.
    void SetShownWidth(int width);

    MapPosition GetStartLatLon() const { return m_oState.GetStartLatLon(); }
    MapPosition GetEndLatLon() const { return m_oState.GetEndLatLon(); }
    const CWorldMapState& State() const { return m_oState; }
    WorldMapView View() const { return m_nView; }

    // Posts ID_MAP_PICK with "latitude#longitude" to the parent.
    void PostPick(const std::string& text);

    wxSize DoGetBestClientSize() const override { return wxSize(kWorldMapWidth, kWorldMapHeight); }

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void DrawMarkersView(wxDC& dc) const;
    void DrawTrackView(wxDC& dc) const;
    // Posts a marker report to the parent's parent.
    void PostMarker(int id);

    CWorldMapState m_oState;
    wxBitmap m_oPicture;
    // The picture at the size the map shows it, when that is smaller; made
    // again when the size or the picture changes.
    wxBitmap m_oScaledPicture;
    WorldMapView m_nView;
    wxPen m_oCentrePen;
    bool m_bPainted = false;
    // An owner set markers or a track before the first paint: the first
    // paint keeps them.
    bool m_bOwnerTrack = false;
};
