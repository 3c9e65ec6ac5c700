#pragma once
// A brief run of the benchmarks: with QUARN_BENCH_BRIEF set in the
// environment, each benchmark does a small part of its work (fewer lines,
// clients, fixes and seconds, the smallest of its sizes), so that a run of
// every benchmark takes seconds, not minutes. The tests run them so, once,
// in each build that has them, the thread sanitizer's among them: a
// benchmark that no longer runs, or a race in one or in what it drives,
// fails there. The figures of a brief run mean nothing.
//
// Threads: none of its own; BriefRun may be read from any thread, also
// while benchmarks are registered.

#include <cstdlib>

inline bool BriefRun()
{
    static const bool brief = std::getenv("QUARN_BENCH_BRIEF") != nullptr;
    return brief;
}

// `full` in a real run, `brief` in a brief one.
template <typename Value>
Value FullOrBrief(Value full, Value brief)
{
    return BriefRun() ? brief : full;
}
