#pragma once
// Support for tests of real windows under a virtual X server.
//
// Programs built from *GuiTest.cpp files start the window toolkit in their
// own main (GuiTestMain.cpp) before any test runs. Each test then runs:
//   - in a fresh temporary working directory, removed afterwards;
//   - with LC_ALL=C.UTF-8;
//   - with every modal dialog and message box recorded and answered by
//     Dialogs(): no box ever waits for a user. Windows a test leaves open
//     are destroyed when it ends.
//   - failing if a box was shown that the test never looked at: a test that
//     expects boxes reads them through Dialogs().Records() or
//     MessageBoxesShown() and looks at each box it expects (by index,
//     front, back, Find or going through them), which acknowledges that box
//     alone. Boxes a test shows itself with ShowModalAndDo are acknowledged
//     already. So an error box that a regression raises fails the test even
//     where it checks nothing else, and even where the test found the box it
//     expected among others.
//   - failing for every warning or critical message of the window toolkit
//     (GLib, GTK and the libraries below them) logged while it ran, unless
//     the machine, not the program, causes it (the list in
//     GuiTestHarness.cpp, each with its reason).

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/weakref.h>

class wxBitmap;
class wxDialog;
class wxImage;
class wxString;
class wxWindow;

// The UTF-8 bytes of a text a window shows.
std::string Utf8(const wxString& text);

// One modal dialog or message box that was shown.
struct DialogRecord {
    std::string className; // the dialog's C++ class, e.g. "wxMessageDialog"
    std::string caption;   // its title
    std::string text;      // a message box's message; empty for other dialogs
    int answer = 0;        // what ShowModal was answered with (wxID_NONE: really shown)
};

// Boxes as a test read them, in the order they were shown: a copy taken
// when they were read. Looking at a box (operator[], front, back, Find, or
// going through them) acknowledges that box alone; size and empty
// acknowledge nothing. A box out of range throws, which fails the test.
class DialogRecords {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = DialogRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = const DialogRecord*;
        using reference = const DialogRecord&;

        const_iterator() = default;
        reference operator*() const { return (*m_list)[m_index]; }
        pointer operator->() const { return &(*m_list)[m_index]; }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_index;
            return before;
        }
        bool operator==(const const_iterator& other) const = default;

    private:
        friend class DialogRecords;
        const_iterator(const DialogRecords* list, std::size_t index) : m_list(list), m_index(index) {}
        const DialogRecords* m_list = nullptr;
        std::size_t m_index = 0;
    };

    std::size_t size() const { return m_records.size(); }
    bool empty() const { return m_records.empty(); }
    const DialogRecord& operator[](std::size_t index) const;
    const DialogRecord& front() const { return (*this)[0]; }
    const DialogRecord& back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    // The first box that match holds for, acknowledged; null when there is
    // none. The others stay as they were.
    const DialogRecord* Find(const std::function<bool(const DialogRecord&)>& match) const;

private:
    friend class DialogRecorder;
    std::vector<DialogRecord> m_records;
    std::vector<std::shared_ptr<bool>> m_seen; // per box, shared with the recorder
};

// Records each modal dialog and message box and answers it with a scripted
// result instead of showing it.
class DialogRecorder : public wxModalDialogHook {
public:
    // The answer for the next dialog; wxID_NONE lets it show for real.
    void QueueAnswer(int answer) { m_answers.push_back(answer); }

    // The answer when no answer is queued (wxID_OK unless changed).
    void SetDefaultAnswer(int answer) { m_defaultAnswer = answer; }

    // Every box shown so far, oldest first (see DialogRecords).
    DialogRecords Records() const;
    // The message boxes (wxMessageDialog) among them.
    DialogRecords MessageBoxes() const;

    // The boxes the test has not looked at.
    std::vector<DialogRecord> Unacknowledged() const;

    // Fails the running test for every box it has not looked at, then
    // acknowledges them (the GUI test main does this when a test ends).
    void FailOnUnacknowledged();

    // Forgets records and queued answers, restores the default answer. A
    // box that was never looked at fails the running test.
    void Reset();

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    DialogRecords Select(const std::function<bool(const DialogRecord&)>& taken) const;

    std::vector<DialogRecord> m_records;
    std::vector<std::shared_ptr<bool>> m_seen; // per record: acknowledged
    std::deque<int> m_answers;
    int m_defaultAnswer = 5100; // wxID_OK
};

// The recorder that every GUI test program registers.
DialogRecorder& Dialogs();

// Makes GLib hand every log message of the process to the harness (before
// the toolkit starts; once per process): warnings and criticals are kept
// for FailOnToolkitMessages instead of being written, other messages are
// written as GLib would.
void InstallToolkitLogWriter();

// The warning and critical messages the toolkit logged since the last
// call, each as "<domain>-<WARNING or CRITICAL>: <message>"; forgotten.
std::vector<std::string> TakeToolkitMessages();

// Fails the running test for every message TakeToolkitMessages gives (the
// GUI test main calls it when a test ends).
void FailOnToolkitMessages();


// Handles window and toolkit events until done() holds or timeout passes;
// returns done(). done() is checked before any event is handled.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

// Handles events for the given time.
void PumpFor(std::chrono::milliseconds duration);

// Shows dialog modally for real and, once it is on screen, runs action on
// it from inside its modal loop (e.g. clicks a button). Returns what
// ShowModal returned. A dialog still open timeout after the action is ended
// with wxID_ABORT and the test fails.
int ShowModalAndDo(wxDialog& dialog, const std::function<void(wxDialog&)>& action,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

// The message boxes (wxMessageDialog) shown so far, in order (see
// DialogRecords).
DialogRecords MessageBoxesShown();

// Acts on the next modal dialog that code under test opens, once its modal
// loop runs it for real (e.g. fills its fields and clicks a button), while
// the object lives. The action comes from a timer of the toolkit's main
// loop, as a user's input does, not from its idle processing. Boxes the
// dialog opens meanwhile are answered by Dialogs() as usual.
class OnNextDialog : public wxModalDialogHook {
public:
    explicit OnNextDialog(std::function<void(wxDialog&)> action);
    ~OnNextDialog() override;
    OnNextDialog(const OnNextDialog&) = delete;
    OnNextDialog& operator=(const OnNextDialog&) = delete;

    // Whether the action has run.
    bool Acted() const { return !m_action; }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    std::function<void(wxDialog&)> m_action;
    wxWeakRef<wxDialog> m_dialog;
    wxTimer m_timer;
};

// Runs an action on the next modal dialog while it is open, before the
// test's recorder answers it (e.g. sets the path of a file dialog), while
// the object lives.
class WhileDialogOpen : public wxModalDialogHook {
public:
    explicit WhileDialogOpen(std::function<void(wxDialog&)> action) : m_action(std::move(action)) { Register(); }
    ~WhileDialogOpen() override { Unregister(); }
    WhileDialogOpen(const WhileDialogOpen&) = delete;
    WhileDialogOpen& operator=(const WhileDialogOpen&) = delete;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (m_action) {
            auto action = std::move(m_action);
            m_action = nullptr;
            action(*dialog);
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(wxDialog&)> m_action;
};

// How long the GUI thread kept a user waiting: a timer of the toolkit's
// main loop ticks every 50 ms while the object lives, and the longest time
// between two ticks (or since the last one) is what the window was deaf
// for. The loop has to run meanwhile (PumpUntil, a modal loop).
class AnswerWatch {
public:
    AnswerWatch();
    ~AnswerWatch();
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;

    std::chrono::milliseconds LongestGap();

private:
    void Tick();

    wxTimer m_timer;
    std::chrono::steady_clock::time_point m_last;
    std::chrono::steady_clock::duration m_longest{};
};

// Sends a click of the button with the given id inside window, as a user's
// click would. False when there is no such button.
bool ClickButton(wxWindow& window, int buttonId);

// Whether two pictures show the same pixels (colours; transparency aside).
bool SamePicture(const wxBitmap& shown, const wxBitmap& expected);

// Writes a PNG of what window shows on screen (null: the whole screen) to
// path. False when nothing could be captured or written.
bool SaveScreenshot(wxWindow* window, const std::string& path);

// Writes picture to path as a PNG. False when it could not be written.
bool SavePicture(const wxImage& picture, const std::string& path);

// Where a test puts a screenshot for review: <build>/screenshots/<name>.png,
// or <name>-<size>.png on a screen of the size QUARN_TEST_SCREEN gives.
std::string ScreenshotPath(const std::string& name);

// What the screen shows of window now, as it is: no redraw is asked for
// first, so a window that was never redrawn after a change shows as it was.
// False when nothing could be captured.
bool CaptureShown(wxWindow& window, wxImage& image);

// Runs the toolkit's own event loop, as the program's main loop does (its
// idle processing and its redraws in their usual order, unlike the yields
// of PumpUntil), until done() holds or timeout passes; returns done().
// done() is looked at every few milliseconds.
bool RunEventLoopUntil(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
void RunEventLoopFor(std::chrono::milliseconds duration);

// Moves the mouse to the middle of window (or to the given point of it) and
// clicks its left button there, through the X server as a user does; the
// click is handled once the event loop runs.
void ClickWithMouse(wxWindow& window);
void ClickWithMouse(wxWindow& window, int x, int y);

// Moves the mouse to the middle of window and turns its wheel by notches
// (more than 0 towards the user, which scrolls a page down; less than 0
// away), through the X server as a user does; handled once the event loop
// runs. False when the X server's test extension, which the toolkit's own
// simulated input loads, is not there. The second form puts the mouse at
// (x, y) of the window's client area instead.
bool TurnWheelWithMouse(wxWindow& window, int notches);
bool TurnWheelWithMouse(wxWindow& window, int x, int y, int notches);
