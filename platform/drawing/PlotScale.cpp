#include "PlotScale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unordered_set>
#include <utility>

#include "LineCoverage.h"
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

// How many pixels a piece crosses inside the rectangle, its first not
// counted.
std::size_t PieceLength(PlotPixel a, PlotPixel b, const PixelRect& rect)
{
    if (!ClipPiece(a, b, rect))
        return 0;
    return static_cast<std::size_t>(std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)));
}

} // namespace

bool MakeLineDrawing(const double* xs, const double* ys, std::size_t count, const CPlotTransform& transform,
                     int penWidth, PlotLineDrawing& result, const std::function<bool()>& stopRequested,
                     const std::function<void(PlotLineDrawing)>& meanwhile)
{
    CStopByWork stop(stopRequested);
    // A point costs about as much as eight steps of a piece.
    constexpr std::size_t kPointWork = 8;
    // The picture so far is given to meanwhile once the work passes that of
    // two passes over the points (and of a few over the plot area, which
    // its making takes), then each time it has doubled.
    std::size_t nextMeanwhile = 0;
    PlotLineDrawing drawing;
    std::unordered_set<std::uint64_t> drawn;
    const PixelRect area = AreaRect(transform);
    const std::size_t lengthLimit = kLinePixelsPerAreaPixel * static_cast<std::size_t>(area.right - area.left + 1) *
                                    static_cast<std::size_t>(area.bottom - area.top + 1);
    std::size_t length = 0; // of the pieces kept, inside the area
    nextMeanwhile = 2 * kPointWork * count + lengthLimit;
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
    // The pieces kept so far go into a picture, and the runs are let go;
    // false when a stop was asked for meanwhile.
    auto becomePicture = [&] {
        coverage = std::make_unique<CLineCoverage>(transform, penWidth);
        std::size_t begin = 0;
        closeRun();
        for (const std::size_t end : drawing.runEnds) {
            for (std::size_t i = begin + 1; i < end; ++i)
                if (stop.Add(coverage->Piece(drawing.pixels[i - 1], drawing.pixels[i])))
                    return false;
            begin = end;
        }
        std::vector<PlotPixel>().swap(drawing.pixels);
        std::vector<std::size_t>().swap(drawing.runEnds);
        std::unordered_set<std::uint64_t>().swap(drawn);
        return true;
    };
    // False when a stop was asked for while it was made.
    auto offerMeanwhile = [&] {
        if (!meanwhile || stop.Work() < nextMeanwhile)
            return true;
        PlotLineDrawing sofar;
        if (!coverage->MakePicture(sofar.picture, stop))
            return false;
        meanwhile(std::move(sofar));
        nextMeanwhile = 2 * stop.Work();
        return true;
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (stop.Add(kPointWork))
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
            if (stop.Add(coverage->Piece(previous, pixel)) || !offerMeanwhile())
                return false;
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
                if (!becomePicture())
                    return false;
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
        if (!coverage->MakePicture(drawing.picture, stop))
            return false;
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
