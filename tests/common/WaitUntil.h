#pragma once
// Waiting for a condition that another thread or process brings about.

#include <chrono>
#include <functional>
#include <future>

// Checks done() about every millisecond until it holds or timeout has
// passed; returns done(). The time-out is a bound for a machine under load,
// not the time the condition is expected to take.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Waits for a work the test started on a thread of its own (std::async),
// at most for limit, handling nothing meanwhile. A work still running then
// (one that waits for the test's thread, say) is let go by release, which
// gets the work's end to wait for (e.g. it handles the GUI thread's events
// until then), and false is returned: the test fails instead of waiting
// without end.
bool EndsWithin(std::future<void>& work, std::chrono::milliseconds limit,
                const std::function<void(const std::function<bool()>& ended)>& release);

// The longest a call on the window's thread may wait for a peer, a file or
// another thread. A test that times such a call allows five times as much,
// so that a loaded machine does not fail it.
inline constexpr std::chrono::milliseconds kGuiThreadWaitLimit{250};
