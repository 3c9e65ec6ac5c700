#pragma once
// How a connection is shown: the picture of its tree item and the text and
// picture of its connect/disconnect command, by kind and state.
//
// This part needs no window toolkit.

#include <array>

#include "Connection.h"

// Indices into the connection tree's image list.
enum ConnTreeImage : int {
    TREE_IMAGE_ROOT = 0,
    TREE_IMAGE_SERIAL_CONNECTED = 1,
    TREE_IMAGE_SERIAL = 2,
    TREE_IMAGE_CLIENT_CONNECTED = 3,
    TREE_IMAGE_CLIENT = 4,
    TREE_IMAGE_START_SERVER = 5,
    TREE_IMAGE_STOP_SERVER = 6,
    TREE_IMAGE_SERVER_STARTED = 7,
    TREE_IMAGE_SERVER_STOPPED = 8,
    TREE_IMAGE_MARVOSK_STARTED = 9,
    TREE_IMAGE_MARVOSK_STOPPED = 10,
    TREE_IMAGE_MARVOSK_START = 11,
    TREE_IMAGE_MARVOSK_STOP = 12,
    TREE_IMAGE_UUID_STARTED = 13,
    TREE_IMAGE_UUID_STOPPED = 14,
    TREE_IMAGE_UUID_START = 15,
    TREE_IMAGE_UUID_STOP = 16,
    TREE_IMAGE_HTTP_SET_UP = 17,
    TREE_IMAGE_HTTP = 18,
};

inline constexpr int kConnTreeImageCount = 19;

// The names of the tree's images (embedded image names), in index order.
const std::array<const char*, kConnTreeImageCount>& ConnTreeImageNames();

// The tree image of a connection: by kind, then connected (started, set up)
// or not; for CONN_ANDROID also by Marvosk mode (otherwise the connection
// uses its configured service identifier). Kinds outside the enumeration
// are shown as UDP servers, as their caption is.
int ConnectionTreeImage(ConnectionType type, bool connected, bool marvosk);

// The connect/disconnect command of a connection in its present state: the
// label (what choosing it will do) and the embedded image name of its
// context-menu item.
struct ConnectionToggleCommand {
    const char* label;
    const char* image;
};
ConnectionToggleCommand ToggleCommandFor(ConnectionType type, bool connected, bool marvosk);
