#include "WorkspaceLayout.h"

WorkspacePaneSizes ComputeWorkspacePaneSizes(int width, int height)
{
    WorkspacePaneSizes sizes;
    sizes.sender = {width, height / 2 + 100};
    sizes.result = {width, height - height / 2 - 130};
    return sizes;
}

std::string WorkspaceIconName(ConnectionType type, bool connected, bool marvosk)
{
    switch (type) {
    case CONN_SERIAL:
        return connected ? "comport_16x16" : "comport_shaded_16x16";
    case CONN_TCP_CLIENT:
    case CONN_UDP_CLIENT:
        return connected ? "tcpip_16x16" : "tcpip_shaded_16x16";
    case CONN_TCP_SERVER:
    case CONN_UDP_SERVER:
        return connected ? "status_start_server_16x16" : "status_stop_server_16x16";
    case CONN_ANDROID:
        if (marvosk)
            return connected ? "android_marvosk_green_status_16x16" : "android_marvosk_red_status_16x16";
        return connected ? "android_uuid_green_status_16x16" : "android_uuid_red_status_16x16";
    case CONN_HTTP:
        return connected ? "http_green_status_16x16" : "http_red_status_16x16";
    }
    return std::string();
}

int SendToolBarRow(int width, int firstToolBarWidth, int secondToolBarWidth)
{
    return firstToolBarWidth + secondToolBarWidth + kToolBarRowSpare <= width ? 1 : 2;
}
