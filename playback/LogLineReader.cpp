#include "LogLineReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        // The first LF, then a CR before it: whichever comes first ends the line.
        const char* end = static_cast<const char*>(std::memchr(begin, '\n', available));
        const std::size_t before = end ? static_cast<std::size_t>(end - begin) : available;
        if (const void* cr = std::memchr(begin, '\r', before))
            end = static_cast<const char*>(cr);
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
