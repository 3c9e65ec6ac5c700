// The send threads against a stand-in for the GUI thread: a thread of the
// test that takes each posted text, records it and releases it, as the
// send-text panel does on the real GUI thread.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FileContents.h"
#include "SendThreads.h"
#include "TempDir.h"
#include "ThreadCount.h"
#include "WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Plays the GUI thread: handles the posted texts one by one on a thread of
// its own, taking `handling` for each, and records what it saw.
class FakeGui : public ISendTextTarget {
public:
    // Drives CSendTextThread and CFileSendThread against FakeGui, an ISendTextTarget that plays
    // the GUI on a thread of its own. Run takes posted texts off a queue one at a time and waits
    // the handling time with the lock dropped. It records each text that is still wanted, then
    // releases it with Handled or keeps it; errors and finished serials are recorded straight
    // away. One mutex and one condition variable cover all of it, so tests wait on counts through
    // WaitFor with the Locked accessors and read copies through the others. The cases cover mode
    // and text choice, live changes to text, interval and loop, hand-over of one text at a time,
    // prompt stop and join, 256-byte file pieces, and opening only regular files.
    explicit FakeGui(std::chrono::milliseconds handling = 0ms, bool release = true)
        : m_handling(handling), m_release(release), m_thread([this] { Run(); })
    {
    }
    // Quit is set under the lock before the notify so Run cannot miss it; Run returns on quit even
    // with texts still queued, which are then never handled or released.
    ~FakeGui() override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_quit = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // The queue length is taken right after the push, so a MaxQueued of 1 means the sender never
    // posted while an earlier text still waited.
    void PostSendText(std::shared_ptr<CPostedText> text) override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_queue.push_back(std::move(text));
            m_maxQueued = std::max(m_maxQueued, m_queue.size());
        }
        m_changed.notify_all();
    }
    // Errors and finished serials are recorded on the posting thread at once, not through the
    // queue, so they never wait behind a slow text.
    void PostSendError(const std::string& message) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_errors.push_back(message);
        m_changed.notify_all();
    }
    void PostFileSendFinished(unsigned serial) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_finished.push_back(serial);
        m_changed.notify_all();
    }

    // Waits until the check holds under the recorder's lock.
    template <typename Check>
    bool WaitFor(Check check, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // The check runs with m_lock held, so it must use the Locked accessors; the copying
        // accessors would lock the same non-recursive mutex again.
        return m_changed.wait_for(lock, timeout, [&] { return check(); });
    }

    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_texts;
    }
    std::vector<Clock::time_point> Times()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_times;
    }
    std::vector<std::string> Errors()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_errors;
    }
    std::vector<unsigned> Finished()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_finished;
    }
    std::size_t MaxQueued()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_maxQueued;
    }
    // Texts held without release (release = false), oldest first.
    std::vector<std::shared_ptr<CPostedText>> Held()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_held;
    }
    std::size_t CountTexts()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_texts.size();
    }

    // Accessors for WaitFor checks (the lock is held there).
    std::size_t TextsLocked() const { return m_texts.size(); }
    std::size_t ErrorsLocked() const { return m_errors.size(); }
    std::size_t FinishedLocked() const { return m_finished.size(); }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            // Quit is tested before the queue, so a shutdown wins over texts still waiting.
            m_changed.wait(lock, [this] { return m_quit || !m_queue.empty(); });
            if (m_quit)
                return;
            std::shared_ptr<CPostedText> text = std::move(m_queue.front());
            m_queue.pop_front();
            // The lock is dropped for the handling time so errors, finish notices and later posts
            // from the sender are not held up by the simulated delay.
            lock.unlock();
            if (m_handling > 0ms)
                std::this_thread::sleep_for(m_handling);
            lock.lock();
            // A text no longer wanted, as after its sender stopped, is not recorded but is still
            // released or held like any other.
            if (text->IsWanted()) {
                m_texts.push_back(text->Text());
                m_times.push_back(Clock::now());
            }
            // Without release the text is kept and never marked handled, playing a GUI that never
            // answers, so the sender waits on it until stopped.
            if (m_release)
                text->Handled();
            else
                m_held.push_back(text);
            m_changed.notify_all();
        }
    }

    std::chrono::milliseconds m_handling;
    bool m_release;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<CPostedText>> m_queue;
    std::vector<std::shared_ptr<CPostedText>> m_held;
    std::vector<std::string> m_texts;
    std::vector<Clock::time_point> m_times;
    std::vector<std::string> m_errors;
    std::vector<unsigned> m_finished;
    std::size_t m_maxQueued = 0;
    bool m_quit = false;
    // Declared last so the thread, started in the constructor's initialiser list, begins only
    // after the mutex, queue and flags above are constructed.
    std::thread m_thread;
};

// Builds shared inputs through Update, the same call the tests use to change them while a thread
// runs.
std::shared_ptr<CSendInputs> Inputs(SendTextMode mode, const std::string& textCr, const std::string& text,
                                    bool loop, int interval, const std::string& path = {})
{
    auto inputs = std::make_shared<CSendInputs>();
    inputs->Update([&](SendTextInputs& in) {
        in.mode = mode;
        in.textCr = textCr;
        in.text = text;
        in.loop = loop;
        in.interval = interval;
        in.filePath = path;
    });
    return inputs;
}

std::string Joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += text;
    return all;
}

} // namespace

// The thread's mode decides the ending, \r for SEND_MODE_TEXT_CR, while the panel's current mode
// decides which page's text is read. That is "abc" from the CR page, "plain" from the text page,
// and nothing in file mode.
TEST(SendTextThread, PostsTheModeTextWithItsEndingAndFollowsChanges)
{
    struct Case {
        SendTextMode threadMode;
        SendTextMode panelMode;
        const char* expected;
    };
    const Case cases[] = {
        {SEND_MODE_TEXT_CR, SEND_MODE_TEXT_CR, "abc\r"},
        {SEND_MODE_TEXT, SEND_MODE_TEXT, "plain"},
        // The panel's mode was changed while the loop runs: its page's text
        // goes, still with the ending of the mode the thread started in.
        {SEND_MODE_TEXT_CR, SEND_MODE_TEXT, "plain\r"},
        {SEND_MODE_TEXT, SEND_MODE_FILE, ""},
    };
    for (const Case& c : cases) {
        FakeGui gui;
        auto inputs = Inputs(c.panelMode, "abc", "plain", true, 0);
        CSendTextThread thread(gui, inputs, 0, c.threadMode);
        ASSERT_TRUE(thread.Run());
        ASSERT_TRUE(gui.WaitFor([&] { return gui.TextsLocked() >= 3; }));
        thread.Stop();
        for (const std::string& text : gui.Texts())
            EXPECT_EQ(text, c.expected) << c.threadMode << " / " << c.panelMode;
    }

    // A small file's content goes as it was given, whatever the page holds.
    FakeGui gui;
    CSendTextThread thread(gui, Inputs(SEND_MODE_TEXT_CR, "typed", "", true, 0), 0, SEND_MODE_FILE);
    // SetText gives the content for file mode; its 12 bytes, two of them above 0x7f, go with no \r
    // added and regardless of the "typed" text on the page.
    thread.SetText(std::string("file\xff\x80 bytes", 12));
    ASSERT_TRUE(thread.Run());
    ASSERT_TRUE(gui.WaitFor([&] { return gui.TextsLocked() >= 2; }));
    thread.Stop();
    EXPECT_EQ(gui.Texts()[0], std::string("file\xff\x80 bytes", 12));
}

TEST(SendTextThread, EachPostTakesTheCurrentTextAndEachPauseTheCurrentInterval)
{
    FakeGui gui;
    auto inputs = Inputs(SEND_MODE_TEXT_CR, "first", "", true, 100);
    CSendTextThread thread(gui, inputs, 100, SEND_MODE_TEXT_CR);
    ASSERT_TRUE(thread.Run());
    ASSERT_TRUE(gui.WaitFor([&] { return gui.TextsLocked() >= 2; }));
    // Changed while the loop runs: later posts carry "second" and later pauses use 0. The first
    // gap was still at least 90 ms from the starting 100, and Interval then reports 0.
    inputs->Update([](SendTextInputs& in) {
        in.textCr = "second";
        in.interval = 0;
    });
    ASSERT_TRUE(gui.WaitFor([&] { return gui.TextsLocked() >= 30; }));
    thread.Stop();

    const std::vector<std::string> texts = gui.Texts();
    const std::vector<Clock::time_point> times = gui.Times();
    EXPECT_EQ(texts.front(), "first\r");
    EXPECT_EQ(texts.back(), "second\r");
    EXPECT_GE(times[1] - times[0], 90ms) << "the first pause is the interval the loop started with";
    EXPECT_EQ(thread.Interval(), 0);

    // With "Loop" unchecked the interval is no longer renewed.
    FakeGui still;
    // With loop off the thread still posts again, but Interval keeps the constructor's 100 rather
    // than the inputs' 0, and the gap between posts stays at least 90 ms.
    auto unlooped = Inputs(SEND_MODE_TEXT, "", "x", false, 0);
    CSendTextThread kept(still, unlooped, 100, SEND_MODE_TEXT);
    ASSERT_TRUE(kept.Run());
    ASSERT_TRUE(still.WaitFor([&] { return still.TextsLocked() >= 2; }));
    kept.Stop();
    EXPECT_EQ(kept.Interval(), 100);
    const std::vector<Clock::time_point> spaced = still.Times();
    EXPECT_GE(spaced[1] - spaced[0], 90ms);
}

TEST(SendTextThread, WithoutPauseHandsOverOneTextAtATime)
{
    // The GUI takes a while for each text; a loop without pause still never
    // has more than one text waiting for it.
    FakeGui gui(2ms);
    CSendTextThread thread(gui, Inputs(SEND_MODE_TEXT_CR, "fast", "", true, 0), 0, SEND_MODE_TEXT_CR);
    ASSERT_TRUE(thread.Run());
    ASSERT_TRUE(gui.WaitFor([&] { return gui.TextsLocked() >= 50; }));
    thread.Stop();
    // A maximum queue of 1 shows the sender waits for each text to be handled before posting the
    // next, even with no pause and a GUI taking 2 ms per text.
    EXPECT_EQ(gui.MaxQueued(), 1u);
}

TEST(SendTextThread, StopEndsEveryWaitAtOnceAndLeavesNoThread)
{
    // The thread count is taken first so the end can check that every send thread started here has
    // gone.
    const int before = CountThreads();
    struct Case {
        const char* name;
        int interval;
        bool release; // false: the GUI never hands the text back
    };
    // A stop that waited for the pause, or for a GUI that never answers,
    // would take a minute or for ever; one that ends the wait takes moments.
    const Case cases[] = {
        {"in a long pause", 60000, true},
        {"waiting for the GUI", 0, false},
    };
    for (const Case& c : cases) {
        FakeGui gui(0ms, c.release);
        auto thread = std::make_unique<CSendTextThread>(gui, Inputs(SEND_MODE_TEXT_CR, "t", "", true, c.interval),
                                                        c.interval, SEND_MODE_TEXT_CR);
        ASSERT_TRUE(thread->Run());
        ASSERT_TRUE(gui.WaitFor([&] { return gui.TextsLocked() >= 1; })) << c.name;
        // The short sleep lets the thread settle into its 60-second pause, or into its wait on the
        // unreleased text, before Stop is timed.
        std::this_thread::sleep_for(20ms);
        const auto start = Clock::now();
        thread->Stop();
        EXPECT_LT(Clock::now() - start, 10s) << c.name;
        EXPECT_TRUE(thread->IsFinished()) << c.name;
        // Exactly one text: the long pause never ends before Stop, and an unreleased text never
        // lets the next one go.
        EXPECT_EQ(gui.CountTexts(), 1u) << c.name;
        // Only the no-release case holds texts; after Stop they report unwanted, so Run would not
        // record them if they were handled later.
        for (const auto& held : gui.Held())
            EXPECT_FALSE(held->IsWanted()) << "a stopped sender's text is dropped";
        thread.reset();
    }
    EXPECT_EQ(ThreadCountSettledAt(before), before);
}

TEST(SendTextThread, DestroyingTheOwnerMidLoopJoinsTheThread)
{
    // The panel going away (its workspace closing) while the loop runs.
    const int before = CountThreads();
    FakeGui gui(1ms);
    {
        CSendTextThread thread(gui, Inputs(SEND_MODE_TEXT_CR, "loop", "", true, 0), 0, SEND_MODE_TEXT_CR);
        ASSERT_TRUE(thread.Run());
        ASSERT_TRUE(gui.WaitFor([&] { return gui.TextsLocked() >= 5; }));
    }
    const std::size_t sent = gui.CountTexts();
    // The count taken after destruction must not grow over the next 30 ms, while the FakeGui is
    // still running.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(gui.CountTexts(), sent) << "nothing is posted after the owner is gone";
    EXPECT_EQ(ThreadCountSettledAt(before), before) << "the send thread has ended";
}

// Worked sizes: 2560 is ten full pieces; 3000 is eleven of 256 (2816) and 184; 2240 is eight
// (2048) and 192; 257 is one full piece and a single byte. Joining the pieces must give back the
// file exactly.
TEST(FileSendThread, SendsPiecesOfAtMost256BytesEachUpToItsFirstZero)
{
    struct Case {
        std::size_t size;
        std::size_t pieces;
        std::size_t last;
    };
    const Case cases[] = {
        {2560, 10, 256},
        {3000, 12, 184},
        {2240, 9, 192},
        {257, 2, 1},
    };
    TempDir dir;
    const std::string path = dir.File("large.txt");
    for (const Case& c : cases) {
        const std::string bytes = Digits(c.size);
        WriteFile(path, bytes);
        FakeGui gui;
        // Loop off, so a single pass and one finished notice carrying this thread's Serial.
        CFileSendThread thread(gui, Inputs(SEND_MODE_FILE, "", "", false, 500, path), 500);
        ASSERT_TRUE(thread.Run());
        ASSERT_TRUE(gui.WaitFor([&] { return gui.FinishedLocked() == 1; })) << c.size;
        thread.Stop();
        const std::vector<std::string> pieces = gui.Texts();
        ASSERT_EQ(pieces.size(), c.pieces) << c.size;
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
            EXPECT_EQ(pieces[i].size(), 256u) << c.size;
        EXPECT_EQ(pieces.back().size(), c.last) << c.size;
        EXPECT_EQ(Joined(pieces), bytes) << c.size;
        EXPECT_EQ(gui.Finished(), std::vector<unsigned>{thread.Serial()});
        EXPECT_TRUE(gui.Errors().empty());
    }

    // Any byte goes as it is; a zero byte ends its piece.
    std::string bytes;
    // Bytes cycle through 0x80 to 0xfe, so the only zero is the one placed at index 300.
    for (int i = 0; i < 3000; ++i)
        bytes += static_cast<char>(0x80 + i % 0x7f);
    bytes[300] = '\0'; // in the second piece
    WriteFile(path, bytes);
    FakeGui gui;
    CFileSendThread thread(gui, Inputs(SEND_MODE_FILE, "", "", false, 0, path), 0);
    ASSERT_TRUE(thread.Run());
    ASSERT_TRUE(gui.WaitFor([&] { return gui.FinishedLocked() == 1; }));
    const std::vector<std::string> pieces = gui.Texts();
    ASSERT_EQ(pieces.size(), 12u);
    EXPECT_EQ(pieces[0], bytes.substr(0, 256));
    // The second piece covers 256 to 511 but stops at the zero, giving 44 bytes. The rest of it is
    // dropped, the third piece still starts at 512, and the count stays 12.
    EXPECT_EQ(pieces[1], bytes.substr(256, 300 - 256));
    EXPECT_EQ(pieces[2], bytes.substr(512, 256));
}

TEST(FileSendThread, LoopsUntilLoopIsUncheckedThenFinishesItsPass)
{
    TempDir dir;
    const std::string path = dir.File("large.txt");
    WriteFile(path, Digits(2600)); // 11 pieces a pass
    FakeGui gui;
    auto inputs = Inputs(SEND_MODE_FILE, "", "", true, 0, path);
    CFileSendThread thread(gui, inputs, 0);
    ASSERT_TRUE(thread.Run());
    // Two passes make 22 pieces, so 25 means the third has begun.
    ASSERT_TRUE(gui.WaitFor([&] { return gui.TextsLocked() >= 25; })) << "a third pass began";
    inputs->Update([](SendTextInputs& in) { in.loop = false; });
    ASSERT_TRUE(gui.WaitFor([&] { return gui.FinishedLocked() == 1; }));
    const std::size_t sent = gui.CountTexts();
    // Unchecking Loop mid-pass still lets that pass finish, so the total is whole passes of 11 and
    // the content whole copies of the file.
    EXPECT_EQ(sent % 11, 0u) << "the last pass is sent whole";
    EXPECT_EQ(Joined(gui.Texts()), [&] {
        std::string all;
        for (std::size_t pass = 0; pass < sent / 11; ++pass)
            all += Digits(2600);
        return all;
    }());
    thread.Stop();
}

TEST(FileSendThread, AFileGoneBeforeALaterPassEndsTheSendingWithOneError)
{
    TempDir dir;
    const std::string path = dir.File("large.txt");
    // 2300 bytes make 9 pieces (2048 plus 252), so 9 texts mean the first pass is done.
    WriteFile(path, Digits(2300));
    FakeGui gui;
    auto inputs = Inputs(SEND_MODE_FILE, "", "", true, 1000, path);
    CFileSendThread thread(gui, inputs, 1000);
    ASSERT_TRUE(thread.Run());
    ASSERT_TRUE(gui.WaitFor([&] { return gui.TextsLocked() == 9; }));
    std::filesystem::remove(path);
    ASSERT_TRUE(gui.WaitFor([&] { return gui.ErrorsLocked() == 1; }));
    // The failed reopen ends the thread with one error and no finished notice.
    EXPECT_TRUE(WaitUntil([&] { return thread.IsFinished(); }));
    EXPECT_EQ(gui.Errors(), std::vector<std::string>{"Unable to open selected file."});
    EXPECT_TRUE(gui.Finished().empty()) << "the panel keeps its Stop label until the user presses it";
    EXPECT_EQ(gui.CountTexts(), 9u);
}

TEST(FileSendThread, StopEndsThePassBeforeTheNextPiece)
{
    TempDir dir;
    const std::string path = dir.File("large.txt");
    // 40 pieces at 5 ms of GUI handling each leave time to stop well before the end.
    WriteFile(path, Digits(256 * 40));
    FakeGui gui(5ms);
    CFileSendThread thread(gui, Inputs(SEND_MODE_FILE, "", "", false, 0, path), 0);
    ASSERT_TRUE(thread.Run());
    ASSERT_TRUE(gui.WaitFor([&] { return gui.TextsLocked() >= 3; }));
    thread.Stop();
    const std::size_t sent = gui.CountTexts();
    std::this_thread::sleep_for(50ms);
    // Nothing more arrives after Stop, fewer than all 40 pieces went, and the unfinished pass
    // posts no finished notice.
    EXPECT_EQ(gui.CountTexts(), sent);
    EXPECT_LT(sent, 40u);
    EXPECT_TRUE(gui.Finished().empty());
}

TEST(OpenRegularFile, OpensOnlyRegularFilesAndNeverBlocks)
{
    TempDir dir;
    WriteFile(dir.File("plain.txt"), "x");
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        bool opens;
    };
    const Case cases[] = {
        {dir.File("plain.txt"), true},
        {dir.File("missing.txt"), false},
        {dir.Path().string(), false},
        {dir.File("pipe"), false}, // a pipe without writer would block a plain open
        {"", false},
    };
    // Only the regular file opens; a missing path, the directory itself, the pipe and the empty
    // path all give null.
    for (const Case& c : cases)
        EXPECT_EQ(OpenRegularFile(c.path) != nullptr, c.opens) << c.path;
}
