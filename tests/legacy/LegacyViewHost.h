#pragma once
// The real top-level frame that the legacy GUI tests put their windows in,
// and the view as the class registry makes it.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "GPSSimView.h"
#include "GuiTestHarness.h"

// A real top-level frame for the view to live in, destroyed with the test.
struct LegacyViewHost {
    static constexpr std::chrono::milliseconds kSettle{20};

    LegacyViewHost()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Host");
        frame->Show();
    }
    ~LegacyViewHost()
    {
        if (frame)
            frame->Destroy();
        PumpFor(kSettle);
    }

    // The view as the class registry makes it, then created as a window.
    CGPSSimView* CreateView()
    {
        LinkGPSSimView();
        wxObject* object = wxCreateDynamicObject("CGPSSimView");
        auto* view = wxDynamicCast(object, CGPSSimView);
        if (view == nullptr) {
            delete object;
            return nullptr;
        }
        if (!view->Create(frame, wxID_ANY, "Legacy View")) {
            delete view;
            return nullptr;
        }
        view->Show();
        PumpUntil([&] { return view->IsShownOnScreen(); });
        return view;
    }

    wxWeakRef<wxFrame> frame;
};


// Types the text at the end of the field one character at a time, letting
// the field's filter and checks act after each, as a user's typing does.
inline void TypeIntoLegacyField(wxTextCtrl* field, const std::string& text)
{
    for (char c : text) {
        field->SetInsertionPointEnd();
        field->WriteText(wxString(c));
        PumpFor(std::chrono::milliseconds(30));
    }
}

// The texts of the message boxes shown since the last call in this test
// (each with the caption "Message").
inline std::vector<std::string> LegacyMessageTexts()
{
    static std::string s_test;
    static std::size_t s_seen = 0;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string test = std::string(info->test_suite_name()) + "." + info->name();
    if (test != s_test) {
        s_test = test;
        s_seen = 0;
    }
    const DialogRecords boxes = MessageBoxesShown();
    std::vector<std::string> texts;
    for (std::size_t i = s_seen; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].caption, "Message");
        texts.push_back(boxes[i].text);
    }
    s_seen = boxes.size();
    return texts;
}
