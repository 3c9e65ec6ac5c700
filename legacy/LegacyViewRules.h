#pragma once
// The rules of the legacy simulation view's controls that need no window:
// its send modes and what each mode does to the send controls, which link
// controls the two enable boxes switch, which filter each numeric field
// uses, and the range checks of the two time groups. The view (ui/) only
// wires them to its controls.
//
// Threads: plain functions of their arguments; any thread.

#include <optional>
#include <string_view>

// What the view's Send button sends. The context keeps a mirror of the mode
// (m_nLegacyDisplayMode) that the send routine reads.
enum ViewSendMode : int {
    VIEW_MODE_TEXT = -1,     // typed text, or a file
    VIEW_MODE_SENTENCES = 0, // the six-sentence set
    VIEW_MODE_BUILDER = 1,   // the four built sentences GGA, GLL, RMC and WPL
    VIEW_MODE_LOG = 2,       // the lines of a loaded NMEA log
    VIEW_MODE_RECEIVE = 3,   // nothing: receive only
};

// The view's control ids.
enum LegacyViewId : int {
    ID_VIEW_CLOSE = 1000, // 1000, 1015 and 1016 close the view by force
    ID_VIEW_MINIMIZE = 1001,
    ID_VIEW_CLOSE_2 = 1015,
    ID_VIEW_CLOSE_3 = 1016,
    ID_VIEW_MODE_BUILDER_RADIO = 6001,
    ID_VIEW_MODE_TEXT_RADIO = 6002,
    ID_VIEW_MODE_SENTENCES_RADIO = 6003,
    ID_VIEW_MODE_LOG_RADIO = 6004,
    ID_VIEW_MODE_RECEIVE_RADIO = 6005,
    ID_VIEW_PANEL_A_RADIO = 6006,
    ID_VIEW_PANEL_A_RADIO_2 = 6007,
    ID_VIEW_PANEL_B_RADIO = 6008,
    ID_VIEW_COM_CONNECT = 6009,
    ID_VIEW_SEND = 6011,
    ID_VIEW_IGNORED_CHECK_1 = 6015,
    ID_VIEW_IGNORED_CHECK_2 = 6016,
    ID_VIEW_CHOOSE_LOG_FILE = 6017,
    ID_VIEW_LINK_BUTTON = 6018,
    ID_VIEW_CLIENT_RADIO = 6019,
    ID_VIEW_SERVER_RADIO = 6020,
    ID_VIEW_COM_TO_TCP = 6021,
    ID_VIEW_TCP_TO_COM = 6022,
    ID_VIEW_IGNORED_CHECK_3 = 6023,
    ID_VIEW_TCPIP_CHECK = 6024,
    ID_VIEW_COM_CHECK = 6025,
    ID_VIEW_SERVER_REPEAT = 6026,
    ID_VIEW_COM_REPEAT = 6027,
    ID_VIEW_CLEAR_OUTPUT = 6028,
    ID_VIEW_GGA_STATION = 6029,
    ID_VIEW_GGA_HDOP = 6030,
    ID_VIEW_RMC_SPEED = 6032,
    ID_VIEW_RMC_COURSE = 6033,
    ID_VIEW_GGA_ALTITUDE = 6034,
    ID_VIEW_GGA_GEOID = 6035,
    ID_VIEW_RMC_VARIATION = 6036,
    ID_VIEW_GGA_AGE = 6037,
    ID_VIEW_TIME1_CHECK = 6038,
    ID_VIEW_IGNORED_TEXT = 6039,
    ID_VIEW_TIME1_HOUR = 6040,
    ID_VIEW_TIME1_MINUTE = 6041,
    ID_VIEW_TIME1_SECOND = 6042,
    ID_VIEW_IGNORED_BUTTON_1 = 5044,
    ID_VIEW_IGNORED_BUTTON_2 = 6052,
    ID_VIEW_RAW_NMEA = 6053,
    ID_VIEW_LOAD_FILE = 6055,
    ID_VIEW_NO_ACTION_BUTTON = 6057,
    ID_VIEW_TIME2_CHECK = 6058,
    ID_VIEW_GSV_SATELLITES = 6062,
    ID_VIEW_GSA_SATELLITES = 6063,
    ID_VIEW_WAYPOINT_NAMES = 6069,
    ID_VIEW_NUMBER_FIRST = 6070, // 6070, 6072-6080, 6082-6085: filtered, never read
    ID_VIEW_TIME2_HOUR = 6086,
    ID_VIEW_TIME2_MINUTE = 6087,
    ID_VIEW_TIME2_SECOND = 6088,
    ID_VIEW_PORT_TEXT = 6133,
    ID_VIEW_SERVER_IP_TEXT = 6134,
    ID_VIEW_COM_CUSTOMIZE = 6136,
    ID_VIEW_CHOOSE_SEND_FILE = 5027,
    ID_VIEW_OPTION_CHECK = 5034,
};

// The ids of the numeric texts that are filtered but never read.
inline constexpr int kUnreadNumberIds[] = {6070, 6072, 6073, 6074, 6075, 6076, 6077,
                                           6078, 6079, 6080, 6082, 6083, 6084, 6085};

// The mode a send-mode radio selects; none for any other id.
std::optional<ViewSendMode> SendModeOfRadio(int radioId);

// The radio of a mode.
int RadioOfSendMode(ViewSendMode mode);

// A mode's panel index among the view's five mode panels (0 for
// VIEW_MODE_TEXT, then 1 to 4 in mode order).
int PanelOfSendMode(ViewSendMode mode);

enum class EnableChange { Enable, Disable, Keep };

// What selecting a mode does to the send options and the Send button.
struct SendModeControls {
    bool sendOptionsEnabled = true;
    EnableChange sendButton = EnableChange::Keep;
};
SendModeControls SendModeControlsOf(ViewSendMode mode);

// The enable state after one of the two link enable boxes was clicked: the
// clicked box's own group follows its box; Send and both bridge boxes are
// enabled while either box is checked.
struct LinkEnableState {
    bool linkGroupEnabled = false;      // the clicked box's controls
    bool sendAndBridgesEnabled = false; // Send, COM-to-TCP and TCP-to-COM
};
LinkEnableState LinkEnableAfterClick(bool clickedBoxChecked, bool otherBoxChecked);

// The character filter of a numeric text.
enum class NumberFilter { None, Digits, Decimal };
NumberFilter NumberFilterOf(int textId);

// The two time groups' hour, minute and second texts.
enum class TimeField { Hour, Minute, Second };
std::optional<TimeField> TimeFieldOf(int textId);

struct TimeFieldRule {
    int low;
    int high;
    const char* message; // shown when the value is outside low..high
    const char* reset;   // the text written back then
};
const TimeFieldRule& TimeFieldRuleOf(TimeField field);

// The check of a time text that the digit filter left as it was: the text
// read as a base-10 number (a text that does not read as one counts as 0;
// a huge one saturates and so is out of range). Returns the rule broken, or
// none when the value is accepted. An empty text is accepted.
std::optional<TimeFieldRule> CheckTimeField(TimeField field, std::string_view text);
