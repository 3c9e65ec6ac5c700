#pragma once
// The picture of a line that crosses the plot too often to be kept as runs
// (PlotScale.h): the pixels that its pieces pass through, on the plot area
// and a rim around it as wide as the pen, and what a pen of that width
// inks of them. Also the small pieces of arithmetic that the making of a
// line drawing shares with it (clipping, a piece's key) and the stop that
// it asks by the work done.
//
// A piece is walked as Bresenham's line walks it, one pixel a step, except
// where it crosses pixels that are all passed through already: the picture
// keeps, for blocks of 8 x 8 pixels, how far the nearest block lies that
// still had a pixel not passed through when it last looked, and a piece
// skips in one step what lies inside the full blocks around it. A line of
// millions of fixes that jump across the plot soon passes through most of
// the plot, and each further piece then costs a few such steps instead of
// a pixel each. The distances are looked at again as the walks go on (a
// look costs a pass over the blocks); until then they only err on the safe
// side, since pixels are never uncovered. On a plot small enough for the
// processor's cache, where a pixel's step costs a nanosecond, every piece
// is walked.
//
// Threads: plain values; a coverage belongs to the thread that makes it.
//
// This code needs no window toolkit.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "PlotScale.h"

// A rectangle of pixels, columns left to right and rows top to bottom
// included.
struct PixelRect {
    int left, top, right, bottom;

    bool Holds(PlotPixel p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
};

// The plot area of a view.
PixelRect AreaRect(const CPlotTransform& transform);

// The part of the piece from a to b inside the rectangle; false when none
// of it is.
bool ClipPiece(PlotPixel& a, PlotPixel& b, const PixelRect& rect);

// The key of the piece of line between two pixels, whichever way it goes;
// 0 when a pixel lies too far off the plot to have one (such pieces are
// always drawn).
std::uint64_t PieceKey(PlotPixel a, PlotPixel b);

// Asks stopRequested (when given) each time kWorkBetweenAsks more work has
// been done; a unit of work is about a pixel's step, a few nanoseconds.
class CStopByWork {
public:
    static constexpr std::size_t kWorkBetweenAsks = std::size_t(1) << 16;

    explicit CStopByWork(const std::function<bool()>& stopRequested) : m_rStopRequested(stopRequested) {}

    // Adds the work; true when a stop was asked for.
    bool Add(std::size_t work)
    {
        m_nWork += work;
        if (m_nWork < m_nNextAsk)
            return false;
        m_nNextAsk = m_nWork + kWorkBetweenAsks;
        return m_rStopRequested && m_rStopRequested();
    }
    // The work added so far.
    std::size_t Work() const { return m_nWork; }

private:
    const std::function<bool()>& m_rStopRequested;
    std::size_t m_nWork = 0;
    std::size_t m_nNextAsk = 0;
};

class CLineCoverage {
public:
    CLineCoverage(const CPlotTransform& transform, int penWidth);

    // Marks the pixels of the straight piece from a to b, ends included;
    // returns the work it took.
    std::size_t Piece(PlotPixel a, PlotPixel b);

    // Every pixel of the plot area is passed through: nothing more can
    // change the picture.
    bool Full() const { return m_nAreaCovered == m_nAreaPixels; }

    // The plot area as the pen draws the pieces: each pixel passed through
    // inks a square of the pen's width around it. False, with the picture
    // unfinished, when a stop was asked for.
    bool MakePicture(PlotLinePicture& picture, CStopByWork& stop) const;

private:
    static constexpr int kBlockShift = 3; // blocks of 8 x 8 pixels
    // A cell is kUncovered or kCovered, kRim added on the rim.
    static constexpr std::uint8_t kUncovered = 0, kCovered = 1, kRim = 2;
    static constexpr int kRecentBits = 16;
    // A picture smaller than this stays in the processor's cache, where a
    // pixel's step costs so little that skips do not pay.
    static constexpr std::size_t kSkipsFromCells = std::size_t(1) << 20;

    std::size_t Index(int x, int y) const
    {
        return static_cast<std::size_t>(y - m_oRaster.top) * static_cast<std::size_t>(m_nWidth) +
               static_cast<std::size_t>(x - m_oRaster.left);
    }
    std::size_t BlockOf(int x, int y) const
    {
        return static_cast<std::size_t>((y - m_oRaster.top) >> kBlockShift) * static_cast<std::size_t>(m_nBlocksWide) +
               static_cast<std::size_t>((x - m_oRaster.left) >> kBlockShift);
    }
    // Marks a cell that was not passed through yet.
    void Cover(std::size_t index);
    // Looks again how far each block lies from one that is not full.
    void MeasureDistances();

    PixelRect m_oArea;
    int m_nPenWidth;
    PixelRect m_oRaster;
    int m_nWidth;
    std::vector<std::uint8_t> m_aCells;
    std::size_t m_nAreaPixels;
    std::size_t m_nAreaCovered = 0;
    // Pieces marked lately (the line going back and forth between the same
    // places), which are not walked again.
    std::vector<std::uint64_t> m_aRecent = std::vector<std::uint64_t>(std::size_t(1) << kRecentBits);
    // Per block: the cells not yet passed through, and the distance in
    // blocks (the larger of the two axes) to the nearest block that had
    // one at the last look (0: it had one itself).
    int m_nBlocksWide, m_nBlocksHigh;
    std::vector<std::uint8_t> m_aBlockOpen;
    std::vector<std::uint16_t> m_aBlockDistance;
    // Blocks that became full since the last look, and the walking done
    // since.
    std::size_t m_nNewlyFull = 0;
    std::size_t m_nWalkedSinceLook = 0;
    // Some block lies two or more from an open one: a piece may skip.
    bool m_bSkips = false;
};
