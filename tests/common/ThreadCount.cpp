#include "ThreadCount.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "WaitUntil.h"

namespace {

// GLib's thread-pool workers (named "pool-<program>"), which the window
// toolkit starts for its own asynchronous work and retires after a while
// of idleness, whatever the code under test does.
bool IsToolkitPoolThread(const std::filesystem::path& task)
{
    std::ifstream comm(task / "comm");
    std::string name;
    return std::getline(comm, name) && name.rfind("pool-", 0) == 0;
}

} // namespace

int CountThreads()
{
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer starts a helper thread of its own when the process
    // creates its first thread; create one first so the count stays steady.
    // An ended thread may stay listed for a moment, so let it go first.
    static const bool warmedUp = [] {
        std::thread([] {}).join();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return true;
    }();
    (void)warmedUp;
#endif
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        if (!IsToolkitPoolThread(entry.path()))
            ++count;
    }
    return count;
}

int ThreadCountSettledAt(int expected, std::chrono::milliseconds bound)
{
    int count = CountThreads();
    WaitUntil([&] { return (count = CountThreads()) == expected; }, bound);
    return count;
}
