#include "ThreadCount.h"

#include <filesystem>
#include <thread>

#include "WaitUntil.h"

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
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

int ThreadCountSettledAt(int expected, std::chrono::milliseconds bound)
{
    int count = CountThreads();
    WaitUntil([&] { return (count = CountThreads()) == expected; }, bound);
    return count;
}
