/*
 * Answers a name from the hosts file. TakeLine splits a line into words, drops the comment,
 * matches the name against every word after the address whatever its case, and adds the address to
 * a HostAnswer. Answer fetches the current index under m_lock. A question that read the file
 * itself already holds its lines. Any other rereads the lines filed under the name's key and then
 * compares the file's version through fstat; when the version changed, it drops that index if it
 * is still current and tries again while readsLeft lasts.
 */
#include "HostsFile.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "HostsFileParts.h"

using namespace hosts_file;

namespace {

// Folds only the ASCII letters A to Z, so other bytes compare as they are, whatever the locale.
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

// The blank-separated words of a line, without its comment, into words.
void Words(std::string_view line, std::vector<std::string_view>& words)
{
    words.clear();
    // Everything from the first '#' on is dropped; without one, find gives npos and the whole line
    // is kept.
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
    // A word too long for the buffer with its terminator is taken as no address, so the copy below
    // always fits.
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

} // namespace

bool hosts_file::TakeLine(std::string_view line, std::string_view name, HostAnswer& answer)
{
    std::vector<std::string_view> words;
    Words(line, words);
    if (words.size() < 2)
        return false;
    // Only the words after the first are names; the address word itself never matches.
    if (std::none_of(words.begin() + 1, words.end(),
                     [&](std::string_view word) { return SameName(word, name); }))
        return false;
    in_addr v4{};
    in6_addr v6{};
    switch (AddressFamily(words[0], v4, v6)) {
    case AF_INET: {
        const std::uint32_t hostOrder = ntohl(v4.s_addr);
        // An address listed on several lines of the name is kept once, at its first place.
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
    // The official name is the first name of the first line that listed the name, since later
    // lines find it already set.
    if (answer.officialName.empty())
        answer.officialName = std::string(words[1]);
    return true;
}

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
        // No line under the name's key means the file does not list it, and no line needs reading.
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
        // A failed read or a version that differs from the index's means the lines just read may
        // not be the file's.
        if (read && fstat(index->file.Get(), &now) == 0 && VersionOf(now) == index->version)
            return question.Result();
        // The file changed since the index was read: it is read again.
        --question.readsLeft;
        std::lock_guard<std::mutex> lock(m_lock);
        // Only the index this question used is dropped; one that another question has already put
        // in its place stays.
        if (m_pIndex == index)
            m_pIndex.reset();
    }
    return std::nullopt;
}
