// The busy display on a small real window: nested spells, the controls it
// holds coming back each in its own state, and its owner going while busy.

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "GuiTestHarness.h"
#include "ui/BusyDisplay.h"

using namespace std::chrono_literals;

namespace {

// A frame with a few buttons, one of them on a panel of its own, and the
// busy display as its member, as the display's owners have it.
struct BusyFrame : wxFrame {
    BusyFrame() : wxFrame(nullptr, wxID_ANY, "Busy")
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        connect = new wxButton(this, wxID_ANY, "Connect");
        add = new wxButton(this, wxID_ANY, "Add");
        mode = new wxButton(this, wxID_ANY, "Server");
        other = new wxButton(this, wxID_ANY, "Other");
        panel = new wxPanel(this);
        inner = new wxButton(panel, wxID_ANY, "Inner");
        for (wxWindow* control : {static_cast<wxWindow*>(connect), static_cast<wxWindow*>(add),
                                  static_cast<wxWindow*>(mode), static_cast<wxWindow*>(other),
                                  static_cast<wxWindow*>(panel)})
            sizer->Add(control, 0, wxALL, 4);
        SetSizerAndFit(sizer);
    }

    wxButton* connect;
    wxButton* add;
    wxButton* mode;
    wxButton* other;
    wxPanel* panel;
    wxButton* inner;
    CBusyDisplay busy;
};

struct BusyDisplayGui : ::testing::Test {
    BusyDisplayGui()
    {
        frame = new BusyFrame;
        frame->Show();
        PumpUntil([&] { return frame->IsShownOnScreen(); });
    }
    ~BusyDisplayGui() override
    {
        if (frame)
            frame->Destroy();
        PumpFor(20ms);
    }

    wxWeakRef<BusyFrame> frame;
};

} // namespace

// Overlapping spells show one display, which ends with the last, and take
// no more of the wait cursor than their share: someone else's wait cursor
// outlasts them.
TEST_F(BusyDisplayGui, OverlappingSpellsEndWithTheLast)
{
    CBusyDisplay& busy = frame->busy;
    busy.Hold({frame->connect, frame->add, nullptr});
    const std::function<void(bool)> handler = busy.Handler();
    for (const bool othersCursor : {false, true}) {
        SCOPED_TRACE(othersCursor ? "under another wait cursor" : "alone");
        if (othersCursor)
            wxBeginBusyCursor();
        busy.Begin();
        handler(true);
        EXPECT_TRUE(busy.IsBusy());
        EXPECT_TRUE(wxIsBusy());
        EXPECT_FALSE(frame->connect->IsEnabled());
        EXPECT_FALSE(frame->add->IsEnabled());
        EXPECT_TRUE(frame->other->IsEnabled()) << "not held";
        if (!othersCursor) {
            EXPECT_TRUE(SaveScreenshot(frame, ScreenshotPath("busy-display")));
        }

        busy.End();
        EXPECT_TRUE(busy.IsBusy());
        EXPECT_TRUE(wxIsBusy());
        EXPECT_FALSE(frame->connect->IsEnabled()) << "one spell still runs";

        handler(false);
        EXPECT_FALSE(busy.IsBusy());
        EXPECT_TRUE(frame->connect->IsEnabled());
        EXPECT_TRUE(frame->add->IsEnabled());
        EXPECT_EQ(wxIsBusy(), othersCursor);

        // An end too many changes nothing.
        busy.End();
        EXPECT_EQ(wxIsBusy(), othersCursor);
        if (othersCursor) {
            wxEndBusyCursor();
            EXPECT_FALSE(wxIsBusy());
        }
    }
}

// Each held control comes back in its own state: the one it had before, or
// the one its owner gave it while busy, which shows only at the end.
TEST_F(BusyDisplayGui, HeldControlsComeBackInTheirOwnState)
{
    struct Case {
        const char* what;
        bool before;
        // What the owner asks for while busy: 0 nothing, 1 enabled, -1 disabled.
        int meanwhile;
        bool after;
    };
    const Case cases[] = {
        {"enabled before", true, 0, true},
        {"disabled before for another reason", false, 0, false},
        {"disabled by its owner while busy", true, -1, false},
        {"enabled by its owner while busy", false, 1, true},
    };
    CBusyDisplay& busy = frame->busy;
    busy.Hold({frame->connect, frame->inner});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->connect->Enable(c.before);
        // The panel's own state is not the control's: the control inside a
        // disabled panel keeps its own.
        frame->inner->Enable(c.before);
        frame->panel->Disable();
        busy.Begin();
        EXPECT_FALSE(frame->connect->IsThisEnabled());
        EXPECT_FALSE(frame->inner->IsThisEnabled());
        if (c.meanwhile != 0) {
            busy.Enable({frame->connect, frame->inner, frame->other}, c.meanwhile > 0);
            EXPECT_FALSE(frame->connect->IsThisEnabled()) << "held until the end";
            EXPECT_EQ(frame->other->IsThisEnabled(), c.meanwhile > 0) << "not held: at once";
        }
        frame->panel->Enable();
        busy.End();
        EXPECT_EQ(frame->connect->IsThisEnabled(), c.after);
        EXPECT_EQ(frame->inner->IsThisEnabled(), c.after);
        frame->other->Enable();
    }
    // Idle, the owner's enabling shows at once.
    busy.Enable(frame->connect, false);
    EXPECT_FALSE(frame->connect->IsEnabled());
    busy.Enable(frame->connect, true);
    EXPECT_TRUE(frame->connect->IsEnabled());
    EXPECT_FALSE(wxIsBusy());
}

// The owner goes while a connect is under way: the wait cursor ends with
// it, a held control that went first is passed over, and the handler that
// the owner's queue still has does nothing afterwards.
TEST_F(BusyDisplayGui, TheOwnerGoingWhileBusyEndsTheDisplay)
{
    CBusyDisplay& busy = frame->busy;
    busy.Hold({frame->connect, frame->mode});
    const std::function<void(bool)> handler = busy.Handler();
    handler(true);
    ASSERT_TRUE(wxIsBusy());
    // A held control destroyed while busy.
    frame->mode->Destroy();
    frame->Destroy();
    ASSERT_TRUE(PumpUntil([&] { return !frame; }, 5000ms)) << "waited for the frame to go";
    EXPECT_FALSE(wxIsBusy());
    handler(false);
    handler(true);
    EXPECT_FALSE(wxIsBusy()) << "a handler of a display that has gone";
}
