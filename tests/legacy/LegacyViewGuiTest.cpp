// The legacy simulation view on a real display: created through the class
// registry as a child of a real frame, closed through its buttons, with a
// screenshot of the whole view.

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "GPSSimContext.h"
#include "GPSSimView.h"
#include "GuiTestHarness.h"
#include "LegacyFieldChecks.h"
#include "LegacyViewHost.h"

namespace {

using namespace std::chrono_literals;

TEST(LegacyViewWindow, RegistryCreatesTheViewWithItsControlsInTheirFirstState)
{
    // Asserted first because the next line dereferences the lookup, and a null class here would
    // crash the rest of the test.
    ASSERT_NE(wxClassInfo::FindClass("CGPSSimView"), nullptr);
    EXPECT_TRUE(wxClassInfo::FindClass("CGPSSimView")->IsKindOf(wxCLASSINFO(wxFrame)));
    // The entry count is pinned, so adding or removing any handler of the view's event table fails
    // this check until the number is updated.
    EXPECT_EQ(CGPSSimView::EventTableEntryCount(), 86);

    LegacyViewHost host;
    // Goes through wxCreateDynamicObject, so the view is built by its registered class name rather
    // than by a constructor called here.
    CGPSSimView* view = host.CreateView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetSendMode(), VIEW_MODE_TEXT);
    EXPECT_EQ(TheContext().m_nLegacyDisplayMode, VIEW_MODE_TEXT);
    EXPECT_FALSE(view->IsConnected());
    EXPECT_TRUE(view->m_aLogLines.empty());
    EXPECT_EQ(view->m_pLinks->ListenSlot(), CLegacyLinks::kNoSlot) << "no server socket listens";

    // Every control of the event table exists with its id.
    for (int id : std::initializer_list<int>{ID_VIEW_CLOSE, ID_VIEW_MINIMIZE, ID_VIEW_SEND, ID_VIEW_COM_CONNECT, ID_VIEW_COM_CUSTOMIZE,
                   ID_VIEW_CHOOSE_SEND_FILE, ID_VIEW_CHOOSE_LOG_FILE, ID_VIEW_LOAD_FILE, ID_VIEW_LINK_BUTTON,
                   ID_VIEW_CLEAR_OUTPUT, ID_VIEW_RAW_NMEA, ID_VIEW_GSV_SATELLITES, ID_VIEW_GSA_SATELLITES,
                   ID_VIEW_WAYPOINT_NAMES, ID_VIEW_IGNORED_BUTTON_1, ID_VIEW_IGNORED_BUTTON_2,
                   ID_VIEW_NO_ACTION_BUTTON, ID_VIEW_OPTION_CHECK, ID_VIEW_IGNORED_CHECK_1, ID_VIEW_IGNORED_CHECK_3,
                   ID_VIEW_TCPIP_CHECK, ID_VIEW_COM_CHECK, ID_VIEW_SERVER_REPEAT, ID_VIEW_COM_REPEAT,
                   ID_VIEW_COM_TO_TCP, ID_VIEW_TCP_TO_COM, ID_VIEW_TIME1_CHECK, ID_VIEW_TIME2_CHECK, 6001, 6002,
                   6003, 6004, 6005, 6006, 6007, 6008, 6019, 6020, 6029, 6030, 6032, 6033, 6034, 6035, 6036, 6037,
                   6039, 6040, 6041, 6042, 6070, 6072, 6080, 6082, 6085, 6086, 6087, 6088, 6133, 6134}) {
        EXPECT_NE(view->FindWindow(id), nullptr) << id;
    }
    // Only the typed-text panel shows; with no link enabled, no link
    // control, no Send and no bridge can be used.
    EXPECT_TRUE(view->m_oModePanels[PanelOfSendMode(VIEW_MODE_TEXT)]->IsShown());
    for (ViewSendMode other : {VIEW_MODE_SENTENCES, VIEW_MODE_BUILDER, VIEW_MODE_LOG, VIEW_MODE_RECEIVE})
        EXPECT_FALSE(view->m_oModePanels[PanelOfSendMode(other)]->IsShown()) << other;
    for (wxWindow* control : std::initializer_list<wxWindow*>{view->m_oSendButton, view->m_oComToTcpCheck,
                                                               view->m_oTcpToComCheck, view->m_oLinkButton,
                                                               view->m_oComConnectButton, view->m_oComPortChoice})
        EXPECT_FALSE(control->IsEnabled()) << control->GetName();
    // The two enable boxes are the only link controls left usable; checking one of them is what
    // enables the controls listed above.
    EXPECT_TRUE(view->m_oTcpIpCheck->IsEnabled());
    EXPECT_TRUE(view->m_oComCheck->IsEnabled());
    EXPECT_EQ(view->m_oSendButton->GetLabel(), "Send");
    EXPECT_EQ(view->m_oLoadFileButton->GetLabel(), "Load File");

    const std::string shot = ScreenshotPath("legacy_view");
    EXPECT_TRUE(SaveScreenshot(view, shot)) << shot;
    // Each mode's panel laid out in the view, for review.
    for (ViewSendMode mode : {VIEW_MODE_SENTENCES, VIEW_MODE_BUILDER, VIEW_MODE_LOG, VIEW_MODE_RECEIVE}) {
        // Shows exactly one panel, the one PanelOfSendMode maps the mode to, and hides every
        // other; this relies on that mapping being an index into m_oModePanels.
        for (std::size_t i = 0; i < view->m_oModePanels.size(); ++i)
            view->m_oModePanels[i]->Show(static_cast<int>(i) == PanelOfSendMode(mode));
        view->Layout();
        // The panel's parent is laid out as well, since it may sit below the view rather than
        // directly in it; the pump then lets the new layout paint before the screenshot.
        view->m_oModePanels[PanelOfSendMode(mode)]->GetParent()->Layout();
        PumpFor(100ms);
        // Naming each file by panel index keeps one screenshot per panel, as long as the modes map
        // to distinct panels.
        const std::string modeShot = ScreenshotPath("legacy_view_mode_" + std::to_string(PanelOfSendMode(mode)));
        EXPECT_TRUE(SaveScreenshot(view, modeShot)) << modeShot;
    }
}

TEST(LegacyViewWindow, CloseButtonsAndCloseBoxDestroyTheView)
{
    LegacyViewHost host;
    // The id 0 stands for no button: that pass closes through Close, as the title bar's close box
    // does.
    for (int id : std::initializer_list<int>{ID_VIEW_CLOSE, ID_VIEW_CLOSE_2, ID_VIEW_CLOSE_3, 0}) {
        SCOPED_TRACE(id);
        // The weak reference turns null when the view is destroyed, so the wait below can see the
        // destruction where a raw pointer would dangle.
        wxWeakRef<CGPSSimView> view = host.CreateView();
        ASSERT_TRUE(view);
        if (id == 0) {
            // Close(false) lets a close handler veto, so true here means the view did not refuse.
            EXPECT_TRUE(view->Close(false)); // the close box: never refused
        } else {
            // A button event with the control's id reaches the view's handler without a real click
            // on screen.
            wxCommandEvent click(wxEVT_BUTTON, id);
            view->ProcessWindowEvent(click);
        }
        // The view is a wxFrame, and a top-level window's destruction is deferred to idle time, so
        // events must be pumped before the reference clears.
        EXPECT_TRUE(PumpUntil([&] { return !view; }));
    }
}

TEST(LegacyViewWindow, MouseOnTheViewDoesNothingAndLeftUpReleasesOnlyItsOwnCapture)
{
    LegacyViewHost host;
    CGPSSimView* view = host.CreateView();
    ASSERT_NE(view, nullptr);
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_MOTION}) {
        wxMouseEvent mouse(type);
        mouse.SetEventObject(view);
        view->ProcessWindowEvent(mouse);
        EXPECT_FALSE(mouse.GetSkipped()) << type; // consumed here
    }
    // The view takes the capture itself so that its left-up handler has its own capture to
    // release.
    view->CaptureMouse();
    ASSERT_TRUE(view->HasCapture());
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(view);
    view->ProcessWindowEvent(up);
    EXPECT_FALSE(view->HasCapture());
    // Without a capture of its own, a release changes nothing.
    view->m_oTextToSend->CaptureMouse();
    view->ProcessWindowEvent(up);
    EXPECT_TRUE(view->m_oTextToSend->HasCapture());
    // Gives up the child's capture before the host tears the windows down.
    view->m_oTextToSend->ReleaseMouse();
}

} // namespace

namespace {

TEST(LegacyViewFields, TimeTextsAreFilteredCheckedAndReset)
{
    LegacyViewHost host;
    CGPSSimView* view = host.CreateView();
    ASSERT_NE(view, nullptr);
    // The view's time and number texts, each wired to the shared handling
    // as the view's text handlers use it.
    for (wxTextCtrl* field : {view->m_oTime1HourText, view->m_oTime2HourText, view->m_oTime1MinuteText,
                              view->m_oTime2SecondText, view->m_oPortText, view->m_oServerIpText}) {
        // Each wxEVT_TEXT, typed or set, runs the shared handler on the field's full current
        // string.
        field->Bind(wxEVT_TEXT, [field](wxCommandEvent& e) { HandleLegacyNumberText(e.GetString(), field); });
    }
    struct Case {
        wxTextCtrl* field;
        const char* typed;
        const char* left;
        std::vector<std::string> messages;
    };
    // Worked cases: "13" types "1" (accepted), then "13" is refused and reset to "12", giving one
    // message; in "1a2" the letter is dropped, leaving "12", which is valid; in "10.5" the dot is
    // dropped, leaving "105".
    const Case cases[] = {
        {view->m_oTime1HourText, "13", "12", {"Please enter the valid Hr!"}},
        {view->m_oTime2HourText, "0", "12", {"Please enter the valid Hr!"}},
        {view->m_oTime1HourText, "7", "7", {}},
        // Typed, "0" is an hour of 0 and each later digit follows the reset
        // "12" (120, 127); pasted whole, "007" is 7 (below).
        {view->m_oTime1HourText, "007", "12", std::vector<std::string>(3, "Please enter the valid Hr!")},
        {view->m_oTime1HourText, "1a2", "12", {}},
        {view->m_oTime1MinuteText, "60", "00", {"Please enter the valid Min!"}},
        {view->m_oTime2SecondText, "75", "00", {"Please enter the valid Second!"}},
        {view->m_oPortText, "10.5", "105", {}},
        {view->m_oServerIpText, "10.0.x0.1", "10.0.0.1", {}},
    };
    // Called once to mark earlier boxes as seen, so each case's check sees only its own messages.
    LegacyMessageTexts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // ChangeValue sends no wxEVT_TEXT, so clearing the field triggers no check or message.
        c.field->ChangeValue("");
        TypeIntoLegacyField(c.field, c.typed);
        EXPECT_EQ(Utf8(c.field->GetValue()), c.left);
        EXPECT_EQ(LegacyMessageTexts(), c.messages);
    }
    // SetValue delivers "007" in one event, which is read as hour 7 and kept as written.
    view->m_oTime1HourText->SetValue("007");
    PumpFor(30ms);
    EXPECT_EQ(view->m_oTime1HourText->GetValue(), "007");
    // An emptied time text is accepted without a message.
    view->m_oTime1HourText->SetValue("");
    PumpFor(30ms);
    // This call covers both the "007" and the empty value since the last case, so neither may have
    // shown a box.
    EXPECT_TRUE(LegacyMessageTexts().empty());
}

} // namespace
