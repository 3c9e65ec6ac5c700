#pragma once
// The arithmetic of a small x-y plot window (ui/PlotWindow.h): the world
// rectangle fitted into the plot area inside the window's margins, the
// mapping between world values and pixels, the choice of the axis ticks and
// their labels, and the reduction of a line through many points to what the
// plot area's pixels can show.
//
// A line is drawn through the pixels of its points in order, consecutive
// points that fall on the same pixel given once: at the screen's resolution
// it looks as the line through every point does, however long the line is,
// and a long track that mostly moves by less than a pixel between two fixes
// shrinks to the pixels it crosses. A piece of line between two pixels that
// was drawn already (a track that goes the same way again, a log played in
// loops) is not drawn again: the line lifts there and goes on from the next
// pixel, so the drawing holds each piece once. The line is given in runs of
// at most kLineRunPixels pixels, which a drawing context strokes one by one
// (one path through hundreds of thousands of crossing pieces takes a
// drawing library minutes).
//
// A line whose points jump across the plot (two receivers in one log,
// scattered fixes) has as many different pieces as points, each long. Once
// the pieces kept pass kLinePixelsPerAreaPixel times the plot area's pixels
// in length, the drawing becomes a picture of the plot area instead: the
// pixels the line covers, each piece drawn into it as it comes. So the
// memory of a drawing, and the work of painting it, are bounded by the plot
// area, however many points the line has. Making it still takes a pass over
// the points, which LineDrawingIsQuick tells apart from what a window's
// paint can wait for; a piece that only crosses pixels the line passed
// through already costs a few steps rather than a pixel each (the
// picture's blocks, LineCoverage.h).
//
// Threads: plain values and functions.
//
// This code needs no window toolkit.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct PlotMargins {
    int top = 0;
    int right = 0;
    int bottom = 0;
    int left = 0;
};

// The smallest rectangle holding some points; empty until one is included.
struct PlotBounds {
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;
    bool empty = true;

    void Include(double x, double y);
    void Include(const PlotBounds& other);
};

// The world rectangle shown in the plot area of a window, and the mapping
// between the two. x grows to the right, y upwards (pixel rows grow
// downwards).
class CPlotTransform {
public:
    CPlotTransform() = default;

    // The bounds fill the plot area (width x height less the margins) on
    // both axes, each scaled on its own. A range of zero width is widened
    // by 1 on either side; empty bounds show -1 to 1. A plot area of less
    // than one pixel counts as one pixel.
    static CPlotTransform Fit(const PlotBounds& bounds, int width, int height, const PlotMargins& margins);

    double ToPixelX(double x) const { return m_dAreaLeft + (x - m_dMinX) * m_dScaleX; }
    double ToPixelY(double y) const { return m_dAreaTop + (m_dMaxY - y) * m_dScaleY; }
    double ToWorldX(double pixelX) const { return m_dMinX + (pixelX - m_dAreaLeft) / m_dScaleX; }
    double ToWorldY(double pixelY) const { return m_dMaxY - (pixelY - m_dAreaTop) / m_dScaleY; }

    // The plot area in pixels: columns AreaLeft() to AreaRight() - 1, rows
    // AreaTop() to AreaBottom() - 1.
    int AreaLeft() const { return static_cast<int>(m_dAreaLeft); }
    int AreaTop() const { return static_cast<int>(m_dAreaTop); }
    int AreaRight() const { return static_cast<int>(m_dAreaLeft + m_dAreaWidth); }
    int AreaBottom() const { return static_cast<int>(m_dAreaTop + m_dAreaHeight); }

    bool operator==(const CPlotTransform&) const = default;

    double MinX() const { return m_dMinX; }
    double MaxX() const { return m_dMaxX; }
    double MinY() const { return m_dMinY; }
    double MaxY() const { return m_dMaxY; }

private:
    double m_dMinX = -1.0, m_dMaxX = 1.0, m_dMinY = -1.0, m_dMaxY = 1.0;
    double m_dAreaLeft = 0.0, m_dAreaTop = 0.0, m_dAreaWidth = 1.0, m_dAreaHeight = 1.0;
    double m_dScaleX = 0.5, m_dScaleY = 0.5;
};

// The tick values of an axis that shows min to max on the given pixels: the
// multiples of a step of 1, 2 or 5 times a power of ten that lie in the
// range, the step the smallest that leaves at least minSpacing pixels
// between two ticks. None for an empty or reversed range.
std::vector<double> PlotTicks(double min, double max, int pixels, int minSpacing = 60);

// The step between the ticks that PlotTicks gives (0 when it gives none).
double PlotTickStep(double min, double max, int pixels, int minSpacing = 60);

// A tick's label: the value with as many decimals as the step needs (none
// for a step of 1 or more), and no minus sign on zero.
std::string PlotTickLabel(double value, double step);

// A pixel of the window, rounded; values far outside are held at +-1e6.
struct PlotPixel {
    int x = 0;
    int y = 0;
    bool operator==(const PlotPixel&) const = default;
};
PlotPixel ToPlotPixel(const CPlotTransform& transform, double x, double y);

// The pixels of the plot area that a line covers, row by row from its top
// left corner: 1 for a covered pixel, 0 for one left blank. The same as
// spans, each row's covered pixels that stand side by side, as a window
// fills them: a line that crosses the plot that often covers most of it,
// and its rows hold few spans.
struct PlotLineSpan {
    int left;  // the first pixel's column
    int right; // one past the last pixel's column
    bool operator==(const PlotLineSpan&) const = default;
};
struct PlotLinePicture {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> covered;
    // The spans of the rows in order, left to right; those of row y (from
    // top) run from rowSpans[y] to rowSpans[y + 1].
    std::vector<PlotLineSpan> spans;
    std::vector<std::size_t> rowSpans;

    bool Covered(int x, int y) const
    {
        return x >= left && y >= top && x < left + width && y < top + height &&
               covered[static_cast<std::size_t>(y - top) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x - left)] != 0;
    }
};

// A line drawn through the points: either runs of pixels, each to be joined
// by straight pieces in order, or (for a line that crosses the plot too
// often) a picture of the pixels it covers. A run holds two pixels or more,
// except for a line whose points all fall on one pixel: one run of that
// pixel alone.
struct PlotLineDrawing {
    // The runs one after another.
    std::vector<PlotPixel> pixels;
    // Where each run ends in pixels (one past its last pixel).
    std::vector<std::size_t> runEnds;
    // Empty unless the line is drawn as a picture (then there are no runs).
    PlotLinePicture picture;

    bool IsPicture() const { return !picture.covered.empty(); }
};

inline constexpr std::size_t kLineRunPixels = 1024;
// The length in pixels of the pieces a drawing keeps as runs, per pixel of
// the plot area, before it becomes a picture.
inline constexpr std::size_t kLinePixelsPerAreaPixel = 4;

// The drawing of the line through the first count points of xs and ys: the
// pixel of each point, a point on the pixel of the one before it left out,
// a piece already drawn left out. Points that are not finite are left out.
// A picture shows the line as a pen of penWidth pixels draws it.
PlotLineDrawing MakeLineDrawing(const double* xs, const double* ys, std::size_t count,
                                const CPlotTransform& transform, int penWidth = 1);
// The same, asking stopRequested as the work goes on, every hundred
// microseconds or so of it (the making of the picture included); false,
// with drawing unchanged, when a stop was asked for. A line that becomes a
// picture is also given to meanwhile (when given) as it is drawn so far:
// first once the work has passed that of two passes over the points (a
// line of fixes that jump across the plot shows most of its picture by
// then), then each time the work has doubled.
bool MakeLineDrawing(const double* xs, const double* ys, std::size_t count, const CPlotTransform& transform,
                     int penWidth, PlotLineDrawing& drawing, const std::function<bool()>& stopRequested,
                     const std::function<void(PlotLineDrawing)>& meanwhile = {});

// Whether the drawing of a line of count points in the view is made in
// well under a window's 250 ms on any machine (whatever the points).
bool LineDrawingIsQuick(std::size_t count, const CPlotTransform& transform);
