// One load of a log file in a process of its own, for the log load
// benchmark (PlaybackBench.cpp): a fresh process's memory, as a user's first
// load of a log has, with nothing that an earlier load freed to reuse.
//
// Usage: quarn_log_load_once <path>. It loads the file as the loading
// thread does (asking for a stop before every line, as the thread does) and
// prints one line of key=value pairs: status, the nine counters, the fixes,
// a hash of the track's bits (TrackHash), the seconds of the load, and the
// resident high-water mark of the process in kB. Exit status 0 when the
// file loaded.
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <sys/resource.h>

#include "LogLoadThread.h"
#include "TrackHash.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <log file>\n", argv[0]);
        return 2;
    }
    std::atomic<bool> stop{false};
    const auto begin = std::chrono::steady_clock::now();
    const LogLoadResult result = LoadLogFile(
        argv[1], [&stop] { return stop.load(std::memory_order_relaxed); }, [](std::uint64_t, std::uint64_t) {});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const FileNmeaCounters& c = result.counters;
    std::printf("status=%d total=%" PRIu64 " rmc=%" PRIu64 " hdt=%" PRIu64 " gll=%" PRIu64 " gga=%" PRIu64
                " vtg=%" PRIu64 " zda=%" PRIu64 " gsv=%" PRIu64 " gsa=%" PRIu64 " fixes=%zu track_hash=%016" PRIx64
                " load_s=%.6f peak_kB=%ld\n",
                static_cast<int>(result.status), c.total, c.rmc, c.hdt, c.gll, c.gga, c.vtg, c.zda, c.gsv, c.gsa,
                result.track.size(), TrackHash(result.track), seconds, usage.ru_maxrss);
    return result.status == LOG_LOADED ? 0 : 1;
}
