#include "HostsFile.h"

#include <algorithm>
#include <arpa/inet.h>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "RegularFile.h"

namespace {

// Where a line begins fits in 24 bits, beside 8 bits of a name's hash.
static_assert(kMaxHostsFileBytes <= (std::size_t{1} << 24));
constexpr std::uint32_t kLineBits = 0xFFFFFFu;

char Folded(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether two names are the same whatever the case of their letters.
bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Folded(x) == Folded(y); });
}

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

std::uint64_t Load8(const char* at)
{
    std::uint64_t bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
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

// The hash of a name whose next seven bytes are readable (they take no
// part).
std::uint64_t FoldedHash(const char* name, std::size_t size)
{
    std::uint64_t hash = kHashBegun;
    for (std::size_t at = 0; at < size; at += 8)
        hash = HashAdded(hash, FirstBytes(Load8(name + at), size - at));
    return HashEnded(hash, size);
}

// The part of a name's hash that the index keeps (its best mixed bits): the
// high bits choose its bucket, the low 8 bits are kept beside its line.
std::uint32_t KeyOf(std::uint64_t hash)
{
    return static_cast<std::uint32_t>(hash >> 32);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// The blank-separated words of a line, without its comment, into words.
void Words(std::string_view line, std::vector<std::string_view>& words)
{
    words.clear();
    line = line.substr(0, line.find('#'));
    std::size_t at = 0;
    for (;;) {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        if (at == line.size())
            break;
        const std::size_t start = at;
        while (at < line.size() && !IsBlank(line[at]))
            ++at;
        words.push_back(line.substr(start, at - start));
    }
}

// The address a word holds: its family (AF_INET, AF_INET6) or 0 for none.
int AddressFamily(std::string_view word, in_addr& v4, in6_addr& v6)
{
    char text[INET6_ADDRSTRLEN + 16];
    if (word.size() >= sizeof text)
        return 0;
    std::memcpy(text, word.data(), word.size());
    text[word.size()] = '\0';
    if (inet_pton(AF_INET, text, &v4) == 1)
        return AF_INET;
    if (inet_pton(AF_INET6, text, &v6) == 1)
        return AF_INET6;
    return 0;
}

// Takes one line's addresses for name into answer; true when it lists it.
bool TakeLine(std::string_view line, std::string_view name, HostAnswer& answer)
{
    std::vector<std::string_view> words;
    Words(line, words);
    if (words.size() < 2)
        return false;
    if (std::none_of(words.begin() + 1, words.end(),
                     [&](std::string_view word) { return SameName(word, name); }))
        return false;
    in_addr v4{};
    in6_addr v6{};
    switch (AddressFamily(words[0], v4, v6)) {
    case AF_INET: {
        const std::uint32_t hostOrder = ntohl(v4.s_addr);
        if (std::find(answer.addresses.begin(), answer.addresses.end(), hostOrder) == answer.addresses.end())
            answer.addresses.push_back(hostOrder);
        break;
    }
    case AF_INET6: {
        const std::string address(words[0]);
        if (std::find(answer.ipv6Addresses.begin(), answer.ipv6Addresses.end(), address) == answer.ipv6Addresses.end())
            answer.ipv6Addresses.push_back(address);
        break;
    }
    default:
        return false;
    }
    if (answer.officialName.empty())
        answer.officialName = std::string(words[1]);
    return true;
}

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

Version VersionOf(const struct stat& info)
{
    return Version{static_cast<unsigned long long>(info.st_dev),  static_cast<unsigned long long>(info.st_ino),
                   static_cast<long long>(info.st_size),          static_cast<long long>(info.st_mtim.tv_sec),
                   static_cast<long long>(info.st_mtim.tv_nsec),  static_cast<long long>(info.st_ctim.tv_sec),
                   static_cast<long long>(info.st_ctim.tv_nsec)};
}

std::chrono::system_clock::time_point ChangeTimeOf(const struct stat& info)
{
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(info.st_ctim.tv_sec) + std::chrono::nanoseconds(info.st_ctim.tv_nsec)));
}

// Whether a byte ends a word of a line.
bool EndsWord(char c)
{
    return IsBlank(c) || c == '#';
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

// Where the word that begins at `at` ends (at `end` at the latest), and its
// hash. The seven bytes after end must be readable.
const char* HashedWord(const char* at, const char* end, std::uint64_t& hash)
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

// A sum of bytes in their order, whatever pieces they come in: two running
// sums of eight bytes at a time, the second of the first, and the count.
class CByteSum {
public:
    void Add(const char* bytes, std::size_t size)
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
    std::size_t Count() const { return static_cast<std::size_t>(m_nCount); }
    bool operator==(const CByteSum& other) const
    {
        return m_nCount == other.m_nCount && m_nFirst == other.m_nFirst && m_nSecond == other.m_nSecond &&
               std::equal(m_word, m_word + m_nPending, other.m_word);
    }

private:
    void AddWord(std::uint64_t word)
    {
        m_nFirst += word;
        m_nSecond += m_nFirst;
    }
    // A byte of a word begun.
    void Take(char byte)
    {
        m_word[m_nPending++] = byte;
        if (m_nPending == 8) {
            AddWord(Load8(m_word));
            m_nPending = 0;
        }
    }

    std::uint64_t m_nCount = 0;
    std::uint64_t m_nFirst = 0;
    std::uint64_t m_nSecond = 0;
    char m_word[8] = {};
    std::size_t m_nPending = 0;
};

// No line (of a question's), no name (of a bucket's).
constexpr std::uint32_t kNoLine = 0xFFFFFFFFu;
constexpr std::uint32_t kNoName = 0xFFFFFFFFu;

} // namespace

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
    std::uint32_t lastLine = kNoLine;

    Question(const std::string& asked, std::uint32_t askedKey) : name(asked), key(askedKey) {}

    // Forgets what lines read before said.
    void Begin()
    {
        listed = false;
        answer = HostAnswer();
        lastLine = kNoLine;
    }

    // Takes the line that begins at `at` in the file, once.
    void Take(std::string_view line, std::uint32_t at)
    {
        if (at == lastLine)
            return;
        lastLine = at;
        listed = TakeLine(line, name, answer) || listed;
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
    Version version;
    // Whether the read began long enough after the file's last change to
    // answer later questions.
    bool settled = false;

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
    explicit Index(std::size_t bytes)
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

    std::size_t Bucket(std::uint32_t key) const { return static_cast<std::size_t>(std::uint64_t{key} >> shift); }

    // Adds the names of a line (without its line feed), which begins at
    // `at` in the file, and gives the question the line if it lists a name
    // of its key. The seven bytes after the line must be readable.
    void AddLine(const char* line, const char* end, std::uint32_t at, Question& question)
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

    // Where the lines that may list a name of key begin, in the file's
    // order, each once, into lines.
    void LinesOf(std::uint32_t key, std::vector<std::uint32_t>& lines) const
    {
        lines.clear();
        for (std::uint32_t i = heads[Bucket(key)]; i != kNoName; i = names[i].before) {
            const std::uint32_t line = names[i].keyAndLine & kLineBits;
            if (names[i].keyAndLine >> 24 == (key & 0xFFu) && (lines.empty() || lines.back() != line))
                lines.push_back(line);
        }
        std::reverse(lines.begin(), lines.end());
    }
};

namespace {

// Reads at most kMaxHostsFileBytes of the file, in pieces, and adds the
// names of its lines to index (AddLine): not those of a line that the bound
// cuts, nor of one longer than kMaxHostsLineBytes. sum: of the bytes read.
// False when the file cannot be read. (A template, so that it takes the
// class's own types without naming them.)
template <class Index, class Question>
bool ReadNames(int fd, Index& index, Question& question, CByteSum& sum)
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
                index.AddLine(text + start, text + end, static_cast<std::uint32_t>(base + start), question);
            longLine = false;
            start = end + 1;
        }
        if (got == 0 || total == kWanted) {
            // A last line without a line feed is whole when the file ends
            // within the bound; the bound cuts one that goes past it.
            if (!longLine && start < have && total <= kMaxHostsFileBytes && have - start <= kMaxHostsLineBytes)
                index.AddLine(text + start, text + have, static_cast<std::uint32_t>(base + start), question);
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

// Whether the file begins with the bytes that gave sum.
bool BeginsWith(int fd, const CByteSum& sum)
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

// Reads the line that begins at `at` (without its line feed) into line;
// false when the file cannot be read.
bool ReadLineAt(int fd, std::uint32_t at, std::string& line)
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

} // namespace

CHostsFile::CHostsFile(std::string path, HostsFileClock clock)
    : m_path(std::move(path)), m_clock(clock ? std::move(clock) : [] { return std::chrono::system_clock::now(); })
{
}

CHostsFile::~CHostsFile() = default;

std::size_t CHostsFile::Reads() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nReads;
}

std::shared_ptr<const CHostsFile::Index> CHostsFile::Current(Question& question)
{
    question.readFile = false;
    struct stat named {};
    if (stat(m_path.c_str(), &named) != 0) {
        m_pIndex.reset();
        return nullptr;
    }
    if (m_pIndex && m_pIndex->settled && m_pIndex->version == VersionOf(named))
        return m_pIndex;

    m_pIndex.reset();
    while (question.readsLeft > 0) {
        --question.readsLeft;
        CUniqueFd fd = OpenRegularFileFd(m_path, O_RDONLY);
        struct stat before {};
        if (!fd || fstat(fd.Get(), &before) != 0)
            return nullptr;
        ++m_nReads;
        const std::chrono::system_clock::time_point began = m_clock();
        auto index = std::make_shared<Index>(static_cast<std::size_t>(std::max<off_t>(before.st_size, 0)));
        question.Begin();
        CByteSum sum;
        if (!ReadNames(fd.Get(), *index, question, sum))
            return nullptr;
        struct stat after {};
        if (fstat(fd.Get(), &after) != 0)
            return nullptr;
        if (!(VersionOf(after) == VersionOf(before)))
            continue; // it changed while it was read
        // A write under way when the read began had already moved the
        // times on: a read soon after the last change is read once more,
        // and counts only when both read the same.
        index->settled = began - ChangeTimeOf(before) >= kHostsFileClockGrain;
        if (!index->settled && !BeginsWith(fd.Get(), sum))
            continue;
        index->file = std::move(fd);
        index->version = VersionOf(before);
        question.readFile = true;
        // A full index answers only the question that read it.
        if (!index->full)
            m_pIndex = index;
        return index;
    }
    return nullptr;
}

std::optional<HostAnswer> CHostsFile::Answer(const std::string& name)
{
    if (m_path.empty() || name.empty())
        return std::nullopt;
    const std::string padded = name + std::string(8, '\0'); // the hash reads past the name
    Question question(name, KeyOf(FoldedHash(padded.data(), name.size())));
    std::vector<std::uint32_t> lines;
    std::string line;
    while (question.readsLeft > 0) {
        std::shared_ptr<const Index> index;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            index = Current(question);
        }
        if (!index)
            return std::nullopt;
        // A question that read the file has its lines as they were read.
        if (question.readFile)
            return question.Result();
        // Later ones read the lines of the name's key again.
        index->LinesOf(question.key, lines);
        if (lines.empty())
            return std::nullopt;
        question.Begin();
        bool read = true;
        for (const std::uint32_t at : lines) {
            read = ReadLineAt(index->file.Get(), at, line);
            if (!read)
                break;
            question.Take(line, at);
        }
        struct stat now {};
        if (read && fstat(index->file.Get(), &now) == 0 && VersionOf(now) == index->version)
            return question.Result();
        // The file changed since the index was read: it is read again.
        --question.readsLeft;
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_pIndex == index)
            m_pIndex.reset();
    }
    return std::nullopt;
}
