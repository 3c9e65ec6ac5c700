#pragma once
// The legacy track map without its window: received positions as whole
// degrees, turned into pixels of a 915 x 375 map (two pixels per degree),
// kept in arrival order and drawn as a relative track whose first point
// lands on a centre pixel.
//
// Threads: plain values; a state belongs to the thread of its window.
//
// This code needs no window toolkit.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "WorldMap.h"

inline constexpr int kTrackMapWidth = 915;
inline constexpr int kTrackMapHeight = 375;
// The label text of a cleared track.
inline constexpr char kTrackClearedLabel[] = "00.0000000000000";

// All in integers: x = (longitude + 180) x (width / 360) and y = (height /
// 180) x (90 - latitude), each division an integer division. A result
// beyond the int range is held at the range's end.
MapPixel TrackLatLonToPixel(int latitude, int longitude, int width = kTrackMapWidth,
                            int height = kTrackMapHeight);

// The whole degrees at the start of a position text (as atoi reads them; the
// fraction is dropped).
int LeadingDegrees(std::string_view text);

// What one drawing of the track draws, in order.
struct TrackDrawing {
    struct Segment {
        MapPixel from;      // the newer point
        MapPixel to;        // the point before it
        MapPixel circleBox; // top-left of the 8 x 8 box of the circle at `to`
        MapPixel dot;       // the single pixel beside `to`
    };
    std::vector<Segment> segments;
    // The newest point's circle box and dot (last-point pen); none for an
    // empty track.
    std::optional<std::pair<MapPixel, MapPixel>> last;
};

class CTrackMapState {
public:
    void SetCentre(const MapPixel& centre) { m_oCentre = centre; }
    MapPixel Centre() const { return m_oCentre; }

    // Appends the pixel of the texts' whole degrees; returns it.
    MapPixel AddPoint(std::string_view longitudeText, std::string_view latitudeText);

    // The drawing of the whole track shifted so that its first point P0
    // lands on the centre (P' = P - P0 + centre): a segment from each point
    // to the one before it, then the newest point marked. A track of one
    // point marks that point.
    TrackDrawing Draw();

    // Frees every point.
    void Reset();

    const std::vector<MapPixel>& Points() const { return m_aPoints; }

private:
    std::vector<MapPixel> m_aPoints;
    std::size_t m_nSegmentStart = 0;
    MapPixel m_oCentre;
};
