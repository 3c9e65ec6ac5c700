// The legacy view's three dialogs and the sample, name, radio-text and
// minimize dialogs on a real display, driven through their controls, with a
// screenshot of each.

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "ControlInput.h"
#include "GPSSimContext.h"
#include "LegacyDialogs.h"
#include "LegacyViewHost.h"
#include "LegacyWindows.h"

namespace {

using namespace std::chrono_literals;

// Copies the list box's items in display order as UTF-8, so they compare directly against
// std::string vectors.
std::vector<std::string> ListItems(const wxListBox& list)
{
    std::vector<std::string> items;
    for (unsigned i = 0; i < list.GetCount(); ++i)
        items.push_back(Utf8(list.GetString(i)));
    return items;
}

// Waits until the window is really on screen, then 100 ms more so it has painted before the
// screenshot; a failed save fails the test and reports the path.
void Shoot(wxWindow* window, const char* name)
{
    window->Show();
    PumpUntil([&] { return window->IsShownOnScreen(); });
    PumpFor(100ms);
    const std::string path = ScreenshotPath(name);
    EXPECT_TRUE(SaveScreenshot(window, path)) << path;
}

TEST(LegacyRawNmeaView, BoxesGoToTheContextClearAndCloseSafely)
{
    LegacyViewHost host;
    CGPSSimView* view = host.CreateView();
    ASSERT_NE(view, nullptr);
    CGPSSimContext& context = TheContext();

    // wxWeakRef becomes null once the dialog is destroyed, which the PumpUntil waits below rely on
    // to see deferred destruction.
    wxWeakRef<CRawNmeaViewDlg> first = new CRawNmeaViewDlg(view, "Real Time NMEA View");
    // Construction is expected to put the dialog's raw and parsed boxes into the context's slots 0
    // and 1; the test sets the open flag itself.
    context.m_bRawViewOpen = true;
    EXPECT_EQ(context.m_aRawViewTexts[0], first->m_oRawText);
    EXPECT_EQ(context.m_aRawViewTexts[1], first->m_oParsedText);
    EXPECT_EQ(first->GetPosition(), wxPoint(300, 300));
    first->m_oRawText->SetValue("$GPGGA,1*00");
    first->m_oParsedText->SetValue("Global Positioning System Fix Data");
    Shoot(first, "legacy_raw_nmea_view");

    // Clear empties both boxes, and the raw box still takes appended text afterwards.
    ASSERT_TRUE(ClickButton(*first, ID_RAW_CLEAR));
    EXPECT_TRUE(first->m_oRawText->IsEmpty());
    EXPECT_TRUE(first->m_oParsedText->IsEmpty());
    first->m_oRawText->AppendText("$GPRMC,2*00");
    EXPECT_EQ(first->m_oRawText->GetValue(), "$GPRMC,2*00");

    // The close box is refused; Close clears the flag before the boxes go.
    EXPECT_FALSE(first->Close(false));
    EXPECT_TRUE(first);
    // A later raw view takes the context's boxes; closing the first one
    // leaves them to it.
    wxWeakRef<CRawNmeaViewDlg> second = new CRawNmeaViewDlg(view, "Real Time NMEA View");
    // The close button clears the open flag at once, but the dialog is destroyed later, hence the
    // pump.
    ASSERT_TRUE(ClickButton(*first, ID_RAW_CLOSE));
    EXPECT_FALSE(context.m_bRawViewOpen);
    EXPECT_TRUE(PumpUntil([&] { return !first; }));
    // Once the first dialog is gone, slot 0 still points at the second dialog's raw box.
    EXPECT_EQ(context.m_aRawViewTexts[0], second->m_oRawText);
    // Destroying the last one by any road leaves no box behind.
    context.m_bRawViewOpen = true;
    // The flag is set again and the dialog destroyed directly rather than through its buttons, to
    // show destruction alone clears the flag and both slots.
    second->Destroy();
    EXPECT_TRUE(PumpUntil([&] { return !second; }));
    EXPECT_FALSE(context.m_bRawViewOpen);
    EXPECT_EQ(context.m_aRawViewTexts[0], nullptr);
    EXPECT_EQ(context.m_aRawViewTexts[1], nullptr);
}

TEST(LegacyWaypoints, NamesAreAddedSortedRemovedAndStoredOnOk)
{
    LegacyViewHost host;
    CGPSSimView* view = host.CreateView();
    ASSERT_NE(view, nullptr);
    // Dialogs read this stored list when built and write it on OK; clearing it first makes the
    // test start from nothing.
    wxArrayString& stored = TheContext().m_aWaypointNames;
    stored.Clear();

    // With nothing stored the list holds the placeholder only, which OK
    // does not store.
    wxWeakRef<CWaypointsDlg> dialog = new CWaypointsDlg(view, "Set Waypoint Names");
    EXPECT_EQ(ListItems(*dialog->m_oList), std::vector<std::string>{"ListItem"});
    EXPECT_EQ(dialog->m_oNameText->GetValue(), "PBRCPK");
    ASSERT_TRUE(ClickButton(*dialog, ID_WAYPOINT_OK));
    EXPECT_TRUE(PumpUntil([&] { return !dialog; }));
    EXPECT_TRUE(stored.empty());

    dialog = new CWaypointsDlg(view, "Set Waypoint Names");
    // Each step types a name and presses "+"; a null message means the name is accepted without
    // any message.
    struct Step {
        const char* name; // typed, then "+"
        const char* message;
    };
    const Step steps[] = {
        {"charlie", nullptr}, {"alpha", nullptr}, {"bravo", nullptr},
        {"", "Please enter waypoint name."},
        {"ALPHA", "Way point name already exists in the list."},
        {"listitem", "Way point name already exists in the list."},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        dialog->m_oNameText->SetValue(step.name);
        ASSERT_TRUE(ClickButton(*dialog, ID_WAYPOINT_ADD));
        // The name box keeps what was typed after each press, whether accepted or refused.
        EXPECT_EQ(dialog->m_oNameText->GetValue(), step.name);
        // Each press is expected to raise exactly its own message or none.
        EXPECT_EQ(LegacyMessageTexts(), step.message ? std::vector<std::string>{step.message} : std::vector<std::string>{});
    }
    // The expected order matches a case-insensitive sort of all four entries, placeholder
    // included.
    EXPECT_EQ(ListItems(*dialog->m_oList), (std::vector<std::string>{"alpha", "bravo", "charlie", "ListItem"}));
    Shoot(dialog, "legacy_waypoints");

    // With nothing selected, Remove only shows its message and the list is unchanged.
    dialog->m_oList->SetSelection(wxNOT_FOUND);
    ASSERT_TRUE(ClickButton(*dialog, ID_WAYPOINT_REMOVE));
    EXPECT_EQ(LegacyMessageTexts(), std::vector<std::string>{"Please select item to remove."});
    dialog->m_oList->SetStringSelection("bravo");
    ASSERT_TRUE(ClickButton(*dialog, ID_WAYPOINT_REMOVE));
    EXPECT_EQ(ListItems(*dialog->m_oList), (std::vector<std::string>{"alpha", "charlie", "ListItem"}));
    // OK stores the list without the placeholder, in list order.
    ASSERT_TRUE(ClickButton(*dialog, ID_WAYPOINT_OK));
    EXPECT_TRUE(PumpUntil([&] { return !dialog; }));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], "alpha");
    EXPECT_EQ(stored[1], "charlie");

    // The stored names come back; Cancel stores nothing; removing every
    // name and pressing OK leaves none.
    dialog = new CWaypointsDlg(view, "Set Waypoint Names");
    // Reopening shows the stored names again, followed by the placeholder.
    EXPECT_EQ(ListItems(*dialog->m_oList), (std::vector<std::string>{"alpha", "charlie", "ListItem"}));
    dialog->m_oList->SetStringSelection("alpha");
    ASSERT_TRUE(ClickButton(*dialog, ID_WAYPOINT_REMOVE));
    // The removal is discarded by Cancel, so the store still holds two names.
    ASSERT_TRUE(ClickButton(*dialog, ID_WAYPOINT_CANCEL));
    EXPECT_TRUE(PumpUntil([&] { return !dialog; }));
    EXPECT_EQ(stored.size(), 2u);
    dialog = new CWaypointsDlg(view, "Set Waypoint Names");
    // Removes every item, the placeholder too; OK then stores an empty list.
    while (dialog->m_oList->GetCount() > 0) {
        dialog->m_oList->SetSelection(0);
        ASSERT_TRUE(ClickButton(*dialog, ID_WAYPOINT_REMOVE));
    }
    ASSERT_TRUE(ClickButton(*dialog, ID_WAYPOINT_OK));
    EXPECT_TRUE(PumpUntil([&] { return !dialog; }));
    EXPECT_TRUE(stored.empty());
}

TEST(LegacyManualLatLon, PositionTextsKeepDigitsAndFullStopsOnly)
{
    LegacyViewHost host;
    CGPSSimView* view = host.CreateView();
    ASSERT_NE(view, nullptr);
    // Opens at (300, 300) with preset latitude 24.47 and longitude 126.33.
    wxWeakRef<CManualLatLonDlg> dialog = new CManualLatLonDlg(view, "Manual Lat Lon Entry");
    EXPECT_EQ(dialog->GetPosition(), wxPoint(300, 300));
    EXPECT_EQ(dialog->m_oLatitudeText->GetValue(), "24.47");
    EXPECT_EQ(dialog->m_oLongitudeText->GetValue(), "126.33");
    Shoot(dialog, "legacy_manual_lat_lon");

    struct Case {
        wxTextCtrl* field;
        const char* typed;
        const char* kept;
    };
    // Each typed character is filtered as it arrives: signs and letters are dropped, digits and
    // the full stop kept, so "-7a.1" becomes "7.1".
    const Case cases[] = {
        {dialog->m_oLatitudeText, "-12.5", "12.5"},
        {dialog->m_oLongitudeText, "-7a.1", "7.1"},
        {dialog->m_oLongitudeText, "+3", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared first so each case is judged on its own typing only.
        c.field->Clear();
        TypeIntoLegacyField(c.field, c.typed);
        EXPECT_EQ(c.field->GetValue(), c.kept);
    }
    // The close box is refused; only OK ends this dialog.
    EXPECT_FALSE(dialog->Close(false));
    ASSERT_TRUE(ClickButton(*dialog, ID_MANUAL_OK));
    EXPECT_TRUE(PumpUntil([&] { return !dialog; }));
}

TEST(LegacySampleNmea, ChosenSamplesAreWrittenIntoTheTextToSend)
{
    LegacyViewHost host;
    CGPSSimView* view = host.CreateView();
    ASSERT_NE(view, nullptr);
    wxWeakRef<CSampleNmeaDlg> dialog = new CSampleNmeaDlg(view);
    Shoot(dialog, "legacy_sample_nmea");

    // Nothing chosen: the message, and the dialog stays.
    ASSERT_TRUE(ClickButton(*dialog, ID_SAMPLE_OK));
    EXPECT_EQ(LegacyMessageTexts(), std::vector<std::string>{"Please select any NMEA Sentence."});
    // The pump gives any deferred destruction time to run, so a live dialog afterwards shows it
    // really stayed open.
    PumpFor(50ms);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(view->m_oTextToSend->IsEmpty());

    // Checked out of order, yet written in index order, the same text the rules test expects; the
    // written text is shown in blue.
    dialog->m_oSampleChecks[19]->SetValue(true);
    dialog->m_oSampleChecks[0]->SetValue(true);
    ASSERT_TRUE(ClickButton(*dialog, ID_SAMPLE_OK));
    EXPECT_EQ(Utf8(view->m_oTextToSend->GetValue()),
              "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\n$PGRMZ,93,f,3*21\n");
    EXPECT_EQ(view->m_oTextToSend->GetForegroundColour(), *wxBLUE);
    EXPECT_TRUE(PumpUntil([&] { return !dialog; }));

    // Cancel writes nothing.
    dialog = new CSampleNmeaDlg(view);
    // Cancel with a box checked leaves the earlier two lines untouched.
    dialog->m_oSampleChecks[4]->SetValue(true);
    ASSERT_TRUE(ClickButton(*dialog, ID_SAMPLE_CANCEL));
    EXPECT_TRUE(PumpUntil([&] { return !dialog; }));
    EXPECT_EQ(view->m_oTextToSend->GetValue().Freq('\n'), 2);
}

TEST(LegacyConnectionName, EmptyNameIsRefusedAnyOtherEndsTheDialog)
{
    LegacyViewHost host;
    struct Case {
        const char* name;
        int button;
        int result;
        std::string stored;
    };
    // A lone space counts as a name, since only the empty text is refused; Cancel returns its own
    // id and leaves m_sName empty.
    const Case cases[] = {
        {" ", ID_CONNECTION_NAME_OK, ID_CONNECTION_NAME_OK, " "},
        {"Boat", ID_CONNECTION_NAME_OK, ID_CONNECTION_NAME_OK, "Boat"},
        {"Boat", ID_CONNECTION_NAME_CANCEL, ID_CONNECTION_NAME_CANCEL, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CConnectionNameDlg dialog(host.frame);
        // ShowModalAndDo runs the lambda while the dialog is modal and returns the value it ended
        // with.
        const int result = ShowModalAndDo(dialog, [&](wxDialog&) {
            // An empty name first: the message, and the dialog stays.
            dialog.m_oNameText->SetValue("");
            ClickButton(dialog, ID_CONNECTION_NAME_OK);
            EXPECT_TRUE(dialog.IsModal());
            dialog.m_oNameText->SetValue(c.name);
            ClickButton(dialog, c.button);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(dialog.m_sName, c.stored);
        // In every case the only message is the one from the empty first try.
        EXPECT_EQ(LegacyMessageTexts(), std::vector<std::string>{"Please enter Connection Name"});
    }
    CConnectionNameDlg closed(host.frame);
    // Ending through the close box gives wxID_CANCEL.
    EXPECT_EQ(ShowModalAndDo(closed, [](wxDialog& d) { d.Close(false); }), wxID_CANCEL);
}

TEST(LegacyRadioText, RadiosSwitchTheTextAndOkFillsTheRecord)
{
    LegacyViewHost host;
    RadioTextResult result;
    CRadioTextDlg dialog(host.frame, &result);
    Shoot(&dialog, "legacy_radio_text");
    // Hidden again after the screenshot before it is shown modally.
    dialog.Hide();
    const int answer = ShowModalAndDo(dialog, [&](wxDialog&) {
        // The second radio enables the text and moves focus to it; the first radio disables it,
        // yet the typed text is still stored on OK.
        Click(dialog.m_oSecondRadio);
        EXPECT_TRUE(dialog.m_oText->IsEnabled());
        PumpUntil([&] { return wxWindow::FindFocus() == dialog.m_oText; });
        EXPECT_EQ(wxWindow::FindFocus(), dialog.m_oText);
        dialog.m_oText->SetValue("Harbour");
        Click(dialog.m_oFirstRadio);
        EXPECT_FALSE(dialog.m_oText->IsEnabled());
        ClickButton(dialog, wxID_OK);
    });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(result.filled, 1);
    EXPECT_EQ(result.firstSelected, 1);
    EXPECT_EQ(result.secondSelected, 0);
    EXPECT_STREQ(result.text, "Harbour");

    // Cancel and the close box both leave the record unfilled.
    RadioTextResult untouched;
    CRadioTextDlg cancelled(host.frame, &untouched);
    EXPECT_EQ(ShowModalAndDo(cancelled, [&](wxDialog&) { ClickButton(cancelled, wxID_CANCEL); }), wxID_CANCEL);
    EXPECT_EQ(untouched.filled, 0);
    CRadioTextDlg closed(host.frame, &untouched);
    EXPECT_EQ(ShowModalAndDo(closed, [](wxDialog& d) { d.Close(false); }), wxID_CANCEL);
    EXPECT_EQ(untouched.filled, 0);
}

TEST(LegacyMinimize, PanelsSwitchAndTheDialogDestroysItselfOnClose)
{
    LegacyViewHost host;
    wxWeakRef<CMinimizeDlg> dialog = new CMinimizeDlg(host.frame);
    Shoot(dialog, "legacy_minimize");
    // Mode starts at 0; the panel B radio sets mode 1 and shows the second panel instead of the
    // first.
    EXPECT_EQ(dialog->m_nMode, 0);
    Click(static_cast<wxRadioButton*>(dialog->FindWindow(ID_MINIMIZE_PANEL_B)));
    EXPECT_EQ(dialog->m_nMode, 1);
    EXPECT_TRUE(dialog->m_oSecondPanel->IsShown());
    EXPECT_FALSE(dialog->m_oFirstPanel->IsShown());
    Click(static_cast<wxRadioButton*>(dialog->FindWindow(ID_MINIMIZE_PANEL_A)));
    EXPECT_EQ(dialog->m_nMode, 0);
    EXPECT_TRUE(dialog->m_oFirstPanel->IsShown());
    // The minimize button only shows a message.
    ASSERT_TRUE(ClickButton(*dialog, ID_MINIMIZE_BUTTON));
    EXPECT_EQ(LegacyMessageTexts(), std::vector<std::string>{"TO DO - On Minimize"});
    ASSERT_TRUE(ClickButton(*dialog, ID_MINIMIZE_CLOSE));
    EXPECT_TRUE(PumpUntil([&] { return !dialog; }));
    // The two other close ids, sent straight to the dialog as button events, also make it destroy
    // itself.
    for (int id : {ID_MINIMIZE_CLOSE_2, ID_MINIMIZE_CLOSE_3}) {
        dialog = new CMinimizeDlg(host.frame);
        wxCommandEvent click(wxEVT_BUTTON, id);
        dialog->ProcessWindowEvent(click);
        EXPECT_TRUE(PumpUntil([&] { return !dialog; })) << id;
    }
}

} // namespace
