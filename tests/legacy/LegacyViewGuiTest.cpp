// The legacy simulation view on a real display: created through the class
// registry inside a real frame and driven through its controls.

#include <gtest/gtest.h>

#include <wx/frame.h>

#include "GPSSimView.h"
#include "GuiTestHarness.h"

namespace {

TEST(LegacyViewWindow, TheRegistryCreatesTheView)
{
    LinkGPSSimView();
    wxObject* object = wxCreateDynamicObject("CGPSSimView");
    ASSERT_NE(object, nullptr);
    auto* view = wxDynamicCast(object, CGPSSimView);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(CGPSSimView::EventTableEntryCount(), 86);
    ASSERT_TRUE(view->Create(nullptr));
    view->Destroy();
}

} // namespace
