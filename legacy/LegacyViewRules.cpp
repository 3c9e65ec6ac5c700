/*
 * Maps the legacy view's control ids and send modes to rules that need no window. A constant table
 * pairs each send-mode radio with its mode and is searched in both directions. Switches choose the
 * controls a mode enables, the character filter of each numeric text and the time field a text
 * holds. Three constant rules give each time field's range, message and reset text.
 */
#include "LegacyViewRules.h"

#include <algorithm>
#include <iterator>

#include "TextFormat.h"

namespace {

struct ModeRadio {
    int radio;
    ViewSendMode mode;
};

constexpr ModeRadio kModeRadios[] = {
    {ID_VIEW_MODE_BUILDER_RADIO, VIEW_MODE_BUILDER}, {ID_VIEW_MODE_TEXT_RADIO, VIEW_MODE_TEXT},
    {ID_VIEW_MODE_SENTENCES_RADIO, VIEW_MODE_SENTENCES}, {ID_VIEW_MODE_RECEIVE_RADIO, VIEW_MODE_RECEIVE},
    {ID_VIEW_MODE_LOG_RADIO, VIEW_MODE_LOG},
};

constexpr TimeFieldRule kHourRule{1, 12, "Please enter the valid Hr!", "12"};
constexpr TimeFieldRule kMinuteRule{0, 59, "Please enter the valid Min!", "00"};
constexpr TimeFieldRule kSecondRule{0, 59, "Please enter the valid Second!", "00"};

} // namespace

// Searches the five pairs in order: 6004 gives VIEW_MODE_LOG, while a panel radio such as 6006
// gives none.
std::optional<ViewSendMode> SendModeOfRadio(int radioId)
{
    for (const ModeRadio& entry : kModeRadios)
        if (entry.radio == radioId)
            return entry.mode;
    return std::nullopt;
}

int RadioOfSendMode(ViewSendMode mode)
{
    for (const ModeRadio& entry : kModeRadios)
        if (entry.mode == mode)
            return entry.radio;
    // A mode value missing from the table falls back to the text radio.
    return ID_VIEW_MODE_TEXT_RADIO;
}

int PanelOfSendMode(ViewSendMode mode)
{
    // Modes run from -1 to 3, so adding one gives 0 to 4, and VIEW_MODE_LOG (2) is panel 3. The
    // clamp keeps any other cast value inside the five panels.
    const int index = static_cast<int>(mode) + 1;
    return std::clamp(index, 0, 4);
}

SendModeControls SendModeControlsOf(ViewSendMode mode)
{
    // Text and log enable Send, sentences and builder leave it as it is, and receive-only disables
    // it together with the send options.
    switch (mode) {
    case VIEW_MODE_TEXT:
    case VIEW_MODE_LOG:
        return {true, EnableChange::Enable};
    case VIEW_MODE_SENTENCES:
    case VIEW_MODE_BUILDER:
        return {true, EnableChange::Keep};
    case VIEW_MODE_RECEIVE:
        return {false, EnableChange::Disable};
    }
    return {};
}

LinkEnableState LinkEnableAfterClick(bool clickedBoxChecked, bool otherBoxChecked)
{
    // With the clicked box unchecked and the other still checked, the result is {false, true}: the
    // clicked box's own group goes off, but Send and the bridges stay usable.
    return {clickedBoxChecked, clickedBoxChecked || otherBoxChecked};
}

NumberFilter NumberFilterOf(int textId)
{
    switch (textId) {
    case ID_VIEW_GGA_STATION:
    case ID_VIEW_PORT_TEXT:
    case ID_VIEW_TIME1_HOUR:
    case ID_VIEW_TIME1_MINUTE:
    case ID_VIEW_TIME1_SECOND:
    case ID_VIEW_TIME2_HOUR:
    case ID_VIEW_TIME2_MINUTE:
    case ID_VIEW_TIME2_SECOND:
        return NumberFilter::Digits;
    case ID_VIEW_GGA_HDOP:
    case ID_VIEW_RMC_SPEED:
    case ID_VIEW_RMC_COURSE:
    case ID_VIEW_GGA_ALTITUDE:
    case ID_VIEW_GGA_GEOID:
    case ID_VIEW_RMC_VARIATION:
    case ID_VIEW_GGA_AGE:
    case ID_VIEW_SERVER_IP_TEXT:
        return NumberFilter::Decimal;
    default:
        break;
    }
    // Ids 6075 to 6080 are also in kUnreadNumberIds, but this check runs first, so they get
    // Digits. Only 6070, 6072-6074 and 6082-6085 reach the Decimal lookup.
    if (textId >= 6075 && textId <= 6080)
        return NumberFilter::Digits;
    if (std::find(std::begin(kUnreadNumberIds), std::end(kUnreadNumberIds), textId) != std::end(kUnreadNumberIds))
        return NumberFilter::Decimal;
    return NumberFilter::None;
}

std::optional<TimeField> TimeFieldOf(int textId)
{
    switch (textId) {
    case ID_VIEW_TIME1_HOUR:
    case ID_VIEW_TIME2_HOUR:
        return TimeField::Hour;
    case ID_VIEW_TIME1_MINUTE:
    case ID_VIEW_TIME2_MINUTE:
        return TimeField::Minute;
    case ID_VIEW_TIME1_SECOND:
    case ID_VIEW_TIME2_SECOND:
        return TimeField::Second;
    default:
        return std::nullopt;
    }
}

const TimeFieldRule& TimeFieldRuleOf(TimeField field)
{
    switch (field) {
    case TimeField::Hour:
        return kHourRule;
    case TimeField::Minute:
        return kMinuteRule;
    case TimeField::Second:
        break;
    }
    return kSecondRule;
}

std::optional<TimeFieldRule> CheckTimeField(TimeField field, std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    const TimeFieldRule& rule = TimeFieldRuleOf(field);
    // Hour "0" reads as 0, which is below 1, so kHourRule is returned; minute "59" passes and "60"
    // does not.
    const int value = TextToInt(text);
    if (value < rule.low || value > rule.high)
        return rule;
    return std::nullopt;
}
