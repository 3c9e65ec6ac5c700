// The shared close and cancel handlers on real modal dialogs.

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/weakref.h>

#include "DialogHandlers.h"
#include "GuiTestHarness.h"

namespace {

constexpr int kForceButton = 6141;
constexpr int kOwnResult = 6140;

// How a test dialog is bound.
enum class CloseBinding { None, Skip, DestroyOrVeto };

struct Bindings {
    CloseBinding close = CloseBinding::None;
    bool cancelEndsModal = false; // wxID_CANCEL -> OnCancelEndModal
    bool forceButton = false;     // kForceButton -> OnCloseForce
};

// A dialog of the program with an OK button, a Cancel button when asked for
// and the given bindings; allocated with new, as the handlers may destroy it.
CQuarnDialog* MakeDialog(const Bindings& bindings, bool withCancel)
{
    auto* dialog = new CQuarnDialog(nullptr, wxID_ANY, "Test dialog");
    new wxButton(dialog, wxID_OK, "OK", wxPoint(10, 10));
    if (withCancel)
        new wxButton(dialog, wxID_CANCEL, "Cancel", wxPoint(110, 10));
    if (bindings.forceButton)
        new wxButton(dialog, kForceButton, "Cancel", wxPoint(210, 10));
    if (bindings.close == CloseBinding::Skip)
        BindCloseSkip(*dialog);
    if (bindings.close == CloseBinding::DestroyOrVeto)
        BindCloseDestroyOrVeto(*dialog);
    if (bindings.cancelEndsModal)
        BindCancelEndModal(*dialog, wxID_CANCEL);
    if (bindings.forceButton)
        BindCloseForce(*dialog, kForceButton);
    return dialog;
}

// A refusable close request, as the title-bar close box sends.
void TitleBarClose(wxDialog& dialog)
{
    dialog.Close(false);
}

} // namespace

TEST(DialogHandlersGui, TitleBarCloseOfADialogWithOnlyOkNeverReturnsOk)
{
    for (CloseBinding close : {CloseBinding::None, CloseBinding::Skip}) {
        CQuarnDialog* dialog = MakeDialog({close, false, false}, false);
        EXPECT_EQ(ShowModalAndDo(*dialog, TitleBarClose), wxID_CANCEL) << static_cast<int>(close);
        dialog->Destroy();
    }
}

TEST(DialogHandlersGui, CloseAndCancelEndTheModalLoopWithCancel)
{
    struct Case {
        const char* what;
        Bindings bindings;
        bool withCancel;
        std::function<void(wxDialog&)> action;
    };
    const Case cases[] = {
        {"skip + end modal, Cancel", {CloseBinding::Skip, true, false}, true,
         [](wxDialog& d) { ClickButton(d, wxID_CANCEL); }},
        {"skip + end modal, title bar", {CloseBinding::Skip, true, false}, true, TitleBarClose},
        {"skip alone, title bar", {CloseBinding::Skip, false, false}, false, TitleBarClose},
        {"force, nothing on close", {CloseBinding::None, false, true}, false,
         [](wxDialog& d) { ClickButton(d, kForceButton); }},
    };
    for (const Case& c : cases) {
        CQuarnDialog* dialog = MakeDialog(c.bindings, c.withCancel);
        EXPECT_EQ(ShowModalAndDo(*dialog, c.action), wxID_CANCEL) << c.what;
        EXPECT_EQ(dialog->GetReturnCode(), wxID_CANCEL) << c.what;
        EXPECT_FALSE(dialog->IsShown()) << c.what;
        EXPECT_FALSE(dialog->IsBeingDeleted()) << c.what; // left to its opener
        dialog->Destroy();
    }
}

TEST(DialogHandlersGui, ForcedCloseDestroysTheDialogAndKeepsItsReturnCode)
{
    struct Case {
        int codeSetBefore; // 0: none set
        int expected;
    };
    for (const Case& c : {Case{0, 0}, Case{kOwnResult, kOwnResult}}) {
        CQuarnDialog* dialog = MakeDialog({CloseBinding::DestroyOrVeto, false, true}, false);
        wxWeakRef<wxDialog> alive(dialog);
        const int result = ShowModalAndDo(*dialog, [&c](wxDialog& d) {
            if (c.codeSetBefore)
                d.SetReturnCode(c.codeSetBefore);
            ClickButton(d, kForceButton);
        });
        EXPECT_EQ(result, c.expected);
        EXPECT_NE(result, wxID_CANCEL);
        EXPECT_TRUE(PumpUntil([&alive] { return !alive; })) << "the dialog was not destroyed";
    }
}

TEST(DialogHandlersGui, RefusableCloseOfADestroyOrVetoDialogLeavesItOpen)
{
    CQuarnDialog* dialog = MakeDialog({CloseBinding::DestroyOrVeto, false, true}, false);
    wxWeakRef<wxDialog> alive(dialog);
    bool closed = true;
    bool stillModal = false;
    const int result = ShowModalAndDo(*dialog, [&](wxDialog& d) {
        closed = d.Close(false);
        PumpFor(std::chrono::milliseconds(50));
        stillModal = d.IsModal() && d.IsShown();
        ClickButton(d, kForceButton);
    });
    EXPECT_FALSE(closed);
    EXPECT_TRUE(stillModal);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(PumpUntil([&alive] { return !alive; }));
}

TEST(DialogHandlersGui, CancelOfAModelessDialogHidesIt)
{
    CQuarnDialog* dialog = MakeDialog({CloseBinding::Skip, true, false}, true);
    dialog->Show();
    ASSERT_TRUE(PumpUntil([dialog] { return dialog->IsShown(); }));
    ClickButton(*dialog, wxID_CANCEL);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetReturnCode(), wxID_CANCEL);
    dialog->Destroy();
}

TEST(DialogHandlersGui, CloseDuringItsOwnCancelClickGivesOneClick)
{
    CQuarnDialog* dialog = MakeDialog({CloseBinding::Skip, false, false}, true);
    int clicks = 0;
    dialog->Bind(wxEVT_BUTTON, [dialog, &clicks](wxCommandEvent& event) {
        ++clicks;
        dialog->Close(false); // a second close while the first one is turned into this click
        OnCancelEndModal(*dialog, event);
    }, wxID_CANCEL);
    EXPECT_EQ(ShowModalAndDo(*dialog, TitleBarClose), wxID_CANCEL);
    EXPECT_EQ(clicks, 1);
    dialog->Destroy();
}

TEST(DialogHandlersGui, IgnoredEventGoesNoFurther)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Frame");
    auto* panel = new wxPanel(frame);
    new wxButton(panel, 8008, "Reserved");
    new wxButton(panel, 8009, "Other");
    int reachedFrame = 0;
    frame->Bind(wxEVT_BUTTON, [&reachedFrame](wxCommandEvent&) { ++reachedFrame; });
    BindIgnoreEvent(*panel, wxEVT_BUTTON, 8008);

    ClickButton(*frame, 8008);
    EXPECT_EQ(reachedFrame, 0);
    ClickButton(*frame, 8009);
    EXPECT_EQ(reachedFrame, 1);
}
