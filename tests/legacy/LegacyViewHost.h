#pragma once
// The real top-level frame that the legacy GUI tests put their windows in,
// and the view as the class registry makes it.

#include <chrono>

#include <wx/frame.h>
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

