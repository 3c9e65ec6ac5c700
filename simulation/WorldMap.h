#pragma once
// The world map picker without its window: the mapping between the pixels
// of the 483 x 239 world picture (equirectangular: longitude -180 at the
// left edge to 180 at the right, latitude 90 at the top to -90 at the
// bottom) and positions, the pick texts, and the state of one map (start,
// end and current markers and the track) with the rules of its mouse.
//
// The map window (ui/WorldMapCtrl.h) draws this state and posts what
// OnMouse reports; the simulation panel and the playback panel set the
// markers and the track.
//
// Positions that are not finite numbers are no positions: setting the
// current point or the track skips them.
//
// Threads: plain values; a CWorldMapState belongs to one thread (the GUI
// thread of its window).
//
// This code needs no window toolkit.

#include <string>
#include <vector>

inline constexpr int kWorldMapWidth = 483;
inline constexpr int kWorldMapHeight = 239;

struct MapPixel {
    int x = 0;
    int y = 0;
    bool operator==(const MapPixel&) const = default;
};

struct MapPosition {
    double latitude = 0.0;
    double longitude = 0.0;
};

// The pixel of a position: x = (longitude + 180) x width / 360 and
// y = (90 - latitude) x height / 180, each truncated toward zero. (0, 0)
// is (241, 119); longitude 180 or latitude -90 gives the column or row
// one past the picture, which the drawing clips. A coordinate beyond
// kMapPixelLimit pixels (an infinite one included) is held there, and one
// that is not a number becomes -kMapPixelLimit: far off the picture, never
// an int out of range.
inline constexpr int kMapPixelLimit = 1000000;
MapPixel LatLonToPixel(double latitude, double longitude, int width = kWorldMapWidth,
                       int height = kWorldMapHeight);

// The position of a point the mouse placed (a marker): latitude
// 90 - 180 y / 239, longitude 360 x / 483 - 180, from the point itself.
MapPosition MarkerPixelToLatLon(double x, double y);

// The position under the mouse: the same mapping for a picture of the
// given size, by division.
MapPosition HoverPixelToLatLon(double x, double y, double width = kWorldMapWidth,
                               double height = kWorldMapHeight);

// "%s#%s" of the two texts, latitude first: the text of a map pick.
std::string MapPickText(const std::string& latitude, const std::string& longitude);
// The pick of the position under the mouse, each number "%4.12lf".
std::string HoverPickText(double x, double y);
// The pick that leaving the map posts: the end position, each "%4.4lf".
std::string LeavePickText(const MapPosition& end);
// The pick that restarting the track posts.
inline constexpr char kZeroPickText[] = "00.0000000000000#00.0000000000000";

// A pick text read back: the number before the first "#" and the number
// after it (0 where a number cannot be read).
MapPosition ParseMapPick(const std::string& text);

// One mouse event of the map window, at its pixel.
enum class MapMouseKind {
    Enter,
    Leave,
    Motion,
    LeftDown,
    LeftUp,
    LeftDClick,
    MiddleDown,
    MiddleUp,
    MiddleDClick,
    RightDown,
    RightUp,
    RightDClick,
    Wheel,
};
struct MapMouse {
    MapMouseKind kind = MapMouseKind::Motion;
    double x = 0.0;
    double y = 0.0;
    bool buttonHeld = false; // any of the three buttons is down
};

// What the map window posts after an event: a pick (ID_MAP_PICK to its
// parent, with its text), or a placed end or start marker
// (ID_MAP_END_POINT / ID_MAP_START_POINT to its parent's parent).
struct MapReport {
    enum Kind { Pick, EndPoint, StartPoint };
    Kind kind = Pick;
    std::string text;
    bool operator==(const MapReport&) const = default;
};

// The markers and the track of one map.
class CWorldMapState {
public:
    // Start, end and current at position (0, 0), pixel (241, 119); the track
    // holds the start pixel.
    CWorldMapState();

    // (a, b) is a latitude and a longitude, or with pixels a pixel x and y
    // (the mouse's form). SetStartPoint also makes the current point the
    // start and restarts the track with the start pixel.
    void SetStartPoint(double a, double b, bool pixels);
    void SetEndPoint(double a, double b, bool pixels);
    // Moves the current point and adds its pixel to the track, unless the
    // track already ends at that pixel (so a receiver that stays put does
    // not grow the track).
    void SetCurrentPoint(double a, double b, bool pixels);
    // A played fix of the track view: moves the current point; its pixel
    // joins the track only when the track does not hold that pixel yet. So
    // the fixes of a loaded log, played once or in a loop, show the loaded
    // track once; a log played without being loaded draws the pixels its
    // first pass reaches, joined in the order reached, and later passes add
    // nothing: played fixes add at most one point per pixel of the picture.
    void FollowTrack(double latitude, double longitude);
    // The track becomes the pixels of the positions, in order (consecutive
    // equal pixels once); the current point becomes the last position.
    // Positions are taken while both sequences have one.
    void SetTrack(const std::vector<double>& latitudes, const std::vector<double>& longitudes);
    void ClearPoints();

    // The mouse rules: a motion with no button held picks the position under
    // the mouse; leaving picks the end position; a left press, release or
    // double click places the end marker; a double click of any button
    // places the start marker (after the end marker for the left button).
    // Everything else does nothing.
    std::vector<MapReport> OnMouse(const MapMouse& mouse);

    MapPosition GetStartLatLon() const { return m_oStart; }
    MapPosition GetEndLatLon() const { return m_oEnd; }
    MapPosition GetCurrentLatLon() const { return m_oCurrent; }
    MapPixel StartPixel() const { return m_oStartPixel; }
    MapPixel EndPixel() const { return m_oEndPixel; }
    MapPixel CurrentPixel() const { return m_oCurrentPixel; }
    const std::vector<MapPixel>& Points() const { return m_aPoints; }
    // The current point stands on the start pixel (the route has not moved
    // away yet).
    bool IsCurrentAtStart() const { return m_oCurrentPixel == m_oStartPixel; }

private:
    static void Place(double a, double b, bool pixels, MapPixel& pixel, MapPosition& position);
    void Append(const MapPixel& pixel);
    // Where a pixel is kept in m_aOnTrack (one past the picture's last
    // column and row included; pixels further off share the border's).
    static std::size_t TrackIndex(const MapPixel& pixel);

    MapPosition m_oStart, m_oEnd, m_oCurrent;
    MapPixel m_oStartPixel, m_oEndPixel, m_oCurrentPixel;
    std::vector<MapPixel> m_aPoints;
    // The pixels the track holds.
    std::vector<bool> m_aOnTrack;
};
