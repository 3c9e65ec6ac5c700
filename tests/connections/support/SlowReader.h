#pragma once
// A peer that reads more slowly than it is sent to (or not at all): the
// test's sender sends numbered lines while the peer takes what its pace
// allows (a share of the bytes sent so far), then the peer reads all that
// still comes. What it got is checked line by line: whole, and in the order
// sent.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace slow_reader {

using Clock = std::chrono::steady_clock;

// Numbered lines of 720 bytes.
constexpr std::size_t kLineBytes = 720;

inline std::string NumberedLine(std::uint64_t n)
{
    char head[32];
    std::snprintf(head, sizeof head, "$GPTXT,%010llu,", static_cast<unsigned long long>(n));
    std::string line(head);
    line.resize(kLineBytes - 2, 'x');
    return line + "\r\n";
}

struct Outcome {
    // Lines sent to the peer (those the sender handed over while the peer
    // was there).
    std::uint64_t sent = 0;
    std::uint64_t received = 0;
    // The peer saw its connection end.
    bool closed = false;
    // The first line that was cut or out of order; empty when none was.
    std::string fault;
};

// The bytes a peer may have read by now, given the bytes sent so far and
// the time since the sending began.
using Pace = std::function<std::uint64_t(std::uint64_t sentBytes, Clock::duration elapsed)>;

// A share of what was sent.
inline Pace ShareOfSent(int percent)
{
    return [percent](std::uint64_t sent, Clock::duration) { return sent * static_cast<std::uint64_t>(percent) / 100; };
}

// Sends 10 numbered lines every millisecond with send for sendFor, or until
// the peer is gone, while the peer (fd) reads at its pace; then the peer
// reads what comes until nothing has come for a second (at most 30 s). send
// says whether the line was handed over for the peer (queued, or refused
// for want of room): false once the peer is gone.
inline Outcome SendToASlowReader(int fd, const Pace& pace, std::chrono::milliseconds sendFor,
                                 const std::function<bool(const std::string&)>& send)
{
    const auto begin = Clock::now();
    Outcome outcome;
    std::atomic<std::uint64_t> sentBytes{0};
    std::atomic<bool> sending{true};
    // Set before sending is cleared.
    Clock::time_point sendingEnded;
    std::thread sender([&] {
        const auto start = Clock::now();
        auto tick = start;
        std::uint64_t n = 0;
        std::uint64_t handed = 0;
        bool gone = false;
        while (!gone && Clock::now() - start < sendFor) {
            std::this_thread::sleep_until(tick);
            tick += std::chrono::milliseconds(1);
            for (int i = 0; i < 10 && !gone; ++i) {
                gone = !send(NumberedLine(n++));
                handed += gone ? 0 : 1;
                sentBytes += kLineBytes;
            }
        }
        outcome.sent = handed;
        sendingEnded = Clock::now();
        sending = false;
    });

    std::uint64_t taken = 0;
    std::uint64_t next = 0;
    std::string pending;
    std::vector<char> buffer(1 << 16);
    const auto giveUp = Clock::now() + sendFor + std::chrono::seconds(30);
    auto quietSince = Clock::now();
    while (Clock::now() < giveUp) {
        std::size_t want = buffer.size();
        if (sending.load()) {
            const std::uint64_t allowed = pace(sentBytes.load(), Clock::now() - begin);
            if (allowed <= taken) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            want = std::min<std::uint64_t>(want, allowed - taken);
        } else if (Clock::now() - std::max(quietSince, sendingEnded) > std::chrono::seconds(1)) {
            break;
        }
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 20) <= 0)
            continue;
        const ssize_t count = ::recv(fd, buffer.data(), want, MSG_DONTWAIT);
        if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) {
            outcome.closed = true;
            break;
        }
        if (count < 0)
            continue;
        taken += static_cast<std::uint64_t>(count);
        quietSince = Clock::now();
        pending.append(buffer.data(), static_cast<std::size_t>(count));
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = pending.substr(start, end + 1 - start);
            const std::uint64_t n = std::strtoull(line.c_str() + 7, nullptr, 10);
            if (outcome.fault.empty() && (line != NumberedLine(n) || n < next))
                outcome.fault = line.substr(0, 40);
            next = n + 1;
            ++outcome.received;
        }
        pending.erase(0, start);
    }
    sending = false;
    sender.join();
    if (outcome.fault.empty() && !pending.empty() && !outcome.closed)
        outcome.fault = "a cut line at the end: " + pending.substr(0, 40);
    return outcome;
}

} // namespace slow_reader
