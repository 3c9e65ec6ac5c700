#include "HostsFileParts.h"

#include <algorithm>
#include <bit>
#include <cstdint>

using namespace hosts_file;

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The letters A to Z of eight bytes made small, the other bytes as they are.
std::uint64_t FoldedLetters(std::uint64_t bytes)
{
    const std::uint64_t low = bytes & ~kHighBits;
    // The high bit of each byte: its low seven bits are at least 'A', above 'Z'.
    const std::uint64_t fromA = low + kOnes * (0x80 - 'A');
    const std::uint64_t pastZ = low + kOnes * (0x80 - 'Z' - 1);
    const std::uint64_t capital = fromA & ~pastZ & ~bytes & kHighBits;
    return bytes | (capital >> 2); // 0x80 >> 2 is the 0x20 between 'A' and 'a'
}

// The first `count` bytes (in memory order) of eight.
std::uint64_t FirstBytes(std::uint64_t bytes, std::size_t count)
{
    if (count >= 8)
        return bytes;
    const unsigned unused = static_cast<unsigned>(8 * (8 - count));
    return bytes & (std::endian::native == std::endian::little ? ~0ull >> unused : ~0ull << unused);
}

// A name's hash, whatever the case of its letters, taken eight bytes at a
// time: begun, each eight bytes (the last ones fewer) added, and ended with
// the name's size.
constexpr std::uint64_t kHashBegun = 0x243F6A8885A308D3ull;

std::uint64_t HashAdded(std::uint64_t hash, std::uint64_t bytes)
{
    hash = (hash ^ FoldedLetters(bytes)) * 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 29);
}

std::uint64_t HashEnded(std::uint64_t hash, std::size_t size)
{
    return (hash ^ size) * 0xD6E8FEB86659FD93ull;
}

// The bytes of eight that may end a word: every byte below 0x21 (the
// blanks, the line feed, and control bytes that do not end a word) and
// "#". The first of them in memory order is exact on a little-endian
// machine; the others may not be.
std::uint64_t WordEndBytes(std::uint64_t bytes)
{
    const std::uint64_t below = (bytes - kOnes * 0x21) & ~bytes & kHighBits;
    const std::uint64_t hashes = bytes ^ (kOnes * '#');
    return below | ((hashes - kOnes) & ~hashes & kHighBits);
}

std::size_t FirstMarked(std::uint64_t marks)
{
    return static_cast<std::size_t>(std::endian::native == std::endian::little ? std::countr_zero(marks) / 8
                                                                               : std::countl_zero(marks) / 8);
}

} // namespace

std::uint64_t hosts_file::FoldedHash(const char* name, std::size_t size)
{
    std::uint64_t hash = kHashBegun;
    for (std::size_t at = 0; at < size; at += 8)
        hash = HashAdded(hash, FirstBytes(Load8(name + at), size - at));
    return HashEnded(hash, size);
}


const char* hosts_file::HashedWord(const char* at, const char* end, std::uint64_t& hash)
{
    const char* const start = at;
    std::uint64_t sum = kHashBegun;
    for (;;) {
        const std::uint64_t bytes = Load8(at);
        const std::uint64_t marks = WordEndBytes(bytes);
        std::size_t count = std::min<std::size_t>(marks == 0 ? 8 : FirstMarked(marks), static_cast<std::size_t>(end - at));
        if (count < 8 && at + count < end && !EndsWord(at[count])) {
            // A control byte that belongs to the word: the word byte by byte.
            const char* stop = at + count;
            while (stop < end && !EndsWord(*stop))
                ++stop;
            hash = FoldedHash(start, static_cast<std::size_t>(stop - start));
            return stop;
        }
        if (count > 0)
            sum = HashAdded(sum, FirstBytes(bytes, count));
        at += count;
        if (count < 8 || at == end) {
            hash = HashEnded(sum, static_cast<std::size_t>(at - start));
            return at;
        }
    }
}
CHostsFile::Index::Index(std::size_t bytes)
{
    bytes = std::min(bytes, kMaxHostsFileBytes);
    // About a name a line of 32 bytes, eight names a bucket: the heads
    // stay in the cache while the names are added.
    unsigned bits = 0;
    while (bits < 24 && (std::size_t{256} << bits) < bytes)
        ++bits;
    shift = 32 - bits;
    heads.assign(std::size_t{1} << bits, kNoName);
    const std::size_t headBytes = heads.size() * sizeof(std::uint32_t);
    maxNames = bytes > headBytes ? (bytes - headBytes) / sizeof(Name) : 0;
    // Room for every name it may hold: it never moves as it fills, and
    // only the pages the names fill are the process's.
    names.reserve(maxNames);
}

void CHostsFile::Index::AddLine(const char* line, const char* end, std::uint32_t at, Question& question)
{
    const char* p = line;
    while (p < end && IsBlank(*p))
        ++p;
    while (p < end && !EndsWord(*p)) // the address
        ++p;
    for (;;) {
        while (p < end && IsBlank(*p))
            ++p;
        if (p == end || *p == '#')
            return;
        std::uint64_t hash = 0;
        p = HashedWord(p, end, hash);
        const std::uint32_t key = KeyOf(hash);
        if (names.size() < maxNames) {
            std::uint32_t& head = heads[Bucket(key)];
            names.push_back({(key & 0xFFu) << 24 | at, head});
            head = static_cast<std::uint32_t>(names.size() - 1);
        } else {
            full = true;
        }
        if (key == question.key)
            question.Take(std::string_view(line, static_cast<std::size_t>(end - line)), at);
    }
}

void CHostsFile::Index::LinesOf(std::uint32_t key, std::vector<std::uint32_t>& lines) const
{
    lines.clear();
    for (std::uint32_t i = heads[Bucket(key)]; i != kNoName; i = names[i].before) {
        const std::uint32_t line = names[i].keyAndLine & kLineBits;
        if (names[i].keyAndLine >> 24 == (key & 0xFFu) && (lines.empty() || lines.back() != line))
            lines.push_back(line);
    }
    std::reverse(lines.begin(), lines.end());
}
