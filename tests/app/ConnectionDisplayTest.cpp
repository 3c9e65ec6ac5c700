// The picture of a connection's tree item and the text of its
// connect/disconnect command, by kind and state.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ConnectionDisplay.h"

TEST(ConnectionDisplay, TreeImageFollowsKindStateAndBluetoothMode)
{
    struct Case {
        ConnectionType type;
        bool marvosk;
        int connected;
        int notConnected;
    };
    const Case cases[] = {
        {CONN_SERIAL, false, TREE_IMAGE_SERIAL_CONNECTED, TREE_IMAGE_SERIAL},
        {CONN_TCP_CLIENT, false, TREE_IMAGE_CLIENT_CONNECTED, TREE_IMAGE_CLIENT},
        {CONN_UDP_CLIENT, true, TREE_IMAGE_CLIENT_CONNECTED, TREE_IMAGE_CLIENT},
        {CONN_TCP_SERVER, false, TREE_IMAGE_SERVER_STARTED, TREE_IMAGE_SERVER_STOPPED},
        {CONN_UDP_SERVER, false, TREE_IMAGE_SERVER_STARTED, TREE_IMAGE_SERVER_STOPPED},
        {CONN_ANDROID, true, TREE_IMAGE_MARVOSK_STARTED, TREE_IMAGE_MARVOSK_STOPPED},
        {CONN_ANDROID, false, TREE_IMAGE_UUID_STARTED, TREE_IMAGE_UUID_STOPPED},
        {CONN_HTTP, false, TREE_IMAGE_HTTP_SET_UP, TREE_IMAGE_HTTP},
        // A kind outside the enumeration is drawn as the UDP server its
        // caption names.
        {static_cast<ConnectionType>(42), false, TREE_IMAGE_SERVER_STARTED, TREE_IMAGE_SERVER_STOPPED},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConnectionTreeImage(c.type, true, c.marvosk), c.connected) << c.type << " " << c.marvosk;
        EXPECT_EQ(ConnectionTreeImage(c.type, false, c.marvosk), c.notConnected) << c.type << " " << c.marvosk;
    }
    EXPECT_EQ(TREE_IMAGE_SERVER_STARTED, 7);
    EXPECT_EQ(TREE_IMAGE_UUID_STOPPED, 14);
    EXPECT_EQ(TREE_IMAGE_HTTP, 18);
}

TEST(ConnectionDisplay, ImageListNamesNineteenDistinctSixteenPixelPictures)
{
    const auto& names = ConnTreeImageNames();
    EXPECT_STREQ(names[TREE_IMAGE_ROOT], "available_connection_16x16");
    EXPECT_STREQ(names[TREE_IMAGE_CLIENT], "tcpip_shaded_16x16");
    EXPECT_STREQ(names[TREE_IMAGE_START_SERVER], "start_server_16x16");
    EXPECT_STREQ(names[TREE_IMAGE_MARVOSK_STARTED], "android_marvosk_green_status_16x16");
    EXPECT_STREQ(names[TREE_IMAGE_UUID_STOP], "android_uuid_stop_16x16");
    EXPECT_STREQ(names[TREE_IMAGE_HTTP], "http_red_status_16x16");
    std::set<std::string> distinct;
    for (const char* name : names) {
        distinct.insert(name);
        EXPECT_TRUE(std::string(name).ends_with("_16x16")) << name;
    }
    EXPECT_EQ(distinct.size(), names.size());
}

TEST(ConnectionDisplay, ToggleCommandSaysWhatChoosingItWillDo)
{
    struct Case {
        ConnectionType type;
        bool connected;
        bool marvosk;
        const char* label;
        const char* image;
    };
    const Case cases[] = {
        {CONN_SERIAL, false, true, "Connect", "connect_16x161"},
        {CONN_SERIAL, true, true, "Disconnect", "disconnect_16x16"},
        {CONN_TCP_CLIENT, true, false, "Disconnect", "disconnect_16x16"},
        {CONN_UDP_CLIENT, false, false, "Connect", "connect_16x161"},
        {CONN_HTTP, false, false, "Connect", "connect_16x161"},
        {CONN_TCP_SERVER, false, false, "Start Server", "start_server_16x16"},
        {CONN_UDP_SERVER, true, false, "Stop Server", "stop_server_16x16"},
        {CONN_ANDROID, true, true, "Stop Android Marvosk Server", "android_marvosk_stop_16x16"},
        {CONN_ANDROID, false, true, "Start Android Marvosk Server", "android_marvosk_start_16x16"},
        {CONN_ANDROID, false, false, "Start Android Bluetooth Server", "android_uuid_start_16x16"},
        {CONN_ANDROID, true, false, "Stop Android Bluetooth Server", "android_uuid_stop_16x16"},
    };
    for (const Case& c : cases) {
        const ConnectionToggleCommand command = ToggleCommandFor(c.type, c.connected, c.marvosk);
        EXPECT_STREQ(command.label, c.label) << c.type << " " << c.connected << " " << c.marvosk;
        EXPECT_STREQ(command.image, c.image) << c.type << " " << c.connected << " " << c.marvosk;
    }
}
