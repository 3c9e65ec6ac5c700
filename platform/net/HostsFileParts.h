#pragma once
// What the hosts file's own files share (HostsFile.h says which file holds
// which job): the blanks and words of a line, the hashes of names that the
// index keeps, what a line says of a name, the file's version, the sum that
// tells whether a second read gave the same bytes, the reading of a line
// again, and the index and the question themselves.
//
// Threads: as CHostsFile. An index is filled by the read that makes it,
// under CHostsFile's lock, and only looked at after; a question is its
// caller's alone.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "HostsFile.h"
#include "RegularFile.h"

namespace hosts_file {

// Where a line begins fits in 24 bits, beside 8 bits of a name's hash.
static_assert(kMaxHostsFileBytes <= (std::size_t{1} << 24));
constexpr std::uint32_t kLineBits = 0xFFFFFFu;

// No line (of a question's), no name (of a bucket's).
constexpr std::uint32_t kNoLine = 0xFFFFFFFFu;
constexpr std::uint32_t kNoName = 0xFFFFFFFFu;

inline std::uint64_t Load8(const char* at)
{
    std::uint64_t bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
}

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Whether a byte ends a word of a line.
inline bool EndsWord(char c)
{
    return IsBlank(c) || c == '#';
}

// The names' hashes (HostsFileIndex.cpp).

// The hash of a name whose next seven bytes are readable (they take no
// part).
std::uint64_t FoldedHash(const char* name, std::size_t size);

// Where the word that begins at `at` ends (at `end` at the latest), and its
// hash. The seven bytes after end must be readable.
const char* HashedWord(const char* at, const char* end, std::uint64_t& hash);

// The part of a name's hash that the index keeps (its best mixed bits): the
// high bits choose its bucket, the low 8 bits are kept beside its line.
inline std::uint32_t KeyOf(std::uint64_t hash)
{
    return static_cast<std::uint32_t>(hash >> 32);
}

// What a line says of a name (HostsFile.cpp): takes one line's addresses
// for name into answer; true when it lists it.
bool TakeLine(std::string_view line, std::string_view name, HostAnswer& answer);

// The file's version (HostsFileVersion.cpp).

// What tells one version of the file from another.
struct Version {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = -1;
    long long modifiedSeconds = 0;
    long long modifiedNanoseconds = 0;
    long long changedSeconds = 0;
    long long changedNanoseconds = 0;
    bool operator==(const Version&) const = default;
};

Version VersionOf(const struct stat& info);

using WallTime = std::chrono::system_clock::time_point;
inline constexpr WallTime kNever = WallTime::min();
inline constexpr WallTime kAlways = WallTime::max();

WallTime ChangeTimeOf(const struct stat& info);

// Until when a read of the file that began at `began`, its last change at
// `changed`, may answer later questions while the version holds. A read
// that began at least kHostsFileClockGrain after the change: as long as the
// version holds. One within the grain of the change, either side of it (a
// file system's clock, a network one's, may run a little ahead of ours):
// not at all. One that began at least the grain before the change (our
// clock set back since the change): until our clock comes within the grain
// of the change, from when a change in the same tick of the file system's
// clock could leave the version as it was. kNever for not at all, kAlways
// for as long as the version holds.
WallTime SettledUntil(WallTime began, WallTime changed);

// The reads of the file (HostsFileRead.cpp).

// A sum of bytes in their order, whatever pieces they come in: two running
// sums of eight bytes at a time, the second of the first, and the count.
class CByteSum {
public:
    void Add(const char* bytes, std::size_t size);
    std::size_t Count() const { return static_cast<std::size_t>(m_nCount); }
    bool operator==(const CByteSum& other) const;

private:
    void AddWord(std::uint64_t word);
    // A byte of a word begun.
    void Take(char byte);

    std::uint64_t m_nCount = 0;
    std::uint64_t m_nFirst = 0;
    std::uint64_t m_nSecond = 0;
    char m_word[8] = {};
    std::size_t m_nPending = 0;
};

// Whether the file begins with the bytes that gave sum.
bool BeginsWith(int fd, const CByteSum& sum);

// Reads the line that begins at `at` (without its line feed) into line;
// false when the file cannot be read.
bool ReadLineAt(int fd, std::uint32_t at, std::string& line);

} // namespace hosts_file

// A question of a name, and what the lines read for it say.
struct CHostsFile::Question {
    const std::string& name;
    const std::uint32_t key;
    // The reads of the file (or of the name's lines) it may still make.
    int readsLeft = kMaxHostsFileReads;
    // Whether the file was read for it, and then what its lines say.
    bool readFile = false;
    bool listed = false;
    HostAnswer answer;
    std::uint32_t lastLine = hosts_file::kNoLine;

    Question(const std::string& asked, std::uint32_t askedKey) : name(asked), key(askedKey) {}

    // Forgets what lines read before said.
    void Begin()
    {
        listed = false;
        answer = HostAnswer();
        lastLine = hosts_file::kNoLine;
    }

    // Takes the line that begins at `at` in the file, once.
    void Take(std::string_view line, std::uint32_t at)
    {
        if (at == lastLine)
            return;
        lastLine = at;
        listed = hosts_file::TakeLine(line, name, answer) || listed;
    }

    std::optional<HostAnswer> Result()
    {
        if (!listed)
            return std::nullopt;
        answer.outcome = answer.addresses.empty() ? HostLookupOutcome::NoIPv4Address : HostLookupOutcome::Found;
        return std::move(answer);
    }
};

struct CHostsFile::Index {
    // The file read, kept open: the lines of a name are read from it.
    CUniqueFd file;
    hosts_file::Version version;
    // Until when on the wall clock it answers later questions while the
    // version holds (SettledUntil): kNever when it answers only the
    // question that read it, kAlways for as long as the version holds.
    hosts_file::WallTime settledUntil = hosts_file::kNever;

    // A name of a line: the low 8 bits of its key above the 24 bits of
    // where its line begins, and the name of its bucket added before it.
    struct Name {
        std::uint32_t keyAndLine;
        std::uint32_t before;
    };
    // The names in buckets by the high bits of their keys: heads[b] is the
    // last name of bucket b added (kNoName for none), each name's `before`
    // the one added before it.
    unsigned shift = 32;
    std::vector<std::uint32_t> heads;
    std::vector<Name> names;

    // The index holds no more than the file's size: a file of names so
    // short that theirs would not fit (a name or two characters each) is
    // read for every question instead (full), as a plain scan would.
    std::size_t maxNames = 0;
    bool full = false;

    // For a file of about `bytes`.
    explicit Index(std::size_t bytes);

    // Whether it answers a question asked now, while the version holds.
    // The clock is read only for an index read while it was behind the
    // file's last change.
    bool Settled(const HostsFileClock& clock) const
    {
        return settledUntil == hosts_file::kAlways || (settledUntil != hosts_file::kNever && clock() < settledUntil);
    }

    std::size_t Bucket(std::uint32_t key) const { return static_cast<std::size_t>(std::uint64_t{key} >> shift); }

    // Adds the names of a line (without its line feed), which begins at
    // `at` in the file, and gives the question the line if it lists a name
    // of its key. The seven bytes after the line must be readable.
    void AddLine(const char* line, const char* end, std::uint32_t at, Question& question);

    // Where the lines that may list a name of key begin, in the file's
    // order, each once, into lines.
    void LinesOf(std::uint32_t key, std::vector<std::uint32_t>& lines) const;

    // Reads at most kMaxHostsFileBytes of the file, in pieces, and adds the
    // names of its lines (AddLine): not those of a line that the bound cuts,
    // nor of one longer than kMaxHostsLineBytes. sum: of the bytes read.
    // False when the file cannot be read. (HostsFileRead.cpp)
    bool ReadNames(int fd, Question& question, hosts_file::CByteSum& sum);
};
