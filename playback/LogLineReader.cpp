#include "LogLineReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The first LF or CR in [begin, end), or nullptr: one pass over the bytes,
// sixteen at a time where the processor compares so.
const char* FindLineEnd(const char* begin, const char* end)
{
    const char* at = begin;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const int ends = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
        if (ends != 0)
            return at + __builtin_ctz(static_cast<unsigned>(ends));
    }
#endif
    for (; at < end; ++at) {
        if (*at == '\n' || *at == '\r')
            return at;
    }
    return nullptr;
}

} // namespace

bool CLogLineReader::Open(const std::string& path)
{
    RegularFileResult result = REGULAR_FILE_OPEN_FAILED;
    errno = 0;
    m_oFd = OpenRegularFileFd(path, O_RDONLY, 0, &result);
    if (!m_oFd) {
        m_nError = result == REGULAR_FILE_NOT_REGULAR ? EINVAL : (errno != 0 ? errno : ENOENT);
        return false;
    }
    struct stat info {};
    if (::fstat(m_oFd.Get(), &info) != 0) {
        m_nError = errno;
        m_oFd.Reset();
        return false;
    }
    m_nSize = static_cast<std::uint64_t>(info.st_size);
    ::posix_fadvise(m_oFd.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    m_aBuffer.resize(kChunkBytes + kMaxLineBytes + 1);
    m_nBegin = m_nEnd = 0;
    m_nOffset = 0;
    m_nError = 0;
    m_bAtEnd = m_bSkipLf = m_bSkipping = false;
    return true;
}

bool CLogLineReader::Fill()
{
    if (m_bAtEnd || m_nError != 0 || !m_oFd)
        return false;
    // What is left is shorter than a kept line, so a whole chunk fits behind it.
    if (m_nBegin > 0) {
        std::memmove(m_aBuffer.data(), m_aBuffer.data() + m_nBegin, m_nEnd - m_nBegin);
        m_nEnd -= m_nBegin;
        m_nBegin = 0;
    }
    for (;;) {
        const std::size_t room = std::min(kChunkBytes, m_aBuffer.size() - m_nEnd);
        const ssize_t n = ::read(m_oFd.Get(), m_aBuffer.data() + m_nEnd, room);
        if (n > 0) {
            m_nEnd += static_cast<std::size_t>(n);
            return true;
        }
        if (n == 0) {
            m_bAtEnd = true;
            return false;
        }
        if (errno != EINTR) {
            m_nError = errno;
            return false;
        }
    }
}

CLogLineReader::Result CLogLineReader::Next(std::string_view& line)
{
    for (;;) {
        if (m_bSkipLf) {
            if (m_nBegin == m_nEnd && !Fill())
                return m_nError != 0 ? FAILED : END;
            m_bSkipLf = false;
            if (m_aBuffer[m_nBegin] == '\n') {
                ++m_nBegin;
                ++m_nOffset;
            }
        }
        const char* begin = m_aBuffer.data() + m_nBegin;
        const std::size_t available = m_nEnd - m_nBegin;
        // The first LF or CR ends the line.
        const char* end = FindLineEnd(begin, begin + available);
        if (end) {
            const std::size_t length = static_cast<std::size_t>(end - begin);
            m_bSkipLf = *end == '\r';
            m_nBegin += length + 1;
            m_nOffset += length + 1;
            if (m_bSkipping || length > kMaxLineBytes) {
                m_bSkipping = false;
                return TOO_LONG;
            }
            line = std::string_view(begin, length);
            return LINE;
        }
        if (available > kMaxLineBytes) {
            // Too long already: drop what there is and skip to the line's end.
            m_bSkipping = true;
            m_nBegin = m_nEnd;
            m_nOffset += available;
        }
        if (!Fill()) {
            if (m_nError != 0)
                return FAILED;
            if (m_bSkipping) {
                m_bSkipping = false;
                return TOO_LONG;
            }
            if (m_nBegin == m_nEnd)
                return END;
            // The last line, without a terminator.
            line = std::string_view(m_aBuffer.data() + m_nBegin, m_nEnd - m_nBegin);
            m_nOffset += m_nEnd - m_nBegin;
            m_nBegin = m_nEnd;
            return LINE;
        }
    }
}
