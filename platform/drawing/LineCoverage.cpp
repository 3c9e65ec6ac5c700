#include "LineCoverage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

PixelRect AreaRect(const CPlotTransform& transform)
{
    return {transform.AreaLeft(), transform.AreaTop(), std::max(transform.AreaLeft(), transform.AreaRight() - 1),
            std::max(transform.AreaTop(), transform.AreaBottom() - 1)};
}

// Liang and Barsky's clipping.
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

namespace {

// a / b for the walk's numbers (never negative), in 32 bits where they fit:
// a quicker division.
std::int64_t Quotient(std::int64_t a, std::int64_t b)
{
    if (a <= 0xFFFFFFFF && b <= 0xFFFFFFFF)
        return static_cast<std::uint32_t>(a) / static_cast<std::uint32_t>(b);
    return a / b;
}

} // namespace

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

CLineCoverage::CLineCoverage(const CPlotTransform& transform, int penWidth)
    : m_oArea(AreaRect(transform)), m_nPenWidth(std::max(1, penWidth)),
      m_oRaster{m_oArea.left - m_nPenWidth, m_oArea.top - m_nPenWidth, m_oArea.right + m_nPenWidth,
                m_oArea.bottom + m_nPenWidth},
      m_nWidth(m_oRaster.right - m_oRaster.left + 1),
      m_aCells(static_cast<std::size_t>(m_nWidth) * static_cast<std::size_t>(m_oRaster.bottom - m_oRaster.top + 1)),
      m_nAreaPixels(static_cast<std::size_t>(m_oArea.right - m_oArea.left + 1) *
                    static_cast<std::size_t>(m_oArea.bottom - m_oArea.top + 1))
{
    const int height = m_oRaster.bottom - m_oRaster.top + 1;
    for (int y = m_oRaster.top; y <= m_oRaster.bottom; ++y) {
        if (y < m_oArea.top || y > m_oArea.bottom) {
            std::fill_n(m_aCells.begin() + static_cast<std::ptrdiff_t>(Index(m_oRaster.left, y)), m_nWidth, kRim);
            continue;
        }
        for (int k = 0; k < m_nPenWidth; ++k) {
            m_aCells[Index(m_oRaster.left + k, y)] = kRim;
            m_aCells[Index(m_oRaster.right - k, y)] = kRim;
        }
    }
    constexpr int kBlock = 1 << kBlockShift;
    m_nBlocksWide = (m_nWidth + kBlock - 1) >> kBlockShift;
    m_nBlocksHigh = (height + kBlock - 1) >> kBlockShift;
    m_aBlockOpen.resize(static_cast<std::size_t>(m_nBlocksWide) * static_cast<std::size_t>(m_nBlocksHigh));
    for (int by = 0; by < m_nBlocksHigh; ++by)
        for (int bx = 0; bx < m_nBlocksWide; ++bx)
            m_aBlockOpen[static_cast<std::size_t>(by) * static_cast<std::size_t>(m_nBlocksWide) +
                         static_cast<std::size_t>(bx)] =
                static_cast<std::uint8_t>(std::min(kBlock, m_nWidth - (bx << kBlockShift)) *
                                          std::min(kBlock, height - (by << kBlockShift)));
    m_aBlockDistance.assign(m_aBlockOpen.size(), 0);
}

void CLineCoverage::Cover(std::size_t index)
{
    std::uint8_t& cell = m_aCells[index];
    if (cell == kUncovered)
        ++m_nAreaCovered;
    cell |= kCovered;
    const std::size_t width = static_cast<std::size_t>(m_nWidth);
    const std::size_t row = index / width, column = index % width;
    if (--m_aBlockOpen[(row >> kBlockShift) * static_cast<std::size_t>(m_nBlocksWide) + (column >> kBlockShift)] == 0)
        ++m_nNewlyFull;
}

void CLineCoverage::MeasureDistances()
{
    constexpr int kFar = 0xFFFF;
    const int wide = m_nBlocksWide, high = m_nBlocksHigh;
    std::vector<std::uint16_t>& d = m_aBlockDistance;
    for (std::size_t i = 0; i < d.size(); ++i)
        d[i] = m_aBlockOpen[i] == 0 ? kFar : 0;
    auto at = [&](int x, int y) -> int {
        // Beyond the blocks nothing is open: no piece goes there.
        if (x < 0 || y < 0 || x >= wide || y >= high)
            return kFar;
        return d[static_cast<std::size_t>(y) * static_cast<std::size_t>(wide) + static_cast<std::size_t>(x)];
    };
    // The distance to the nearest open block, the larger of the two axes
    // counted: two passes over the eight neighbours.
    auto relax = [&](int x, int y, int dy, int dx) {
        std::uint16_t& here = d[static_cast<std::size_t>(y) * static_cast<std::size_t>(wide) + static_cast<std::size_t>(x)];
        if (here == 0)
            return;
        const int nearest =
            std::min({at(x - dx, y), at(x - 1, y - dy), at(x, y - dy), at(x + 1, y - dy)});
        here = static_cast<std::uint16_t>(std::min<int>(here, std::min(kFar, nearest + 1)));
    };
    for (int y = 0; y < high; ++y)
        for (int x = 0; x < wide; ++x)
            relax(x, y, 1, 1);
    for (int y = high - 1; y >= 0; --y)
        for (int x = wide - 1; x >= 0; --x)
            relax(x, y, -1, -1);
    m_nNewlyFull = 0;
    m_nWalkedSinceLook = 0;
    m_bSkips = std::any_of(d.begin(), d.end(), [](std::uint16_t distance) { return distance > 1; });
}

std::size_t CLineCoverage::Piece(PlotPixel a, PlotPixel b)
{
    const std::uint64_t key = PieceKey(a, b);
    if (key != 0) {
        std::uint64_t& recent = m_aRecent[(key * 0x9E3779B97F4A7C15u) >> (64 - kRecentBits)];
        if (recent == key)
            return 1;
        recent = key;
    }
    if (!ClipPiece(a, b, m_oRaster))
        return 1;
    // A look at the distances costs some ten steps a block: it is taken
    // when many blocks became full, or some did and the walks since cost
    // far more.
    std::size_t work = 1;
    const std::size_t blocks = m_aBlockOpen.size();
    if (m_aCells.size() >= kSkipsFromCells && m_nNewlyFull > 0 &&
        (64 * m_nNewlyFull >= blocks || m_nWalkedSinceLook >= 256 * blocks)) {
        MeasureDistances();
        work += 10 * blocks;
    }

    // Bresenham's walk along the longer axis: at step t the pixel is t along
    // it and Offset(t) along the other, from a.
    const bool xMajor = std::abs(b.x - a.x) >= std::abs(b.y - a.y);
    const std::int64_t major = xMajor ? std::abs(b.x - a.x) : std::abs(b.y - a.y);
    const std::int64_t minor = xMajor ? std::abs(b.y - a.y) : std::abs(b.x - a.x);
    const int majorSign = (xMajor ? b.x - a.x : b.y - a.y) < 0 ? -1 : 1;
    const int minorSign = (xMajor ? b.y - a.y : b.x - a.x) < 0 ? -1 : 1;
    const int majorStart = xMajor ? a.x : a.y, minorStart = xMajor ? a.y : a.x;
    auto offset = [&](std::int64_t t) { return major == 0 ? 0 : Quotient(2 * minor * t + major - 1, 2 * major); };
    // The first step after t whose pixel lies outside the rectangle that
    // holds the pixel of step t.
    auto leave = [&](std::int64_t t, const PixelRect& box) {
        const std::int64_t along = majorStart + majorSign * t;
        const std::int64_t end = majorSign > 0 ? (xMajor ? box.right : box.bottom) : (xMajor ? box.left : box.top);
        std::int64_t step = t + (end - along) * majorSign + 1;
        if (minor > 0) {
            const std::int64_t side =
                minorSign > 0 ? (xMajor ? box.bottom : box.right) : (xMajor ? box.top : box.left);
            const std::int64_t beyond = (side - minorStart) * minorSign + 1; // the offset that leaves it
            step = std::min(step, Quotient(2 * major * beyond - major + 2 * minor, 2 * minor));
        }
        return std::min(step, major + 1);
    };

    const std::ptrdiff_t majorStride = xMajor ? majorSign : majorSign * static_cast<std::ptrdiff_t>(m_nWidth);
    const std::ptrdiff_t minorStride = xMajor ? minorSign * static_cast<std::ptrdiff_t>(m_nWidth) : minorSign;
    // Pixels a skip should pass to be quicker than the walk (in the
    // cache, a step costs a nanosecond or two; a skip some forty).
    constexpr std::int64_t kWorthASkip = 32;
    constexpr std::int64_t kWalkBetweenLooks = 32;
    std::size_t walked = 0;
    // The walk's place at step t, taken from t after a skip.
    int along = 0, across = 0;
    std::int64_t error = 0;
    bool placed = false;
    for (std::int64_t t = 0; t <= major;) {
        if (!placed) {
            const std::int64_t off = offset(t);
            along = majorStart + majorSign * static_cast<int>(t);
            across = minorStart + minorSign * static_cast<int>(off);
            error = 2 * minor * (t + 1) - major - 2 * major * off;
            placed = true;
        }
        if (m_bSkips) {
            const int x = xMajor ? along : across, y = xMajor ? across : along;
            if (const int reach = m_aBlockDistance[BlockOf(x, y)]; reach > 1) {
                // The blocks less than reach away are full: the piece may
                // go on from where it leaves them, when that is far enough
                // to be worth the arithmetic of a skip.
                const int bx = (x - m_oRaster.left) >> kBlockShift, by = (y - m_oRaster.top) >> kBlockShift;
                const PixelRect box{m_oRaster.left + ((bx - reach + 1) << kBlockShift),
                                    m_oRaster.top + ((by - reach + 1) << kBlockShift),
                                    m_oRaster.left + ((bx + reach) << kBlockShift) - 1,
                                    m_oRaster.top + ((by + reach) << kBlockShift) - 1};
                const int alongEnd =
                    majorSign > 0 ? (xMajor ? box.right : box.bottom) : (xMajor ? box.left : box.top);
                const int acrossEnd =
                    minorSign > 0 ? (xMajor ? box.bottom : box.right) : (xMajor ? box.top : box.left);
                if (static_cast<std::int64_t>(alongEnd - along) * majorSign >= kWorthASkip &&
                    static_cast<std::int64_t>(acrossEnd - across) * minorSign * major >= kWorthASkip * minor) {
                    t = leave(t, box);
                    placed = false;
                    ++work;
                    continue;
                }
            }
        }
        // A stretch one pixel a step, until the blocks are looked at again.
        const std::int64_t steps = m_bSkips ? std::min(major - t + 1, kWalkBetweenLooks) : major - t + 1;
        std::size_t index = Index(xMajor ? along : across, xMajor ? across : along);
        std::int64_t acrossSteps = 0;
        for (std::int64_t step = 0; step < steps; ++step) {
            if (!(m_aCells[index] & kCovered))
                Cover(index);
            if (error > 0) {
                index += minorStride;
                error -= 2 * major;
                ++acrossSteps;
            }
            error += 2 * minor;
            index += majorStride;
        }
        walked += static_cast<std::size_t>(steps);
        t += steps;
        along += majorSign * static_cast<int>(steps);
        across += minorSign * static_cast<int>(acrossSteps);
    }
    m_nWalkedSinceLook += walked;
    return work + walked;
}

bool CLineCoverage::MakePicture(PlotLinePicture& picture, CStopByWork& stop) const
{
    picture.left = m_oArea.left;
    picture.top = m_oArea.top;
    picture.width = m_oArea.right - m_oArea.left + 1;
    picture.height = m_oArea.bottom - m_oArea.top + 1;
    const std::size_t width = static_cast<std::size_t>(picture.width);
    picture.covered.assign(width * static_cast<std::size_t>(picture.height), 0);
    // A pen of width w covers the pixels from w / 2 before the line to
    // (w - 1) / 2 after it: a pixel is inked when a cell passed through
    // lies in the square from (w - 1) / 2 before it to w / 2 after it. The
    // square is a window that slides along each row, then down the columns.
    const int before = (m_nPenWidth - 1) / 2, after = m_nPenWidth / 2;
    auto passed = [&](int x, int y) { return (m_aCells[Index(x, y)] & kCovered) != 0 ? 1 : 0; };
    // Rows before the area's top to after its bottom, each reduced to the
    // area's columns: a cell passed through in the window around it.
    const int rows = picture.height + before + after;
    std::vector<std::uint8_t> acrossRows(static_cast<std::size_t>(rows) * width);
    for (int r = 0; r < rows; ++r) {
        const int y = m_oArea.top - before + r;
        std::uint8_t* out = acrossRows.data() + static_cast<std::size_t>(r) * width;
        int inWindow = 0;
        for (int x = m_oArea.left - before; x < m_oArea.left + after; ++x)
            inWindow += passed(x, y);
        for (int x = m_oArea.left; x <= m_oArea.right; ++x) {
            inWindow += passed(x + after, y);
            out[x - m_oArea.left] = inWindow > 0 ? 1 : 0;
            inWindow -= passed(x - before, y);
        }
        if (stop.Add(width))
            return false;
    }
    std::vector<int> inWindow(width, 0);
    for (int r = 0; r < before + after; ++r)
        for (std::size_t x = 0; x < width; ++x)
            inWindow[x] += acrossRows[static_cast<std::size_t>(r) * width + x];
    picture.spans.clear();
    picture.rowSpans.assign(1, 0);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* entering = acrossRows.data() + static_cast<std::size_t>(y + before + after) * width;
        const std::uint8_t* leaving = acrossRows.data() + static_cast<std::size_t>(y) * width;
        std::uint8_t* out = picture.covered.data() + static_cast<std::size_t>(y) * width;
        for (std::size_t x = 0; x < width; ++x) {
            inWindow[x] += entering[x];
            out[x] = inWindow[x] > 0 ? 1 : 0;
            inWindow[x] -= leaving[x];
        }
        for (std::size_t x = 0; x < width;) {
            if (!out[x]) {
                ++x;
                continue;
            }
            const std::size_t begin = x;
            while (x < width && out[x])
                ++x;
            picture.spans.push_back({picture.left + static_cast<int>(begin), picture.left + static_cast<int>(x)});
        }
        picture.rowSpans.push_back(picture.spans.size());
        if (stop.Add(2 * width))
            return false;
    }
    return true;
}
