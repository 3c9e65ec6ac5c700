#pragma once
// Ids shared by the windows and threads of the program.
//
// Windows and threads talk through command events of the menu-selected type
// (wxEVT_MENU) that carry one of the command ids below, a text and an
// integer. Post them by value (wxQueueEvent, or CGPSSimContext::PostToMainFrame
// for the main window); an event never carries a pointer that can dangle.
//
// This header needs no window toolkit.

// Commands posted between windows and threads.
enum CommandId : int {
    ID_MAP_POINT_ADDED = 210,        // the world map control added a point to its track
    ID_VIEW_COM_DATA = 211,          // the legacy view's commands (211 to 216)
    ID_VIEW_IGNORED = 212,
    ID_SHOW_MAP_POSITION = 213,
    ID_VIEW_BUILD_SENTENCES = 214,
    ID_VIEW_SOCKET_EVENT = 215,
    ID_VIEW_TCP_DATA = 216,
    ID_REFRESH_VIEW_PLOT = 6044,     // bound only by the legacy view
    ID_REFRESH_VIEW_MAP = 6047,      // bound only by the legacy view
    ID_VIEW_MANUAL_POSITION = 6130,  // bound only by the legacy view
    ID_NMEA_OUTPUT_LINE = 6155,      // a generated or played sentence, to the workspace window
    ID_SOCKET_EVENT = 6195,          // a socket's state change, to the main window
    ID_MAP_START_POINT = 8001,
    ID_WORKSPACE_CLOSED = 8002,
    ID_TOGGLE_WORKSPACE = 8003,
    ID_TOGGLE_CONNECTION = 8004,
    ID_EDIT_CONNECTION = 8005,
    ID_SHOW_CONNECTION_INFO = 8006,
    ID_DELETE_CONNECTION = 8007,
    ID_TREE_RESERVED = 8008,
    ID_DISCONNECT_ALL = 8009,
    ID_DELETE_ALL_CONNECTIONS = 8010,
    ID_MAP_PICK = 8011,              // text "%s#%s" of latitude and longitude
    ID_NEW_CONNECTION = 8012,
    ID_CLEAR_OUTPUT = 8013,
    ID_SEND_TO_ALL_CONNECTIONS = 8014,
    ID_SEND_KEY = 8017,
    ID_SEND_KEY_TEXT = 8018,
    ID_SEND_TEXT = 8019,
    ID_SEND_CLEARED = 8020,
    ID_SIMULATION_INFO = 8022,
    ID_TREE_SELECTION_CHANGED = 8023,
    ID_CONNECT_ALL = 8024,
    ID_NEW_VERSION = 8025,
    ID_MAP_END_POINT = 8026,
    ID_STATUS_TEXT = 8027,           // a line for the main window's status bar
    ID_CONNECTION_STATE_CHANGED = 8028,
    ID_MULTIPLEX_DATA = 8029,
};

// Window ids with a fixed meaning.
enum WindowId : int {
    ID_WORLD_MAP = 3212,             // the world map control; ID_MAP_PICK carries it as its integer
    ID_WORKSPACE_WINDOW = 6197,      // every workspace window; its posts to the main window carry it
};

// Results that dialogs end with besides the toolkit's wxID_OK (5100) and
// wxID_CANCEL (5101).
enum DialogResult : int {
    ID_CONN_CONNECT = 6156,          // connection dialog: create and connect
    ID_CONN_SAVE = 6158,             // connection dialog: changes saved (edit mode)
    ID_CONN_ADD = 6161,              // connection dialog: create without opening
};

// Control ids that dialogs share; no handler is bound to them.
enum SharedControlId : int {
    ID_STATIC_LABEL = 2001,          // static labels and the header title
    ID_STATIC_LINE = 2004,           // horizontal lines
    ID_PLAIN_CHECK = 2008,           // check boxes without a handler
    ID_HEADER_BITMAP = 7780,         // the 32 x 32 picture of a dialog's header row
};
