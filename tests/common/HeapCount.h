#pragma once
// Counts what a program asks of the heap, for the tests and benchmarks that
// check how often a path allocates, or that it allocates nothing. Including
// this header replaces the program's global operator new and delete (on
// malloc and free): include it in one source file of a program only.
//
// Threads: the count of allocations takes every thread's; ThreadHeapBytes
// only the calling thread's.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace heap_count {

inline std::atomic<long> g_allocations{0};
inline thread_local bool t_counting = false;
inline thread_local std::size_t t_bytes = 0;

// Allocations of the whole program so far.
inline long Allocations()
{
    return g_allocations.load(std::memory_order_relaxed);
}

// The bytes the calling thread asks the heap for while work runs.
template <typename Work>
std::size_t ThreadHeapBytes(Work&& work)
{
    t_bytes = 0;
    t_counting = true;
    work();
    t_counting = false;
    return t_bytes;
}

} // namespace heap_count

// The replaced operators below pair malloc with free; GCC cannot see that
// through the inlined standard library and would warn at every delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    heap_count::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (heap_count::t_counting)
        heap_count::t_bytes += size;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
