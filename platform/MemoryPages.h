#pragma once
// Backing fresh memory with pages before it is written: for a large buffer
// that is about to be filled whole, one request to the kernel in place of a
// page fault on each of its pages (which, on a virtual machine, costs some
// microseconds apiece: a tenth of the time of a load that fills tens of
// megabytes).
//
// Threads: any thread, for memory that thread owns.

#include <cstddef>

// Asks the kernel to back the whole pages within [data, data + bytes) with
// writable memory now (madvise MADV_POPULATE_WRITE); the partial pages at
// either end are left to fault as usual. Only for memory that is about to be
// written whole: it is resident from then on. Nothing happens where the
// kernel cannot (before Linux 5.14); the memory then faults page by page.
void PrefaultForWriting(void* data, std::size_t bytes);
