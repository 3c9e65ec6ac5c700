#pragma once
// Waiting for a condition that another thread or process brings about.

#include <chrono>
#include <functional>

// Checks done() about every millisecond until it holds or timeout has
// passed; returns done(). The time-out is a bound for a machine under load,
// not the time the condition is expected to take.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The longest a call on the window's thread may wait for a peer, a file or
// another thread. A test that times such a call allows five times as much,
// so that a loaded machine does not fail it.
inline constexpr std::chrono::milliseconds kGuiThreadWaitLimit{250};
