// A connect with a large hosts file, through lookups that read a hosts file
// of one address and one name a line, to a listener on the loopback address
// that accepts each client and closes it. No name server is asked: the
// lookups' own lookup answers "not found". The name asked for is on the
// last line that the bound of 16 MiB reads (the last line of a smaller
// file), at the loopback address (HostsFileFixtures.h).
//
// BM_FirstConnectByName/MB and BM_FirstConnectAfterAChange/MB: what the
// first question costs, each in a fresh process (quarn_hosts_file_once), so
// that nothing a run before left in the process helps: the first connect
// by the name, the file unchanged for longer than the hosts file's clock
// grain (as a hosts file mostly is), and the first connect after the file
// changed (another modification time, just before) in a process that asked
// once before. Beside each, in a fresh process too, a plain scan of the
// same file for the same name, as each question went before the file was
// kept read: the file read in pieces up to the bound and each line's words
// looked at. Seven runs of each, taking turns. Reported: the median,
// fastest and slowest (ms) of both, the ratio of the medians (goal: at most
// 1), what the process keeps resident after the question beyond before it
// (kept_MB) and its most during it (peak_MB), beside the file's size (goal:
// kept_MB at most file_MB).
//
// BM_ConnectToLocalhostWithALargeHostsFile and
// BM_ConnectToANameOfALargeHostsFile: later connects, in one process, with
// the 20 MB file unchanged for longer than the clock grain. The name's
// connects run twice: clock_behind:0 with the system's clock, clock_behind:1
// with the hosts file's clock an hour behind (a clock set back since the
// file last changed, whose change time is then ahead of the clock).
#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "BriefRun.h"
#include "HostsFileFixtures.h"
#include "RunProgram.h"
#include "TempDir.h"
#include "net/HostsFile.h"

namespace {

const int kFreshRuns = FullOrBrief(7, 1);

// Waits until a file written now has been unchanged for longer than the
// hosts file's clock grain.
void LetSettle()
{
    std::this_thread::sleep_for(kHostsFileClockGrain + std::chrono::milliseconds(200));
}

// One question in a fresh process: its key=value pairs, none when it failed.
std::map<std::string, double> AskOnce(const std::string& kind, const std::string& path)
{
    int status = -1;
    std::istringstream words(RunProgram({QUARN_HOSTS_FILE_ONCE, kind, path, kListedName}, status));
    std::map<std::string, double> values;
    for (std::string word; words >> word;) {
        const std::size_t equals = word.find('=');
        if (equals != std::string::npos)
            values[word.substr(0, equals)] = std::atof(word.c_str() + equals + 1);
    }
    if (status != 0)
        values.clear();
    return values;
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
            std::map<std::string, double> question = AskOnce(kind, hosts);
            std::map<std::string, double> scan = AskOnce("scan", hosts);
            if (question.empty() || scan.empty()) {
                state.SkipWithError("a run failed");
                return;
            }
            questions.push_back(question["ms"]);
            scans.push_back(scan["ms"]);
            kept = std::max(kept, question["kept_kB"] * 1024.0);
            peak = std::max(peak, question["peak_kB"] * 1024.0);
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
// file, after a first connect; the hosts file's clock an hour behind the
// system's when clockBehind.
void LaterConnects(benchmark::State& state, const std::string& host, bool clockBehind = false)
{
    TempDir folder;
    const std::string hosts = folder.File("hosts");
    WriteLargeHostsFile(hosts, FullOrBrief(20, 1) * 1000 * 1000);
    LetSettle();
    HostsFileClock clock;
    if (clockBehind)
        clock = [] { return std::chrono::system_clock::now() - std::chrono::hours(1); };
    CHostLookups lookups(NobodyKnows, CHostLookups::kMaxLookups, hosts, clock);
    const HostsBenchListener listener;
    if (!listener.ConnectFrom(host, lookups)) {
        state.SkipWithError(("no connect to " + host).c_str());
        return;
    }
    for (auto _ : state) {
        if (!listener.ConnectFrom(host, lookups)) {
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
    LaterConnects(state, kListedName, state.range(0) != 0);
}

} // namespace

// The sizes of the hosts file, in MB.
void HostsFileSizes(benchmark::internal::Benchmark* bench)
{
    for (const int megabytes : FullOrBrief<std::vector<int>>({4, 16, 20}, {1}))
        bench->Arg(megabytes);
}
BENCHMARK(BM_FirstConnectByName)->Apply(HostsFileSizes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstConnectAfterAChange)->Apply(HostsFileSizes)->Iterations(1)->Unit(benchmark::kMillisecond);
// Each run writes its file and waits for it to settle: a brief run runs
// once.
void LaterConnectRuns(benchmark::internal::Benchmark* bench)
{
    if (BriefRun())
        bench->Iterations(1);
}
BENCHMARK(BM_ConnectToLocalhostWithALargeHostsFile)->Apply(LaterConnectRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConnectToANameOfALargeHostsFile)
    ->ArgName("clock_behind")
    ->Arg(0)
    ->Arg(1)
    ->Apply(LaterConnectRuns)
    ->Unit(benchmark::kMillisecond);
