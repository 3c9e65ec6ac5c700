#include "ThreadCount.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "WaitUntil.h"

namespace {

// The window toolkit's own threads, which come and go whatever the code
// under test does: GLib's thread-pool workers ("pool-<program>", retired
// after a while of idleness), its main-context and D-Bus threads ("gmain",
// "gdbus") and the settings reader ("dconf worker"), which may end when
// the virtual display's session has no bus. The program names none of
// its threads so.
bool IsToolkitThread(const std::filesystem::path& task)
{
    std::ifstream comm(task / "comm");
    std::string name;
    if (!std::getline(comm, name))
        return false;
    for (const char* prefix : {"pool-", "gmain", "gdbus", "dconf"})
        if (name.rfind(prefix, 0) == 0)
            return true;
    return false;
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
        if (!IsToolkitThread(entry.path()))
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
