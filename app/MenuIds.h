#pragma once
// Ids of the main window's menu items, toolbar tools, routing drop-down
// items and connection-tree context-menu items, and of the main window's
// fixed child windows.
//
// This header needs no window toolkit.

enum MainMenuId : int {
    // File
    ID_MENU_NEW_CONNECTION = 7071,
    ID_MENU_CONNECT = 7072,
    ID_MENU_CONNECT_ALL = 7073,
    ID_MENU_DISCONNECT_ALL = 7075,
    ID_MENU_OPEN_WORKSPACE = 7076,
    ID_MENU_CLOSE_WORKSPACE = 7077,
    ID_MENU_OPEN_NMEA_FILE = 7078,
    ID_MENU_EXIT = 7081,
    // Connections
    ID_MENU_CONNECTION_INFO = 7091,
    ID_MENU_EDIT_CONNECTION = 7092,
    ID_MENU_DELETE_CONNECTION = 7093,
    ID_MENU_DELETE_ALL_CONNECTIONS = 7094,
    ID_MENU_CONFIGURE_NEW_CONNECTION = 7098,
    // Tools
    ID_MENU_CRC_CALCULATOR = 7111,
    ID_MENU_SELECT_NMEA_SENTENCES = 7112,
    ID_MENU_LOGGER = 7113,
    ID_MENU_DATA_FORWARD = 7114,          // the "Data Forward Manager [IMUX]" submenu
    ID_MENU_DATA_FORWARD_START = 7115,
    ID_MENU_DATA_FORWARD_STOP = 7116,     // no item carries it
    ID_MENU_DATA_FORWARD_SETTINGS = 7117,
    ID_MENU_ACTIVITY_HISTORY = 7122,
    ID_MENU_MULTIPLEXER_START = 7123,
    ID_MENU_MULTIPLEXER_STOP = 7124,      // no item carries it
    ID_MENU_MULTIPLEXER_SETTINGS = 7125,
    ID_MENU_MULTIPLEXER = 7126,           // the "Data Multiplexer [MUX]" submenu
    // Window
    ID_MENU_VIEW_MAIN_TOOLBAR = 7131,
    ID_MENU_VIEW_CONNECTIONS_PANE = 7132,
    ID_MENU_VIEW_INFO_PANE = 7133,
    // Help
    ID_MENU_HELP = 7136,
    ID_MENU_CHECK_FOR_UPDATES = 7137,
    ID_MENU_ABOUT = 7139,
};

enum MainToolId : int {
    ID_TOOL_NEW_CONNECTION = 7000,
    ID_TOOL_DISCONNECT_ALL = 7002,
    ID_TOOL_CONNECT = 7021,
    ID_TOOL_CONNECT_ALL = 7022,
    ID_TOOL_CRC_CALCULATOR = 7023,
    ID_TOOL_GPS_QUALITY_CHOICE = 7027,
    ID_TOOL_GPS_QUALITY_LABEL = 7028,
    ID_TOOL_LOGGER = 7030,
    ID_TOOL_SELECT_NMEA_SENTENCES = 7033,
    ID_TOOL_DATA_FORWARD = 7038,          // drop-down
    ID_TOOL_ACTIVITY_HISTORY = 7042,
    ID_TOOL_MULTIPLEXER = 7046,           // drop-down
};

// Items of the routing tools' drop-down menus.
enum RoutingMenuId : int {
    ID_ROUTING_FORWARD_TOGGLE = 7035,     // "Start" / "Stop" of data forwarding
    ID_ROUTING_FORWARD_STOP = 7036,       // no item carries it
    ID_ROUTING_FORWARD_SETTINGS = 7037,
    ID_ROUTING_MUX_TOGGLE = 7043,         // "Start" / "Stop" of multiplexing
    ID_ROUTING_MUX_STOP = 7044,           // no item carries it
    ID_ROUTING_MUX_SETTINGS = 7045,
};

// Items of the connection tree's context menus.
enum TreeMenuId : int {
    ID_TREE_MENU_TOGGLE_WORKSPACE = 7151,
    ID_TREE_MENU_TOGGLE_CONNECTION = 7152,
    ID_TREE_MENU_EDIT_CONNECTION = 7153,
    ID_TREE_MENU_CONNECTION_INFO = 7154,
    ID_TREE_MENU_DELETE_CONNECTION = 7155,
    ID_TREE_MENU_NEW_CONNECTION = 7156,
    ID_TREE_MENU_RESERVED = 7157,         // no item carries it
    ID_TREE_MENU_DISCONNECT_ALL = 7158,   // no item carries it
    ID_TREE_MENU_DELETE_ALL = 7159,
    ID_TREE_MENU_CONNECT_ALL = 7160,      // no item carries it
};

// Child windows of the main window with a fixed id.
enum MainWindowChildId : int {
    ID_INFO_PANEL = 2003,
    ID_CONNECTION_TREE = 6199,
};
