#pragma once
// Lines lost on their way to a peer, counted as the peer's reader counts
// them: a line feed ends a line, and a piece of a line without its end (cut
// off where a text ended, or where the peer stopped taking bytes) is one
// line too. Each loss has its reason (LineLoss); LineLosses holds the lines
// lost for each.
//
// A queue that refuses texts and later drops what it holds follows its
// texts with a CLineTally, so that a line cut into several texts counts once
// however many of its pieces are lost: a refused text's first line is not
// counted again when it goes on with a line that an earlier refusal counted,
// and the queue marks the texts it holds whose first or last line a refusal
// counted, so that CLineRun, which counts what the queue drops at once,
// leaves those lines out. The tally looks at the last byte of each text it
// takes, and scans a taken text only when it goes on with a line already
// lost; the texts lost are scanned once each.
//
// Threads: none of its own; a tally or a run belongs to whoever keeps the
// queue's texts (under the queue's lock).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

enum class LineLoss {
    // A queue on the way had no room for them.
    QueueFull,
    // Their reader took nothing for too long and was let go.
    ReaderDropped,
    // The peer left (or its link failed) before they were sent.
    PeerLeft,
    // The connection was closed here before they were sent.
    ConnectionClosed,
    // Too long a line to be forwarded.
    LineTooLong,
};
inline constexpr std::size_t kLineLossKinds = 5;

// The lines of the text: its line feeds, and one more when it does not end
// with one. An empty text has none.
std::uint64_t LinesIn(std::string_view text);

// Lines lost, by reason.
struct LineLosses {
    std::array<std::uint64_t, kLineLossKinds> lines{};

    std::uint64_t& operator[](LineLoss loss) { return lines[static_cast<std::size_t>(loss)]; }
    std::uint64_t operator[](LineLoss loss) const { return lines[static_cast<std::size_t>(loss)]; }
    std::uint64_t Total() const;
    LineLosses& operator+=(const LineLosses& other);
    // Reason by reason; each of `other` must be at most this one's.
    LineLosses& operator-=(const LineLosses& other);
    bool operator==(const LineLosses&) const = default;
};

LineLosses operator+(LineLosses left, const LineLosses& right);
LineLosses operator-(LineLosses left, const LineLosses& right);

// The texts one queue was handed, in order, as far as the line they end in
// goes.
class CLineTally {
public:
    // A text the queue took (not empty). True when its first line goes on
    // with a line a refusal already counted.
    bool Took(std::string_view text);
    // A text the queue refused (not empty): the lines it loses that no
    // earlier refusal counted.
    std::uint64_t Refused(std::string_view text);
    // Whether the texts so far end inside a line whose last piece the queue
    // took: a refusal now counts that line, and the text holding the piece
    // is to be marked (its last line counted).
    bool EndsInTakenPiece() const { return m_bOpen && m_bLastTaken; }
    // The texts the queue held were dropped, their lines counted (at least
    // one was held): a text taken next that goes on with the line they end
    // in does not count it again, and a refusal marks nothing.
    void DroppedHeld()
    {
        m_bOpenLineLost = m_bOpen;
        m_bLastTaken = false;
    }
    // Nothing handed yet.
    void Reset() { *this = CLineTally(); }

private:
    // The last text ended inside a line ...
    bool m_bOpen = false;
    // ... which a refusal counted already.
    bool m_bOpenLineLost = false;
    // The last text was taken.
    bool m_bLastTaken = false;
};

// Counts the lines of texts a queue drops at once, handed in the order they
// were queued: each piece with whether a refusal counted its first line
// (the text went on with a refused line) and its last one (a refusal came
// after it, inside that line). A line that goes on from one piece to the
// next is counted once.
class CLineRun {
public:
    void Piece(std::string_view piece, bool firstLineCounted, bool lastLineCounted);
    // The lines of the pieces so far that no refusal counted.
    std::uint64_t Lines() const;

private:
    std::uint64_t m_nLines = 0;
    // The pieces so far end inside a line, which a refusal counted already.
    bool m_bOpen = false;
    bool m_bOpenCounted = false;
    // A refusal came after the last piece (inside its last line).
    bool m_bRefusedAfter = false;
};
