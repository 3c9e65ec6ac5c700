// One first question of a hosts file in a process of its own, for the hosts
// file's benchmark (HostsFileBench.cpp): a fresh process's memory, with
// nothing that an earlier read of the file freed to reuse.
//
// Usage: quarn_hosts_file_once first|changed|scan <hosts file> <name>.
//   first    the first connect by the name, through lookups that read the
//            hosts file (HostsFileFixtures.h), to a listener on the loopback
//            address;
//   changed  a connect by the name, then the file's modification time moved
//            on a second, and the next connect by the name;
//   scan     a plain scan of the file for the name, as each question went
//            before the file was kept read: the file read in pieces of
//            4 KiB up to the bound, each line's words split off (without
//            its comment), and a line that lists the name, whatever its
//            case, gives its address.
// It prints one line of key=value pairs: ms (the question timed), kept_kB
// (what the process keeps resident after it beyond before it) and peak_kB
// (its resident high-water mark during it beyond before it). Exit status 0
// when the name was answered.
#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "../HostsFileFixtures.h"

namespace {

// The plain scan: the addresses of the lines that list name, in the file's
// order.
std::vector<std::uint32_t> PlainScan(const std::string& path, const std::string& name)
{
    const auto sameName = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    const auto words = [](std::string_view line) {
        line = line.substr(0, line.find('#'));
        std::vector<std::string_view> found;
        for (std::size_t at = 0; at < line.size();) {
            const std::size_t start = line.find_first_not_of(" \t\r\f\v", at);
            if (start == std::string_view::npos)
                break;
            const std::size_t end = std::min(line.find_first_of(" \t\r\f\v", start), line.size());
            found.push_back(line.substr(start, end - start));
            at = end;
        }
        return found;
    };
    std::vector<std::uint32_t> addresses;
    const auto takeLine = [&](std::string_view line) {
        const std::vector<std::string_view> w = words(line);
        if (w.size() < 2 ||
            std::none_of(w.begin() + 1, w.end(), [&](std::string_view word) { return sameName(word, name); }))
            return;
        const std::string address(w[0]);
        in_addr v4{};
        if (inet_pton(AF_INET, address.c_str(), &v4) == 1)
            addresses.push_back(ntohl(v4.s_addr));
    };
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return addresses;
    std::string line;
    std::size_t total = 0;
    char chunk[4096];
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, std::min(sizeof chunk, kHostsFileBoundBytes - total), file);
        if (got == 0)
            break;
        total += got;
        std::string_view rest(chunk, got);
        for (std::size_t feed; (feed = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(feed + 1)) {
            line.append(rest.substr(0, feed));
            takeLine(line);
            line.clear();
        }
        line.append(rest);
    }
    takeLine(line);
    std::fclose(file);
    return addresses;
}

// The process's resident memory (VmRSS) or its high-water mark (VmHWM), kB.
long StatusKilobytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0)
            return std::atol(line.c_str() + key.size() + 1);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s first|changed|scan <hosts file> <name>\n", argv[0]);
        return 2;
    }
    const std::string kind = argv[1];
    const std::string path = argv[2];
    const std::string name = argv[3];
    const HostsBenchListener listener;
    CHostLookups lookups(NobodyKnows, CHostLookups::kMaxLookups, path);
    if (kind == "changed") {
        if (!listener.ConnectFrom(name, lookups))
            return 1;
        struct stat info {};
        const timespec times[2] = {{0, UTIME_OMIT}, {::stat(path.c_str(), &info) == 0 ? info.st_mtim.tv_sec + 1 : 1, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    const long before = StatusKilobytes("VmRSS");
    std::ofstream("/proc/self/clear_refs") << "5"; // the high-water mark from here
    const auto begin = std::chrono::steady_clock::now();
    const bool answered = kind == "scan" ? !PlainScan(path, name).empty() : listener.ConnectFrom(name, lookups);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    const long after = StatusKilobytes("VmRSS");
    std::printf("ms=%.3f kept_kB=%ld peak_kB=%ld\n", ms, std::max(0L, after - before),
                std::max(0L, StatusKilobytes("VmHWM") - before));
    return answered ? 0 : 1;
}
