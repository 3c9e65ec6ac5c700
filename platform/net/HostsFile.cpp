#include "HostsFile.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <netinet/in.h>
#include <string_view>
#include <vector>

#include "RegularFile.h"

namespace {

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The blank-separated words of a line, without its comment.
std::vector<std::string_view> Words(std::string_view line)
{
    line = line.substr(0, line.find('#'));
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t\r\f\v", at);
        if (start == std::string_view::npos)
            break;
        const std::size_t end = std::min(line.find_first_of(" \t\r\f\v", start), line.size());
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

// Takes one line's addresses for name into answer; true when it lists it.
bool TakeLine(std::string_view line, const std::string& name, HostAnswer& answer)
{
    const std::vector<std::string_view> words = Words(line);
    if (words.size() < 2)
        return false;
    if (std::none_of(words.begin() + 1, words.end(), [&](std::string_view word) { return SameName(word, name); }))
        return false;
    const std::string address(words[0]);
    in_addr v4{};
    in6_addr v6{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
        const std::uint32_t hostOrder = ntohl(v4.s_addr);
        if (std::find(answer.addresses.begin(), answer.addresses.end(), hostOrder) == answer.addresses.end())
            answer.addresses.push_back(hostOrder);
    } else if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
        if (std::find(answer.ipv6Addresses.begin(), answer.ipv6Addresses.end(), address) == answer.ipv6Addresses.end())
            answer.ipv6Addresses.push_back(address);
    } else {
        return false;
    }
    if (answer.officialName.empty())
        answer.officialName = std::string(words[1]);
    return true;
}

} // namespace

std::optional<HostAnswer> HostsFileAnswer(const std::string& path, const std::string& name)
{
    if (path.empty() || name.empty())
        return std::nullopt;
    const FilePtr file = OpenRegularFile(path);
    if (!file)
        return std::nullopt;
    HostAnswer answer;
    bool listed = false;
    std::string line;
    bool tooLong = false;
    std::size_t total = 0;
    char chunk[4096];
    for (;;) {
        const std::size_t want = std::min(sizeof chunk, kMaxHostsFileBytes - total);
        const std::size_t got = want > 0 ? std::fread(chunk, 1, want, file.get()) : 0;
        total += got;
        std::string_view rest(chunk, got);
        // At the end, the last line needs no line feed.
        const bool end = got == 0;
        while (!rest.empty() || end) {
            const std::size_t feed = end ? std::string_view::npos : rest.find('\n');
            const std::string_view piece = rest.substr(0, feed);
            if (!tooLong) {
                if (line.size() + piece.size() > kMaxHostsLineBytes) {
                    tooLong = true;
                    line.clear();
                } else {
                    line.append(piece);
                }
            }
            if (feed == std::string_view::npos && !end)
                break; // the line goes on in the next chunk
            if (!tooLong && TakeLine(line, name, answer))
                listed = true;
            line.clear();
            tooLong = false;
            if (end)
                break;
            rest.remove_prefix(feed + 1);
        }
        if (end)
            break;
    }
    if (!listed)
        return std::nullopt;
    answer.outcome = answer.addresses.empty() ? HostLookupOutcome::NoIPv4Address : HostLookupOutcome::Found;
    return answer;
}
