#pragma once
// The legacy world-map canvas without its window: a map picture of any size
// (equirectangular, as the simulation's world map, WorldMap.h), the start,
// end and current points, the great-circle angle and the initial course
// between start and end, and the rules of its mouse.
//
// A map of zero width or height has no positions: pixels still place the
// markers, but their positions stay as they were and nothing is picked.
// Angles and courses never leave the range of acos: the route of a position
// to itself is 0 with course 0; from a pole the course is due south (180)
// or due north (0); between opposite points it is some course in 0..180.
//
// Threads: plain values; a state belongs to the thread of its window.
//
// This code needs no window toolkit.

#include <optional>
#include <string>
#include <vector>

#include "WorldMap.h"

// Nautical miles of one radian of arc (180 x 60 / pi).
inline constexpr double kNauticalMilesPerRadian = 3437.7467707849396;

// The spherical law of cosines, all angles in radians: the angle between two
// positions, or its length in nautical miles.
double GreatCircleAngle(double latitude1, double longitude1, double latitude2, double longitude2,
                        bool nauticalMiles);

// The initial course from latitude 1 to latitude 2 across the angle, radians
// in; between 0 and pi (or 0 and 180 in degrees): it does not tell east from
// west. A ratio beyond acos's range is held at its end; 0 where the ratio is
// not a number (an angle of 0).
double GreatCircleCourse(double latitude1, double latitude2, double angle, bool degrees);

// The canvas's pixel of a position: x = truncate((longitude + 180) x width
// / 360), y = truncate((90 - latitude) x height / 180); a value beyond the
// int range, or not a number, is held at the range's end or 0.
MapPixel CanvasLatLonToPixel(double latitude, double longitude, int width, int height);

struct CanvasRoute {
    double angle = 0.0;         // radians
    double course = 0.0;        // radians
    double courseDegrees = 0.0; // degrees
};
// The route between two positions in degrees.
CanvasRoute CanvasRouteBetween(const MapPosition& start, const MapPosition& end);

// What the canvas posts after a mouse event.
struct CanvasReport {
    enum Kind {
        Pick,       // ID_MAP_PICK to the canvas's parent, with the text
        StartPoint, // ID_MAP_START_POINT to the main window
    };
    Kind kind = Pick;
    std::string text;
    bool operator==(const CanvasReport&) const = default;
};

class CWorldMapCanvasState {
public:
    void SetMapSize(int width, int height);
    int MapWidth() const { return m_nMapWidth; }
    int MapHeight() const { return m_nMapHeight; }

    // The position of a pixel on this map; none on a map of zero size.
    std::optional<MapPosition> PixelPosition(double x, double y) const;
    // The pick text of a pixel, each number "%4.12lf"; none on a map of zero
    // size.
    std::optional<std::string> PixelPickText(double x, double y) const;

    // Stores and returns the converted pixel.
    MapPixel LatLonToPixel(double latitude, double longitude, int width, int height);

    // (a, b) is a latitude and a longitude, or with pixels a pixel x and y.
    // The start also becomes the current point.
    void SetStartPoint(double a, double b, bool pixels);
    void SetEndPoint(double a, double b, bool pixels);
    // The angle and the course from the start to the end position.
    void UpdateRoute();

    // The mouse rules (mouse pixels in the canvas's unscrolled
    // coordinates): entering does nothing; leaving picks the end position
    // ("%4.4lf" each); otherwise a motion with no button held picks the
    // position under the mouse, a left press, release or double click
    // places the end marker, and a double click of any button places the
    // start marker and reports it; the route follows every marker move.
    std::vector<CanvasReport> OnMouse(const MapMouse& mouse);

    MapPixel ConvertedPixel() const { return m_oConverted; }
    MapPixel StartPixel() const { return m_oStartPixel; }
    MapPixel EndPixel() const { return m_oEndPixel; }
    MapPixel CurrentPixel() const { return m_oCurrentPixel; }
    MapPixel MousePixel() const { return m_oMouse; }
    MapPosition Start() const { return m_oStart; }
    MapPosition End() const { return m_oEnd; }
    MapPosition Current() const { return m_oCurrent; }
    const CanvasRoute& Route() const { return m_oRoute; }

private:
    void Place(double a, double b, bool pixels, MapPixel& pixel, MapPosition& position);

    MapPixel m_oConverted, m_oStartPixel, m_oEndPixel, m_oCurrentPixel;
    MapPosition m_oStart, m_oEnd, m_oCurrent;
    CanvasRoute m_oRoute;
    int m_nMapWidth = 0;
    int m_nMapHeight = 0;
    MapPixel m_oMouse;
};
