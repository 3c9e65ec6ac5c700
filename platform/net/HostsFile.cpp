#include "HostsFile.h"

#include <algorithm>
#include <arpa/inet.h>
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

// A hash of a name, whatever the case of its letters (FNV-1a).
std::uint64_t FoldedHash(std::string_view name)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(Folded(c));
        hash *= 1099511628211ull;
    }
    return hash;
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

// Reads at most kMaxHostsFileBytes of the file into text, less the line
// that the bound cuts, if any. False when the file cannot be read.
bool ReadBounded(int fd, std::string& text)
{
    // The byte after the bound tells whether the bound cuts a line.
    constexpr std::size_t kWanted = kMaxHostsFileBytes + 1;
    struct stat info {};
    const std::size_t expected =
        fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 65536;
    text.assign(std::min(expected + 1, kWanted), '\0');
    std::size_t size = 0;
    for (;;) {
        if (size == text.size()) {
            if (size == kWanted)
                break;
            text.resize(std::min(size * 2, kWanted)); // the file grew since
        }
        const ssize_t got = read(fd, text.data() + size, text.size() - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    text.resize(size);
    if (size > kMaxHostsFileBytes) {
        const bool endsAtTheBound = text[kMaxHostsFileBytes] == '\n';
        text.resize(kMaxHostsFileBytes);
        if (!endsAtTheBound) {
            const std::size_t lastEnd = text.rfind('\n');
            text.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
        }
    }
    return true;
}

} // namespace

struct CHostsFile::Table {
    // A name of a line: its hash, and where it is in the text.
    struct Name {
        std::uint64_t hash;
        std::uint32_t at;
        std::uint32_t size;
    };

    // The lines read, each whole.
    std::string text;
    // The names of the lines, ordered by their hashes, and the names of one
    // hash in the file's order.
    std::vector<Name> names;

    explicit Table(std::string read) : text(std::move(read))
    {
        // About one name a line.
        names.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
        const std::string_view all(text);
        std::vector<std::string_view> words;
        std::size_t at = 0;
        while (at < all.size()) {
            const std::size_t end = std::min(all.find('\n', at), all.size());
            const std::string_view line = all.substr(at, end - at);
            at = end + 1;
            if (line.size() > kMaxHostsLineBytes)
                continue;
            // Whether the first word is an address is seen when a name of
            // the line is asked for (TakeLine).
            Words(line, words);
            for (std::size_t i = 1; i < words.size(); ++i)
                names.push_back({FoldedHash(words[i]), static_cast<std::uint32_t>(words[i].data() - all.data()),
                                 static_cast<std::uint32_t>(words[i].size())});
        }
        std::sort(names.begin(), names.end(),
                  [](const Name& a, const Name& b) { return a.hash != b.hash ? a.hash < b.hash : a.at < b.at; });
    }

    std::string_view NameOf(const Name& name) const { return std::string_view(text).substr(name.at, name.size); }

    // The line that holds the name at at, without its line feed.
    std::string_view LineOf(std::uint32_t at) const
    {
        const std::size_t before = text.rfind('\n', at);
        const std::size_t start = before == std::string::npos ? 0 : before + 1;
        const std::size_t end = std::min(text.find('\n', at), text.size());
        return std::string_view(text).substr(start, end - start);
    }

    std::optional<HostAnswer> Answer(std::string_view name) const
    {
        const std::uint64_t hash = FoldedHash(name);
        auto entry = std::lower_bound(names.begin(), names.end(), hash,
                                      [](const Name& a, std::uint64_t b) { return a.hash < b; });
        HostAnswer answer;
        bool listed = false;
        const char* lastLine = nullptr;
        for (; entry != names.end() && entry->hash == hash; ++entry) {
            if (!SameName(NameOf(*entry), name))
                continue; // another name of the same hash
            const std::string_view line = LineOf(entry->at);
            if (line.data() == lastLine)
                continue; // the name twice on one line
            lastLine = line.data();
            listed = TakeLine(line, name, answer) || listed;
        }
        if (!listed)
            return std::nullopt;
        answer.outcome = answer.addresses.empty() ? HostLookupOutcome::NoIPv4Address : HostLookupOutcome::Found;
        return answer;
    }
};

CHostsFile::CHostsFile(std::string path) : m_path(std::move(path)) {}

CHostsFile::~CHostsFile() = default;

std::size_t CHostsFile::Reads() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nReads;
}

std::shared_ptr<const CHostsFile::Table> CHostsFile::Current()
{
    const auto versionOf = [](const struct stat& info) {
        return Version{static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
                       static_cast<long long>(info.st_size), static_cast<long long>(info.st_mtim.tv_sec),
                       static_cast<long long>(info.st_mtim.tv_nsec)};
    };
    struct stat named {};
    if (stat(m_path.c_str(), &named) != 0) {
        m_bReadValid = false;
        m_pTable.reset();
        return nullptr;
    }
    if (m_bReadValid && versionOf(named) == m_read)
        return m_pTable;

    m_bReadValid = false;
    m_pTable.reset();
    const CUniqueFd fd = OpenRegularFileFd(m_path, O_RDONLY);
    struct stat before {};
    if (!fd || fstat(fd.Get(), &before) != 0)
        return nullptr;
    ++m_nReads;
    std::string text;
    if (!ReadBounded(fd.Get(), text))
        return nullptr;
    m_pTable = std::make_shared<const Table>(std::move(text));
    m_read = versionOf(before);
    // A file that changed while it was read is read again at the next
    // question.
    struct stat after {};
    m_bReadValid = fstat(fd.Get(), &after) == 0 && versionOf(after) == m_read;
    return m_pTable;
}

std::optional<HostAnswer> CHostsFile::Answer(const std::string& name)
{
    if (m_path.empty() || name.empty())
        return std::nullopt;
    std::shared_ptr<const Table> table;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        table = Current();
    }
    if (!table)
        return std::nullopt;
    return table->Answer(name);
}
