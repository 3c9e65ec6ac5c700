// The bounded send queue of a stream peer: whole texts up to the bound, what
// does not fit dropped whole and counted, the writer's hand-over, the drop of
// a peer that takes nothing, a send's cost, and senders on many threads.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "BoundedSendQueue.h"
#include "HeapCount.h"

using namespace std::chrono_literals;

namespace {

using Result = CBoundedSendQueue::PushResult;
using Clock = CBoundedSendQueue::Clock;

// An arbitrary moment that the tests step from.
const Clock::time_point kT0 = Clock::time_point{} + 1h;

std::string Text(std::size_t length, char fill)
{
    return std::string(length, fill);
}

bool Readable(int fd)
{
    pollfd wait{fd, POLLIN, 0};
    return ::poll(&wait, 1, 0) == 1;
}

// A queue of 64 bytes whose peer is dropped after 1.5 s without taking
// anything, on a clock the test steps, open for a peer.
class BoundedSendQueueTest : public ::testing::Test {
protected:
    static constexpr std::size_t kBound = 64;
    static constexpr std::chrono::milliseconds kStall{1500};

    void SetUp() override { m_queue.Open(); }

    // Lets the writer write to a peer that takes at most `most` bytes in
    // all; what the peer got.
    std::string Take(std::size_t most = SIZE_MAX)
    {
        std::string got;
        EXPECT_TRUE(m_queue.WriteOut([&](const char* data, std::size_t length) -> ssize_t {
            const std::size_t taken = std::min(length, most - got.size());
            got.append(data, taken);
            return static_cast<ssize_t>(taken);
        }));
        return got;
    }

    // Fills the queue with two texts of half its bound and has a third
    // refused.
    void FillAndRefuse()
    {
        ASSERT_EQ(m_queue.Push(Text(32, 'a')).result, Result::Queued);
        ASSERT_EQ(m_queue.Push(Text(32, 'b')).result, Result::Queued);
        ASSERT_EQ(m_queue.Push("c").result, Result::Full);
    }

    // The writer's next wait at the given time.
    CBoundedSendQueue::WriterWait WaitAt(Clock::time_point now)
    {
        m_now = now;
        return m_queue.NextWait(ETIMEDOUT);
    }

    Clock::time_point m_now = kT0;
    CBoundedSendQueue m_queue{kBound, kStall, [this] { return m_now; }};
};

TEST_F(BoundedSendQueueTest, TakesWholeTextsUpToItsBoundAndDropsTheRestWhole)
{
    struct Case {
        const char* what;
        std::vector<std::size_t> lengths;
        std::vector<Result> expected;
    };
    const Case cases[] = {
        {"an empty queue takes a text of any length", {200, 1}, {Result::Queued, Result::Full}},
        {"texts that fill it exactly", {32, 32, 1}, {Result::Queued, Result::Queued, Result::Full}},
        {"one byte over, then what still fits", {32, 33, 32, 1},
         {Result::Queued, Result::Full, Result::Queued, Result::Full}},
        {"one text of the whole bound", {64, 1}, {Result::Queued, Result::Full}},
        {"empty texts", {0, 0, 64}, {Result::Queued, Result::Queued, Result::Queued}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBoundedSendQueue queue(kBound, kStall);
        queue.Open();
        std::string queued;
        std::uint64_t refused = 0;
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            const std::string text = Text(c.lengths[i], static_cast<char>('a' + i));
            const Result result = queue.Push(text).result;
            EXPECT_EQ(result, c.expected[i]) << "text " << i << " of " << text.size() << " bytes";
            if (result == Result::Queued)
                queued += text;
            else
                ++refused;
        }
        EXPECT_EQ(queue.Dropped(), refused);
        std::string written;
        EXPECT_TRUE(queue.WriteOut([&](const char* data, std::size_t length) -> ssize_t {
            written.append(data, length);
            return static_cast<ssize_t>(length);
        }));
        EXPECT_EQ(written, queued) << "only whole texts, in order";
    }
}

TEST_F(BoundedSendQueueTest, BytesTheWriterHoldsCountUntilTheyAreWritten)
{
    ASSERT_EQ(m_queue.Push(Text(40, 'a')).result, Result::Queued);
    EXPECT_EQ(Take(10), Text(10, 'a'));
    // 30 bytes in the writer's hands and 30 queued behind them: full.
    EXPECT_EQ(m_queue.Push(Text(30, 'b')).result, Result::Queued);
    EXPECT_EQ(m_queue.Push(Text(5, 'c')).result, Result::Full);
    EXPECT_EQ(Take(), Text(30, 'a') + Text(30, 'b'));
    // All written: the queue is empty again.
    EXPECT_EQ(m_queue.Push(Text(64, 'd')).result, Result::Queued);
    EXPECT_EQ(Take(), Text(64, 'd'));
    EXPECT_EQ(Take(), "");
}

TEST_F(BoundedSendQueueTest, APeerThatTakesNothingIsDroppedTheStallBoundAfterTheFirstRefusal)
{
    ASSERT_EQ(m_queue.Push(Text(32, 'a')).result, Result::Queued);
    ASSERT_EQ(m_queue.Push(Text(32, 'b')).result, Result::Queued);
    // Full, but nothing refused yet: the peer is not watched.
    CBoundedSendQueue::WriterWait wait = WaitAt(kT0 + 1h);
    EXPECT_FALSE(wait.dropPeer);
    EXPECT_TRUE(wait.unsent);
    EXPECT_EQ(wait.timeoutMs, -1);

    const Clock::time_point refused = kT0 + 1h + 100ms;
    m_now = refused;
    ASSERT_EQ(m_queue.Push("c").result, Result::Full);
    // Later refusals do not put the drop off.
    m_now = refused + 1000ms;
    ASSERT_EQ(m_queue.Push("d").result, Result::Full);
    wait = WaitAt(refused);
    EXPECT_FALSE(wait.dropPeer);
    EXPECT_TRUE(wait.unsent);
    EXPECT_EQ(wait.timeoutMs, 1500);
    wait = WaitAt(refused + 1499ms + 100us);
    EXPECT_FALSE(wait.dropPeer);
    EXPECT_EQ(wait.timeoutMs, 1) << "a wait never ends before the drop is due";

    wait = WaitAt(refused + 1500ms);
    EXPECT_TRUE(wait.dropPeer);
    const CBoundedSendQueue::Pushed after = m_queue.Push("e");
    EXPECT_EQ(after.result, Result::Closed);
    EXPECT_EQ(after.closedBy, ETIMEDOUT);
    EXPECT_EQ(m_queue.Dropped(), 2u) << "a text refused by a closed queue is not counted as dropped";
    // Nothing is left to write or to watch.
    wait = WaitAt(refused + 1h);
    EXPECT_FALSE(wait.dropPeer);
    EXPECT_FALSE(wait.unsent);
    EXPECT_EQ(wait.timeoutMs, -1);
    EXPECT_EQ(Take(), "");
}

TEST_F(BoundedSendQueueTest, OnlyAPeerThatWorksItsQueueDownToHalfIsNoLongerWatched)
{
    struct Case {
        std::size_t taken;
        bool dropped;
    };
    for (const Case c : {Case{31, true}, Case{32, false}}) {
        SCOPED_TRACE(c.taken);
        m_queue.Open();
        m_now = kT0;
        FillAndRefuse();
        EXPECT_EQ(Take(c.taken).size(), c.taken);
        const CBoundedSendQueue::WriterWait wait = WaitAt(kT0 + 1500ms);
        EXPECT_EQ(wait.dropPeer, c.dropped);
        if (!c.dropped) {
            EXPECT_EQ(wait.timeoutMs, -1);
            // A new refusal starts a new watch.
            m_now = kT0 + 1h;
            EXPECT_EQ(m_queue.Push(Text(33, 'x')).result, Result::Full);
            EXPECT_FALSE(WaitAt(kT0 + 1h + 1499ms).dropPeer);
            EXPECT_TRUE(WaitAt(kT0 + 1h + 1500ms).dropPeer);
        }
    }
}

TEST(BoundedSendQueue, OnlyAnOpenQueueTakesTextsAndEveryChangeOfPeerForgetsWhatItHeld)
{
    CBoundedSendQueue queue(64, 1500ms);
    EXPECT_FALSE(queue.HasPeer());
    EXPECT_EQ(queue.Push("a").result, Result::NoPeer);

    queue.Open();
    EXPECT_TRUE(queue.HasPeer());
    ASSERT_EQ(queue.Push(Text(64, 'a')).result, Result::Queued);
    ASSERT_EQ(queue.Push("b").result, Result::Full);
    queue.Close(EPIPE);
    EXPECT_TRUE(queue.HasPeer()) << "a dropped peer is still served until its owner lets it go";
    const CBoundedSendQueue::Pushed closed = queue.Push("c");
    EXPECT_EQ(closed.result, Result::Closed);
    EXPECT_EQ(closed.closedBy, EPIPE);
    EXPECT_FALSE(queue.NextWait(ETIMEDOUT).dropPeer) << "a closed queue watches no peer";

    // The next peer gets none of the last one's texts; the counter goes on
    // until it is reset, and takes drops counted by the owner.
    queue.Open();
    ASSERT_EQ(queue.Push("d").result, Result::Queued);
    std::string written;
    EXPECT_TRUE(queue.WriteOut([&](const char* data, std::size_t length) -> ssize_t {
        written.append(data, length);
        return static_cast<ssize_t>(length);
    }));
    EXPECT_EQ(written, "d");
    queue.CountDrop();
    EXPECT_EQ(queue.Dropped(), 2u);
    queue.ResetDropped();
    EXPECT_EQ(queue.Dropped(), 0u);

    ASSERT_EQ(queue.Push("e").result, Result::Queued);
    queue.Reset();
    EXPECT_FALSE(queue.HasPeer());
    EXPECT_EQ(queue.Push("f").result, Result::NoPeer);
    EXPECT_FALSE(queue.NextWait(ETIMEDOUT).unsent);
}

TEST_F(BoundedSendQueueTest, WakesTheWriterForTheFirstTextAndTheFirstRefusal)
{
    ASSERT_TRUE(m_queue.OpenWake());
    m_queue.Open();
    EXPECT_FALSE(Readable(m_queue.WakeFd()));
    ASSERT_EQ(m_queue.Push("").result, Result::Queued);
    EXPECT_FALSE(Readable(m_queue.WakeFd())) << "nothing to write";
    ASSERT_EQ(m_queue.Push(Text(64, 'a')).result, Result::Queued);
    EXPECT_TRUE(Readable(m_queue.WakeFd())) << "the first text";
    m_queue.ClearWake();
    ASSERT_EQ(m_queue.Push("b").result, Result::Full);
    EXPECT_TRUE(Readable(m_queue.WakeFd())) << "the first refusal starts the watch";
    m_queue.ClearWake();

    // The next peer starts with the wake-up cleared; its first text wakes
    // the writer.
    m_queue.Open();
    EXPECT_FALSE(Readable(m_queue.WakeFd()));
    ASSERT_EQ(m_queue.Push("c").result, Result::Queued);
    EXPECT_TRUE(Readable(m_queue.WakeFd()));
}

TEST(BoundedSendQueue, WritesToASocketAsThePeerTakesItAndClosesWhenTheWriteFails)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const int buffer = 4096;
    ::setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    ASSERT_EQ(::fcntl(pair[1], F_SETFL, O_NONBLOCK), 0);

    // More than the socket holds, in texts of different lengths.
    CBoundedSendQueue queue(512 * 1024, 1500ms);
    queue.Open();
    std::string queued;
    for (int n = 0; n < 200; ++n) {
        const std::string text = "<" + std::to_string(n) + ">" + Text(static_cast<std::size_t>(n) * 37 % 2000, 'x');
        ASSERT_EQ(queue.Push(text).result, Result::Queued);
        queued += text;
    }
    std::string received;
    const auto deadline = Clock::now() + 20s;
    while (received.size() < queued.size() && Clock::now() < deadline) {
        ASSERT_TRUE(queue.WriteTo(pair[0]));
        char chunk[3000];
        const ssize_t count = ::read(pair[1], chunk, sizeof chunk);
        if (count > 0)
            received.append(chunk, static_cast<std::size_t>(count));
    }
    ASSERT_EQ(received.size(), queued.size()) << "waited 20 s for the peer to get everything queued";
    EXPECT_EQ(received, queued);

    ::close(pair[1]);
    ASSERT_EQ(queue.Push("lost").result, Result::Queued);
    errno = 0;
    EXPECT_FALSE(queue.WriteTo(pair[0]));
    EXPECT_EQ(errno, EPIPE);
    const CBoundedSendQueue::Pushed after = queue.Push("later");
    EXPECT_EQ(after.result, Result::Closed);
    EXPECT_EQ(after.closedBy, EPIPE);
    ::close(pair[0]);
}

// A send appends its text and nothing more: it never copies what is queued,
// and a text that fits never makes the queue grow; the writer takes the
// queue over by swapping buffers. (A copy would make each send or hand-over
// cost as much as the queue holds, with every sender waiting for it.)
TEST(BoundedSendQueue, NeitherASendNorTheHandOverCopiesTheQueue)
{
    constexpr std::size_t kBound = 1 << 20;
    CBoundedSendQueue queue(kBound, 1500ms);
    queue.Open();
    const std::string text = Text(1000, 't');
    std::size_t heaviest = 0;
    std::size_t heaviestHandOver = 0;
    const auto push = [&] {
        Result result = Result::NoPeer;
        heaviest = std::max(heaviest, heap_count::ThreadHeapBytes([&] { result = queue.Push(text).result; }));
        return result;
    };
    // Filled to the bound, with the writer taking part of it at times so
    // that texts land in either buffer and behind the writer's.
    std::size_t queued = 0;
    for (int n = 0; n < 3000; ++n) {
        if (push() == Result::Queued)
            queued += text.size();
        if (n % 600 == 599) {
            std::size_t budget = 400000;
            const CBoundedSendQueue::Writer peer = [&](const char*, std::size_t length) -> ssize_t {
                const std::size_t taken = std::min(length, budget);
                budget -= taken;
                return static_cast<ssize_t>(taken);
            };
            bool written = false;
            heaviestHandOver =
                std::max(heaviestHandOver, heap_count::ThreadHeapBytes([&] { written = queue.WriteOut(peer); }));
            ASSERT_TRUE(written);
        }
    }
    EXPECT_GT(queued, kBound + kBound / 2) << "the queue was filled and worked down";
    EXPECT_EQ(heaviest, 0u) << "bytes a send asked the heap for";
    EXPECT_EQ(heaviestHandOver, 0u) << "bytes the writer asked the heap for";
}

// Senders on several threads and one writer that polls the wake-up: every
// text arrives whole and in its sender's order, or is dropped and counted.
TEST(BoundedSendQueue, SendersOnManyThreadsLoseOnlyWholeCountedTexts)
{
    constexpr int kSenders = 4;
    constexpr int kTexts = 3000;
    CBoundedSendQueue queue(300, 1h);
    ASSERT_TRUE(queue.OpenWake());
    queue.Open();

    std::atomic<int> sendersLeft{kSenders};
    std::atomic<std::uint64_t> refused{0};
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([&, s] {
            for (int n = 0; n < kTexts; ++n) {
                const std::string text = std::to_string(s) + ":" + std::to_string(n) + "\n";
                if (queue.Push(text).result == Result::Full)
                    ++refused;
            }
            --sendersLeft;
        });
    }
    std::string received;
    const auto deadline = Clock::now() + 30s;
    bool timedOut = false;
    for (;;) {
        const bool sent = sendersLeft.load() == 0;
        const CBoundedSendQueue::WriterWait wait = queue.NextWait(ETIMEDOUT);
        ASSERT_FALSE(wait.dropPeer);
        if (sent && !wait.unsent)
            break;
        if (Clock::now() > deadline) {
            timedOut = true;
            break;
        }
        pollfd woken{queue.WakeFd(), POLLIN, 0};
        if (!wait.unsent)
            ::poll(&woken, 1, 10);
        queue.ClearWake();
        // A slow peer: at most 7 bytes a call.
        ASSERT_TRUE(queue.WriteOut([&](const char* data, std::size_t length) -> ssize_t {
            const std::size_t taken = std::min<std::size_t>(length, 7);
            received.append(data, taken);
            return static_cast<ssize_t>(taken);
        }));
    }
    for (std::thread& sender : senders)
        sender.join();
    ASSERT_FALSE(timedOut) << "waited 30 s for the writer to write everything; got " << received.size() << " bytes";

    std::vector<int> next(kSenders, 0);
    std::uint64_t lines = 0;
    std::size_t start = 0;
    while (start < received.size()) {
        const std::size_t end = received.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "a text was cut: " << received.substr(start);
        const std::string line = received.substr(start, end - start);
        const std::size_t colon = line.find(':');
        ASSERT_NE(colon, std::string::npos) << line;
        const int s = std::stoi(line.substr(0, colon));
        const int n = std::stoi(line.substr(colon + 1));
        ASSERT_TRUE(s >= 0 && s < kSenders) << line;
        EXPECT_GE(n, next[s]) << "sender " << s << " out of order";
        next[s] = n + 1;
        ++lines;
        start = end + 1;
    }
    EXPECT_EQ(lines + refused.load(), static_cast<std::uint64_t>(kSenders) * kTexts);
    EXPECT_EQ(queue.Dropped(), refused.load());
}

} // namespace
