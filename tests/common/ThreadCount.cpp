#include "ThreadCount.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "WaitUntil.h"
#include "WorkerThread.h"

namespace {

// The names of the threads of this process that pass the test.
std::vector<std::string> TaskNames(const std::function<bool(const std::string&)>& taken)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        // A thread that ends meanwhile leaves no name to read.
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && taken(name))
            names.push_back(name);
    }
    return names;
}

bool IsProgramThread(const std::string& name)
{
    return name.rfind(CWorkerThread::kNamePrefix, 0) == 0;
}

} // namespace

int CountThreads()
{
    return static_cast<int>(TaskNames(IsProgramThread).size());
}

int CountThreadsNamed(const std::string& name)
{
    return static_cast<int>(TaskNames([&name](const std::string& candidate) { return candidate == name; }).size());
}

std::string ProgramThreadNames()
{
    std::string all;
    for (const std::string& name : TaskNames(IsProgramThread))
        all += (all.empty() ? "" : ", ") + name;
    return "the program's threads: " + (all.empty() ? std::string("none") : all);
}

int ThreadCountSettledAt(int expected, std::chrono::milliseconds bound)
{
    int count = CountThreads();
    WaitUntil([&] { return (count = CountThreads()) == expected; }, bound);
    return count;
}
