#include "PlotScale.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "TextFormat.h"

namespace {

constexpr double kPixelLimit = 1e6;

int RoundPixel(double value)
{
    if (!(value > -kPixelLimit))
        return static_cast<int>(-kPixelLimit);
    if (!(value < kPixelLimit))
        return static_cast<int>(kPixelLimit);
    return static_cast<int>(std::floor(value + 0.5));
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

PlotLineDrawing MakeLineDrawing(const double* xs, const double* ys, std::size_t count,
                                const CPlotTransform& transform, std::size_t exactLimit)
{
    PlotLineDrawing drawing;
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i]))
            continue;
        const PlotPixel pixel = ToPlotPixel(transform, xs[i], ys[i]);
        if (!drawing.pixels.empty() && drawing.pixels.back() == pixel)
            continue;
        if (drawing.pixels.size() >= exactLimit) {
            drawing.exact = false;
            break;
        }
        drawing.pixels.push_back(pixel);
    }
    if (drawing.exact)
        return drawing;
    drawing.pixels.clear();
    drawing.pixels.shrink_to_fit();

    const int left = transform.AreaLeft();
    const int columns = std::max(0, transform.AreaRight() - left);
    constexpr double kNone = std::numeric_limits<double>::infinity();
    std::vector<double> top(columns, kNone);
    std::vector<double> bottom(columns, -kNone);
    for (std::size_t i = 0; i < count; ++i) {
        const double px = transform.ToPixelX(xs[i]) + 0.5 - left;
        if (!(px >= 0.0 && px < columns))
            continue; // outside the area, or not a number
        const double py = transform.ToPixelY(ys[i]);
        if (!std::isfinite(py))
            continue;
        const auto column = static_cast<std::size_t>(px);
        top[column] = std::min(top[column], py);
        bottom[column] = std::max(bottom[column], py);
    }
    for (int column = 0; column < columns; ++column)
        if (top[column] <= bottom[column])
            drawing.columns.push_back({left + column, RoundPixel(top[column]), RoundPixel(bottom[column])});
    return drawing;
}
