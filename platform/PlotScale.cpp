#include "PlotScale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unordered_set>
#include <utility>

#include "TextFormat.h"

namespace {

constexpr double kPixelLimit = 1e6;
// Added before the conversion to int, which truncates toward zero: every
// value within the limit is then positive, and truncating it rounds down
// (without a call of floor for each of millions of points).
constexpr int kRoundingShift = 1 << 21;

int RoundPixel(double value)
{
    if (!(value > -kPixelLimit))
        return static_cast<int>(-kPixelLimit);
    if (!(value < kPixelLimit))
        return static_cast<int>(kPixelLimit);
    return static_cast<int>(value + (0.5 + kRoundingShift)) - kRoundingShift;
}

void Widen(double& min, double& max)
{
    if (max - min > 0.0)
        return;
    min -= 1.0;
    max += 1.0;
}

} // namespace

void PlotBounds::Include(double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    if (empty) {
        xMin = xMax = x;
        yMin = yMax = y;
        empty = false;
        return;
    }
    xMin = std::min(xMin, x);
    xMax = std::max(xMax, x);
    yMin = std::min(yMin, y);
    yMax = std::max(yMax, y);
}

void PlotBounds::Include(const PlotBounds& other)
{
    if (other.empty)
        return;
    Include(other.xMin, other.yMin);
    Include(other.xMax, other.yMax);
}

CPlotTransform CPlotTransform::Fit(const PlotBounds& bounds, int width, int height, const PlotMargins& margins)
{
    CPlotTransform t;
    if (!bounds.empty) {
        t.m_dMinX = bounds.xMin;
        t.m_dMaxX = bounds.xMax;
        t.m_dMinY = bounds.yMin;
        t.m_dMaxY = bounds.yMax;
    }
    Widen(t.m_dMinX, t.m_dMaxX);
    Widen(t.m_dMinY, t.m_dMaxY);
    t.m_dAreaLeft = margins.left;
    t.m_dAreaTop = margins.top;
    t.m_dAreaWidth = std::max(1, width - margins.left - margins.right);
    t.m_dAreaHeight = std::max(1, height - margins.top - margins.bottom);
    // The last column and row of the area show the maximum.
    t.m_dScaleX = std::max(1.0, t.m_dAreaWidth - 1.0) / (t.m_dMaxX - t.m_dMinX);
    t.m_dScaleY = std::max(1.0, t.m_dAreaHeight - 1.0) / (t.m_dMaxY - t.m_dMinY);
    return t;
}

double PlotTickStep(double min, double max, int pixels, int minSpacing)
{
    if (!std::isfinite(min) || !std::isfinite(max) || !(max > min) || pixels <= 0)
        return 0.0;
    const double raw = (max - min) * std::max(1, minSpacing) / pixels;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        const double step = factor * power;
        if (step >= raw * (1.0 - 1e-9))
            return step;
    }
    return 10.0 * power;
}

std::vector<double> PlotTicks(double min, double max, int pixels, int minSpacing)
{
    std::vector<double> ticks;
    const double step = PlotTickStep(min, max, pixels, minSpacing);
    if (step <= 0.0)
        return ticks;
    const double slack = step * 1e-9;
    for (double n = std::ceil((min - slack) / step); n * step <= max + slack; n += 1.0) {
        double value = n * step;
        if (std::fabs(value) < slack)
            value = 0.0;
        ticks.push_back(value);
        if (ticks.size() > 1000)
            break;
    }
    return ticks;
}

std::string PlotTickLabel(double value, double step)
{
    int decimals = 0;
    if (step > 0.0 && step < 1.0)
        decimals = static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    decimals = std::clamp(decimals, 0, 12);
    std::string text;
    AppendFixed(text, value, decimals);
    // Rounding a tiny negative value gives "-0" or "-0.00": plain zero.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

PlotPixel ToPlotPixel(const CPlotTransform& transform, double x, double y)
{
    return {RoundPixel(transform.ToPixelX(x)), RoundPixel(transform.ToPixelY(y))};
}

namespace {

// The key of the piece of line between two pixels, whichever way it goes;
// 0 when a pixel lies too far off the plot to have one (such pieces are
// always drawn).
std::uint64_t PieceKey(PlotPixel a, PlotPixel b)
{
    constexpr int kReach = 1 << 15;
    for (const PlotPixel& p : {a, b})
        if (p.x < -kReach || p.x >= kReach || p.y < -kReach || p.y >= kReach)
            return 0;
    if (b.x < a.x || (b.x == a.x && b.y < a.y))
        std::swap(a, b);
    auto part = [](int value) { return static_cast<std::uint64_t>(value + kReach); };
    return (part(a.x) << 48) | (part(a.y) << 32) | (part(b.x) << 16) | part(b.y);
}

// A rectangle of pixels, columns left to right and rows top to bottom
// included.
struct PixelRect {
    int left, top, right, bottom;

    bool Holds(PlotPixel p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
};

PixelRect AreaRect(const CPlotTransform& transform)
{
    return {transform.AreaLeft(), transform.AreaTop(), std::max(transform.AreaLeft(), transform.AreaRight() - 1),
            std::max(transform.AreaTop(), transform.AreaBottom() - 1)};
}

// The part of the piece from a to b inside the rectangle (Liang and
// Barsky's clipping); false when none of it is.
bool ClipPiece(PlotPixel& a, PlotPixel& b, const PixelRect& rect)
{
    if (rect.Holds(a) && rect.Holds(b))
        return true;
    const double x0 = a.x, y0 = a.y;
    const double dx = static_cast<double>(b.x) - x0, dy = static_cast<double>(b.y) - y0;
    double enter = 0.0, leave = 1.0;
    const double sides[4][2] = {
        {-dx, x0 - rect.left}, {dx, rect.right - x0}, {-dy, y0 - rect.top}, {dy, rect.bottom - y0}};
    for (const auto& [p, q] : sides) {
        if (p == 0.0) {
            if (q < 0.0)
                return false;
            continue;
        }
        const double t = q / p;
        if (p < 0.0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
        if (enter > leave)
            return false;
    }
    auto at = [&](double t) {
        return PlotPixel{std::clamp(static_cast<int>(std::lround(x0 + t * dx)), rect.left, rect.right),
                         std::clamp(static_cast<int>(std::lround(y0 + t * dy)), rect.top, rect.bottom)};
    };
    const PlotPixel from = at(enter), to = at(leave);
    a = from;
    b = to;
    return true;
}

// How many pixels a piece crosses inside the rectangle, its first not
// counted.
std::size_t PieceLength(PlotPixel a, PlotPixel b, const PixelRect& rect)
{
    if (!ClipPiece(a, b, rect))
        return 0;
    return static_cast<std::size_t>(std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)));
}

// The pixels that pieces of line pass through, on the plot area and a rim
// around it as wide as the pen (a pen's width reaches into the area from
// there).
class CLineCoverage {
public:
    CLineCoverage(const CPlotTransform& transform, int penWidth)
        : m_oArea(AreaRect(transform)), m_nPenWidth(std::max(1, penWidth)),
          m_oRaster{m_oArea.left - m_nPenWidth, m_oArea.top - m_nPenWidth, m_oArea.right + m_nPenWidth,
                    m_oArea.bottom + m_nPenWidth},
          m_nWidth(m_oRaster.right - m_oRaster.left + 1),
          m_aCovered(static_cast<std::size_t>(m_nWidth) *
                     static_cast<std::size_t>(m_oRaster.bottom - m_oRaster.top + 1)),
          m_nAreaPixels(static_cast<std::size_t>(m_oArea.right - m_oArea.left + 1) *
                        static_cast<std::size_t>(m_oArea.bottom - m_oArea.top + 1))
    {
        for (int y = m_oRaster.top; y <= m_oRaster.bottom; ++y)
            for (int x = m_oRaster.left; x <= m_oRaster.right; ++x)
                if (!m_oArea.Holds({x, y}))
                    m_aCovered[Index(x, y)] = kRim;
    }

    // Marks the pixels of the straight piece from a to b, ends included.
    void Piece(PlotPixel a, PlotPixel b)
    {
        // A piece marked lately (the line going back and forth between the
        // same places) is not walked again.
        const std::uint64_t key = PieceKey(a, b);
        if (key != 0) {
            std::uint64_t& recent = m_aRecent[(key * 0x9E3779B97F4A7C15u) >> (64 - kRecentBits)];
            if (recent == key)
                return;
            recent = key;
        }
        if (!ClipPiece(a, b, m_oRaster))
            return;
        // Bresenham's walk along the longer axis, one cell a step.
        int major = std::abs(b.x - a.x), minor = std::abs(b.y - a.y);
        std::ptrdiff_t majorStep = a.x < b.x ? 1 : -1;
        std::ptrdiff_t minorStep = (a.y < b.y ? 1 : -1) * static_cast<std::ptrdiff_t>(m_nWidth);
        if (minor > major) {
            std::swap(major, minor);
            std::swap(majorStep, minorStep);
        }
        std::ptrdiff_t cell = static_cast<std::ptrdiff_t>(Index(a.x, a.y));
        int error = 2 * minor - major;
        for (int step = 0;; ++step) {
            Mark(static_cast<std::size_t>(cell));
            if (step == major)
                break;
            if (error > 0) {
                cell += minorStep;
                error -= 2 * major;
            }
            error += 2 * minor;
            cell += majorStep;
        }
    }

    // Every pixel of the plot area is passed through: nothing more can
    // change the picture.
    bool Full() const { return m_nAreaCovered == m_nAreaPixels; }

    // The plot area as the pen draws the pieces: each pixel passed through
    // inks a square of the pen's width around it.
    PlotLinePicture Picture() const
    {
        PlotLinePicture picture;
        picture.left = m_oArea.left;
        picture.top = m_oArea.top;
        picture.width = m_oArea.right - m_oArea.left + 1;
        picture.height = m_oArea.bottom - m_oArea.top + 1;
        picture.covered.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height), 0);
        // A pen of width w covers the pixels from w / 2 before the line to
        // (w - 1) / 2 after it.
        const int before = m_nPenWidth / 2, after = (m_nPenWidth - 1) / 2;
        for (int y = m_oArea.top; y <= m_oArea.bottom; ++y)
            for (int x = m_oArea.left; x <= m_oArea.right; ++x) {
                bool inked = false;
                for (int ny = y - after; ny <= y + before && !inked; ++ny)
                    for (int nx = x - after; nx <= x + before && !inked; ++nx)
                        inked = (m_aCovered[Index(nx, ny)] & kCovered) != 0;
                picture.covered[static_cast<std::size_t>(y - picture.top) * static_cast<std::size_t>(picture.width) +
                                static_cast<std::size_t>(x - picture.left)] = inked ? 1 : 0;
            }
        return picture;
    }

private:
    std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(y - m_oRaster.top) * static_cast<std::size_t>(m_nWidth) +
               static_cast<std::size_t>(x - m_oRaster.left);
    }
    // A cell is kUncovered or kCovered, kRim added on the rim.
    static constexpr std::uint8_t kUncovered = 0, kCovered = 1, kRim = 2;

    void Mark(std::size_t index)
    {
        std::uint8_t& cell = m_aCovered[index];
        if (cell == kUncovered)
            ++m_nAreaCovered;
        cell |= kCovered;
    }

    static constexpr int kRecentBits = 16;

    PixelRect m_oArea;
    int m_nPenWidth;
    std::vector<std::uint64_t> m_aRecent = std::vector<std::uint64_t>(std::size_t(1) << kRecentBits);
    PixelRect m_oRaster;
    int m_nWidth;
    std::vector<std::uint8_t> m_aCovered;
    std::size_t m_nAreaPixels;
    std::size_t m_nAreaCovered = 0;
};

} // namespace

bool MakeLineDrawing(const double* xs, const double* ys, std::size_t count, const CPlotTransform& transform,
                     int penWidth, PlotLineDrawing& result, const std::function<bool()>& stopRequested)
{
    PlotLineDrawing drawing;
    std::unordered_set<std::uint64_t> drawn;
    const PixelRect area = AreaRect(transform);
    const std::size_t lengthLimit = kLinePixelsPerAreaPixel * static_cast<std::size_t>(area.right - area.left + 1) *
                                    static_cast<std::size_t>(area.bottom - area.top + 1);
    std::size_t length = 0; // of the pieces kept, inside the area
    // Once the line is drawn as a picture.
    std::unique_ptr<CLineCoverage> coverage;
    bool havePrevious = false;
    PlotPixel previous;
    std::size_t runStart = 0; // where the open run begins in drawing.pixels
    auto closeRun = [&] {
        if (drawing.pixels.size() == runStart + 1)
            drawing.pixels.pop_back(); // a run of one pixel would draw a stray point
        if (drawing.pixels.size() > runStart)
            drawing.runEnds.push_back(drawing.pixels.size());
        runStart = drawing.pixels.size();
    };
    // The pieces kept so far go into a picture, and the runs are let go.
    auto becomePicture = [&] {
        coverage = std::make_unique<CLineCoverage>(transform, penWidth);
        std::size_t begin = 0;
        closeRun();
        for (const std::size_t end : drawing.runEnds) {
            for (std::size_t i = begin + 1; i < end; ++i)
                coverage->Piece(drawing.pixels[i - 1], drawing.pixels[i]);
            begin = end;
        }
        std::vector<PlotPixel>().swap(drawing.pixels);
        std::vector<std::size_t>().swap(drawing.runEnds);
        std::unordered_set<std::uint64_t>().swap(drawn);
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (stopRequested && i % kLineDrawingChunk == 0 && stopRequested())
            return false;
        const double px = transform.ToPixelX(xs[i]);
        const double py = transform.ToPixelY(ys[i]);
        // Within the limit both are finite; only a pixel held at the limit
        // needs its point looked at.
        if (!(px > -kPixelLimit && px < kPixelLimit && py > -kPixelLimit && py < kPixelLimit) &&
            (!std::isfinite(xs[i]) || !std::isfinite(ys[i])))
            continue;
        const PlotPixel pixel{RoundPixel(px), RoundPixel(py)};
        if (havePrevious && pixel == previous)
            continue;
        if (!havePrevious) {
            havePrevious = true;
            previous = pixel;
            continue;
        }
        if (coverage) {
            coverage->Piece(previous, pixel);
            if (coverage->Full())
                break;
            previous = pixel;
            continue;
        }
        const std::uint64_t key = PieceKey(previous, pixel);
        if (key != 0 && !drawn.insert(key).second) {
            closeRun(); // drawn already: the line lifts here
        } else {
            if (drawing.pixels.size() == runStart)
                drawing.pixels.push_back(previous);
            drawing.pixels.push_back(pixel);
            length += PieceLength(previous, pixel, area);
            if (length > lengthLimit) {
                becomePicture();
                if (coverage->Full())
                    break;
                previous = pixel;
                continue;
            }
            if (drawing.pixels.size() - runStart >= kLineRunPixels) {
                closeRun();
                drawing.pixels.push_back(pixel); // the next run goes on from here
            }
        }
        previous = pixel;
    }
    if (coverage) {
        drawing.picture = coverage->Picture();
    } else {
        closeRun();
        if (havePrevious && drawing.pixels.empty()) {
            drawing.pixels.push_back(previous); // every point on one pixel
            drawing.runEnds.push_back(1);
        }
    }
    result = std::move(drawing);
    return true;
}

PlotLineDrawing MakeLineDrawing(const double* xs, const double* ys, std::size_t count,
                                const CPlotTransform& transform, int penWidth)
{
    PlotLineDrawing drawing;
    MakeLineDrawing(xs, ys, count, transform, penWidth, drawing, {});
    return drawing;
}

namespace {

// What a point of a line costs to draw at most, beside the pixels its piece
// crosses, in the same units (a step of a piece is a few nanoseconds).
constexpr std::size_t kLinePointWork = 64;
// The work of a drawing made while a window paints.
constexpr std::size_t kQuickLineWork = std::size_t(1) << 24;

} // namespace

bool LineDrawingIsQuick(std::size_t count, const CPlotTransform& transform)
{
    const PixelRect area = AreaRect(transform);
    const std::size_t side =
        static_cast<std::size_t>(std::max(area.right - area.left, area.bottom - area.top)) + 1;
    return count <= kQuickLineWork / (kLinePointWork + side);
}
