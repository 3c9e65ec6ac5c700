// The bounded send queue of a stream peer: whole texts up to the bound, what
// does not fit dropped whole and counted, the writer's hand-over, senders
// that write out at once, the drop of a peer that takes nothing (and only
// of one that takes nothing, and not of one behind a slow link or whose
// reader frees room slowly), the lines lost with what the system still held
// for a peer, what a TCP socket holds and tells, a send's cost, and senders
// on many threads.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <linux/sockios.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "net/BoundedSendQueue.h"
#include "HeapCount.h"
#include "LoopbackSockets.h"
#include "WaitUntil.h"

using namespace std::chrono_literals;
using loopback::Peer;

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

// A queue of 64 bytes whose peer is looked at after 1.5 s without taking
// anything, on a clock the test steps, open for a peer; it keeps the last
// 100 bytes written, the system holds what the test says for the peer and
// tells of its link what the test says (by default nothing). A peer whose
// system has no room is kept for 4 s after its system last acknowledged
// more; one seen to read while its window was shut, for as long again as
// reading its largest segment at 1000 bytes a second takes.
class BoundedSendQueueTest : public ::testing::Test {
protected:
    static constexpr std::size_t kBound = 64;
    static constexpr std::chrono::milliseconds kStall{1500};
    static constexpr std::size_t kKept = 100;
    static constexpr CBoundedSendQueue::ReaderPatience kPatience{std::chrono::seconds(4), 1000};

    void SetUp() override { OpenForPeer(); }

    // Serves a new peer, for which the system holds nothing yet and of whose
    // link it tells nothing.
    void OpenForPeer()
    {
        m_held = 0;
        m_link = nullptr;
        m_queue.Open([this] { return m_held; },
                     [this] { return m_link ? m_link(m_now) : std::optional<CBoundedSendQueue::PeerLink>(); });
    }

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

    // The writer's next wait at the given time; the peer takes at most
    // `most` bytes if it is tried once more.
    CBoundedSendQueue::WriterWait WaitAt(Clock::time_point now, std::size_t most = 0)
    {
        m_now = now;
        return m_queue.NextWait(ETIMEDOUT, [&](const char* data, std::size_t length) -> ssize_t {
            const std::size_t taken = std::min(length, most);
            m_tried.append(data, taken);
            most -= taken;
            return static_cast<ssize_t>(taken);
        });
    }

    Clock::time_point m_now = kT0;
    // What the system says it holds of what was written to the peer.
    std::optional<std::size_t> m_held = 0;
    // What the system tells of the peer's link at a moment (none: nothing).
    std::function<std::optional<CBoundedSendQueue::PeerLink>(Clock::time_point)> m_link;
    CBoundedSendQueue m_queue{kBound, kStall, [this] { return m_now; }, kKept, kPatience};
    // What the peer took when it was tried once more.
    std::string m_tried;
};

// A peer that takes nothing.
const CBoundedSendQueue::Writer kTakesNothing = [](const char*, std::size_t) -> ssize_t { return 0; };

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

// A peer is watched from the moment a write finds no room for the bytes
// that wait for it, not when the queue refuses a text: a writer that has not
// tried since may find room.
TEST_F(BoundedSendQueueTest, APeerThatTakesNothingIsDroppedTheStallBoundAfterAWriteFoundNoRoom)
{
    FillAndRefuse();
    // Full and refusing texts, but no write has found the peer without
    // room: it is not watched.
    CBoundedSendQueue::WriterWait wait = WaitAt(kT0 + 1h);
    EXPECT_FALSE(wait.dropPeer);
    EXPECT_TRUE(wait.unsent);
    EXPECT_EQ(wait.timeoutMs, -1);

    const Clock::time_point noRoom = kT0 + 1h + 100ms;
    m_now = noRoom;
    EXPECT_EQ(Take(0), "");
    // Later writes that find no room, and refusals, do not put the drop off.
    m_now = noRoom + 1000ms;
    EXPECT_EQ(Take(0), "");
    ASSERT_EQ(m_queue.Push("d").result, Result::Full);
    wait = WaitAt(noRoom);
    EXPECT_FALSE(wait.dropPeer);
    EXPECT_TRUE(wait.unsent);
    EXPECT_EQ(wait.timeoutMs, 1500);
    wait = WaitAt(noRoom + 1499ms + 100us);
    EXPECT_FALSE(wait.dropPeer);
    EXPECT_EQ(wait.timeoutMs, 1) << "a wait never ends before the drop is due";

    wait = WaitAt(noRoom + 1500ms);
    EXPECT_TRUE(wait.dropPeer);
    EXPECT_EQ(wait.reason, ETIMEDOUT);
    const CBoundedSendQueue::Pushed after = m_queue.Push("e");
    EXPECT_EQ(after.result, Result::Closed);
    EXPECT_EQ(after.closedBy, ETIMEDOUT);
    EXPECT_EQ(m_queue.Dropped(), 4u)
        << "the two texts refused and the two it never took; a text refused by a closed queue is not counted";
    // Nothing is left to write or to watch.
    wait = WaitAt(noRoom + 1h);
    EXPECT_FALSE(wait.dropPeer);
    EXPECT_FALSE(wait.unsent);
    EXPECT_EQ(wait.timeoutMs, -1);
    EXPECT_EQ(Take(), "");
}

// A peer is dropped only when it takes nothing: one that takes bytes, however
// few and however full its queue stays, loses the texts that find no room
// (counted) and stays. Each second the peer takes its share (the writer
// tries it, and finds no room for the rest) and the senders offer a text of
// 33 bytes; the queue is refused texts all along. A peer that takes nothing
// is watched from the first second's write on, and looked at once that has
// lasted 1.5 s: dropped, unless the system says the link is slow, or that
// the peer's window is shut and its reader has had less than its patience
// since its system last acknowledged more. When the peer goes (dropped, or
// at the end), what it did not get whole is counted too: the texts still
// queued, one it got a part of among them.
TEST_F(BoundedSendQueueTest, OnlyAPeerThatTakesNothingForTheStallBoundIsDropped)
{
    using Link = std::optional<CBoundedSendQueue::PeerLink>;
    using System = std::function<Link(int second)>;
    // What the system tells, in a second: that the peer's system offers room
    // (the link is slow) for the first `seconds`, and nothing after.
    const auto slowFor = [](int seconds) -> System {
        return [seconds](int second) {
            return second <= seconds ? Link(CBoundedSendQueue::PeerLink{6000, 6000, false, 0}) : Link();
        };
    };
    // That the peer's system offers `room` (less than its segment of 6000
    // bytes) and acknowledges 100 bytes more at each of `freedAt`.
    const auto noRoom = [](std::uint32_t room, std::vector<int> freedAt) -> System {
        return [room, freedAt](int second) {
            const auto freed = std::count_if(freedAt.begin(), freedAt.end(), [&](int at) { return at <= second; });
            return Link(CBoundedSendQueue::PeerLink{room, 6000, false, 100 * static_cast<std::uint64_t>(freed)});
        };
    };
    // That the peer's window is shut until `at`, and open by a byte from
    // then on, its system acknowledging nothing more.
    const auto opensAt = [](int at) -> System {
        return [at](int second) {
            return Link(CBoundedSendQueue::PeerLink{second < at ? 0u : 1u, 6000, false, 0});
        };
    };
    // That its link fails: what is sent to it is sent again, unanswered,
    // whatever window its system offered last.
    const auto fails = [](std::uint32_t room) -> System {
        return [room](int) { return Link(CBoundedSendQueue::PeerLink{room, 6000, true, 0}); };
    };
    constexpr std::size_t kAll = SIZE_MAX;
    struct Case {
        const char* what;
        // Bytes the peer takes in each second; the last for every second
        // after.
        std::vector<std::size_t> taken;
        // The second at whose end the peer is dropped; 0: never in 40 s.
        int droppedAt;
        // What the system tells of the peer's link; none: nothing.
        System system = nullptr;
    };
    const Case cases[] = {
        {"half of what comes", {16}, 0},
        {"nine tenths of what comes", {30}, 0},
        {"a byte a second", {1}, 0},
        {"nothing", {0}, 3},
        {"a part of a text, then nothing", {10, 0}, 3},
        {"a whole text, then nothing", {32, 0}, 3},
        {"nothing, across a link that stays slow", {0}, 0, slowFor(40)},
        {"nothing, across a link slow for 4 s", {0}, 5, slowFor(4)},
        {"nothing, across a link that fails, its window shut", {0}, 5, fails(0)},
        {"nothing, across a link that fails, its window open", {0}, 5, fails(6000)},
        {"nothing, its window shut", {0}, 5, noRoom(0, {})},
        {"nothing, its window shut and its system acknowledging more only after 4 s", {0}, 5, noRoom(0, {6})},
        {"nothing, its window shut and its system acknowledging more every 8 s", {0}, 0,
         noRoom(0, {4, 12, 20, 28, 36})},
        {"nothing, its window shut and its system acknowledging more twice, 8 s apart", {0}, 23,
         noRoom(0, {4, 12})},
        {"nothing, its window small and never shut, its system acknowledging more once", {0}, 9,
         noRoom(1, {4})},
        {"nothing, its window shut and then open by less than a segment", {0}, 15, opensAt(4)},
        {"bytes every 8 s, its window shut between", {0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 10,
                                                       0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 10, 0},
         0, noRoom(0, {})},
        {"bytes once, then everything, then nothing, its window shut between", {0, 0, 0, 10, 0, 0, 0, kAll, 0}, 19,
         noRoom(0, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenForPeer();
        if (c.system)
            m_link = [&](Clock::time_point now) {
                return c.system(static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(now - kT0).count()));
            };
        m_queue.ResetDropped();
        m_now = kT0;
        FillAndRefuse();
        std::uint64_t offered = 3;
        std::vector<std::size_t> queued = {32, 32};
        std::string written;
        int droppedAt = 0;
        for (int second = 1; second <= 40; ++second) {
            m_now = kT0 + std::chrono::seconds(second);
            const std::size_t most = c.taken[std::min(static_cast<std::size_t>(second - 1), c.taken.size() - 1)];
            const std::string got = Take(most);
            if (most != kAll) {
                EXPECT_EQ(got.size(), most) << "in second " << second;
            }
            written += got;
            if (WaitAt(m_now).dropPeer) {
                droppedAt = second;
                break;
            }
            ++offered;
            if (m_queue.Push(Text(33, 'x')).result == Result::Queued)
                queued.push_back(33);
        }
        if (droppedAt == 0)
            m_queue.Close(EPIPE, LineLoss::PeerLeft); // the peer is lost at the end
        EXPECT_EQ(droppedAt, c.droppedAt);
        std::uint64_t whole = 0;
        std::size_t end = 0;
        for (const std::size_t length : queued) {
            end += length;
            if (end > written.size())
                break;
            ++whole;
        }
        EXPECT_EQ(m_queue.Dropped(), offered - whole) << "every text the peer did not get whole is counted, once";
    }
}

// A peer kept after a look at its link is watched afresh from then on: the
// writer waits a whole stall bound before the system is asked again, and
// the peer is not looked at meanwhile (nor dropped), whatever its link.
TEST_F(BoundedSendQueueTest, APeerKeptAfterALookAtItsLinkIsWatchedAfresh)
{
    struct Case {
        const char* what;
        CBoundedSendQueue::PeerLink link;
    };
    const Case cases[] = {
        {"a slow link: its system offers room", {6000, 6000, false, 0}},
        {"its window shut, its reader within its patience", {0, 6000, false, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenForPeer();
        int looks = 0;
        m_link = [&](Clock::time_point) {
            ++looks;
            return std::optional<CBoundedSendQueue::PeerLink>(c.link);
        };
        m_now = kT0;
        FillAndRefuse();
        EXPECT_EQ(Take(0), "") << "no room: watched from now on";
        CBoundedSendQueue::WriterWait wait = WaitAt(kT0 + 1500ms);
        ASSERT_FALSE(wait.dropPeer);
        EXPECT_EQ(looks, 1);
        EXPECT_TRUE(wait.unsent);
        EXPECT_EQ(wait.timeoutMs, 1500) << "a whole stall bound until the next look";
        wait = WaitAt(kT0 + 2999ms);
        EXPECT_FALSE(wait.dropPeer);
        EXPECT_EQ(looks, 1) << "looked at again before a stall bound had passed";
        EXPECT_EQ(wait.timeoutMs, 1);
        EXPECT_FALSE(WaitAt(kT0 + 3000ms).dropPeer);
        EXPECT_EQ(looks, 2);
    }
}

// When the watch has lasted the stall bound, the peer is tried once more:
// the writer may not have tried it since it last took bytes (a socket says
// it has room only once much of it is free).
TEST_F(BoundedSendQueueTest, AWatchedPeerIsTriedOnceMoreBeforeItIsDropped)
{
    FillAndRefuse();
    EXPECT_EQ(Take(0), "") << "no room: watched from now on";
    // It takes 10 bytes when tried: kept, and watched afresh, as it has no
    // room for the rest.
    CBoundedSendQueue::WriterWait wait = WaitAt(kT0 + 1500ms, 10);
    EXPECT_FALSE(wait.dropPeer);
    EXPECT_EQ(m_tried, Text(10, 'a'));
    EXPECT_TRUE(wait.unsent);
    EXPECT_EQ(wait.timeoutMs, 1500) << "watched from when it took its last byte";
    m_now = kT0 + 2000ms;
    ASSERT_EQ(m_queue.Push(Text(40, 'c')).result, Result::Full);
    EXPECT_FALSE(WaitAt(kT0 + 2999ms).dropPeer);
    // It takes nothing when tried: dropped.
    wait = WaitAt(kT0 + 3000ms);
    EXPECT_TRUE(wait.dropPeer);
    EXPECT_EQ(m_tried, Text(10, 'a'));
    EXPECT_EQ(m_queue.Dropped(), 4u) << "two texts refused, the one it took a part of and the one behind it";

    // Its link fails when tried: dropped, with the link's error.
    OpenForPeer();
    m_now = kT0;
    FillAndRefuse();
    EXPECT_EQ(Take(0), "");
    m_now = kT0 + 1500ms;
    wait = m_queue.NextWait(ETIMEDOUT, [](const char*, std::size_t) -> ssize_t {
        errno = ECONNRESET;
        return -1;
    });
    EXPECT_TRUE(wait.dropPeer);
    EXPECT_EQ(wait.reason, ECONNRESET);
    EXPECT_EQ(m_queue.Push("d").closedBy, ECONNRESET);
}

// A sender that finds nobody writing out writes out itself, at once: the
// peer has the text when Push returns, and the writer's thread is woken
// only for what the peer did not take. One that finds another writing
// leaves its text to that one.
TEST_F(BoundedSendQueueTest, ASenderWritesOutAtOnceUnlessAnotherIsWriting)
{
    ASSERT_TRUE(m_queue.OpenWake());
    OpenForPeer();
    std::string peer;
    std::size_t room = 1000;
    const CBoundedSendQueue::Writer write = [&](const char* data, std::size_t length) -> ssize_t {
        const std::size_t taken = std::min(length, room);
        peer.append(data, taken);
        room -= taken;
        return static_cast<ssize_t>(taken);
    };
    ASSERT_EQ(m_queue.Push("first", &write).result, Result::Queued);
    EXPECT_EQ(peer, "first");
    EXPECT_FALSE(Readable(m_queue.WakeFd())) << "nothing left for the writer";

    // The peer takes 3 bytes of the next text: the rest waits, and the
    // writer is woken for it.
    room = 3;
    ASSERT_EQ(m_queue.Push("second", &write).result, Result::Queued);
    EXPECT_EQ(peer, "firstsec");
    EXPECT_TRUE(Readable(m_queue.WakeFd()));
    m_queue.ClearWake();
    // The next sender writes what waits first, then its own text.
    room = 1000;
    ASSERT_EQ(m_queue.Push("third", &write).result, Result::Queued);
    EXPECT_EQ(peer, "firstsecondthird");

    // While the writer's thread writes out (its peer is slow to answer), a
    // sender leaves its text to it.
    std::atomic<bool> writing{false};
    std::atomic<bool> release{false};
    ASSERT_EQ(m_queue.Push("fourth").result, Result::Queued);
    std::thread writer([&] {
        EXPECT_TRUE(m_queue.WriteOut([&](const char* data, std::size_t length) -> ssize_t {
            writing = true;
            const auto giveUp = Clock::now() + 30s; // its own deadline
            while (!release && Clock::now() < giveUp)
                std::this_thread::sleep_for(1ms);
            peer.append(data, length);
            return static_cast<ssize_t>(length);
        }));
    });
    const auto giveUp = Clock::now() + 30s;
    while (!writing && Clock::now() < giveUp)
        std::this_thread::sleep_for(1ms);
    if (!writing) {
        release = true;
        writer.join();
        FAIL() << "waited 30 s for the writer's thread to write out";
    }
    bool called = false;
    const CBoundedSendQueue::Writer mine = [&](const char*, std::size_t) -> ssize_t {
        called = true;
        return 0;
    };
    ASSERT_EQ(m_queue.Push("fifth", &mine).result, Result::Queued);
    EXPECT_FALSE(called) << "one thread writes out at a time";
    release = true;
    writer.join();
    EXPECT_EQ(peer, "firstsecondthirdfourthfifth") << "the writer took the text in its turn";

    // A sender whose write fails finds the queue closed with its error.
    const CBoundedSendQueue::Writer broken = [](const char*, std::size_t) -> ssize_t {
        errno = EPIPE;
        return -1;
    };
    const CBoundedSendQueue::Pushed failed = m_queue.Push("sixth", &broken);
    EXPECT_EQ(failed.result, Result::Closed);
    EXPECT_EQ(failed.closedBy, EPIPE);
    EXPECT_EQ(m_queue.Push("seventh", &write).result, Result::Closed);
}

// A peer let go takes its queue with it: what it held is counted as
// dropped, whatever ended the peer.
TEST(BoundedSendQueue, OnlyAnOpenQueueTakesTextsAndEveryChangeOfPeerForgetsWhatItHeld)
{
    CBoundedSendQueue queue(64, 1500ms);
    EXPECT_FALSE(queue.HasPeer());
    EXPECT_EQ(queue.Push("a").result, Result::NoPeer);

    queue.Open();
    EXPECT_TRUE(queue.HasPeer());
    ASSERT_EQ(queue.Push(Text(64, 'a')).result, Result::Queued);
    ASSERT_EQ(queue.Push("b").result, Result::Full);
    queue.Close(EPIPE, LineLoss::PeerLeft);
    EXPECT_EQ(queue.Dropped(), 2u) << "the text refused and the one queued";
    EXPECT_TRUE(queue.HasPeer()) << "a dropped peer is still served until its owner lets it go";
    const CBoundedSendQueue::Pushed closed = queue.Push("c");
    EXPECT_EQ(closed.result, Result::Closed);
    EXPECT_EQ(closed.closedBy, EPIPE);
    EXPECT_FALSE(queue.NextWait(ETIMEDOUT, kTakesNothing).dropPeer) << "a closed queue watches no peer";
    // The owner that then sees the peer's end closes it again: senders are
    // still told the first reason, and nothing more is counted.
    queue.Close(ECONNRESET, LineLoss::PeerLeft);
    EXPECT_EQ(queue.Push("c").closedBy, EPIPE);
    EXPECT_EQ(queue.Dropped(), 2u);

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
    queue.CountDrop("h");
    EXPECT_EQ(queue.Dropped(), 3u);
    queue.ResetDropped();
    EXPECT_EQ(queue.Dropped(), 0u);

    ASSERT_EQ(queue.Push("e").result, Result::Queued);
    queue.Open();
    EXPECT_EQ(queue.Dropped(), 1u) << "a new peer in place of one that still had a text";
    ASSERT_EQ(queue.Push("f").result, Result::Queued);
    queue.Reset();
    EXPECT_EQ(queue.Dropped(), 2u) << "a peer let go with a text queued";
    EXPECT_FALSE(queue.HasPeer());
    EXPECT_EQ(queue.Push("g").result, Result::NoPeer);
    EXPECT_FALSE(queue.NextWait(ETIMEDOUT, kTakesNothing).unsent);
    EXPECT_EQ(queue.Dropped(), 2u) << "a text refused for want of a peer was sent to nobody";
}

// What the peer's reader makes of the texts handed to the queue: the lines
// of all of them, in order, each lost when a byte of it was refused (a full
// queue) or did not arrive when the peer went (not written, or held by the
// system then), for the reason it went. A line whose bytes all arrived is
// not lost, whether or not it ended.
class ReaderModel {
public:
    void Handed(const std::string& text, bool queued)
    {
        for (char byte : text) {
            if (queued)
                m_aQueued.push_back(m_sStream.size());
            m_sStream += byte;
            m_aFate.push_back(queued ? Fate::Queued : Fate::Refused);
        }
    }
    void Written(std::size_t bytes)
    {
        for (std::size_t i = 0; i < bytes; ++i)
            m_aFate[m_aQueued.at(m_nWritten++)] = Fate::Written;
    }
    // The system still held the last bytes written when the peer went:
    // they never arrived.
    void HeldBack(std::size_t bytes)
    {
        for (std::size_t i = m_nWritten - bytes; i < m_nWritten; ++i)
            m_aFate[m_aQueued.at(i)] = Fate::Queued;
    }
    std::size_t WrittenBytes() const { return m_nWritten; }
    LineLosses Lost(LineLoss end) const
    {
        LineLosses lost;
        std::size_t start = 0;
        while (start < m_sStream.size()) {
            const std::size_t feed = m_sStream.find('\n', start);
            const std::size_t stop = feed == std::string::npos ? m_sStream.size() : feed + 1;
            const auto first = m_aFate.begin() + static_cast<std::ptrdiff_t>(start);
            const auto last = m_aFate.begin() + static_cast<std::ptrdiff_t>(stop);
            if (std::find(first, last, Fate::Refused) != last)
                ++lost[LineLoss::QueueFull];
            else if (std::find(first, last, Fate::Queued) != last)
                ++lost[end];
            start = stop;
        }
        return lost;
    }
    const std::string& Stream() const { return m_sStream; }

private:
    enum class Fate { Refused, Queued, Written };
    std::string m_sStream;
    std::vector<Fate> m_aFate;
    // Where each byte the queue took is in the stream, in the order taken.
    std::vector<std::size_t> m_aQueued;
    std::size_t m_nWritten = 0;
};

// One step of a peer's life: a text handed to the queue, bytes the peer
// takes, or its end.
struct PeerStep {
    enum Kind { Send, Take, End } kind;
    std::string text;
    // Taken; at the end, the last ones written that the system still holds.
    std::size_t bytes = 0;
    // How it ends: dropped for taking nothing, left (it closed its end, or
    // its link failed when written to), let go by its owner (also while a
    // write was under way, which the owner's close cut off).
    enum Ending { TookNothing, Left, LinkFailed, LetGo, LetGoWhileWriting } ending = Left;
    // The system cannot tell what it holds.
    bool heldUntold = false;
};

PeerStep Send(std::string text)
{
    PeerStep step{PeerStep::Send, std::move(text)};
    return step;
}
PeerStep TakeBytes(std::size_t bytes)
{
    PeerStep step{PeerStep::Take, {}};
    step.bytes = bytes;
    return step;
}
PeerStep EndBy(PeerStep::Ending ending, std::size_t held = 0, bool heldUntold = false)
{
    PeerStep step{PeerStep::End, {}};
    step.ending = ending;
    step.bytes = held;
    step.heldUntold = heldUntold;
    return step;
}

// The lines lost are the lines the reader misses, each for its reason: a
// line is one however many of its pieces are lost (refused, still queued,
// or held by the system when the peer went), a piece of a line is one, and
// a line the peer got whole is none. What the system held is lost with a
// peer that left or was dropped; one its owner let go still gets it; where
// the system cannot tell what it holds, that is lost untold. Named cases
// first, then pseudo-random lives of peers over a stream of sentences cut
// anywhere, all against the reader's count.
TEST_F(BoundedSendQueueTest, LinesLostAreTheLinesItsReaderMissesEachForItsReason)
{
    const std::string rmc = "$GPRMC,1,A*00\r\n"; // 15 bytes
    const std::string gga = "$GPGGA,2,1*00\r\n";
    struct Case {
        const char* what;
        std::vector<PeerStep> steps;
    };
    std::vector<Case> cases = {
        {"texts of several whole sentences refused",
         {Send(rmc + gga + rmc + gga), Send(rmc + gga + rmc), Send(gga + rmc), EndBy(PeerStep::LetGo)}},
        {"a sentence cut over two refused texts",
         {Send(Text(60, 'q') + "\n"), Send("$GPRMC,1"), Send(",A*00\r\n" + gga), EndBy(PeerStep::Left)}},
        {"a peer that got a part of a text and left: the cut sentence is one",
         {Send(rmc + gga + rmc), TakeBytes(20), EndBy(PeerStep::Left)}},
        {"a sentence begun in a queued text and ended in a refused one, the peer let go",
         {Send(rmc + rmc + rmc + "$GPGGA,"), Send("2,1*00\r\n" + rmc + rmc + rmc), EndBy(PeerStep::LetGo)}},
        {"a sentence begun in a refused text and ended in a queued one, the peer let go",
         {Send(Text(60, 'q') + "\n"), Send(rmc + "$GPGGA,"), TakeBytes(61), Send("2,1*00\r\n" + rmc),
          EndBy(PeerStep::LetGo)}},
        {"a sentence over a queued, a refused and a queued text",
         {Send(rmc + rmc + rmc + "$GP"), Send("GGA,2,1*"), TakeBytes(40), Send("00\r\n"), EndBy(PeerStep::Left)}},
        {"a reader that takes nothing, dropped with sentences queued",
         {Send(rmc + gga), Send(rmc + gga), Send(rmc + gga), EndBy(PeerStep::TookNothing)}},
        {"a reader whose link fails with a sentence half written",
         {Send(rmc + gga), TakeBytes(22), Send(rmc), EndBy(PeerStep::LinkFailed)}},
        {"a reader that read everything, then left", {Send(rmc + gga), TakeBytes(30), EndBy(PeerStep::Left)}},
        {"a reader that left while the system held sentences written to it",
         {Send(rmc + gga + rmc), TakeBytes(45), Send(gga), EndBy(PeerStep::Left, 30)}},
        {"the system held the first part of a sentence whose rest was queued: one line",
         {Send(rmc + gga), TakeBytes(22), EndBy(PeerStep::Left, 5)}},
        {"the system held a part of a sentence the reader got the start of: one line",
         {Send(rmc + gga), TakeBytes(30), EndBy(PeerStep::Left, 4)}},
        {"the system held texts written before the last ones, over the ring's end",
         {Send(rmc + gga + rmc + gga), TakeBytes(60), Send(rmc + gga + rmc + gga), TakeBytes(60),
          Send(rmc + gga), TakeBytes(30), EndBy(PeerStep::TookNothing, 95)}},
        {"the system held the start of a sentence a refusal counted",
         {Send(rmc + "$GPGGA,"), Send(Text(50, 'q')), TakeBytes(22), Send("\n" + rmc),
          EndBy(PeerStep::LinkFailed, 10)}},
        {"a reader let go while the system held sentences: they still arrive",
         {Send(rmc + gga + rmc), TakeBytes(45), EndBy(PeerStep::LetGo, 30)}},
        {"a reader let go while a write to it was under way: the owner's close cut it off",
         {Send(rmc + gga + rmc), TakeBytes(20), EndBy(PeerStep::LetGoWhileWriting, 10)}},
        {"the system cannot tell what it held: only what the queue held is counted",
         {Send(rmc + gga + rmc), TakeBytes(40), EndBy(PeerStep::Left, 30, true)}},
    };
    // Lives over a stream of sentences of 10 to 40 bytes, cut into texts of
    // 1 to 70 bytes, the peer taking 0 to 80 bytes at times, each life
    // ending one of the five ways with the system holding some of the last
    // bytes written (as many as the queue keeps at most).
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    for (int life = 0; life < 3000; ++life) {
        std::string stream;
        while (stream.size() < 400) {
            const std::uint32_t length = 10 + next(31);
            stream += "$GP" + Text(length - 5, static_cast<char>('A' + next(26))) + "\r\n";
        }
        Case c{"a pseudo-random life", {}};
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t length = std::min<std::size_t>(1 + next(70), stream.size() - at);
            c.steps.push_back(Send(stream.substr(at, length)));
            at += length;
            if (next(3) == 0)
                c.steps.push_back(TakeBytes(next(81)));
        }
        c.steps.push_back(EndBy(static_cast<PeerStep::Ending>(next(5)), next(kKept + 1)));
        cases.push_back(std::move(c));
    }

    for (const Case& c : cases) {
        OpenForPeer();
        m_queue.ResetDropped();
        m_now = kT0;
        ReaderModel reader;
        LineLoss end = LineLoss::PeerLeft;
        for (const PeerStep& step : c.steps) {
            if (step.kind == PeerStep::Send) {
                reader.Handed(step.text, m_queue.Push(step.text).result == Result::Queued);
                continue;
            }
            if (step.kind == PeerStep::Take) {
                reader.Written(Take(step.bytes).size());
                continue;
            }
            if (step.ending == PeerStep::TookNothing) {
                // Handed texts until one is refused, it takes nothing for
                // the stall bound.
                const std::string more = "$GPZDA,3*00\r\n";
                for (Result result = Result::Queued; result == Result::Queued;) {
                    result = m_queue.Push(more).result;
                    reader.Handed(more, result == Result::Queued);
                }
                EXPECT_EQ(Take(0), "");
            }
            // What the system holds of the last bytes written (no more than
            // were written).
            const std::size_t held = std::min(step.bytes, reader.WrittenBytes());
            m_held = step.heldUntold ? std::nullopt : std::optional<std::size_t>(held);
            const bool letGo = step.ending == PeerStep::LetGo || step.ending == PeerStep::LetGoWhileWriting;
            if (!letGo && !step.heldUntold)
                reader.HeldBack(held);
            if (step.ending == PeerStep::TookNothing) {
                ASSERT_TRUE(WaitAt(m_now + kStall).dropPeer) << c.what;
                end = LineLoss::ReaderDropped;
            } else if (step.ending == PeerStep::LinkFailed) {
                // With nothing left to write, the failure is seen on the
                // peer's side of the link.
                if (m_queue.WriteOut([](const char*, std::size_t) -> ssize_t {
                        errno = ECONNRESET;
                        return -1;
                    }))
                    m_queue.Close(ECONNRESET, LineLoss::PeerLeft);
            } else if (step.ending == PeerStep::Left) {
                m_queue.Close(EPIPE, LineLoss::PeerLeft);
            } else if (step.ending == PeerStep::LetGoWhileWriting) {
                // With nothing left to write, the owner's close finds the
                // queue as it is.
                if (m_queue.WriteOut([](const char*, std::size_t) -> ssize_t {
                        errno = ECANCELED;
                        return -1;
                    }))
                    m_queue.Reset();
                end = LineLoss::ConnectionClosed;
            } else {
                m_queue.Reset();
                end = LineLoss::ConnectionClosed;
            }
        }
        const LineLosses expected = reader.Lost(end);
        ASSERT_EQ(m_queue.DroppedLines(), expected)
            << c.what << ": lost " << ::testing::PrintToString(m_queue.DroppedLines().lines) << ", the reader missed "
            << ::testing::PrintToString(expected.lines) << " of\n"
            << reader.Stream();
    }
}

// The writer is woken for the first text of an empty queue, which it then
// tries to write (and a peer without room for it is watched from then on);
// a refusal leaves it be: it has tried the peer already.
TEST_F(BoundedSendQueueTest, WakesTheWriterForTheFirstTextNotForARefusal)
{
    ASSERT_TRUE(m_queue.OpenWake());
    OpenForPeer();
    EXPECT_FALSE(Readable(m_queue.WakeFd()));
    ASSERT_EQ(m_queue.Push("").result, Result::Queued);
    EXPECT_FALSE(Readable(m_queue.WakeFd())) << "nothing to write";
    ASSERT_EQ(m_queue.Push(Text(64, 'a')).result, Result::Queued);
    EXPECT_TRUE(Readable(m_queue.WakeFd())) << "the first text";
    m_queue.ClearWake();
    ASSERT_EQ(m_queue.Push("b").result, Result::Full);
    EXPECT_FALSE(Readable(m_queue.WakeFd())) << "a refusal";

    // What a sender's write left wakes the writer.
    EXPECT_EQ(Take(60), Text(60, 'a'));
    ASSERT_EQ(m_queue.Push("d", &kTakesNothing).result, Result::Queued);
    EXPECT_TRUE(Readable(m_queue.WakeFd())) << "what a sender's write left";

    // The next peer starts with the wake-up cleared; its first text wakes
    // the writer.
    OpenForPeer();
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
    EXPECT_EQ(queue.Dropped(), 1u) << "the text the lost peer never got";
    const CBoundedSendQueue::Pushed after = queue.Push("later");
    EXPECT_EQ(after.result, Result::Closed);
    EXPECT_EQ(after.closedBy, EPIPE);
    ::close(pair[0]);
}

// A TCP peer's socket: the system holds little that it has not sent, while
// what it keeps in flight is left to the system's own sizing; it tells a
// peer that offers room from one whose window is shut, and what the peer's
// system acknowledges as its reader reads; and it says what it never sent
// before a reset.
TEST(BoundedSendQueue, ATcpSocketHoldsLittleUnsentAndTellsWhatThePeersSystemTakes)
{
    constexpr int kUnsentAtMost = 128 * 1024;
    // The system sizes a loopback peer's send buffer in megabytes; a bound
    // on the whole buffer would hold it at a few tens of kilobytes.
    constexpr int kSystemSizedAtLeast = 256 * 1024;
    Peer listener = Peer::Listen();
    Peer reader = Peer::Tcp(listener.LocalPort(), 4096); // reads only when told
    Peer writer = listener.Accept();
    ASSERT_TRUE(reader.IsOpen());
    ASSERT_TRUE(writer.IsOpen());
    ASSERT_TRUE(CBoundedSendQueue::BoundKernelBuffer(writer.Fd()));
    int sendBuffer = 0;
    socklen_t length = sizeof sendBuffer;
    ASSERT_EQ(::getsockopt(writer.Fd(), SOL_SOCKET, SO_SNDBUF, &sendBuffer, &length), 0);
    EXPECT_GE(sendBuffer, kSystemSizedAtLeast) << "the send buffer is the system's to size";
    std::optional<CBoundedSendQueue::PeerLink> link = CBoundedSendQueue::TcpPeerLink(writer.Fd());
    ASSERT_TRUE(link.has_value());
    EXPECT_GE(link->room, link->segment) << "a new peer offers room";
    EXPECT_GT(link->segment, 0u);
    EXPECT_FALSE(link->sentAgain);

    // The reader takes nothing: the writer's system soon takes no more, and
    // the reader's system, which answers, shuts its window.
    const std::string block(1000, 'x');
    std::size_t written = 0;
    for (int n = 0; n < 100000; ++n) {
        const ssize_t count = ::send(writer.Fd(), block.data(), block.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (count <= 0)
            break;
        written += static_cast<std::size_t>(count);
    }
    int unsent = 0;
    ASSERT_EQ(::ioctl(writer.Fd(), SIOCOUTQNSD, &unsent), 0);
    EXPECT_LE(unsent, kUnsentAtMost) << "of " << written << " bytes written";
    EXPECT_TRUE(WaitUntil([&] {
        link = CBoundedSendQueue::TcpPeerLink(writer.Fd());
        return link && link->room == 0;
    })) << "waited 10 s for the stalled peer's window to shut";
    ASSERT_TRUE(link.has_value());
    EXPECT_FALSE(link->sentAgain) << "a shut window's probes are answered";
    const std::uint64_t taken = link->acknowledged;
    EXPECT_GT(taken, 0u);
    EXPECT_LT(taken, written);

    // It reads everything: its system acknowledges the rest, and offers room
    // again.
    std::size_t read = 0;
    EXPECT_TRUE(WaitUntil([&] {
        read += reader.Receive(10).size();
        return read == written;
    })) << "waited 10 s for the reader to read " << written << " bytes, got " << read;
    EXPECT_TRUE(WaitUntil([&] {
        link = CBoundedSendQueue::TcpPeerLink(writer.Fd());
        return link && link->room >= link->segment && link->acknowledged >= written;
    })) << "waited 10 s for the peer's system to acknowledge " << written << " bytes and offer room again";

    // What is told before a reset is what was never sent; the peer then finds
    // its connection reset.
    for (int n = 0; n < 100000; ++n) {
        if (::send(writer.Fd(), block.data(), block.size(), MSG_DONTWAIT | MSG_NOSIGNAL) <= 0)
            break;
    }
    ASSERT_EQ(::ioctl(writer.Fd(), SIOCOUTQNSD, &unsent), 0);
    const std::optional<std::size_t> held = CBoundedSendQueue::TcpUnsentBytes(writer.Fd());
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(*held, static_cast<std::size_t>(unsent));
    EXPECT_GT(*held, 0u);
    CBoundedSendQueue::ResetTcp(writer.Fd());
    bool closed = false;
    for (int n = 0; n < 100 && !closed; ++n)
        reader.Receive(100, &closed);
    EXPECT_TRUE(closed) << "the reader's connection ended";
}

// A send appends its text and nothing more: it never copies what is queued,
// and a text that fits never makes the queue grow; the writer takes the
// queue over by swapping buffers. (A copy would make each send or hand-over
// cost as much as the queue holds, with every sender waiting for it.)
TEST(BoundedSendQueue, NeitherASendNorTheHandOverCopiesTheQueue)
{
    constexpr std::size_t kBound = 1 << 20;
    // It keeps the last bytes written, as a socket's queue does.
    CBoundedSendQueue queue(kBound, 1500ms, nullptr, 64 * 1024);
    queue.Open();
    const std::string text = Text(1000, 't');
    std::size_t heaviest = 0;
    std::size_t heaviestHandOver = 0;
    // Every other sender writes out itself, to a peer that takes nothing.
    bool writes = false;
    const auto push = [&] {
        Result result = Result::NoPeer;
        writes = !writes;
        heaviest = std::max(heaviest, heap_count::ThreadHeapBytes([&] {
                                result = queue.Push(text, writes ? &kTakesNothing : nullptr).result;
                            }));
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

// Senders on several threads, half of them writing out themselves, and one
// writer that polls the wake-up: every text arrives whole and in its
// sender's order, or is dropped and counted.
TEST(BoundedSendQueue, SendersOnManyThreadsLoseOnlyWholeCountedTexts)
{
    constexpr int kSenders = 4;
    constexpr int kTexts = 3000;
    CBoundedSendQueue queue(300, 1h);
    ASSERT_TRUE(queue.OpenWake());
    queue.Open();

    // A slow peer: at most 7 bytes a call. One thread writes out at a time,
    // so the peer's bytes need no lock of their own.
    std::string received;
    const CBoundedSendQueue::Writer slowPeer = [&](const char* data, std::size_t length) -> ssize_t {
        const std::size_t taken = std::min<std::size_t>(length, 7);
        received.append(data, taken);
        return static_cast<ssize_t>(taken);
    };
    std::atomic<int> sendersLeft{kSenders};
    std::atomic<std::uint64_t> refused{0};
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([&, s] {
            for (int n = 0; n < kTexts; ++n) {
                const std::string text = std::to_string(s) + ":" + std::to_string(n) + "\n";
                if (queue.Push(text, s % 2 == 0 ? &slowPeer : nullptr).result == Result::Full)
                    ++refused;
            }
            --sendersLeft;
        });
    }
    const auto deadline = Clock::now() + 30s;
    bool timedOut = false;
    for (;;) {
        const bool sent = sendersLeft.load() == 0;
        const CBoundedSendQueue::WriterWait wait = queue.NextWait(ETIMEDOUT, kTakesNothing);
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
        ASSERT_TRUE(queue.WriteOut(slowPeer));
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
