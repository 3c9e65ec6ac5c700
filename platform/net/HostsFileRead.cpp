#include "HostsFileParts.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unistd.h>

using namespace hosts_file;

void hosts_file::CByteSum::Add(const char* bytes, std::size_t size)
{
    m_nCount += size;
    while (size > 0 && m_nPending > 0) {
        Take(*bytes++);
        --size;
    }
    for (; size >= 8; bytes += 8, size -= 8)
        AddWord(Load8(bytes));
    while (size-- > 0)
        Take(*bytes++);
}

bool hosts_file::CByteSum::operator==(const CByteSum& other) const
{
    return m_nCount == other.m_nCount && m_nFirst == other.m_nFirst && m_nSecond == other.m_nSecond &&
           std::equal(m_word, m_word + m_nPending, other.m_word);
}

void hosts_file::CByteSum::AddWord(std::uint64_t word)
{
    m_nFirst += word;
    m_nSecond += m_nFirst;
}

void hosts_file::CByteSum::Take(char byte)
{
    m_word[m_nPending++] = byte;
    if (m_nPending == 8) {
        AddWord(Load8(m_word));
        m_nPending = 0;
    }
}

bool CHostsFile::Index::ReadNames(int fd, Question& question, CByteSum& sum)
{
    // A piece holds a whole line and as much again; eight bytes more let a
    // hash read past the last name.
    constexpr std::size_t kPiece = 2 * kMaxHostsLineBytes;
    // The byte after the bound tells whether the bound cuts a line.
    constexpr std::size_t kWanted = kMaxHostsFileBytes + 1;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kPiece + 8);
    char* const text = buffer.get();
    std::size_t base = 0;  // where text[0] is in the file
    std::size_t have = 0;  // bytes in text
    std::size_t total = 0; // bytes read
    bool longLine = false; // text[0] is within a line longer than the bound on lines
    for (;;) {
        const ssize_t got = read(fd, text + have, std::min(kPiece - have, kWanted - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        sum.Add(text + have, static_cast<std::size_t>(got));
        have += static_cast<std::size_t>(got);
        total += static_cast<std::size_t>(got);
        std::memset(text + have, 0, 8);
        std::size_t start = 0;
        while (const void* found = std::memchr(text + start, '\n', have - start)) {
            const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(found) - text);
            if (!longLine && end - start <= kMaxHostsLineBytes)
                AddLine(text + start, text + end, static_cast<std::uint32_t>(base + start), question);
            longLine = false;
            start = end + 1;
        }
        if (got == 0 || total == kWanted) {
            // A last line without a line feed is whole when the file ends
            // within the bound; the bound cuts one that goes past it.
            if (!longLine && start < have && total <= kMaxHostsFileBytes && have - start <= kMaxHostsLineBytes)
                AddLine(text + start, text + have, static_cast<std::uint32_t>(base + start), question);
            return true;
        }
        // The line without its end yet goes to the beginning, unless it is
        // already too long to be read.
        if (longLine || have - start > kMaxHostsLineBytes) {
            longLine = true;
            start = have;
        }
        std::memmove(text, text + start, have - start);
        base += start;
        have -= start;
    }
}

bool hosts_file::BeginsWith(int fd, const CByteSum& sum)
{
    const std::size_t size = sum.Count();
    constexpr std::size_t kPiece = 64 * 1024;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kPiece);
    CByteSum again;
    for (std::size_t at = 0; at < size;) {
        const ssize_t got = pread(fd, buffer.get(), std::min(kPiece, size - at), static_cast<off_t>(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        again.Add(buffer.get(), static_cast<std::size_t>(got));
        at += static_cast<std::size_t>(got);
    }
    return again == sum;
}

bool hosts_file::ReadLineAt(int fd, std::uint32_t at, std::string& line)
{
    line.clear();
    char piece[512];
    for (;;) {
        const ssize_t got = pread(fd, piece, sizeof piece, static_cast<off_t>(at + line.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        const auto* feed = static_cast<const char*>(std::memchr(piece, '\n', static_cast<std::size_t>(got)));
        line.append(piece, feed ? static_cast<std::size_t>(feed - piece) : static_cast<std::size_t>(got));
        if (feed || got == 0 || line.size() > kMaxHostsLineBytes)
            return true;
    }
}
