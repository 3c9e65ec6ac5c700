#pragma once
// The number of threads of this process, from /proc/self/task.

#include <filesystem>
#include <thread>

inline int CountThreads()
{
    // ThreadSanitizer starts a helper thread of its own when the process
    // creates its first thread; create one first so the count stays steady.
    static const bool warmedUp = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)warmedUp;
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}
