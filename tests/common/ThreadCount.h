#pragma once
// The number of threads of this process, from /proc/self/task.

#include <filesystem>

inline int CountThreads()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}
