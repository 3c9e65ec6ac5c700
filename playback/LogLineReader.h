#pragma once
// Reading an NMEA log file line by line, as bytes.
//
// The file is read in large chunks and cut into lines at LF, CR LF and CR
// (a CR LF split between two chunks is still one line end); the terminator
// is not part of the line, and a last line without one is a line. The bytes
// of a line are handed over exactly as they stand in the file: nothing is
// decoded or re-encoded, so a NUL or any other byte stays what it is. A line
// longer than kMaxLineBytes is never kept in memory: it is reported as too
// long, once, and skipped. Memory stays at one chunk whatever the file.
//
// Only a regular file is opened (OpenRegularFileFd), so a path that names a
// FIFO or a device never blocks the reader.
//
// Threads: a reader belongs to the thread that reads with it.
//
// This code needs no window toolkit.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "RegularFile.h"

class CLogLineReader {
public:
    // The longest line kept, without its terminator.
    static constexpr std::size_t kMaxLineBytes = 4096;
    static constexpr std::size_t kChunkBytes = std::size_t(1) << 20;

    enum Result {
        LINE,     // line holds the next line
        TOO_LONG, // a line longer than kMaxLineBytes was skipped
        END,      // the file is done
        FAILED,   // a read failed; Error() tells why
    };

    CLogLineReader() = default;
    CLogLineReader(const CLogLineReader&) = delete;
    CLogLineReader& operator=(const CLogLineReader&) = delete;

    // Opens the path for reading; false when it cannot be opened or is not a
    // regular file (Error() tells why).
    bool Open(const std::string& path);
    // The file's length in bytes when it was opened.
    std::uint64_t Size() const { return m_nSize; }

    // The next line; line is valid until the next call.
    Result Next(std::string_view& line);

    // Bytes of the file consumed so far, terminators included.
    std::uint64_t Offset() const { return m_nOffset; }
    // The errno of the failed open or read; 0 otherwise.
    int Error() const { return m_nError; }

private:
    // Reads more of the file behind what is left in the buffer; false at
    // the end of the file or on a failure.
    bool Fill();

    CUniqueFd m_oFd;
    std::uint64_t m_nSize = 0;
    std::uint64_t m_nOffset = 0;
    int m_nError = 0;
    std::vector<char> m_aBuffer;
    std::size_t m_nBegin = 0; // unread data is [m_nBegin, m_nEnd)
    std::size_t m_nEnd = 0;
    bool m_bAtEnd = false;
    bool m_bSkipLf = false;   // the last line ended in a CR: an LF next ends nothing
    bool m_bSkipping = false; // inside a line that is too long
};
