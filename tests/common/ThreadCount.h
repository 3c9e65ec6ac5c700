#pragma once
// The number of threads of this process, from /proc/self/task, leaving out
// the window toolkit's own threads (GLib's "pool-...", "gmain", "gdbus",
// "dconf worker"), which come and go on the toolkit's own schedule: one that
// was there when a test took its baseline may have gone by the time the
// test checks the count again.
//
// A thread that has ended can stay listed for a moment after the join that
// waited for it has returned, so a check of the count right after threads
// started or stopped reads it through ThreadCountSettledAt().

#include <chrono>

int CountThreads();

// Waits (at most bound) for the count to become expected and returns the
// count it found last, for the check to compare and report.
int ThreadCountSettledAt(int expected, std::chrono::milliseconds bound = std::chrono::seconds(10));
