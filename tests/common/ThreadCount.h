#pragma once
// The number of the program's own threads in this process: those that
// /proc/self/task lists under a name that starts with the prefix every
// worker of the program gives its thread (CWorkerThread::kNamePrefix).
// Threads of the window toolkit, of the sanitizers and of the test itself
// are left out: they come and go on their own schedule (the toolkit names
// some of its threads only a while after they start), so a count that
// took them in would change whatever the code under test does.
//
// A thread that has ended can stay listed for a moment after the join that
// waited for it has returned, so a check of the count right after threads
// started or stopped reads it through ThreadCountSettledAt().

#include <chrono>
#include <string>

int CountThreads();

// The number of threads of this process whose system name is name.
int CountThreadsNamed(const std::string& name);

// The system names of the program's own threads, for a failure message.
std::string ProgramThreadNames();

// Waits (at most bound) for the count to become expected and returns the
// count it found last, for the check to compare and report.
int ThreadCountSettledAt(int expected, std::chrono::milliseconds bound = std::chrono::seconds(10));
