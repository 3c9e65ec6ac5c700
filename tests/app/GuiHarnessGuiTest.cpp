// The GUI test harness itself: working directory, dialog recording,
// event pumping and screenshots.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include <glib.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>

#include "GuiTestHarness.h"

class ProbeDialog : public wxDialog {
public:
    ProbeDialog() : wxDialog(nullptr, wxID_ANY, "Probe") { new wxButton(this, wxID_OK, "OK"); }
};

// The current folder must be a direct child of the system's temporary folder and must hold nothing
// when the test starts.
TEST(GuiHarness, EachTestRunsInAFreshTemporaryFolderWithTheCUtf8Locale)
{
    const std::filesystem::path here = std::filesystem::current_path();
    EXPECT_EQ(here.parent_path(), std::filesystem::temp_directory_path());
    EXPECT_TRUE(std::filesystem::is_empty(here));
    // This is an ASSERT and not an EXPECT because a null LC_ALL would make the string comparison
    // on the next line read through a null pointer.
    ASSERT_NE(std::getenv("LC_ALL"), nullptr);
    EXPECT_STREQ(std::getenv("LC_ALL"), "C.UTF-8");
}

TEST(GuiHarness, RecordsEveryModalDialogAndAnswersAsScripted)
{
    // A queued answer is used by the next modal dialog only. The probe then gets the default
    // answer, and SetDefaultAnswer changes what every later unqueued dialog gets.
    Dialogs().QueueAnswer(wxID_NO);
    wxMessageDialog question(nullptr, "Do you want to save changes?", "Please confirm", wxYES_NO);
    EXPECT_EQ(question.ShowModal(), wxID_NO);

    ProbeDialog probe;
    EXPECT_EQ(probe.ShowModal(), wxID_OK); // nothing queued: the default answer

    Dialogs().SetDefaultAnswer(wxID_CANCEL);
    wxMessageDialog notice(nullptr, "Saved.", "Message", wxOK);
    EXPECT_EQ(notice.ShowModal(), wxID_CANCEL);

    // There is one record per ShowModal, in the order shown, so three here; a dialog without a
    // message, like the probe, records an empty text.
    const DialogRecords records = Dialogs().Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].className, "wxMessageDialog");
    EXPECT_EQ(records[0].caption, "Please confirm");
    EXPECT_EQ(records[0].text, "Do you want to save changes?");
    EXPECT_EQ(records[0].answer, wxID_NO);
    EXPECT_EQ(records[1].className, "ProbeDialog");
    EXPECT_EQ(records[1].caption, "Probe");
    EXPECT_EQ(records[1].text, "");
    EXPECT_EQ(records[2].text, "Saved.");
}

TEST(GuiHarness, ABoxTheTestNeverLookedAtFailsIt)
{
    wxMessageDialog error(nullptr, "Could not open the file.", "Error", wxOK);
    error.ShowModal();
    // The failure text names the class, then the caption and the text in double quotes, for
    // example wxMessageDialog "Error": "Could not open the file."
    EXPECT_NONFATAL_FAILURE(Dialogs().FailOnUnacknowledged(), "wxMessageDialog \"Error\": \"Could not open the file.\"");
    EXPECT_TRUE(Dialogs().Unacknowledged().empty()) << "reported once";

    // Only the boxes the test looks at are acknowledged: the one it found
    // among others and the last one, not the first; a count looks at none.
    for (const char* text : {"First.", "Second.", "Third."}) {
        wxMessageDialog box(nullptr, text, "Message", wxOK);
        box.ShowModal();
    }
    const DialogRecords records = Dialogs().Records();
    EXPECT_EQ(records.size(), 4u);
    // Taking Records() and its size acknowledges none of the three new boxes.
    EXPECT_EQ(Dialogs().Unacknowledged().size(), 3u);
    const DialogRecord* found = records.Find([](const DialogRecord& box) { return box.text == "Second."; });
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->caption, "Message");
    EXPECT_EQ(records.back().text, "Third.");
    // Find acknowledged "Second." and back() acknowledged "Third.", so only "First." is left.
    ASSERT_EQ(Dialogs().Unacknowledged().size(), 1u);
    EXPECT_EQ(Dialogs().Unacknowledged()[0].text, "First.");
    // Reset reports the boxes still unacknowledged as a failure, and only then clears the records.
    EXPECT_NONFATAL_FAILURE(Dialogs().Reset(), "\"First.\"");
    EXPECT_TRUE(Dialogs().Records().empty());
}

TEST(GuiHarness, AToolkitWarningOrCriticalFailsTheTestUnlessTheMachineCausesIt)
{
    // Each case logs one message through GLib. Where failure is set, the harness's failure must
    // contain that text, as domain-LEVEL: message.
    const struct {
        const char* domain;
        GLogLevelFlags level;
        const char* message;
        const char* failure; // null: no failure
    } cases[] = {
        {"GLib-GObject", G_LOG_LEVEL_WARNING, "invalid cast from 'wxPizza' to 'GtkWindow'",
         "GLib-GObject-WARNING: invalid cast from 'wxPizza' to 'GtkWindow'"},
        {"Gtk", G_LOG_LEVEL_CRITICAL, "gtk_window_get_has_resize_grip: assertion 'GTK_IS_WINDOW (window)' failed",
         "Gtk-CRITICAL: gtk_window_get_has_resize_grip"},
        {"dconf", G_LOG_LEVEL_WARNING, "unable to create directory '/run/user/0/dconf': Permission denied",
         "dconf-WARNING: unable to create directory"},
        {"dconf", G_LOG_LEVEL_WARNING, "failed to commit changes to dconf: Cannot autolaunch D-Bus without X11 $DISPLAY",
         nullptr},
        {"Gtk", G_LOG_LEVEL_DEBUG, "a debug message", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        g_log(c.domain, c.level, "%s", c.message);
        // Warnings and criticals from GLib-GObject, Gtk and dconf fail. The dconf warning about
        // D-Bus without an X11 display does not, and neither does a debug message.
        if (c.failure) {
            EXPECT_NONFATAL_FAILURE(FailOnToolkitMessages(), c.failure);
        } else {
            // An empty result shows that the message was not kept at all, so no later check can
            // report it.
            EXPECT_TRUE(TakeToolkitMessages().empty());
        }
    }
    // From another thread as well.
    std::thread([] { g_log("Gdk", G_LOG_LEVEL_WARNING, "from a thread"); }).join();
    // The thread is joined first, so its message is logged before FailOnToolkitMessages looks.
    EXPECT_NONFATAL_FAILURE(FailOnToolkitMessages(), "Gdk-WARNING: from a thread");
}

// The toolkit's own log would hold its errors for a box at the program's
// end, which nobody answers: an error or a warning fails the test at once,
// and what is only told is not a failure.
TEST(GuiHarness, AnErrorInTheToolkitsLogFailsTheTest)
{
    // The failure holds the formatted message after the prefix "the window toolkit's log: ", with
    // 15 put in for %d.
    EXPECT_NONFATAL_FAILURE(wxLogError("No image handler for type %d defined.", 15),
                            "the window toolkit's log: No image handler for type 15 defined.");
    EXPECT_NONFATAL_FAILURE(wxLogWarning("a warning"), "the window toolkit's log: a warning");
    // These are not wrapped in EXPECT_NONFATAL_FAILURE, so any failure they raised would fail this
    // test itself.
    wxLogMessage("only told");
    wxLogStatus("only told");
}

TEST(GuiHarness, DrivesADialogThatReallyShows)
{
    ProbeDialog probe;
    bool shown = false;
    // The callback runs while the dialog is really on screen. Clicking OK ends it with wxID_OK,
    // and the record's answer stays wxID_NONE because no scripted answer was used.
    const int result = ShowModalAndDo(probe, [&shown](wxDialog& dialog) {
        shown = dialog.IsShown();
        ClickButton(dialog, wxID_OK);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(result, wxID_OK);
    ASSERT_EQ(Dialogs().Records().size(), 1u);
    EXPECT_EQ(Dialogs().Records()[0].answer, wxID_NONE);
}

TEST(GuiHarness, PumpsUntilAConditionHoldsOrTheTimeOutPasses)
{
    bool called = false;
    // CallAfter only runs when events are pumped, so called turns true inside PumpUntil and not
    // before it.
    wxTheApp->CallAfter([&called] { called = true; });
    EXPECT_TRUE(PumpUntil([&called] { return called; }));

    const auto start = std::chrono::steady_clock::now();
    // A condition that never holds makes PumpUntil return false, and only once the 50 ms have
    // passed.
    EXPECT_FALSE(PumpUntil([] { return false; }, std::chrono::milliseconds(50)));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(GuiHarness, ScreenshotIsAPngOfWhatTheWindowShows)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Screenshot", wxPoint(40, 40), wxSize(200, 120));
    auto* panel = new wxPanel(frame);
    panel->SetBackgroundColour(wxColour(200, 20, 30));
    bool painted = false;
    // Skip lets the panel's usual painting go on, so its background colour is still drawn.
    panel->Bind(wxEVT_PAINT, [&painted](wxPaintEvent& event) {
        painted = true;
        event.Skip();
    });
    frame->Show();
    // painted only shows that the handler ran, not that the screen shows the painting yet.
    ASSERT_TRUE(PumpUntil([&painted] { return painted; }));

    // A loaded machine may show the painting late: the screenshot is taken
    // again until it shows the panel's colour, for at most 5 s.
    const std::string path = (std::filesystem::current_path() / "frame.png").string();
    wxImage image;
    // Reads one channel of the centre pixel, where 0 is red, 1 is green and anything else is blue.
    // For example, an image 200 wide and 100 high gives pixel (100, 50).
    const auto middle = [&image](int channel) {
        const int x = image.GetWidth() / 2, y = image.GetHeight() / 2;
        return channel == 0 ? image.GetRed(x, y) : channel == 1 ? image.GetGreen(x, y) : image.GetBlue(x, y);
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool shown = false;
    // Each && stops at the first false, so a failed save or load skips the pixel reads, and a
    // width of 0 keeps middle off an empty image.
    while (!shown && std::chrono::steady_clock::now() < deadline)
        shown = SaveScreenshot(panel, path) && image.LoadFile(path, wxBITMAP_TYPE_PNG) && image.GetWidth() > 0 &&
                middle(0) == 200 && middle(1) == 20 && middle(2) == 30;
    ASSERT_TRUE(image.IsOk());
    // The screenshot covers the panel alone, not the frame around it.
    EXPECT_EQ(image.GetSize(), panel->GetSize());
    EXPECT_EQ(middle(0), 200);
    EXPECT_EQ(middle(1), 20);
    EXPECT_EQ(middle(2), 30);

    // With a null window, SaveScreenshot must still succeed and write screen.png.
    EXPECT_TRUE(SaveScreenshot(nullptr, (std::filesystem::current_path() / "screen.png").string()));
}
