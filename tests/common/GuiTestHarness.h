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
//     expects boxes reads them through Dialogs().Records(), which
//     acknowledges every box shown so far. Boxes a test shows itself with
//     ShowModalAndDo are acknowledged already. So an error box that a
//     regression raises fails the test even where it checks nothing else.

#include <chrono>
#include <deque>
#include <functional>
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

// Records each modal dialog and message box and answers it with a scripted
// result instead of showing it.
class DialogRecorder : public wxModalDialogHook {
public:
    // The answer for the next dialog; wxID_NONE lets it show for real.
    void QueueAnswer(int answer) { m_answers.push_back(answer); }

    // The answer when no answer is queued (wxID_OK unless changed).
    void SetDefaultAnswer(int answer) { m_defaultAnswer = answer; }

    // Every box shown so far, oldest first; reading them acknowledges them.
    const std::vector<DialogRecord>& Records();

    // The boxes shown since the records were last read.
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
    std::vector<DialogRecord> m_records;
    std::vector<bool> m_seen; // per record: acknowledged
    std::deque<int> m_answers;
    int m_defaultAnswer = 5100; // wxID_OK
};

// The recorder that every GUI test program registers.
DialogRecorder& Dialogs();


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

// The message boxes (wxMessageDialog) shown so far, in order; reading them
// acknowledges every box and dialog shown so far (as Records() does).
std::vector<DialogRecord> MessageBoxesShown();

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

// Sends a click of the button with the given id inside window, as a user's
// click would. False when there is no such button.
bool ClickButton(wxWindow& window, int buttonId);

// Whether two pictures show the same pixels (colours; transparency aside).
bool SamePicture(const wxBitmap& shown, const wxBitmap& expected);

// Writes a PNG of what window shows on screen (null: the whole screen) to
// path. False when nothing could be captured or written.
bool SaveScreenshot(wxWindow* window, const std::string& path);

// Where a test puts a screenshot for review: <build>/screenshots/<name>.png.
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
