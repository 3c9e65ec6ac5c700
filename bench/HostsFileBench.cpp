// A connect with a large hosts file, through lookups that read a hosts file
// of one address and one name a line, to a listener on the loopback address
// that accepts each client and closes it. No name server is asked: the
// lookups' own lookup answers "not found". The name asked for is on the
// last line that the bound of 16 MiB reads (the last line of a smaller
// file), at the loopback address.
//
// BM_FirstConnectByName/MB and BM_FirstConnectAfterAChange/MB: what the
// first question costs, in a fresh process each run (the bench runs itself
// again for each one), so that nothing a run before left in the process
// helps: the first connect by the name, the file unchanged for longer than
// the hosts file's clock grain (as a hosts file mostly is), and the first
// connect after the file changed (another modification time, just before)
// in a process that asked once before. Beside each, in a fresh process each run too, a plain scan of the
// same file for the same name, as a question cost before the file was kept
// read: the file read in pieces up to the bound and each line's words
// looked at. Seven runs of each, taking turns. Reported: the median,
// fastest and slowest (ms) of both, the ratio of the medians (goal: at most
// 1), what the lookups keep resident after the first question (kept_MB)
// and at most during it (peak_MB), beside the file's size (goal: kept_MB at
// most file_MB).
//
// BM_ConnectToLocalhostWithALargeHostsFile and
// BM_ConnectToANameOfALargeHostsFile: later connects, in one process, with
// the 20 MB file unchanged for longer than the clock grain.
#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "TempDir.h"
#include "TrackFixtures.h"
#include "net/HostLookup.h"
#include "net/HostsFile.h"
#include "net/NetSocket.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kBound = 16 * 1024 * 1024;
constexpr char kListedName[] = "gps.hosts.test";
constexpr int kFreshRuns = 7;
// The task of a run in a fresh process: "first", "changed" or "scan", the
// hosts file and the name, one a line.
constexpr char kTaskVariable[] = "QUARN_HOSTS_BENCH_TASK";
// Where such a run writes what it measured.
constexpr int kResultFd = 3;

// Writes a hosts file of exactly `bytes`: lines of an address and a name,
// and kListedName at the loopback address on the last line that the bound
// reads, which ends at the bound (or at the end of a smaller file).
void WriteLargeHostsFile(const std::string& path, std::size_t bytes)
{
    const std::string listed = std::string("127.0.0.1 ") + kListedName + "\n";
    const std::size_t listedEnd = std::min(bytes, kBound);
    std::string text;
    text.reserve(bytes);
    unsigned i = 0;
    const auto line = [&i] {
        const std::string made = "10." + std::to_string((i >> 16) & 0xFF) + "." + std::to_string((i >> 8) & 0xFF) +
                                 "." + std::to_string(i & 0xFF) + " host" + std::to_string(i) + ".hosts.test\n";
        ++i;
        return made;
    };
    for (std::string next = line(); text.size() + next.size() + listed.size() + 2 <= listedEnd; next = line())
        text += next;
    const std::size_t gap = listedEnd - listed.size() - text.size();
    if (gap > 0)
        text += gap == 1 ? std::string("\n") : "#" + std::string(gap - 2, '-') + "\n";
    text += listed;
    while (text.size() < bytes) {
        const std::string next = line();
        text += next.substr(0, bytes - text.size());
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Waits until a file written now has been unchanged for longer than the
// hosts file's clock grain.
void LetSettle()
{
    std::this_thread::sleep_for(kHostsFileClockGrain + std::chrono::milliseconds(200));
}

// A listener on the loopback address; its port, 0 when none.
struct Listener {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::uint16_t port = 0;

    Listener()
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 16) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
            port = ntohs(a.sin_port);
    }
    ~Listener()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    void AcceptAndClose() const
    {
        const int client = ::accept(fd, nullptr, nullptr);
        if (client >= 0)
            ::close(client);
    }
};

HostAnswer NobodyKnows(const std::string&)
{
    return HostAnswer::Failure(HostLookupOutcome::NotFound);
}

bool Connect(const std::string& host, const Listener& listener, CHostLookups& lookups)
{
    CNetSocket socket;
    if (!socket.ConnectTo(host, std::to_string(listener.port), AF_INET, SOCK_STREAM, CNetSocket::kConnectTimeoutMs,
                          -1, nullptr, lookups))
        return false;
    listener.AcceptAndClose();
    return true;
}

// The plain scan, as each question went before the file was kept read: the
// file read in pieces of 4 KiB up to the bound, each line's words split
// off (without its comment), and a line that lists the name, whatever its
// case, gives its address. The addresses, in the file's order.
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
        if (w.size() < 2 || std::none_of(w.begin() + 1, w.end(), [&](std::string_view word) { return sameName(word, name); }))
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
        const std::size_t got = std::fread(chunk, 1, std::min(sizeof chunk, kBound - total), file);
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

std::size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// One run in a fresh process (this program again, with the task in its
// environment). The task's result: milliseconds, bytes kept, bytes at the
// peak; a negative time when it failed.
void RunTask(benchmark::State& state)
{
    std::istringstream task(std::getenv(kTaskVariable));
    std::string kind;
    std::string path;
    std::string name;
    std::getline(task, kind);
    std::getline(task, path);
    std::getline(task, name);
    double ms = -1.0;
    std::size_t kept = 0;
    double peak = 0.0;
    for (auto _ : state) {
        const Listener listener;
        CHostLookups lookups(NobodyKnows, CHostLookups::kMaxLookups, path);
        if (kind == "changed") {
            if (!Connect(name, listener, lookups))
                break;
            struct stat info {};
            ::stat(path.c_str(), &info);
            const timespec times[2] = {{0, UTIME_OMIT}, {info.st_mtim.tv_sec + 1, 0}};
            ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        }
        const std::size_t before = ResidentBytes();
        ResetPeakMemory();
        const Clock::time_point begin = Clock::now();
        const bool answered = kind == "scan" ? !PlainScan(path, name).empty() : Connect(name, listener, lookups);
        const Clock::time_point end = Clock::now();
        if (answered)
            ms = std::chrono::duration<double, std::milli>(end - begin).count();
        const std::size_t after = ResidentBytes();
        kept = after - std::min(after, before);
        peak = PeakMemory() - static_cast<double>(before);
    }
    const std::string result = std::to_string(ms) + " " + std::to_string(kept) + " " + std::to_string(peak) + "\n";
    if (::write(kResultFd, result.data(), result.size()) < 0)
        state.SkipWithError("no result written");
}

// Registered only in a process started for a task.
const bool kTaskRegistered =
    std::getenv(kTaskVariable) != nullptr && benchmark::RegisterBenchmark("HostsFileTask", RunTask)->Iterations(1);

struct TaskResult {
    double ms = -1.0;
    double keptBytes = 0.0;
    double peakBytes = 0.0;
};

// Runs the task in a fresh process: this program again, with the task in
// its environment and only HostsFileTask to run.
TaskResult RunFresh(const std::string& kind, const std::string& path, const std::string& name)
{
    TaskResult result;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return result;
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
        environment.emplace_back(*variable);
    environment.push_back(std::string(kTaskVariable) + "=" + kind + "\n" + path + "\n" + name);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter = "--benchmark_filter=^HostsFileTask/";
    char* argv[] = {program.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], kResultFd);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (spawned == 0)
        ::waitpid(pid, &status, 0);
    std::istringstream(text) >> result.ms >> result.keptBytes >> result.peakBytes;
    return result;
}

struct Spread {
    double median;
    double fastest;
    double slowest;
};

Spread SpreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

// The first question of kind ("first" or "changed") and the plain scan,
// kFreshRuns of each in fresh processes, taking turns, with a hosts file of
// range(0) MB.
void FirstQuestions(benchmark::State& state, const std::string& kind)
{
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * 1000 * 1000;
    TempDir folder;
    const std::string hosts = folder.File("hosts");
    WriteLargeHostsFile(hosts, bytes);
    LetSettle();
    std::vector<double> questions;
    std::vector<double> scans;
    double kept = 0.0;
    double peak = 0.0;
    for (auto _ : state) {
        for (int run = 0; run < kFreshRuns; ++run) {
            const TaskResult question = RunFresh(kind, hosts, kListedName);
            const TaskResult scan = RunFresh("scan", hosts, kListedName);
            if (question.ms < 0 || scan.ms < 0) {
                state.SkipWithError("a run failed");
                return;
            }
            questions.push_back(question.ms);
            scans.push_back(scan.ms);
            kept = std::max(kept, question.keptBytes);
            peak = std::max(peak, question.peakBytes);
        }
    }
    const Spread question = SpreadOf(questions);
    const Spread scan = SpreadOf(scans);
    state.counters["first_ms"] = question.median;
    state.counters["first_fastest_ms"] = question.fastest;
    state.counters["first_slowest_ms"] = question.slowest;
    state.counters["scan_ms"] = scan.median;
    state.counters["scan_fastest_ms"] = scan.fastest;
    state.counters["scan_slowest_ms"] = scan.slowest;
    state.counters["ratio_to_scan"] = question.median / scan.median;
    state.counters["kept_MB"] = kept / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_FirstConnectByName(benchmark::State& state)
{
    FirstQuestions(state, "first");
}

void BM_FirstConnectAfterAChange(benchmark::State& state)
{
    FirstQuestions(state, "changed");
}

// Connects to host again and again through lookups that read a 20 MB hosts
// file, after a first connect.
void LaterConnects(benchmark::State& state, const std::string& host)
{
    TempDir folder;
    const std::string hosts = folder.File("hosts");
    WriteLargeHostsFile(hosts, 20 * 1000 * 1000);
    LetSettle();
    CHostLookups lookups(NobodyKnows, CHostLookups::kMaxLookups, hosts);
    const Listener listener;
    if (listener.port == 0 || !Connect(host, listener, lookups)) {
        state.SkipWithError(("no connect to " + host).c_str());
        return;
    }
    for (auto _ : state) {
        if (!Connect(host, listener, lookups)) {
            state.SkipWithError(("no connect to " + host).c_str());
            return;
        }
    }
}

void BM_ConnectToLocalhostWithALargeHostsFile(benchmark::State& state)
{
    LaterConnects(state, "localhost");
}

void BM_ConnectToANameOfALargeHostsFile(benchmark::State& state)
{
    LaterConnects(state, kListedName);
}

} // namespace

BENCHMARK(BM_FirstConnectByName)->Arg(4)->Arg(16)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstConnectAfterAChange)->Arg(4)->Arg(16)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConnectToLocalhostWithALargeHostsFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConnectToANameOfALargeHostsFile)->Unit(benchmark::kMillisecond);
