#include "ConnectionDisplay.h"

const std::array<const char*, kConnTreeImageCount>& ConnTreeImageNames()
{
    static const std::array<const char*, kConnTreeImageCount> names = {
        "available_connection_16x16",
        "comport_16x16",
        "comport_shaded_16x16",
        "tcpip_16x16",
        "tcpip_shaded_16x16",
        "start_server_16x16",
        "stop_server_16x16",
        "status_start_server_16x16",
        "status_stop_server_16x16",
        "android_marvosk_green_status_16x16",
        "android_marvosk_red_status_16x16",
        "android_marvosk_start_16x16",
        "android_marvosk_stop_16x16",
        "android_uuid_green_status_16x16",
        "android_uuid_red_status_16x16",
        "android_uuid_start_16x16",
        "android_uuid_stop_16x16",
        "http_green_status_16x16",
        "http_red_status_16x16",
    };
    return names;
}

int ConnectionTreeImage(ConnectionType type, bool connected, bool marvosk)
{
    switch (type) {
    case CONN_SERIAL:
        return connected ? TREE_IMAGE_SERIAL_CONNECTED : TREE_IMAGE_SERIAL;
    case CONN_TCP_CLIENT:
    case CONN_UDP_CLIENT:
        return connected ? TREE_IMAGE_CLIENT_CONNECTED : TREE_IMAGE_CLIENT;
    case CONN_ANDROID:
        if (marvosk)
            return connected ? TREE_IMAGE_MARVOSK_STARTED : TREE_IMAGE_MARVOSK_STOPPED;
        return connected ? TREE_IMAGE_UUID_STARTED : TREE_IMAGE_UUID_STOPPED;
    case CONN_HTTP:
        return connected ? TREE_IMAGE_HTTP_SET_UP : TREE_IMAGE_HTTP;
    case CONN_TCP_SERVER:
    case CONN_UDP_SERVER:
    default:
        return connected ? TREE_IMAGE_SERVER_STARTED : TREE_IMAGE_SERVER_STOPPED;
    }
}

ConnectionToggleCommand ToggleCommandFor(ConnectionType type, bool connected, bool marvosk)
{
    switch (type) {
    case CONN_SERIAL:
    case CONN_TCP_CLIENT:
    case CONN_UDP_CLIENT:
    case CONN_HTTP:
        return connected ? ConnectionToggleCommand{"Disconnect", "disconnect_16x16"}
                         : ConnectionToggleCommand{"Connect", "connect_16x161"};
    case CONN_ANDROID:
        if (marvosk)
            return connected ? ConnectionToggleCommand{"Stop Android Marvosk Server", "android_marvosk_stop_16x16"}
                             : ConnectionToggleCommand{"Start Android Marvosk Server", "android_marvosk_start_16x16"};
        return connected ? ConnectionToggleCommand{"Stop Android Bluetooth Server", "android_uuid_stop_16x16"}
                         : ConnectionToggleCommand{"Start Android Bluetooth Server", "android_uuid_start_16x16"};
    case CONN_TCP_SERVER:
    case CONN_UDP_SERVER:
    default:
        return connected ? ConnectionToggleCommand{"Stop Server", "stop_server_16x16"}
                         : ConnectionToggleCommand{"Start Server", "start_server_16x16"};
    }
}
