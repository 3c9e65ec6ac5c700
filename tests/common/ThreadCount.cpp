#include "ThreadCount.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include "WaitUntil.h"
#include "WorkerThread.h"

namespace {

// Counts the threads of this process whose name passes the test.
int CountTasks(const std::function<bool(const std::string&)>& counted)
{
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        // A thread that ends meanwhile leaves no name to read.
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && counted(name))
            ++count;
    }
    return count;
}

} // namespace

int CountThreads()
{
    const std::string prefix = CWorkerThread::kNamePrefix;
    return CountTasks([&prefix](const std::string& name) { return name.rfind(prefix, 0) == 0; });
}

int CountThreadsNamed(const std::string& name)
{
    return CountTasks([&name](const std::string& candidate) { return candidate == name; });
}

int ThreadCountSettledAt(int expected, std::chrono::milliseconds bound)
{
    int count = CountThreads();
    WaitUntil([&] { return (count = CountThreads()) == expected; }, bound);
    return count;
}
