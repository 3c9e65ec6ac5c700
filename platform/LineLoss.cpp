#include "LineLoss.h"

#include <algorithm>
#include <cstring>

std::uint64_t LinesIn(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto feeds = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
    return feeds + (text.back() == '\n' ? 0 : 1);
}

std::uint64_t LineLosses::Total() const
{
    std::uint64_t total = 0;
    for (std::uint64_t count : lines)
        total += count;
    return total;
}

LineLosses& LineLosses::operator+=(const LineLosses& other)
{
    for (std::size_t kind = 0; kind < kLineLossKinds; ++kind)
        lines[kind] += other.lines[kind];
    return *this;
}

LineLosses& LineLosses::operator-=(const LineLosses& other)
{
    for (std::size_t kind = 0; kind < kLineLossKinds; ++kind)
        lines[kind] -= other.lines[kind];
    return *this;
}

LineLosses operator+(LineLosses left, const LineLosses& right)
{
    return left += right;
}

LineLosses operator-(LineLosses left, const LineLosses& right)
{
    return left -= right;
}

bool CLineTally::Took(std::string_view text)
{
    const bool goesOnLost = m_bOpen && m_bOpenLineLost;
    // Only a text that goes on with a lost line is looked into: does the
    // lost line end in it?
    if (goesOnLost && std::memchr(text.data(), '\n', text.size()) == nullptr) {
        // It does not: the text ends inside the same lost line.
    } else {
        m_bOpen = text.back() != '\n';
        m_bOpenLineLost = false;
    }
    m_bLastTaken = true;
    return goesOnLost;
}

std::uint64_t CLineTally::Refused(std::string_view text)
{
    std::uint64_t lines = LinesIn(text);
    if (m_bOpen && m_bOpenLineLost)
        --lines; // its first line was counted with the text before
    m_bOpen = text.back() != '\n';
    m_bOpenLineLost = m_bOpen;
    m_bLastTaken = false;
    return lines;
}

void CLineRun::Piece(std::string_view piece, bool firstLineCounted, bool lastLineCounted)
{
    if (piece.empty())
        return;
    // A line left open by the piece before goes on here unless a refusal
    // came in between; then it ended in the refused text (counted there),
    // and this piece's first line is either the refused text's last line
    // (counted) or a new one.
    if (m_bOpen && m_bRefusedAfter) {
        m_bOpen = false;
    }
    if (!m_bOpen)
        m_bOpenCounted = firstLineCounted;
    m_bOpen = true;
    const auto feeds = static_cast<std::uint64_t>(std::count(piece.begin(), piece.end(), '\n'));
    if (feeds > 0) {
        // The open line ends at the first line feed, the lines up to the
        // last feed are whole ones of this piece.
        m_nLines += (m_bOpenCounted ? 0 : 1) + (feeds - 1);
        m_bOpen = piece.back() != '\n';
        m_bOpenCounted = false;
    }
    if (m_bOpen && lastLineCounted)
        m_bOpenCounted = true;
    m_bRefusedAfter = lastLineCounted;
}

std::uint64_t CLineRun::Lines() const
{
    return m_nLines + (m_bOpen && !m_bOpenCounted ? 1 : 0);
}
