// The "Activity History" dialog on a real display.

#include <gtest/gtest.h>

#include <fstream>

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ActivityHistory.h"
#include "ActivityHistoryDlg.h"
#include "CommandIds.h"
#include "FileContents.h"
#include "GuiTestHarness.h"

namespace {

} // namespace

TEST(ActivityHistoryDlgGui, ShowsThePreparedFileAndCloseEndsItWithCancel)
{
    const std::string history = "[03/05/24 07:08:09] Connection GPS_1 created.\n"
                                "[03/05/24 07:08:12] Connection GPS_1 connected.\n";
    WriteFile(kActivityHistoryFile, history);
    auto* dialog = new CActivityHistoryDlg(nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Activity History");
    auto* header = dynamic_cast<wxStaticText*>(dialog->FindWindow(ID_STATIC_LABEL));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetLabel(), "Major connection activities of Quarn GPS Simulator.");
    EXPECT_EQ(dialog->GetTextView()->GetValue(), wxString::FromUTF8(history.c_str()));
    auto* close = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_CANCEL));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetLabel(), "Close");

    dialog->CentreOnScreen(wxBOTH);
    bool focusOnClose = false;
    const int result = ShowModalAndDo(*dialog, [&](wxDialog& shown) {
        focusOnClose = PumpUntil([&] { return wxWindow::FindFocus() == close; });
        SaveScreenshot(&shown, ScreenshotPath("activity_history_dialog"));
        ClickButton(shown, wxID_CANCEL);
    });
    EXPECT_EQ(result, 5101);
    EXPECT_TRUE(focusOnClose);
    EXPECT_FALSE(dialog->IsShown());
    dialog->Destroy();
}

TEST(ActivityHistoryDlgGui, TitleBarCloseEndsItWithCancelToo)
{
    WriteFile(kActivityHistoryFile, "[03/05/24 07:08:09] Connection GPS_1 created.\n");
    CActivityHistoryDlg dialog(nullptr);
    EXPECT_EQ(ShowModalAndDo(dialog, [](wxDialog& shown) { shown.Close(); }), 5101);
}

TEST(ActivityHistoryDlgGui, MissingOrEmptyFileGivesAnEmptyViewAndAWorkingClose)
{
    for (bool present : {false, true}) {
        if (present)
            WriteFile(kActivityHistoryFile, "");
        CActivityHistoryDlg dialog(nullptr);
        EXPECT_EQ(dialog.GetTextView()->GetValue(), "") << present;
        EXPECT_EQ(ShowModalAndDo(dialog, [](wxDialog& shown) { ClickButton(shown, wxID_CANCEL); }), 5101);
    }
}

TEST(ActivityHistoryDlgGui, ByteOrderMarkSelectsUnicodeAndOtherBytesStayVisible)
{
    struct Case {
        std::string bytes;
        wxString shown;
    };
    const wxString umlauts = wxString::FromUTF8("Gr\xc3\xbc\xc3\x9f" "e\n");
    const Case cases[] = {
        {"Gr\xc3\xbc\xc3\x9f" "e\n", umlauts},                               // UTF-8
        {"\xef\xbb\xbfGr\xc3\xbc\xc3\x9f" "e\n", umlauts},                   // UTF-8 with its mark
        {std::string("\xff\xfeG\0r\0\xfc\0\xdf\0e\0\n\0", 14), umlauts},     // UTF-16 LE with its mark
        {"Gr\xfc\xdf" "e\n", umlauts},                                       // not UTF-8: Latin-1
    };
    for (const Case& c : cases) {
        WriteFile(kActivityHistoryFile, c.bytes);
        CActivityHistoryDlg dialog(nullptr);
        EXPECT_EQ(dialog.GetTextView()->GetValue(), c.shown) << c.bytes;
    }
}

TEST(ActivityHistoryDlgGui, LargeFileShowsItsLastFourMebibytesFromALineStart)
{
    constexpr std::size_t kFourMebibytes = 4 * 1024 * 1024;
    std::string history;
    for (int i = 0; history.size() < kFourMebibytes + 1000; ++i)
        history += "[03/05/24 07:08:09] Connection GPS_" + std::to_string(i) + " connected.\n";
    WriteFile(kActivityHistoryFile, history);

    CActivityHistoryDlg dialog(nullptr);
    const wxString shown = dialog.GetTextView()->GetValue();
    EXPECT_LE(shown.length(), kFourMebibytes);
    EXPECT_TRUE(shown.StartsWith("[03/05/24 07:08:09] Connection GPS_"));
    const std::string tail = history.substr(history.size() - shown.length());
    EXPECT_EQ(shown, wxString::FromUTF8(tail.c_str()));
    EXPECT_EQ(history[history.size() - shown.length() - 1], '\n');
}

TEST(ActivityHistoryDlgGui, LongLinesShowWholeOrScrollSideways)
{
    const std::string started = "[12/14/26 23:19:10] TCP/IP Simulation Server: chart-table-computer, @Address: "
                                "192.168.178.20, 10.8.0.6, fd00::3a10:d5ff:fe2b:1c4e is started on port 10110.";
    const std::string endless = "[12/14/26 23:19:11] " + std::string(2000, 'x');
    struct Case {
        const char* what;
        std::string history;
        std::string line; // the last line of the history, checked
        bool whole;       // else the view scrolls sideways to its end
    };
    const Case cases[] = {
        {"a server's start", "[12/14/26 23:19:09] Connection GPS_1 created.\n" + started + "\n", started, true},
        {"a line wider than the screen", started + "\n" + endless + "\n", endless, false},
    };
    for (const Case& c : cases) {
        WriteFile(kActivityHistoryFile, c.history);
        auto* dialog = new CActivityHistoryDlg(nullptr);
        dialog->CentreOnScreen(wxBOTH);
        ShowModalAndDo(*dialog, [&](wxDialog& shown) {
            PumpFor(std::chrono::milliseconds(100));
            wxTextCtrl* view = dialog->GetTextView();
            // Where the line ends in the view, scrolled to its start.
            view->ShowPosition(0);
            PumpFor(std::chrono::milliseconds(50));
            const long end = view->XYToPosition(static_cast<long>(c.line.size()), 1);
            const wxPoint at = view->PositionToCoords(end);
            EXPECT_NE(at, wxDefaultPosition) << c.what;
            EXPECT_EQ(at.x <= view->GetClientSize().x, c.whole) << c.what << ": " << at.x;
            EXPECT_LE(shown.GetSize().x, wxGetClientDisplayRect().width) << c.what;
            SaveScreenshot(&shown, ScreenshotPath(c.whole ? "activity_history_long_line" : "activity_history_endless_line"));
            ClickButton(shown, wxID_CANCEL);
        });
        dialog->Destroy();
    }
}
