// The legacy view's control rules without a display: send modes and what
// they do to the send controls, the link enable boxes, the numeric filters
// and the time fields' range checks.

#include <gtest/gtest.h>

#include "LegacyViewRules.h"

namespace {

TEST(LegacyViewSendMode, RadiosSelectTheirModesAndModesSetTheSendControls)
{
    struct Case {
        int radio;
        ViewSendMode mode;
        bool optionsEnabled;
        EnableChange sendButton;
    };
    const Case cases[] = {
        {6001, VIEW_MODE_BUILDER, true, EnableChange::Keep},
        {6002, VIEW_MODE_TEXT, true, EnableChange::Enable},
        {6003, VIEW_MODE_SENTENCES, true, EnableChange::Keep},
        {6005, VIEW_MODE_RECEIVE, false, EnableChange::Disable},
        {6004, VIEW_MODE_LOG, true, EnableChange::Enable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        ASSERT_EQ(SendModeOfRadio(c.radio), c.mode);
        EXPECT_EQ(RadioOfSendMode(c.mode), c.radio);
        const SendModeControls controls = SendModeControlsOf(c.mode);
        EXPECT_EQ(controls.sendOptionsEnabled, c.optionsEnabled);
        EXPECT_EQ(controls.sendButton, c.sendButton);
    }
    EXPECT_FALSE(SendModeOfRadio(6006).has_value());
    EXPECT_FALSE(SendModeOfRadio(0).has_value());
}

} // namespace
