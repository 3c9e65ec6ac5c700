#pragma once
// What the socket layer's files share about waiting: the time left until a
// deadline, a caller's time-out as a deadline, and the errors after which a
// socket call is simply tried again.
//
// Threads: any thread.

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <optional>

#include "NetSocket.h"

namespace socket_waits {

using Clock = std::chrono::steady_clock;

// Milliseconds left until deadline, never below 0.
inline int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return 0;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

// The same, rounded up, for a wait that must not wake before the deadline.
inline int MillisecondsLeftRoundedUp(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return 0;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

// The deadline of a caller's time-out; none for CNetSocket::kWaitForever.
inline std::optional<Clock::time_point> DeadlineOf(std::uint32_t timeoutMs, Clock::time_point start)
{
    if (timeoutMs == CNetSocket::kWaitForever)
        return std::nullopt;
    return start + std::chrono::milliseconds(timeoutMs);
}

// A call that failed with this error is tried again.
inline bool IsTransient(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

} // namespace socket_waits
