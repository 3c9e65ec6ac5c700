#include "WaitUntil.h"

#include <thread>

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool EndsWithin(std::future<void>& work, std::chrono::milliseconds limit,
                const std::function<void(const std::function<bool()>& ended)>& release)
{
    if (work.wait_for(limit) == std::future_status::ready)
        return true;
    release([&work] { return work.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return false;
}
