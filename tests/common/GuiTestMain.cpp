// main of every GUI test program: starts the window toolkit, then runs the
// tests, each in a fresh temporary working directory with its dialogs
// recorded and answered (see GuiTestHarness.h).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include "ui/DesktopLeakSuppressions.h"
#include "ui/DrawnScrollBars.h"
#include "GuiTestHarness.h"
#include "WorkingDirectory.h"

namespace {

class GuiTestApp : public wxApp {
public:
    // No command line: the tests' own flags were taken by GoogleTest.
    bool OnInit() override { return true; }
};

// A failed check inside the toolkit fails the running test instead of
// opening a box.
void FailOnToolkitAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                         const wxString& message)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit check failed in " << function.utf8_str().data() << ": " << condition.utf8_str().data() << " "
        << message.utf8_str().data();
}

// What the toolkit reports through its own log (a picture that cannot be
// saved, an image missing from the program) would wait in a message box
// until the program ends, which nobody answers. An error or a warning
// fails the running test instead; outside a test it fails the program.
class FailingToolkitLog : public wxLog {
public:
    bool LoggedOutsideTests() const { return m_bOutsideTests; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override
    {
        const std::string message = text.utf8_str().data();
        if (level > wxLOG_Warning) {
            std::fprintf(stderr, "%s\n", message.c_str());
            return;
        }
        if (testing::UnitTest::GetInstance()->current_test_info() != nullptr) {
            ADD_FAILURE() << "the window toolkit's log: " << message;
            return;
        }
        std::fprintf(stderr, "The window toolkit's log outside any test: %s\n", message.c_str());
        m_bOutsideTests = true;
    }

private:
    bool m_bOutsideTests = false;
};

// Writes what the toolkit logged outside any test; true when it logged
// anything, which fails the program.
bool ReportToolkitMessages(const char* when)
{
    const std::vector<std::string> messages = TakeToolkitMessages();
    for (const std::string& message : messages)
        std::fprintf(stderr, "The window toolkit logged %s: %s\n", when, message.c_str());
    return !messages.empty();
}

class PerTestSetting : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        Dialogs().Reset();
        m_folder = std::make_unique<WorkingDirectory>();
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        for (wxWindow* window : wxTopLevelWindows)
            if (!window->IsBeingDeleted())
                window->Destroy();
        PumpUntil([] { return wxTopLevelWindows.empty(); }, std::chrono::milliseconds(2000));
        Dialogs().FailOnUnacknowledged();
        FailOnToolkitMessages();
        m_folder.reset();
    }

private:
    std::unique_ptr<WorkingDirectory> m_folder;
};

} // namespace

int main(int argc, char** argv)
{
    setenv("LC_ALL", "C.UTF-8", 1);
    // The windows look as the program's do.
    UseDrawnScrollBars();
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    InstallToolkitLogWriter();
    wxApp::SetInstance(new GuiTestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "The window toolkit could not start (is there a display?)\n");
        return 1;
    }
    if (ReportToolkitMessages("while it started"))
        return 1;
    wxSetAssertHandler(FailOnToolkitAssert);
    auto* log = new FailingToolkitLog;
    delete wxLog::SetActiveTarget(log);
    Dialogs().Register();
    testing::UnitTest::GetInstance()->listeners().Append(new PerTestSetting);

    int result = 0;
    {
        wxEventLoopGuarantor loop;
        result = RUN_ALL_TESTS();
    }

    Dialogs().Unregister();
    wxLog::FlushActive();
    const bool loggedOutsideTests = log->LoggedOutsideTests();
    wxTheApp->OnExit();
    wxEntryCleanup();
    if (loggedOutsideTests)
        result = 1;
    if (ReportToolkitMessages("while it ended"))
        result = 1;
    return result;
}
