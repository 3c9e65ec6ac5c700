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

namespace {

TEST(LegacyViewLinks, EitherEnableBoxEnablesSendAndTheBridges)
{
    struct Case {
        bool clicked;
        bool other;
        bool group;
        bool sendAndBridges;
    };
    const Case cases[] = {
        {false, false, false, false},
        {true, false, true, true},
        {false, true, false, true},
        {true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clicked << c.other);
        const LinkEnableState state = LinkEnableAfterClick(c.clicked, c.other);
        EXPECT_EQ(state.linkGroupEnabled, c.group);
        EXPECT_EQ(state.sendAndBridgesEnabled, c.sendAndBridges);
    }
}

TEST(LegacyViewFields, EachNumericTextHasItsFilter)
{
    const std::pair<int, NumberFilter> cases[] = {
        {6029, NumberFilter::Digits},  {6030, NumberFilter::Decimal}, {6032, NumberFilter::Decimal},
        {6037, NumberFilter::Decimal}, {6070, NumberFilter::Decimal}, {6074, NumberFilter::Decimal},
        {6075, NumberFilter::Digits},  {6080, NumberFilter::Digits},  {6082, NumberFilter::Decimal},
        {6085, NumberFilter::Decimal}, {6133, NumberFilter::Digits},  {6134, NumberFilter::Decimal},
        {6040, NumberFilter::Digits},  {6088, NumberFilter::Digits},  {6031, NumberFilter::None},
        {6071, NumberFilter::None},    {6081, NumberFilter::None},    {6039, NumberFilter::None},
    };
    for (const auto& [id, filter] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(NumberFilterOf(id), filter);
    }
}

TEST(LegacyViewFields, TimeTextsAreCheckedAgainstTheirRanges)
{
    struct Case {
        int id;
        const char* text;
        const char* message; // null: accepted
        const char* reset;
    };
    const Case cases[] = {
        {6040, "13", "Please enter the valid Hr!", "12"},
        {6086, "0", "Please enter the valid Hr!", "12"},
        {6040, "7", nullptr, nullptr},
        {6040, "12", nullptr, nullptr},
        {6040, "1", nullptr, nullptr},
        {6040, "007", nullptr, nullptr},
        {6040, "", nullptr, nullptr},
        {6040, "99999999999999999999", "Please enter the valid Hr!", "12"},
        {6041, "60", "Please enter the valid Min!", "00"},
        {6087, "59", nullptr, nullptr},
        {6041, "0", nullptr, nullptr},
        {6042, "60", "Please enter the valid Second!", "00"},
        {6088, "00", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " '" << c.text << "'");
        const std::optional<TimeField> field = TimeFieldOf(c.id);
        ASSERT_TRUE(field.has_value());
        const std::optional<TimeFieldRule> broken = CheckTimeField(*field, c.text);
        if (c.message == nullptr) {
            EXPECT_FALSE(broken.has_value());
        } else {
            ASSERT_TRUE(broken.has_value());
            EXPECT_STREQ(broken->message, c.message);
            EXPECT_STREQ(broken->reset, c.reset);
            // The reset text itself passes the check.
            EXPECT_FALSE(CheckTimeField(*field, broken->reset).has_value());
        }
    }
    EXPECT_FALSE(TimeFieldOf(6039).has_value());
}

} // namespace
